#pragma once
// The movement controller of another player's avatar: it queues the server's move steps and
// replays them in the physics step, catching up when the queue grows and jumping to the last
// server position when it grows too long.

#include <deque>

#include "base/Ptr.h"
#include "game/BaseVehicleMovement.h"
#include "protocol/events/ItemEvents.h"

namespace Core {

class ForeignMovement : public BaseVehicleMovement {
 public:
  // One move step of the server.
  struct HistoryStep {
    engine::Vector3 m_targetPos;
    // Seconds replayed.
    float m_timeInStep = 0.0f;
    // The step's length in seconds as the server sent it.
    float m_stateLength = 0.0f;
  };

  // The replay: moves the view toward the head step, drops finished steps.
  void OnFixedUpdate() override;
  // Empties the queue.
  void OnSpawn() override;
  // Positions come only from the replay.
  void UpdateMove() override {}

  // A move of the server: queued while the local player exists and the item is alive, else the
  // view is put at the position at once.
  void OnItemMoved(const MMO::Common::ItemMoved& moved);
  // The server's jump: the local jump arc of the remote character.
  void OnItemJump() { RequestJump(); }

  std::deque<HistoryStep> m_arSteps;
  engine::Vector3 m_currStepBeginPos;
  // Engine time of the last received move.
  float m_moveReqTime = 0.0f;

 protected:
  // The item is alive (false without an item).
  bool IsAlive() const;
};

// The movement controller of a bot: the same queue; its frame step only reads the velocity (the
// bot controller turns the view).
class AiForeignMovement : public ForeignMovement {
 public:
  void OnUpdate() override;
};

}  // namespace Core
