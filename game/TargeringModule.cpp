/*
 * Times the sniper's auto-attack and gives mines their start point. OnUpdate samples the weapon's
 * auto-attack flag, and the time it gathers is what IsCanAutoAttack and GetProgress read.
 */
#include "game/TargeringModule.h"

#include "engine/Time.h"
#include "game/Camera3d.h"
#include "game/ItemView.h"
#include "game/Player.h"
#include "game/WeaponController.h"

void SniperTargeting::Init(const engine::Ref<WeaponController>& weapon) {
  m_weapon = weapon;
  m_oldCheckWeaponTime = engine::Time::time();
  m_timeAccum = 0.0f;
}

void SniperTargeting::OnUpdate() {
  WeaponController* weapon = m_weapon.get();
  if (!weapon || !weapon->IsEquipped) return;
  const float now = engine::Time::time();
  // Each sample adds a fixed 0.1 s whatever the real gap, so a delay of 2 s takes about twenty
  // samples in a row; one sample without the flag starts over.
  if (now - m_oldCheckWeaponTime > 0.1f) {
    m_oldCheckWeaponTime = now;
    if (weapon->IsInAutoAttackMode)
      m_timeAccum += 0.1f;
    else
      m_timeAccum = 0.0f;
  }
  if (m_changeViewModeOnCooldown && weapon->IsMine()) {
    const bool canAttack = weapon->BaseWeapon()->IsCanAttack();
    const Camera3d* camera = LevelObjects::Player::ActiveCamera3D.get();
    if (!canAttack && camera && camera->FirstPersonMode)
      m_inFpsModeOnFire = true;
    else if (canAttack)
      m_inFpsModeOnFire = false;
  }
}

std::optional<engine::Vector3> MinePlaceTargeting::GetBulletSpawnPoint() {
  WeaponController* weapon = m_weapon.get();
  if (!weapon) return std::nullopt;
  LevelObjects::ItemView* owner = weapon->Owner.get();
  if (!owner) return std::nullopt;
  return owner->transform().position();
}
