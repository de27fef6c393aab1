/*
 * Turns a weapon's pattern points into shot deflection and camera recoil. GetNextBulletScatter
 * reads the point at m_currPointsProgress, steps the index on request and adds a random error.
 * Update walks the index back while the weapon is not firing and moves the error toward a target
 * chosen by the owner's speed and aim. The index may stand one past the end after a shot, so both
 * readers clamp it first.
 */
#include "game/ScatterController.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "game/Camera3d.h"
#include "game/ItemView.h"
#include "game/Player.h"
#include "game/WeaponController.h"

using engine::Vector2;

bool ScatterController::ClampProgress() {
  if (m_points.empty()) return false;
  const auto last = static_cast<int32_t>(m_points.size()) - 1;
  if (m_currPointsProgress > last) m_currPointsProgress = last;
  if (m_currPointsProgress < 0) m_currPointsProgress = 0;
  return true;
}

Vector2 ScatterController::GetCurrPoint() {
  if (!ClampProgress()) return Vector2::zero();
  const Vector2& point = m_points[static_cast<size_t>(m_currPointsProgress)];
  return point / m_pointsZ * 2.0f;
}

Vector2 ScatterController::GetNextBulletScatter(bool increaseProgress, bool isLocalPlayer) {
  if (!ClampProgress()) return Vector2::zero();
  // The point is read before the index moves, so a fresh pattern starts with point 0. With 3
  // points the index runs 0, 1, 2, 3 and is clamped back to 2, so a long burst repeats the last
  // point.
  const int32_t p = m_currPointsProgress;
  const Vector2 point = m_points[static_cast<size_t>(p)];
  if (increaseProgress) m_currPointsProgress = p + 1;
  const Vector2 v = point / m_pointsZ;
  if (isLocalPlayer) {
    if (Camera3d* camera = LevelObjects::Player::ActiveCamera3D.get()) {
      camera->Recoil = v;
      camera->RecoilZ = m_cameraRecoil * 0.25f;
    }
  }
  return v / 4.0f + GetRandomScatter();
}

Vector2 ScatterController::GetRandomScatter() {
  const float e = m_currentRandomError;
  if (e == 0.0f) return Vector2::zero();
  // Averaging gathers the results near zero while e still bounds each axis.
  float sums[2] = {0.0f, 0.0f};
  for (float& sum : sums)
    for (int i = 0; i < 6; ++i) sum += engine::Random::Range(-e, e);
  return Vector2(sums[0] / 6.0f, sums[1] / 6.0f);
}

void ScatterController::Update() {
  const float dt = engine::Time::deltaTime();
  if (Camera3d* camera = LevelObjects::Player::ActiveCamera3D.get()) {
    camera->Recoil = Vector2::Lerp(camera->Recoil, Vector2::zero(), 2.0f * dt);
    camera->RecoilZ = engine::Mathf::Lerp(camera->RecoilZ, 0.0f, 30.0f * dt);
  }
  if (!m_inFire) {
    const float now = engine::Time::time();
    if (now - m_oldPointsDegrassTime > m_pointsProgressReturnTime) {
      if (m_currPointsProgress > 0) --m_currPointsProgress;
      m_oldPointsDegrassTime = now;
    }
  }
  float speed = 0.0f;
  bool aiming = false;
  if (WeaponController* weapon = Owner.get()) {
    aiming = weapon->IsInAim();
    if (LevelObjects::ItemView* owner = weapon->Owner.get())
      if (const auto movement = owner->MovementCtrl()) speed = movement->CurrSpeed().magnitude();
  }
  float target = m_moveRandomError;
  if (speed < 0.1f) target = aiming ? m_randomError : m_randomErrorNotAIM;
  m_currentRandomError = engine::Mathf::Lerp(m_currentRandomError, target, 5.0f * dt);
}
