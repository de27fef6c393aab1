#pragma once
// One player's line of the end-of-match table, the local player's line marked.

#include "client/PlayerInfo.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"

namespace UI::Battle {

class TeamListElement : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TeamListElement, engine::MonoBehaviour)

  engine::Ref<engine::Text> m_name;
  engine::Ref<engine::Text> m_kills;
  engine::Ref<engine::Text> m_death;
  engine::Ref<engine::Text> m_golds;
  engine::Ref<engine::Text> m_xp;
  engine::Ref<engine::GameObject> m_selected;

  void Init(const World::PlayerInfo& info, bool selected);
};

}  // namespace UI::Battle
