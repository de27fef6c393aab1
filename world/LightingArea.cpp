/*
 * Lets the main camera's line of sight decide the scene's ambient ground colour. OnEnable notes
 * the current colour and starts CheckLoop, which flips m_bActive when the watched point crosses
 * the radius and starts a Fade for the new side. The flag links the two routines: a fade whose
 * side is out of date stops by itself.
 */
#include "world/LightingArea.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Lighting.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace LevelObjects {

void LightingArea::OnEnable() {
  m_startColor = engine::RenderSettings::ambientGroundColor;
  StartCoroutine(CheckLoop());
}

void LightingArea::OnDisable() {
  StopAllCoroutines();
}

engine::Routine LightingArea::CheckLoop() {
  co_await engine::NextFrame();
  while (true) {
    // Without a main camera there is nothing to look at this time.
    if (engine::Ref<engine::Camera> camera = engine::Camera::main()) {
      const engine::Transform& eye = camera->transform();
      const engine::Vector3 point = eye.position() + eye.forward() * kLookAhead;
      const engine::Vector3 centre = transform().position();
      const float dx = point.x - centre.x;
      const float dz = point.z - centre.z;
      const float distance = std::sqrt(dx * dx + dz * dz);
      // Both tests include m_bActive, so a fade starts on a crossing and not at every check.
      if (distance < m_fRadius && !m_bActive) {
        m_bActive = true;
        StartCoroutine(Fade(m_color, true));
      } else if (distance >= m_fRadius && m_bActive) {
        m_bActive = false;
        StartCoroutine(Fade(m_startColor, false));
      }
    }
    co_await engine::WaitForSeconds(kCheckInterval);
  }
}

engine::Routine LightingArea::Fade(engine::Color target, bool active) {
  co_await engine::NextFrame();
  const float startTime = engine::Time::time();
  // Starting from the colour shown now lets a fade take over from an unfinished one without a
  // jump.
  const engine::Color from = engine::RenderSettings::ambientGroundColor;
  while (true) {
    co_await engine::WaitForSeconds(kFadeStep);
    if (m_bActive != active) co_return;
    // The added 0.01 keeps the divisor above zero when the change time is 0.
    const float t = (engine::Time::time() - startTime) / (m_fChangeTime + 0.01f);
    engine::RenderSettings::ambientGroundColor = engine::Color::Lerp(from, target, t);
    if (t > 1.0f) co_return;
  }
}

}  // namespace LevelObjects
