#include "game/WeaponController.h"

#include "client/Item.h"
#include "engine/Time.h"

int32_t WeaponController::s_oldGenInstanceId = 0;

void WeaponController::Init(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon,
                            const engine::Ref<Core::Weapon::WeaponSlot>& slot,
                            const engine::Ref<LevelObjects::ItemView>& owner) {
  Owner = owner;
  InstanceId = s_oldGenInstanceId++;
  IsEnable = true;
  m_baseWeapon = baseWeapon;
  Follow(baseWeapon);
  Slot = slot;
  const auto& bullet = m_baseWeapon->RecordBullet();
  m_traceDist = bullet->speed->Value() * bullet->life_time->Value();
  m_bulletSpawnPoint = engine::Ref<engine::Transform>(transform());
}

void WeaponController::RefrashInstance(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon,
                                       const engine::Ref<Core::Weapon::WeaponSlot>&,
                                       const engine::Ref<LevelObjects::ItemView>&) {
  InstanceId = s_oldGenInstanceId++;
  m_baseWeapon = baseWeapon;
  Follow(baseWeapon);
  const auto& bullet = m_baseWeapon->RecordBullet();
  m_traceDist = bullet->speed->Value() * bullet->life_time->Value();
}

void WeaponController::PlayPickupEffect() {
  if (m_equippedSoundSource && m_equippedSound) m_equippedSound->Play(*m_equippedSoundSource);
}

bool WeaponController::IsMine() const {
  if (!m_baseWeapon) return false;
  const auto owner = m_baseWeapon->Owner();
  return owner && owner->IsMine();
}

int32_t WeaponController::Id() const {
  return m_baseWeapon->Id();
}

const base::Ptr<StaticData::weapon>& WeaponController::WeaponRecord() const {
  return m_baseWeapon->Record();
}

WeaponController::EWeaponSlotType WeaponController::SlotType() const {
  return static_cast<EWeaponSlotType>(WeaponRecord()->weapon_slot_type_id->Value());
}

WeaponController::EWeaponType WeaponController::WeaponType() const {
  return static_cast<EWeaponType>(WeaponRecord()->weapon_type_id->Value());
}

bool WeaponController::IsInReload() const {
  return m_baseWeapon->State() == ::Weapon::BaseWeapon::EWeaponState::RELOAD;
}

bool WeaponController::IsEmpty() const {
  return m_baseWeapon->CurrBulletsCount() + m_baseWeapon->StorageBulletsCount() == 0;
}

bool WeaponController::CanMove() const {
  return !m_inFire || WeaponRecord()->can_move->Value() > 0;
}

bool WeaponController::LockWeaponSlots() const {
  return engine::Time::time() - BeginFireTime < m_waitAnimationTime;
}

float WeaponController::ShootDelayProgress() const {
  const float delay = WeaponRecord()->shoot_delay->Value();
  if (!m_inFire || delay == 0.0f) return 0.0f;
  const float elapsed = engine::Time::time() - BeginFireTime;
  return elapsed / delay;
}

void WeaponController::BaseWeapon_OnChangeState(::Weapon::BaseWeapon::EWeaponState) {}

void WeaponController::Follow(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon) {
  Unfollow();
  m_followed = baseWeapon;
  m_stateToken = baseWeapon->onChangeState.Add(
      Life(),
      [this](::Weapon::BaseWeapon::EWeaponState previous) { BaseWeapon_OnChangeState(previous); });
}

void WeaponController::Unfollow() {
  if (m_followed) m_followed->onChangeState.Remove(m_stateToken);
  m_followed.reset();
  m_stateToken = 0;
}

void WeaponController::OnDestroy() {
  Unfollow();
}
