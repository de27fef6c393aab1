#pragma once
// The client's inventory of an avatar and its slots, on top of the shared inventory, and the
// client weapon rules: magazine and stored bullets, the cooldown between attacks, the reload
// state and the local gate that decides whether an attack may be sent to the server.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "engine/Vector3.h"
#include "protocol/Inventory.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/ops/OpCodes.h"
#include "staticdb/Records.h"

class Item;
class AvatarItem;

namespace Weapon {

class BaseWeapon : public std::enable_shared_from_this<BaseWeapon> {
 public:
  using EWeaponState = MMO::Common::EWeaponState;
  using HitList = MMO::Common::NetList<base::Ptr<MMO::Common::TryAttack::HitInfo>>;

  // The weapon of row `iId` (base::KeyNotFound when the database lacks it or its bullet) with the
  // upgrades applied to private copies of both rows (base::NullReference without upgrades).
  // `armedBullets` -1 gives a full magazine and an empty store.
  BaseWeapon(int32_t iId, const base::Ptr<Item>& owner, int32_t armedBullets,
             int32_t storageBullets, base::Ptr<MMO::Common::ItemEquipmentSlotUpgrades> upgrades);
  virtual ~BaseWeapon() = default;
  BaseWeapon(const BaseWeapon&) = delete;
  BaseWeapon& operator=(const BaseWeapon&) = delete;

  // Raised after a successful attack answer.
  base::Event<> onAttackSuccess;
  // Raised after every state change with the state that was left.
  base::Event<EWeaponState> onChangeState;

  const base::Ptr<StaticData::weapon>& Record() const { return m_record; }
  const base::Ptr<StaticData::bullet>& RecordBullet() const { return m_recordBullet; }
  int32_t CurrBulletsCount() const { return m_iCurrBulletsCount; }
  int32_t StorageBulletsCount() const { return m_storageBulletsCount; }
  EWeaponState State() const { return m_state; }
  void SetState(EWeaponState v) { m_state = v; }
  // The avatar; none once it has gone.
  base::Ptr<Item> Owner() const { return m_owner.Obj(); }
  void SetOwner(const base::Ptr<Item>& owner) { m_owner = owner; }
  const base::Ptr<MMO::Common::ItemEquipmentSlotUpgrades>& Upgrades() const { return m_upgrades; }
  void SetUpgrades(base::Ptr<MMO::Common::ItemEquipmentSlotUpgrades> v) {
    m_upgrades = std::move(v);
  }

  // Read from the (upgraded) rows; 0 or less marks a weapon without a magazine.
  int32_t MaxBulletsCount() const;
  float Cooldown() const;
  float ReloadTime() const;
  int32_t Id() const;
  int32_t BulletId() const;
  // Not clamped: above 1 once the time has passed.
  float CooldownProgress() const;
  float ReloadProgress() const;

  // False when the magazine holds fewer than one attack's bullets; otherwise whether the
  // cooldown has passed.
  bool IsCanAttack() const;
  // Refused (false, nothing changed) while reloading, within the cooldown or without enough
  // bullets. Otherwise sends the attack when `sendAttackToServer`, stamps the attack time and
  // answers true; the counts are set by the server's answer.
  virtual bool TryAttack(const engine::Vector3& vFrom, const engine::Vector3& vTo, int32_t slotId,
                         bool sendAttackToServer, HitList hits, int32_t spendingBullets);
  // The completion of the attack request: a successful answer sets both counts and raises
  // onAttackSuccess; anything else changes nothing.
  void TryAttack_Response(const base::Ptr<MMO::Common::IOperationHandler>& handler,
                          MMO::Common::EOpRet result);
  // The server's weapon state: the state (a reload starts its clock) and both counts, then
  // onChangeState with the old state, also when it did not change.
  void ChangeState(EWeaponState state, int32_t bullets, int32_t bulletsInStorage);

 private:
  base::Ptr<StaticData::weapon> m_record;
  base::Ptr<StaticData::bullet> m_recordBullet;
  float m_fOldAttackTime = -100;
  float m_fStartReloadTime = 0;
  int32_t m_iCurrBulletsCount = 0;
  int32_t m_storageBulletsCount = 0;
  EWeaponState m_state = EWeaponState::IDLE;
  base::WPtr<Item> m_owner;
  base::Ptr<MMO::Common::ItemEquipmentSlotUpgrades> m_upgrades;
};

}  // namespace Weapon

namespace Items {

class Inventory : public MMO::Common::Inventory {
 public:
  explicit Inventory(const base::Ptr<AvatarItem>& owner);

  // The avatar it belongs to; none once it has gone.
  base::Ptr<AvatarItem> Owner() const { return m_owner.Obj(); }
  void SetOwner(const base::Ptr<AvatarItem>& owner) { m_owner = owner; }

  // A new client slot of this inventory.
  base::Ptr<MMO::Common::InventorySlot> CreateSlot(int32_t slotId) override;
  // One entry per slot, in ascending slot id: each slot's weapon, none for an empty slot.
  std::vector<base::Ptr<::Weapon::BaseWeapon>> WeaponsBySlots() const;

 private:
  base::WPtr<AvatarItem> m_owner;
};

class InventorySlot : public MMO::Common::InventorySlot {
 public:
  InventorySlot(base::WPtr<MMO::Common::Inventory> owner, int32_t slotId);

  const base::Ptr<::Weapon::BaseWeapon>& Weapon() const { return m_weapon; }
  void SetWeapon(base::Ptr<::Weapon::BaseWeapon> weapon) { m_weapon = std::move(weapon); }
  int32_t SlotId() const { return m_slotId; }
  void SetSlotId(int32_t id) { m_slotId = id; }

  // A value with a weapon id above 0 gets a new weapon (its parameters and upgrades must be
  // present: base::NullReference otherwise); anything else empties the weapon. Then the value is
  // stored.
  void SetValue(base::Ptr<MMO::Common::ItemEquipmentSlotInfo> value) override;

 private:
  base::Ptr<::Weapon::BaseWeapon> m_weapon;
  int32_t m_slotId;
};

}  // namespace Items
