#pragma once
// Leg-landing effects of a mech, fired by the walk animation's events: a short-lived copy of the
// effect at the landing leg while the mech's body is seen by some camera.

#include <string>

#include "engine/AnimatorController.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace LevelObjects::Visual {

class RoboAnimationEffects : public engine::MonoBehaviour, public engine::AnimationEventReceiver {
 public:
  BASE_DERIVED_MEMBERS(RoboAnimationEffects, engine::MonoBehaviour)

  // Seconds an effect copy lives.
  static constexpr float kEffectLife = 1.0f;

  engine::Ref<engine::Template> m_legLandingEffectPref;
  engine::Ref<engine::Transform> m_Leg_R;
  engine::Ref<engine::Transform> m_Leg_L;

  // The walk cycle's events.
  void Walk_OnLegLandingL();
  void Walk_OnLegLandingR();
  void OnAnimationEvent(const engine::AnimationEvent& animationEvent) override;

 protected:
  // Takes the body renderer of the vehicle model on the parent object.
  void Start() override;

 private:
  void Land(const engine::Ref<engine::Transform>& leg);

  engine::Ref<engine::Renderer> m_renderer;
};

}  // namespace LevelObjects::Visual
