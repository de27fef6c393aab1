#pragma once
// The info views of the modes: round time and rank in deathmatch, round time and team scores in
// the team modes. Both follow the HUD root's timer and score notifications while they live.

#include <cstdint>

#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "foundation/TextEffectsPlayer.h"

namespace UI::Battle {
class BattleUi;
}

namespace UI::Battle::DM {

class RulesInfoView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(RulesInfoView, engine::MonoBehaviour)

  // At this many seconds and below the round time is an animated bare number.
  static constexpr int32_t kCountdownSeconds = 10;

  engine::Ref<BattleUi> m_owner;
  engine::Ref<engine::Text> m_roundTime;
  // The round time label's effects player.
  engine::Ref<Utils::UiAnim::TextEffectsPlayer> m_roundTimeEffect;
  engine::Ref<Utils::UiAnim::TextEffectsPlayer> m_rank;
  // The rank shown last; 0 is not ranked yet.
  int32_t m_oldRank = 0;

  void Start() override;
  void Update() override;
  void OnTimer(int32_t seconds);
};

}  // namespace UI::Battle::DM

namespace UI::Battle::TeamDM {

class RulesInfoView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(RulesInfoView, engine::MonoBehaviour)

  engine::Ref<BattleUi> m_owner;
  engine::Ref<Utils::UiAnim::TextEffectsPlayer> m_myScore;
  engine::Ref<Utils::UiAnim::TextEffectsPlayer> m_enamyScore;
  engine::Ref<engine::Text> m_roundTime;

  void Start() override;
  void OnChangeScore(int32_t my, int32_t enemy);
  void OnTimer(int32_t seconds);
};

}  // namespace UI::Battle::TeamDM
