#pragma once
// The scene-side half of one equipped weapon of one avatar in a match. The client weapon rules
// (BaseWeapon) hold the numbers; the controller is made by the battle inventory slot from the
// weapon's controller template under the vehicle model's weapon slot, and answers the player
// views' and the HUD's questions about the weapon.

#include <cstdint>

#include "base/Enum.h"
#include "base/Event.h"
#include "base/Ptr.h"
#include "client/ClientInventory.h"
#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "foundation/AudioEvent.h"
#include "game/WeaponSlot.h"
#include "staticdb/WeaponEnums.h"
#include "staticdb/assets/EWeaponFilterType.h"

class WeaponView;
class WeaponViewEffect;
class TargeringModule;
class ScatterController;

namespace LevelObjects {
class ItemView;
}

BASE_ENUM(EWeaponShootType, int32_t, RAY = 0, BULLET = 1, GUIDED_BULLET = 2)
BASE_ENUM(EAnimState, int32_t, AIM = 0, FIRE = 1, IDLE = 2, RELOAD = 3, RUN = 4,
          RELOAD_SHOOTGUN = 5, INVALID = 6)

class WeaponController : public engine::MonoBehaviour {
 public:
  using EWeaponType = MMO::DbProxy::StaticData::EWeaponType;
  using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

  BASE_DERIVED_MEMBERS(WeaponController, engine::MonoBehaviour)

  // The next instance id.
  static int32_t s_oldGenInstanceId;

  // ---- Settings of the template ----
  engine::Ref<engine::Template> m_fireEffect;            // a WeaponViewEffect
  engine::Ref<engine::Template> m_shootDelayEffectPref;  // a particle system
  EWeaponShootType m_shootType = EWeaponShootType::RAY;
  engine::Ref<engine::Template> m_viewPref;     // a WeaponView
  engine::Ref<engine::Template> m_viewFPSPref;  // a WeaponFPSView
  engine::Ref<engine::Sprite> m_icon;
  engine::Ref<engine::Sprite> m_iconHD;
  engine::Ref<engine::Template> m_targetingPref;  // a TargeringModule
  bool m_activeOnlyInSuccessHit = false;
  int32_t m_animationItemId = 0;
  engine::Ref<ScatterController> m_scatter;
  bool m_lockAttackToFirstBullet = false;
  bool m_oneShoot = false;
  float m_waitAnimationTime = 0.0f;
  bool m_forwardFromCamera = false;
  bool m_canFireOnFly = true;
  int32_t m_attackPointIndex = -1;
  engine::Ref<engine::AudioSource> m_equippedSoundSource;
  engine::Ref<Utils::Audio::AudioEvent> m_equippedSound;
  EWeaponFilterType m_weaponFilterType = EWeaponFilterType::PISTOL;

  // ---- Run-time state ----
 protected:
  base::Ptr<::Weapon::BaseWeapon> m_baseWeapon;
  float m_traceDist = 0.0f;
  bool m_inFire = false;
  engine::Ref<engine::Transform> m_bulletSpawnPoint;
  engine::Ref<WeaponView> m_weaponView;
  engine::Ref<WeaponViewEffect> m_fireEffects;
  engine::Ref<::TargeringModule> m_targeting;
  float m_shootEffectSpawnTime = 0.0f;
  engine::Ref<engine::ParticleSystem> m_shootDelayEffect;
  engine::Vector3 m_rayTraceEndPoint;
  int32_t m_rayLayerMask = 0;
  int32_t m_shootCount = 0;
  EAnimState m_animState = EAnimState::IDLE;

 public:
  // An alive enemy is under the crosshair.
  bool IsInAutoAttackMode = false;
  // Unique per controller life.
  int32_t InstanceId = 0;
  // Active in its owner's hands.
  bool IsEquipped = false;
  engine::Ref<Core::Weapon::WeaponSlot> Slot;
  // A disabled controller neither begins nor ends fire.
  bool IsEnable = false;
  float BeginFireTime = 0.0f;
  engine::Ref<LevelObjects::ItemView> Owner;

  // Takes the owner, a new instance id and the weapon (following its state changes), the slot
  // and the range; the spawn point is the controller itself.
  void Init(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon,
            const engine::Ref<Core::Weapon::WeaponSlot>& slot,
            const engine::Ref<LevelObjects::ItemView>& owner);
  // A new weapon object of the same weapon id: a new instance id, the new weapon (followed) and
  // the range recomputed.
  void RefrashInstance(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon,
                       const engine::Ref<Core::Weapon::WeaponSlot>& slot,
                       const engine::Ref<LevelObjects::ItemView>& owner);
  // Plays the pick-up sound when both the source and the sound are set.
  void PlayPickupEffect();
  // Builds the view (first-person for an own weapon with one, else third-person) on the slot,
  // destroying an existing one; none on a hidden slot or one the vehicle model overrides.
  void InitVisual();
  // Into the owner's hands: the view moves under `joint`; `rayLayerMask` is what rays hit.
  void Equipped(const engine::Ref<engine::Transform>& joint, int32_t rayLayerMask);
  // Back to the slot: fire ends and an own weapon's view goes.
  void UnEquipped();
  void SetAnimState(EAnimState state) { m_animState = state; }
  // The weapon's owner item is the local player's own.
  bool IsMine() const;

  // ---- Aim and fire ----
  void SetRayTargetPoint(const engine::Vector3& rayPoint, bool autoAttack);
  bool CheckAttack() const { return IsInAutoAttackMode; }
  void Attack();
  bool IsCanFire();
  void BeginFire();
  // Ends fire unless the first shot is still owed or, for a local release, the shoot delay
  // has not passed yet.
  void EndFire(bool bFromSv);
  // A consumable fired from the HUD: one consume request per shot.
  void OneShoot();
  void OnDeath();
  // The owner's view saw a projectile of this weapon appear.
  void OnCastBullet();
  // The item id of an alive enemy hit by a ray from `from`, or -1.
  int32_t TraiceBullet(const engine::Transform& from, int32_t& chunkId, engine::Vector3& hitPoint,
                       bool createEffects, bool applyScatter, bool increaseScatterProgress);
  // `dir` deflected by up to half the current cone on each component.
  engine::Vector3 AddScatter(const engine::Vector3& dir);
  // The cone in degrees the reticle shows.
  float GetCurrScatter();
  // Where shots leave (moved first to the targeting module's point, when it gives one).
  engine::Ref<engine::Transform> BulletSpawnPoint();

  // Layers a weapon ray treats as ground.
  static bool IsGroundLayer(int layer) { return layer == 0 || layer == 8 || layer == 31; }

  // ---- Queries ----
  int32_t Id() const;
  const base::Ptr<StaticData::weapon>& WeaponRecord() const;
  const base::Ptr<::Weapon::BaseWeapon>& BaseWeapon() const { return m_baseWeapon; }
  EWeaponSlotType SlotType() const;
  EWeaponType WeaponType() const;
  float Range() const { return m_traceDist; }
  const engine::Ref<WeaponView>& View() const { return m_weaponView; }
  const engine::Ref<::TargeringModule>& TargeringModule() const { return m_targeting; }
  int32_t ShootCount() const { return m_shootCount; }
  int32_t AnimationItemId() const { return m_animationItemId; }
  bool IsInFire() const { return m_inFire; }
  bool IsInAim() const { return m_animState == EAnimState::AIM; }
  bool IsInReload() const;
  // Magazine plus stored bullets is 0.
  bool IsEmpty() const;
  // Not firing, or the weapon lets its avatar move while firing.
  bool CanMove() const;
  // Slot switching stays locked m_waitAnimationTime s after firing began.
  bool LockWeaponSlots() const;
  // Seconds since firing began over the shoot delay; 0 when not firing or without a delay.
  float ShootDelayProgress() const;

 protected:
  void OnDestroy() override;
  void Update() override;
  // The weapon's server state changed; `previous` is the state left.
  virtual void BaseWeapon_OnChangeState(::Weapon::BaseWeapon::EWeaponState previous);

 private:
  // The scatter's owner, and the view (remote) or the targeting module (own).
  void InitOwnParts();
  // One step of firing (the frame's, or the one a remote weapon owes before it stops).
  void FireStep();
  void UpdateRayWeapon();
  void UpdateBulletWeapon();
  void CreateFireEffects();
  void DestroyFireEffects(bool bWait);
  void DestroyView();
  // The end of a fire once EndFire let it end: effects, the view, the idle report.
  void FinishFire();
  // The spawn point's forward, reversed on a mirrored (left-hand) model.
  static engine::Vector3 ShotDirection(const engine::Transform& spawn);
  float OwnerSpeed() const;
  void SendWeaponState(::Weapon::BaseWeapon::EWeaponState state);

  void Follow(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon);
  void Unfollow();

  base::Event<::Weapon::BaseWeapon::EWeaponState>::Token m_stateToken = 0;
  base::Ptr<::Weapon::BaseWeapon> m_followed;
};
