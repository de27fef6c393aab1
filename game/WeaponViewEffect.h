#pragma once
// The fire effect of a weapon: muzzle particles bursting per shot, particles and laser lines
// that reach the hit distance, a looping sound; on the weapon template it also makes the
// impact effects of ray hits.

#include <vector>

#include "engine/LineRenderer.h"
#include "engine/MonoBehaviour.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "foundation/SoundLooper.h"

class WeaponViewEffect : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(WeaponViewEffect, engine::MonoBehaviour)

  // Seconds from EndFire until the controller destroys the effect.
  static constexpr float kDestroyDelay = 2.0f;
  // Seconds an impact effect lives.
  static constexpr float kImpactLife = 10.0f;

  // ---- Settings of the template ----
  std::vector<engine::Ref<engine::ParticleSystem>> m_particles;
  engine::Ref<Utils::SoundLooper> m_sound;
  // Particles that fly to the hit distance.
  std::vector<engine::Ref<engine::ParticleSystem>> m_bullets;
  // Lasers.
  std::vector<engine::Ref<engine::LineRenderer>> m_lines;
  // Stays attached to the muzzle.
  bool m_localSpace = true;
  bool m_linesStartAnim = true;
  float m_linesEndAnimTime = 0.2f;
  // Lasers fade by the material's "_Alpha" instead of narrowing.
  bool m_linesFadeAnim = false;
  // The impact on ground.
  engine::Ref<engine::Template> m_groundExplosion;

  bool InFire() const { return m_inFire; }

  void BeginFire();
  // One shot: a burst from every system that has bursts, and the sound once.
  void OnShoot();
  // Every bullet system's life and every line's end reach `d`.
  void SetMaxDist(float d);
  // Stops the flash, the sound and the lines; gives the seconds until the effect goes.
  float EndFire();
  // Impact effects of ray hits (called on the weapon template's effect).
  void CreateHitEffect(int32_t chankId, const engine::RaycastHit& hit,
                       const engine::Vector3& vRayDir);
  void CreareGroundEffect(const engine::RaycastHit& hit, const engine::Vector3& vRayDir);

  // The width multiplier of a line: its widths as set on the template, times `k`.
  void SetLineWidthMultiplier(engine::LineRenderer& line, float k);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine LineStart(engine::Ref<engine::LineRenderer> line);
  engine::Routine LineEnd(engine::Ref<engine::LineRenderer> line);
  static void SpawnImpact(const engine::Ref<engine::Template>& effect,
                          const engine::RaycastHit& hit);

  bool m_inFire = false;
  std::vector<std::pair<float, float>> m_lineWidths;
};
