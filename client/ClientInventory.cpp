/*
 * Runs the client's side of weapons: a slot that receives a value builds a weapon from it, and the
 * weapon decides locally whether an attack may go out. An attack passes the reload, cooldown and
 * magazine checks, is sent as a TryAttack request and stamps its time at once. Bullet counts
 * follow the server, through the answer to the attack or through ChangeState. All times are
 * readings of engine::Time::time(), so progress and cooldown are differences between two such
 * readings.
 */
#include "client/ClientInventory.h"

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/Time.h"
#include "staticdb/StaticDb.h"
#include "staticdb/rules/WeaponUpgradesInfo.h"

namespace Weapon {

using MMO::Common::EOpRet;

BaseWeapon::BaseWeapon(int32_t iId, const base::Ptr<Item>& owner, int32_t armedBullets,
                       int32_t storageBullets,
                       base::Ptr<MMO::Common::ItemEquipmentSlotUpgrades> upgrades)
    : m_owner(owner), m_upgrades(std::move(upgrades)) {
  auto& db = StaticDb::Instance();
  // A start far in the past, so that a new weapon does not have to wait out a cooldown first.
  m_fOldAttackTime = -100;
  m_record = db.weapon->at(iId);
  // Only -1 asks for a full magazine. A count of 0 is a real value and gives an empty magazine.
  if (armedBullets == -1) {
    m_iCurrBulletsCount = MaxBulletsCount();
    m_fStartReloadTime = 0;
  } else {
    m_storageBulletsCount = storageBullets;
    m_iCurrBulletsCount = armedBullets;
  }
  // The bullet row is found through the weapon row, so m_record has to be set first.
  m_recordBullet = db.bullet->at(m_record->bullet_id->Value());
  const auto& levels = *m_upgrades;
  // Replaces m_record and m_recordBullet with upgraded copies; the getters below therefore give
  // upgraded values without any further step.
  StaticData::Upgrades::WeaponUpgradesInfo::ApplyUpgrades(
      db, m_record->id->Value(), levels.m_damage, levels.m_range, levels.m_reload, levels.m_ammo,
      levels.m_fireRate, m_record, m_recordBullet);
}

int32_t BaseWeapon::MaxBulletsCount() const {
  return m_record->bullets_count->Value();
}

float BaseWeapon::Cooldown() const {
  return m_record->cooldown->Value();
}

float BaseWeapon::ReloadTime() const {
  return m_record->reload_time->Value();
}

int32_t BaseWeapon::Id() const {
  return m_record->id->Value();
}

int32_t BaseWeapon::BulletId() const {
  return m_record->bullet_id->Value();
}

float BaseWeapon::CooldownProgress() const {
  const float elapsed = engine::Time::time() - m_fOldAttackTime;
  // With a cooldown of 0.5 and 0.2 seconds since the attack this gives 0.4; after 1 second it
  // gives 2.
  return elapsed / Cooldown();
}

float BaseWeapon::ReloadProgress() const {
  const float elapsed = engine::Time::time() - m_fStartReloadTime;
  return elapsed / ReloadTime();
}

bool BaseWeapon::IsCanAttack() const {
  // A maximum of 0 or less skips the bullet check, so a weapon without a magazine is limited by
  // its cooldown alone.
  if (MaxBulletsCount() > 0 && m_iCurrBulletsCount < m_record->bullets_per_attack->Value())
    return false;
  const float elapsed = engine::Time::time() - m_fOldAttackTime;
  return elapsed >= Cooldown();
}

bool BaseWeapon::TryAttack(const engine::Vector3& vFrom, const engine::Vector3& vTo, int32_t slotId,
                           bool sendAttackToServer, HitList hits, int32_t spendingBullets) {
  const float now = engine::Time::time();
  const float sinceReload = now - m_fStartReloadTime;
  // The state alone does not block: with a reload time of 2 begun at 10, an attack at 11.5 is
  // refused, while one at 12 passes even if the state is still RELOAD.
  if (m_state == EWeaponState::RELOAD && sinceReload < ReloadTime()) return false;
  const float sinceAttack = now - m_fOldAttackTime;
  if (sinceAttack < Cooldown()) return false;
  if (MaxBulletsCount() > 0 && m_iCurrBulletsCount < m_record->bullets_per_attack->Value())
    return false;
  if (sendAttackToServer) {
    // The owner is needed only for sending. When it has gone, the throw comes before the time
    // stamp, so the cooldown does not start.
    auto owner = Owner();
    if (!owner) throw base::NullReference("The weapon's avatar has gone");
    // The weapon has to be held by a shared pointer for this to work; otherwise the weak pointer
    // is empty and the answer is dropped.
    std::weak_ptr<BaseWeapon> self = weak_from_this();
    Operations::TryAttack::SendRequest(
        *owner->Game(), *owner, Id(), slotId, vFrom, vTo, std::move(hits), spendingBullets,
        [self](const base::Ptr<MMO::Common::IOperationHandler>& handler, EOpRet result) {
          // A weapon replaced before the answer came takes nothing from it.
          if (auto weapon = self.lock()) weapon->TryAttack_Response(handler, result);
        });
  }
  // Stamped without waiting for the answer, so the cooldown runs even when the server refuses the
  // attack.
  m_fOldAttackTime = now;
  return true;
}

void BaseWeapon::TryAttack_Response(const base::Ptr<MMO::Common::IOperationHandler>& handler,
                                    EOpRet) {
  auto attack = base::Cast<Operations::TryAttack::Handler>(handler);
  const auto& response = attack->Response();
  // The response's own flag decides here; the operation result passed in is not looked at.
  if (!response->m_bSuccess) return;
  m_iCurrBulletsCount = response->m_bulletsCount;
  m_storageBulletsCount = response->m_storateBulletsCount;
  onAttackSuccess();
}

void BaseWeapon::ChangeState(EWeaponState state, int32_t bullets, int32_t bulletsInStorage) {
  const EWeaponState old = m_state;
  m_state = state;
  if (state == EWeaponState::RELOAD) m_fStartReloadTime = engine::Time::time();
  m_iCurrBulletsCount = bullets;
  m_storageBulletsCount = bulletsInStorage;
  // Raised last, so listeners already see the new state and counts.
  onChangeState(old);
}

}  // namespace Weapon

namespace Items {

Inventory::Inventory(const base::Ptr<AvatarItem>& owner) : m_owner(owner) {}

base::Ptr<MMO::Common::InventorySlot> Inventory::CreateSlot(int32_t slotId) {
  return base::New<InventorySlot>(Self(), slotId);
}

std::vector<base::Ptr<::Weapon::BaseWeapon>> Inventory::WeaponsBySlots() const {
  std::vector<base::Ptr<::Weapon::BaseWeapon>> weapons;
  for (const auto& [id, slot] : Slots()) {
    auto clientSlot = base::As<InventorySlot>(slot);
    // An empty slot still adds a null entry, which keeps positions in step with the slots; callers
    // have to test each entry.
    weapons.push_back(clientSlot ? clientSlot->Weapon() : nullptr);
  }
  return weapons;
}

InventorySlot::InventorySlot(base::WPtr<MMO::Common::Inventory> owner, int32_t slotId)
    : MMO::Common::InventorySlot(std::move(owner)), m_slotId(slotId) {}

void InventorySlot::SetValue(base::Ptr<MMO::Common::ItemEquipmentSlotInfo> value) {
  if (value && value->m_weaponId > 0) {
    auto inventory = base::As<Items::Inventory>(Owner().Obj());
    base::Ptr<Item> owner = inventory ? base::Ptr<Item>(inventory->Owner()) : nullptr;
    // The new weapon is complete before it replaces the old one, so if its construction throws,
    // the slot keeps its former weapon and value.
    m_weapon =
        base::New<::Weapon::BaseWeapon>(value->m_weaponId, owner, value->m_params->m_armoredBullets,
                                        value->m_params->m_storageBullets, value->m_upgrades);
  } else {
    m_weapon = nullptr;
  }
  // Comes last because it moves the value away, and the lines above still read it.
  MMO::Common::InventorySlot::SetValue(std::move(value));
}

}  // namespace Items
