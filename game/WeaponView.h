#pragma once
// The third-person model of a weapon with its procedural fire animations (recoil, spin, saw,
// hide, particles), and the operations the first-person model overrides.

#include <vector>

#include "base/Enum.h"
#include "engine/Camera.h"
#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

BASE_ENUM(EWeaponAnimationType, int32_t, NONE = 0, MOVE_BACK = 1, ROTATE = 2, PARTICLES = 3,
          SAW = 4, HIDE = 5)

class WeaponView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(WeaponView, engine::MonoBehaviour)

  // ---- Settings of the template ----
  engine::Ref<engine::Transform> m_bulletSpawnPoint;
  EWeaponAnimationType m_animType = EWeaponAnimationType::NONE;
  // Recoil distance of MOVE_BACK.
  float m_animationPower = 0.0f;
  // Half-period of MOVE_BACK, spin speed (degrees per second) of ROTATE and SAW, hidden time
  // of HIDE.
  float m_animationTime = 0.0f;
  engine::Ref<engine::Transform> m_animationElement;
  // Mirrored for a right-hand mount.
  engine::Ref<engine::Transform> m_reflectModel;
  // Shots start at the owner's position plus m_spawnPointOffset (owner rotation applied).
  bool m_useBuletSpawnPointOffset = false;
  engine::Vector3 m_spawnPointOffset;
  // Local position on the slot's attach point.
  engine::Vector3 m_slotOffset;
  // Renderers that weapon skins replace by name.
  std::vector<engine::Ref<engine::Renderer>> m_view;
  // Particle systems under the animated part (PARTICLES only).
  std::vector<engine::Ref<engine::ParticleSystem>> m_arParticles;

  // Aim zoom refused while set.
  bool HideAim() const { return m_hideAim; }
  // The shot light: white on a shot, fading to black.
  engine::Color ShootlightColor() const { return m_shootlightColor; }
  void SetShootlightColor(const engine::Color& c) { m_shootlightColor = c; }

  virtual engine::Ref<engine::Transform> BulletSpawnPoint() { return m_bulletSpawnPoint; }
  // False: the weapon controller makes the fire effect.
  virtual bool SelfEffectControll() const { return false; }
  virtual void OnMove(const engine::Vector3& vMove, float move) { (void)vMove, (void)move; }
  virtual void BreakReload() {}
  // Mirrors the reflect model for a right-hand mount.
  virtual void Init(bool isRigth);
  virtual void SetHandsSkinId(int32_t skinId) { (void)skinId; }
  virtual void SetWeaponSkinId(int32_t customItemId) { (void)customItemId; }
  virtual void OnShoot(const engine::Vector3& hitPos) { (void)hitPos; }
  virtual void OnJump() {}
  virtual void OnRun(float speed) { (void)speed; }
  virtual void SetAimHide(bool hide) { (void)hide; }
  virtual void OnAim(bool enable, const engine::Ref<engine::Camera>& mainCam, float defFov) {
    (void)enable, (void)mainCam, (void)defFov;
  }
  virtual void OnReload(bool value) { (void)value; }

  // The looping fire animation starts; EndFire stops every routine of the view, leaving the
  // animated part where it is.
  void BeginFire();
  void EndFire();
  // One projectile cast.
  void PlayFireAnimation();
  void SetModuleActive(bool active);

 protected:
  void Start() override;
  engine::Routine AnimateFire(bool loop);

  bool m_hideAim = false;
  engine::Color m_shootlightColor = engine::Color::black();
};
