#pragma once
// Targeting modules of own weapons: whether the weapon may begin fire, whether the auto-attack
// option may fire it, where its projectiles start and which target they carry. The base kind
// never lets its weapon begin fire.

#include <optional>

#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"

class WeaponController;

namespace LevelObjects {
class ForeignPlayer;
}

class TargeringModule : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(TargeringModule, engine::MonoBehaviour)

  // Projectile attacks must carry the module's target.
  virtual bool UseTarget() const { return true; }
  virtual void Init(const engine::Ref<WeaponController>& weapon) { m_weapon = weapon; }
  virtual bool IsCanAutoAttack() { return false; }
  // Called by the weapon every frame.
  virtual void OnUpdate() {}
  // Called after each successful ray attack of the weapon.
  virtual void OnShoot() {}
  // The HUD's auto-attack indicator fills by it.
  virtual float GetProgress() { return 0.0f; }
  virtual engine::Ref<LevelObjects::ForeignPlayer> GetTarget() { return {}; }
  virtual bool IsInTargeting() { return false; }
  virtual bool IsCanBeginFire() { return false; }
  virtual std::optional<engine::Vector3> GetBulletSpawnPoint() { return std::nullopt; }

 protected:
  engine::Ref<WeaponController> m_weapon;
};

// Auto-attack once an enemy has stayed under the crosshair for m_delayTime seconds, counted in
// steps of 0.1 s.
class SniperTargeting : public TargeringModule {
 public:
  BASE_DERIVED_MEMBERS(SniperTargeting, TargeringModule)

  float m_delayTime = 2.0f;
  bool m_changeViewModeOnCooldown = false;
  float m_oldCheckWeaponTime = 0.0f;
  // Seconds of continuous aim at an enemy.
  float m_timeAccum = 0.0f;
  bool m_inFpsModeOnFire = false;

  void Init(const engine::Ref<WeaponController>& weapon) override;
  bool IsCanAutoAttack() override { return m_timeAccum > m_delayTime; }
  void OnUpdate() override;
  void OnShoot() override { m_timeAccum = 0.0f; }
  // May pass 1.
  float GetProgress() override { return m_timeAccum / m_delayTime; }
  engine::Ref<LevelObjects::ForeignPlayer> GetTarget() override { return {}; }
  bool IsInTargeting() override { return true; }
  bool IsCanBeginFire() override { return true; }
};

// Mines: shots start at the owner's position and carry no target.
class MinePlaceTargeting : public TargeringModule {
 public:
  BASE_DERIVED_MEMBERS(MinePlaceTargeting, TargeringModule)

  bool UseTarget() const override { return false; }
  void Init(const engine::Ref<WeaponController>& weapon) override { m_weapon = weapon; }
  bool IsCanAutoAttack() override { return true; }
  void OnUpdate() override {}
  void OnShoot() override {}
  float GetProgress() override { return 1.0f; }
  engine::Ref<LevelObjects::ForeignPlayer> GetTarget() override { return {}; }
  bool IsInTargeting() override { return true; }
  bool IsCanBeginFire() override { return true; }
  std::optional<engine::Vector3> GetBulletSpawnPoint() override;
};

// A self-targeting missile's settings and state without behaviour of its own: it acts as the
// base kind, so its weapon never begins fire.
class SelfTargetMissile : public TargeringModule {
 public:
  BASE_DERIVED_MEMBERS(SelfTargetMissile, TargeringModule)

  BASE_NESTED_ENUM(State, int32_t, FIND = 0, TARGETING = 1, TARGET_LOCKED = 2)

  float m_targetingTime = 0.0f;
  float m_distance = 0.0f;
  float m_angle = 0.0f;
  int32_t m_layerMask = 0;
  engine::Ref<LevelObjects::ForeignPlayer> m_target;
  State m_state = State::FIND;
  float m_startTargetingTime = 0.0f;
  float m_oldFindTargetTime = 0.0f;
};
