/*
 * Spawns a short-lived effect at a mech's foot when its walk animation reports a landing. Start
 * takes the body renderer through the parent's TankView; OnAnimationEvent then maps the event name
 * to a leg, and Land places the copy only while that renderer is visible.
 */
#include "game/RoboAnimationEffects.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "game/TankView.h"

namespace LevelObjects::Visual {

void RoboAnimationEffects::Start() {
  engine::Transform* parent = transform().parentRaw();
  // Without a parent, a view or a body, m_renderer stays empty and Land spawns nothing.
  if (!parent) return;
  engine::Ref<TankView> view = parent->GetComponent<TankView>();
  if (view && view->m_body) m_renderer = view->m_body->GetComponent<engine::Renderer>();
}

void RoboAnimationEffects::Walk_OnLegLandingL() {
  Land(m_Leg_L);
}

void RoboAnimationEffects::Walk_OnLegLandingR() {
  Land(m_Leg_R);
}

void RoboAnimationEffects::OnAnimationEvent(const engine::AnimationEvent& animationEvent) {
  if (animationEvent.functionName == "Walk_OnLegLandingL")
    Walk_OnLegLandingL();
  else if (animationEvent.functionName == "Walk_OnLegLandingR")
    Walk_OnLegLandingR();
}

void RoboAnimationEffects::Land(const engine::Ref<engine::Transform>& leg) {
  if (!m_renderer || !m_renderer->isVisible() || !m_legLandingEffectPref || !leg) return;
  engine::Ref<engine::GameObject> copy =
      engine::Instantiate(m_legLandingEffectPref, leg->position(), engine::Quaternion::identity());
  engine::Object::Destroy(copy, kEffectLife);
}

}  // namespace LevelObjects::Visual
