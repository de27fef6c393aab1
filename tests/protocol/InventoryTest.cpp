/*
 * Checks how an inventory creates, fills, empties and replicates its numbered slots. Slots come
 * from the virtual CreateSlot and refer back to the inventory weakly, while replication yields a
 * map from slot id to the record the slot holds. The counting subclasses below make two things
 * visible: how often a slot is created, and whether a change passed through the virtual SetValue
 * or went around it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "protocol/Inventory.h"
#include "protocol/events/ItemEvents.h"
#include "tests/protocol/Hex.h"

namespace {

using namespace MMO::Common;
using protocol_test::ToHex;

// A slot that counts its SetValue calls, as the client's slots extend SetValue.
class CountingSlot : public InventorySlot {
 public:
  CountingSlot(base::WPtr<Inventory> owner, int32_t id)
      : InventorySlot(std::move(owner)), m_id(id) {}
  void SetValue(base::Ptr<ItemEquipmentSlotInfo> value) override {
    ++calls;
    InventorySlot::SetValue(std::move(value));
  }
  int calls = 0;
  int32_t m_id;
};

class CountingInventory : public Inventory {
 public:
  base::Ptr<InventorySlot> CreateSlot(int32_t id) override {
    ++created;
    // Self() supplies the weak owner. It refers to a live object only when the inventory is itself
    // held by a base::Ptr, which is why some tests use base::New and one does not.
    return base::New<CountingSlot>(Self(), id);
  }
  int created = 0;
};

base::Ptr<ItemEquipmentSlotInfo> Weapon(int32_t instance, int32_t weapon) {
  auto info = base::New<ItemEquipmentSlotInfo>();
  info->m_itemInstanceId = instance;
  info->m_weaponId = weapon;
  return info;
}

TEST(InventorySlots, InitMakesEightEmptySlots) {
  auto inv = base::New<Inventory>();
  inv->Init();
  ASSERT_EQ(inv->Slots().size(), 8u);
  // Counting up from 0 checks both the ids, 0 to 7, and that iteration visits them in ascending
  // order.
  int32_t expected = 0;
  for (const auto& [id, slot] : inv->Slots()) {
    EXPECT_EQ(id, expected++);
    EXPECT_FALSE(slot->Value());
    EXPECT_EQ(slot->Owner().Obj().get(), inv.get());
  }
  auto rep = inv->ToReplication();
  ASSERT_EQ(rep->size(), 8u);
  for (const auto& [id, value] : *rep) EXPECT_FALSE(value) << id;
  // An unknown id gives a null slot; looking it up must not create one, as the size check below
  // confirms.
  EXPECT_FALSE(inv->GetSlot(8));
  inv->ClearSlot(8);  // no such slot: nothing happens
  EXPECT_EQ(inv->Slots().size(), 8u);
}

TEST(InventorySlots, TryAddSlotKeepsExistingSlots) {
  CountingInventory inv;
  EXPECT_TRUE(inv.TryAddSlot(5));
  EXPECT_TRUE(inv.TryAddSlot(2));
  base::Ptr<InventorySlot> five = inv.GetSlot(5);
  five->SetValue(Weapon(1, 57));
  // The refused second add must leave the slot object and its value alone, and must not even call
  // CreateSlot, so created stays at 2.
  EXPECT_FALSE(inv.TryAddSlot(5));
  EXPECT_EQ(inv.created, 2);
  EXPECT_EQ(inv.GetSlot(5).get(), five.get());
  EXPECT_EQ(inv.GetSlot(5)->Value()->m_weaponId, 57);
  // Ascending ids whatever the order of insertion.
  std::vector<int32_t> ids;
  auto rep = inv.ToReplication();
  for (const auto& entry : *rep) ids.push_back(entry.first);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 5}));
  // Held by value, the inventory gives its slots no owner.
  EXPECT_FALSE(five->Owner().Alive());
}

TEST(InventorySlots, ReplicationHoldsTheSlotsOwnRecords) {
  auto inv = base::New<Inventory>();
  inv->TryAddSlot(0);
  inv->TryAddSlot(3);
  auto record = Weapon(1000, 57);
  inv->GetSlot(3)->SetValue(record);
  auto rep = inv->ToReplication();
  EXPECT_EQ(rep->at(3).get(), record.get());
  // Changed after the replication was taken, yet seen through it, because the map shares the
  // record instead of copying it.
  record->m_count = 4;
  EXPECT_EQ(rep->at(3)->m_count, 4);

  // As the equipment of an item: slot id, then the record or the absence byte.
  ItemSubscribed sub;
  sub.m_equipment = rep;
  const std::string body = ToHex(sub.To());
  // 00 04 is a present map of two entries, counts and ids being zigzag coded (2 becomes 4). 00 01
  // is slot 0 with no record. 06 00 is slot 3 with a record, whose instance 1000 is D0 0F, weapon
  // 57 is 72 and count 4 is 08.
  const std::string tail = "00 04 00 01 06 00 D0 0F 72 08 01 01";
  ASSERT_GT(body.size(), tail.size());
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

TEST(InventorySlots, ReviveEmptiesEverySlotOnceThroughSetValue) {
  auto inv = base::New<CountingInventory>();
  inv->Init();
  inv->GetSlot(0)->SetValue(Weapon(1, 57));
  inv->GetSlot(6)->SetValue(Weapon(2, 90));
  std::vector<int> before;
  // The counts are taken after filling, so slots 0 and 6 start from different numbers than the
  // others and the check below measures Revive alone.
  for (const auto& [id, slot] : inv->Slots())
    before.push_back(static_cast<CountingSlot&>(*slot).calls);
  inv->Revive();
  size_t i = 0;
  for (const auto& [id, slot] : inv->Slots()) {
    EXPECT_FALSE(slot->Value()) << id;
    EXPECT_EQ(static_cast<CountingSlot&>(*slot).calls, before[i++] + 1) << id;
    EXPECT_EQ(static_cast<CountingSlot&>(*slot).m_id, id);
  }
}

TEST(InventorySlots, StoreValueBypassesDerivedSetValue) {
  auto inv = base::New<CountingInventory>();
  inv->TryAddSlot(1);
  auto& slot = static_cast<CountingSlot&>(*inv->GetSlot(1));
  // Stores the value without the virtual call, so an override's side effects do not run; ClearSlot
  // further down does go through SetValue and raises the count to 1.
  slot.StoreValue(Weapon(5, 6));
  EXPECT_EQ(slot.calls, 0);
  EXPECT_EQ(slot.Value()->m_itemInstanceId, 5);
  inv->ClearSlot(1);
  EXPECT_EQ(slot.calls, 1);
  EXPECT_FALSE(slot.Value());
}

TEST(InventorySlots, OwnerGoesWithTheInventory) {
  // Declared outside the block so that the slot outlives its inventory; a strong owner reference
  // would keep the inventory alive and fail the test.
  base::Ptr<InventorySlot> slot;
  {
    auto inv = base::New<Inventory>();
    inv->TryAddSlot(0);
    slot = inv->GetSlot(0);
    EXPECT_TRUE(slot->Owner().Alive());
  }
  EXPECT_FALSE(slot->Owner().Alive());
  EXPECT_FALSE(slot->Owner().Obj());
}

TEST(InventorySlots, ConcurrentInsertionsAndReplications) {
  auto inv = base::New<Inventory>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Thread t takes ids t, t + 4, t + 8 and so on, 100 each, so the four sets never overlap and
      // must add up to 400.
      for (int32_t id = t; id < 400; id += 4) {
        inv->TryAddSlot(id);
        inv->TryAddSlot(id);  // already there
        auto rep = inv->ToReplication();
        // Only this thread's own insertion is certain at this point; how far the others have come
        // varies from run to run.
        EXPECT_GE(rep->size(), 1u);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(inv->Slots().size(), 400u);
}

}  // namespace
