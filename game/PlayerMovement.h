#pragma once
// The local player's movement controller: it sends the requested movement, look and jumps to the
// battle server at limited rates, notices when moves go unanswered, and moves the player's own
// character with the local motion model.

#include <cstdint>

#include "game/BaseVehicleMovement.h"

namespace Core {

class PlayerMovement : public BaseVehicleMovement {
 public:
  // Nothing without an item view; else the requests to the server, then this frame's own
  // position and heading, then the base frame step.
  void OnUpdate() override;
  // The next move report waits at least 0.1 s after a respawn.
  void OnSpawn() override;
  engine::Vector3 CalcMissVec() override { return engine::Vector3::zero(); }

  int32_t m_oldSendingRevisionId = -1;
  int32_t m_oldSendingLookRevisionId = -1;
  // Engine times of the last move and look request.
  float m_oldRequestTime = 0.0f;
  float m_oldLookRequest = 0.0f;

 private:
  void UpdateRequests();
};

}  // namespace Core
