#pragma once
// The rule view of destroy the base: two health bars, the local team's base on the first and
// the other base on the second; when the second bar drops, an alarm (at most once per 5 s) and
// a 4 s blink of the second bar.

#include "client/objects/WorldObjects.h"
#include "engine/Audio.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"
#include "world/GameRules.h"

namespace Rules {

class DestroyBase : public ::GameRules {
 public:
  BASE_DERIVED_MEMBERS(DestroyBase, ::GameRules)

  // The alarm sounds again only after more than this many seconds.
  static constexpr float kAlarmGap = 5.0f;
  static constexpr float kBlinkTime = 4.0f;
  static constexpr float kBlinkHalf = 0.3f;
  static constexpr engine::Color kBlinkColor{1.0f, 0.4f, 0.5f, 1.0f};

  // ---- Set by the scene ----
  engine::Ref<World::Objects::Destroyable> m_redFlag;
  engine::Ref<World::Objects::Destroyable> m_blueFlag;
  engine::Ref<engine::Image> m_redFlagHpView;
  engine::Ref<engine::Image> m_blueFlagHpView;
  engine::Ref<engine::AudioSource> m_audioBaseAttaked;

  // Running time of the last alarm; 0 before any.
  float m_fOldAttackTime = 0.0f;

  // hp / hpMax of a base; 0 for a missing base or a maximum of 0 or less (not replicated yet).
  static float HpFill(const World::Objects::Destroyable* base);

  void OnUpdate() override;

 private:
  engine::Routine Blink();
};

}  // namespace Rules
