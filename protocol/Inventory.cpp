/*
 * Keeps the equipment slots by id. The lock covers just the map: slots are created, read and
 * emptied after it is released, working on shared references or copied ids.
 */
#include "protocol/Inventory.h"

#include <utility>
#include <vector>

namespace MMO::Common {

void Inventory::Init() {
  for (int32_t id = kFirstSlotType; id <= kLastSlotType; ++id) TryAddSlot(id);
}

base::Ptr<InventorySlot> Inventory::GetSlot(int32_t id) const {
  std::lock_guard<std::mutex> lock(m_slotsLock);
  auto it = m_slots.find(id);
  return it == m_slots.end() ? base::Ptr<InventorySlot>() : it->second;
}

// The first check merely saves creating a slot in vain. Two threads can both pass it, so the
// emplace decides: the later one gets false and its slot is dropped.
bool Inventory::TryAddSlot(int32_t id) {
  {
    std::lock_guard<std::mutex> lock(m_slotsLock);
    if (m_slots.count(id)) return false;
  }
  base::Ptr<InventorySlot> slot = CreateSlot(id);
  std::lock_guard<std::mutex> lock(m_slotsLock);
  return m_slots.emplace(id, std::move(slot)).second;
}

// The slot list is copied under the lock but values are read afterwards, so a change made
// meanwhile can show up in the result.
NetMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>> Inventory::ToReplication() const {
  std::vector<std::pair<int32_t, base::Ptr<InventorySlot>>> slots;
  {
    std::lock_guard<std::mutex> lock(m_slotsLock);
    slots.assign(m_slots.begin(), m_slots.end());
  }
  auto map = NewMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>>();
  for (const auto& [id, slot] : slots) map->Add(id, slot->Value());
  return map;
}

void Inventory::Revive() {
  std::vector<int32_t> ids;
  {
    std::lock_guard<std::mutex> lock(m_slotsLock);
    for (const auto& entry : m_slots) ids.push_back(entry.first);
  }
  for (int32_t id : ids) ClearSlot(id);
}

// The slot itself stays in the map; an unknown id is ignored.
void Inventory::ClearSlot(int32_t slotId) {
  base::Ptr<InventorySlot> slot = GetSlot(slotId);
  if (slot) slot->SetValue(nullptr);
}

base::Ptr<InventorySlot> Inventory::CreateSlot(int32_t) {
  return base::New<InventorySlot>(Self());
}

}  // namespace MMO::Common
