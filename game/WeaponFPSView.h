#pragma once
// The first-person model of an own weapon: its animator, muzzle flash, tracers and casings,
// sway with movement, aim zoom, shot light, and the skins of the weapon and the hands.

#include <vector>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "game/WeaponView.h"

// Muzzle, smoke, sparks and tracer settings of a first-person view.
struct EffectComponents {
  bool useMuzzleflash = false;
  engine::Ref<engine::SpriteRenderer> sideMuzzle;
  engine::Ref<engine::SpriteRenderer> topMuzzle;
  engine::Ref<engine::SpriteRenderer> frontMuzzle;
  std::vector<engine::Ref<engine::SpriteRenderer>> additionalMuzzles;
  std::vector<engine::Ref<engine::Sprite>> muzzleflashSideSprites;
  std::vector<engine::Ref<engine::Sprite>> muzzleflashFrontSprites;
  bool playSmoke = false;
  engine::Ref<engine::ParticleSystem> smokeParticles;
  bool playSparks = false;
  engine::Ref<engine::ParticleSystem> sparkParticles;
  bool playTracers = false;
  engine::Ref<engine::ParticleSystem> bulletTracerParticles;
};

class WeaponFPSView : public WeaponView {
 public:
  BASE_DERIVED_MEMBERS(WeaponFPSView, WeaponView)

  // Tracer particles fly at this speed (units per second).
  static constexpr float kTracerSpeed = 300.0f;
  // A muzzle flash shows this long (seconds).
  static constexpr float kFlashTime = 0.02f;

  // ---- Settings of the template ----
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::AudioSource> m_reloadSource;
  engine::Ref<engine::AudioSource> m_shootSource;
  EffectComponents m_effectComponents;
  std::vector<engine::Ref<engine::Transform>> m_casingSpawnPoints;
  float m_casingDelay = 0.0f;
  engine::Ref<engine::Template> m_casingPrefab;
  bool m_casingOnReload = false;
  // The node that sways and moves to the aim offset.
  engine::Ref<engine::Transform> m_weaponView;
  engine::Vector3 m_aimOffset;
  std::vector<engine::Ref<engine::Renderer>> m_aimingRenderers;
  engine::Ref<engine::Renderer> m_hands;
  int32_t m_attackAnimCount = 1;
  bool m_useLightingShoot = true;
  float m_aimCameraFov = 50.0f;

  // ---- State ----
  int m_portShoot = 0, m_portReload = 0, m_portRun = 0, m_portIsAim = 0, m_portJump = 0,
      m_portMove = 0, m_portRandomAttack = 0;
  float m_showMazzleTime = -1.0f;
  engine::Vector3 m_initedWeaponViewPos;
  bool m_inAimMode = false;

  engine::Ref<engine::Transform> BulletSpawnPoint() override;
  bool SelfEffectControll() const override { return true; }
  void OnMove(const engine::Vector3& vMove, float move) override;
  void BreakReload() override;
  void Init(bool isRigth) override;
  void SetHandsSkinId(int32_t skinId) override;
  void SetWeaponSkinId(int32_t customItemId) override;
  void OnShoot(const engine::Vector3& hitPos) override;
  void OnJump() override {}
  void OnRun(float speed) override;
  void SetAimHide(bool hide) override { m_hideAim = hide; }
  void OnAim(bool enable, const engine::Ref<engine::Camera>& mainCam, float defFov) override;
  void OnReload(bool value) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowMuzzleFlash(const engine::Vector3& hitPos);
  void HideMuzzles();
  engine::Routine CasingRoutine();
};
