#pragma once
// The recoil pattern of a weapon: one designed point per shot plus a bell-shaped random error
// that glides between its standing, aiming and moving amplitudes. Each shot of the local
// player's weapon kicks the active battle camera by the pattern point; every controller eases
// that kick back each frame.

#include <cstdint>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Vector2.h"

class WeaponController;

class ScatterController : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ScatterController, engine::MonoBehaviour)

  // ---- Settings of the template ----
  // While not firing, the pattern steps back one point per this interval.
  float m_pointsProgressReturnTime = 0.0f;
  // Random error targets: standing and aiming, standing, moving.
  float m_randomError = 0.0f;
  float m_randomErrorNotAIM = 0.0f;
  float m_moveRandomError = 0.0f;
  // Camera push-back per shot (a quarter of it is applied).
  float m_cameraRecoil = 0.0f;
  // Divisor of the pattern points.
  float m_pointsZ = 1.0f;
  std::vector<engine::Vector2> m_points;

  // ---- State ----
  int32_t m_currPointsProgress = 0;
  float m_oldPointsDegrassTime = 0.0f;
  float m_currentRandomError = 0.0f;
  bool m_inFire = false;
  engine::Ref<WeaponController> Owner;

  // The cone the reticle shows: the current pattern point (the index clamped and kept) over
  // the divisor, doubled. An empty pattern gives zero.
  engine::Vector2 GetCurrPoint();
  // The deflection of one traced ray; `increaseProgress` advances the pattern, `isLocalPlayer`
  // kicks the active battle camera. An empty pattern deflects and kicks nothing.
  engine::Vector2 GetNextBulletScatter(bool increaseProgress, bool isLocalPlayer);
  // Each axis the mean of six uniform draws in [-e, e], x's first; zero while e is 0.
  engine::Vector2 GetRandomScatter();
  float CurrentRandomErrorMult() const { return m_currentRandomError; }
  void OnBeginFire() { m_inFire = true; }
  void OnEndFire() { m_inFire = false; }

 protected:
  void Update() override;

 private:
  // Clamps the stored index to the last point; false for an empty pattern.
  bool ClampProgress();
};
