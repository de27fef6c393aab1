#pragma once
// The equipment slots of an avatar: the slot record that travels in messages and the slot
// table that the servers turn into a replication map.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "base/Ptr.h"
#include "base/Type.h"
#include "base/WPtr.h"
#include "protocol/CatalogTypes.h"

namespace MMO::Common {

// Ammunition of an equipped weapon.
struct ItemEquipmentWeaponParams {
  int32_t m_armoredBullets = 0;
  int32_t m_storageBullets = 0;
  BASE_MEMBERS(ItemEquipmentWeaponParams, m_armoredBullets, m_storageBullets)
};

// Upgrade levels of an equipped weapon.
struct ItemEquipmentSlotUpgrades {
  int32_t m_damage = 0;
  int32_t m_range = 0;
  int32_t m_reload = 0;
  int32_t m_ammo = 0;
  int32_t m_fireRate = 0;
  BASE_MEMBERS(ItemEquipmentSlotUpgrades, m_damage, m_range, m_reload, m_ammo, m_fireRate)
};

// What one equipment slot holds.
struct ItemEquipmentSlotInfo {
  int32_t m_itemInstanceId = -1;  // -1: none
  int32_t m_weaponId = -1;        // -1: none
  int32_t m_count = 1;
  base::Ptr<ItemEquipmentWeaponParams> m_params;
  base::Ptr<ItemEquipmentSlotUpgrades> m_upgrades;
  BASE_MEMBERS(ItemEquipmentSlotInfo, m_itemInstanceId, m_weaponId, m_count, m_params, m_upgrades)
};

// Slot id to the slot's record (absent for an empty slot).
using EquipmentReplication = base::OrderedMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>>;

class Inventory;

// One slot; empty while its record is absent.
class InventorySlot {
 public:
  explicit InventorySlot(base::WPtr<Inventory> owner) : m_owner(std::move(owner)) {}
  InventorySlot(const InventorySlot&) = delete;
  InventorySlot& operator=(const InventorySlot&) = delete;
  virtual ~InventorySlot() = default;

  // The inventory the slot belongs to; absent once it has gone, or when the inventory is not
  // held by a shared reference.
  const base::WPtr<Inventory>& Owner() const { return m_owner; }
  void SetOwner(base::WPtr<Inventory> owner) { m_owner = std::move(owner); }

  virtual base::Ptr<ItemEquipmentSlotInfo> Value() const { return m_value; }
  // Stores the record (absent empties the slot); derived slots extend it.
  virtual void SetValue(base::Ptr<ItemEquipmentSlotInfo> value) { m_value = std::move(value); }
  // The plain store of the record, without what derived slots add to SetValue.
  void StoreValue(base::Ptr<ItemEquipmentSlotInfo> value) { m_value = std::move(value); }

 protected:
  base::Ptr<ItemEquipmentSlotInfo> m_value;

 private:
  base::WPtr<Inventory> m_owner;
};

// The slot table of an avatar, by ascending slot id. Slot ids are the equipment slot types
// AUTO1 0, PISTOL 1, MELEE 2, GRENADE 3, ARMOR_HEAD 4, ARMOR_BODY 5, ITEM 6 and AUTO2 7.
// Insertions and the replication walk hold the slot table's lock.
class Inventory : public std::enable_shared_from_this<Inventory> {
 public:
  static constexpr int32_t kFirstSlotType = 0;
  static constexpr int32_t kLastSlotType = 7;

  Inventory() = default;
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;
  virtual ~Inventory() = default;

  const std::map<int32_t, base::Ptr<InventorySlot>>& Slots() const { return m_slots; }

  // Adds the standard slots, ids 0 to 7.
  virtual void Init();
  // The slot of that id, or absent.
  virtual base::Ptr<InventorySlot> GetSlot(int32_t id) const;
  // Adds a slot made by CreateSlot unless the id has one already.
  virtual bool TryAddSlot(int32_t id);
  // A new map with every slot's id and its record itself (not a copy), in ascending id order.
  virtual NetMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>> ToReplication() const;
  // Empties every slot through its SetValue, in ascending id order.
  virtual void Revive();
  // Empties the slot, when there is one.
  virtual void ClearSlot(int32_t slotId);
  // A new slot owned by this inventory; derived inventories make their own slot class.
  virtual base::Ptr<InventorySlot> CreateSlot(int32_t id);

 protected:
  // This inventory as a weak reference, for the slots' owner (absent when the inventory is not
  // held by a shared reference).
  base::WPtr<Inventory> Self() { return base::WPtr<Inventory>(weak_from_this().lock()); }

 private:
  std::map<int32_t, base::Ptr<InventorySlot>> m_slots;
  mutable std::mutex m_slotsLock;
};

}  // namespace MMO::Common
