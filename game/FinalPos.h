#pragma once
// The end-of-battle podium: puts an avatar's view and model on the next winners' or losers'
// place and freezes its animation there.

#include <cstdint>
#include <vector>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

namespace LevelObjects {

class FinalPos : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(FinalPos, engine::MonoBehaviour, m_useTeams, m_indexTeamWinner,
                       m_indexTeamLoosers, m_startTeamLoosersIndex)

  std::vector<engine::Ref<engine::Transform>> m_positions;
  engine::Ref<engine::Camera> m_camera;
  bool m_useTeams = true;
  int32_t m_indexTeamWinner = 0;
  int32_t m_indexTeamLoosers = 0;
  int32_t m_startTeamLoosersIndex = 5;

  // The losers' places start halfway through the positions.
  void SetTeamMove(bool useTeams);
  // The place at `index`, or this object's transform outside the positions.
  engine::Transform& GetPivot(int32_t index);
  // Puts the avatar of that id on the next place of its side.
  void Add(int32_t avatarId, bool winner);
};

}  // namespace LevelObjects
