// The client weapon rules over compiled weapon rows: the magazine and store, the cooldown, the
// reload gate, state changes, the attack answer, upgrades on private row copies, and the
// inventory's slots built from equipment and changed by slot events.

#include "client/ClientInventory.h"

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "engine/Time.h"
#include "staticdb/StaticDb.h"
#include "tests/client/BattleTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Common::EWeaponState;
using Weapon::BaseWeapon;

// The weapon constructor throws on a null upgrades pointer, so even a weapon without upgrades
// needs this object.
base::Ptr<MMO::Common::ItemEquipmentSlotUpgrades> NoUpgrades() {
  return base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
}

// Picks a row whose numbers leave room for the waits in the tests: a cooldown of at least 0.3 s is
// still running after Wait(0.1f), and a reload of at least 1 s keeps ReloadTime() - 0.2f positive.
bool Magazine(const StaticData::weapon& w) {
  return w.bullets_count->Value() > 1 && w.bullets_per_attack->Value() == 1 &&
         w.cooldown->Value() >= 0.3f && w.reload_time->Value() >= 1.0f;
}

class WeaponRulesTest : public GameFixture {
 protected:
  void SetUp() override {
    owner = base::New<MyItem>(1, EItemType::Avatar, game);
    // The row comes from the static data, so the tests take their expected counts and times from
    // it instead of fixed numbers.
    row = FindWeapon(Magazine);
    ASSERT_NE(row, nullptr);
  }
  base::Ptr<BaseWeapon> Make(int32_t armed, int32_t stored) {
    return base::New<BaseWeapon>(row->id->Value(), owner, armed, stored, NoUpgrades());
  }
  // Lets `seconds` of running time pass in frames of at most 0.1 s.
  void Wait(float seconds) {
    // Wait(0.25f) runs frames of 0.1, 0.1 and about 0.05 s. Zero or a negative time runs no frame.
    while (seconds > 0) {
      const float step = seconds < 0.1f ? seconds : 0.1f;
      loop.Frame(step);
      seconds -= step;
    }
  }

  base::Ptr<MyItem> owner;
  base::Ptr<StaticData::weapon> row;
};

TEST_F(WeaponRulesTest, MagazineGatesAttacksOnlyForWeaponsWithOne) {
  // The ten bullets in the store do not help: only the magazine is asked, and it is empty.
  auto empty = Make(0, 10);
  EXPECT_FALSE(empty->IsCanAttack());
  EXPECT_FALSE(empty->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1));

  // A row with no bullets_count has no magazine to run dry, so the same zero counts that stop the
  // weapon above let this one attack.
  auto noMagazineRow = FindWeapon([](const StaticData::weapon& w) {
    return w.bullets_count->Value() <= 0 && w.bullets_per_attack->Value() > 0;
  });
  ASSERT_NE(noMagazineRow, nullptr);
  BaseWeapon melee(noMagazineRow->id->Value(), owner, 0, 0, NoUpgrades());
  EXPECT_TRUE(melee.IsCanAttack());
  EXPECT_TRUE(melee.TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 2, false, nullptr, 1));
}

TEST_F(WeaponRulesTest, CooldownHoldsBackTheSecondAttackButNeverTheFirst) {
  auto weapon = Make(row->bullets_count->Value(), 0);
  // The expected value places the last attack of a new weapon at running time -100. At time 0 with
  // a cooldown of 0.5 s the progress is 200, far above 1, so the first attack is not held back.
  EXPECT_FLOAT_EQ(weapon->CooldownProgress(), (engine::Time::time() + 100) / weapon->Cooldown());
  EXPECT_TRUE(weapon->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1));
  Wait(0.1f);
  EXPECT_FALSE(weapon->IsCanAttack());
  EXPECT_FALSE(
      weapon->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1));
  // Together with the 0.1 s above this passes the full cooldown, counted from the successful
  // attack. The refused attempt must not have restarted it.
  Wait(weapon->Cooldown());
  EXPECT_TRUE(weapon->IsCanAttack());
  EXPECT_TRUE(weapon->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1));
  EXPECT_EQ(weapon->CurrBulletsCount(), row->bullets_count->Value())
      << "the magazine is the server's to count";
}

TEST_F(WeaponRulesTest, ReloadBlocksUntilItsTimeHasPassed) {
  auto weapon = Make(5, 10);
  std::vector<EWeaponState> left;
  weapon->onChangeState.Add([&](EWeaponState old) { left.push_back(old); });
  // The counts passed with the state replace the weapon's own, so the magazine goes from 5 to 0
  // and the store from 10 to 90.
  weapon->ChangeState(EWeaponState::RELOAD, 0, 90);
  EXPECT_EQ(weapon->State(), EWeaponState::RELOAD);
  EXPECT_EQ(weapon->CurrBulletsCount(), 0);
  EXPECT_EQ(weapon->StorageBulletsCount(), 90);
  weapon->ChangeState(EWeaponState::RELOAD, 3, 87);  // still reloading, the clock restarts
  // Stops 0.2 s before the end of the second reload, so the refusal comes from the reload: the
  // magazine holds 3 and no attack has started a cooldown.
  Wait(weapon->ReloadTime() - 0.2f);
  EXPECT_FALSE(
      weapon->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1));
  // Ends about 0.1 s past the reload time, which puts the progress just above 1.
  Wait(0.3f);
  EXPECT_GT(weapon->ReloadProgress(), 1.0f);
  EXPECT_TRUE(weapon->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1))
      << "after the reload only the cooldown and the magazine decide";
  // The handler receives the state being left: IDLE for the first change and RELOAD for the
  // repeated one. The attacks in between raise no state change.
  EXPECT_EQ(left, (std::vector<EWeaponState>{EWeaponState::IDLE, EWeaponState::RELOAD}));

  weapon->ChangeState(EWeaponState::RELOAD, 0, 0);
  Wait(weapon->ReloadTime() + 0.1f);
  EXPECT_FALSE(weapon->TryAttack(engine::Vector3(), engine::Vector3(0, 0, 1), 0, false, nullptr, 1))
      << "an empty magazine still refuses";
}

TEST_F(WeaponRulesTest, StateChangeIsRaisedEvenWhenTheStateStays) {
  auto weapon = Make(5, 10);
  std::vector<std::pair<EWeaponState, EWeaponState>> seen;  // (left, now)
  // Reading State() inside the handler checks the order as well: the new state must be stored
  // before the event is raised.
  weapon->onChangeState.Add([&](EWeaponState old) { seen.emplace_back(old, weapon->State()); });
  weapon->ChangeState(EWeaponState::FIRE, 5, 10);
  weapon->ChangeState(EWeaponState::FIRE, 4, 10);
  EXPECT_EQ(seen, (std::vector<std::pair<EWeaponState, EWeaponState>>{
                      {EWeaponState::IDLE, EWeaponState::FIRE},
                      {EWeaponState::FIRE, EWeaponState::FIRE}}));
  EXPECT_EQ(weapon->CurrBulletsCount(), 4);
}

TEST_F(WeaponRulesTest, AttackAnswerSetsTheCountsOnlyOnSuccess) {
  auto weapon = Make(5, 10);
  int successes = 0;
  weapon->onAttackSuccess.Add([&] { ++successes; });
  struct Case {
    bool success;
    EOpRet result;
    int32_t magazine, store;
    int successes;
  };
  // One weapon goes through all the cases, so the refusals come first, while 5 and 10 are still
  // its starting counts. In the first case the operation itself succeeded but m_bSuccess is false,
  // which must change nothing.
  for (const Case& c :
       {Case{false, EOpRet::SUCCESS, 5, 10, 0}, Case{false, EOpRet::FAULED, 5, 10, 0},
        Case{true, EOpRet::SUCCESS, 4, 9, 1}}) {
    auto handler = base::New<Operations::TryAttack::Handler>(*game);
    handler->Response()->m_bSuccess = c.success;
    // The answer carries 4 and 9 in every case, so counts taken from a refusal would show up
    // against the expected 5 and 10.
    handler->Response()->m_bulletsCount = 4;
    handler->Response()->m_storateBulletsCount = 9;
    weapon->TryAttack_Response(handler, c.result);
    EXPECT_EQ(weapon->CurrBulletsCount(), c.magazine);
    EXPECT_EQ(weapon->StorageBulletsCount(), c.store);
    EXPECT_EQ(successes, c.successes);
  }
}

TEST_F(WeaponRulesTest, ArmedMinusOneFillsTheMagazineAndIgnoresTheStore) {
  // With -1 the magazine takes the row's bullets_count and the given 60 is dropped; any store
  // would have to come from a later event.
  auto weapon = Make(-1, 60);
  EXPECT_EQ(weapon->CurrBulletsCount(), row->bullets_count->Value());
  EXPECT_EQ(weapon->StorageBulletsCount(), 0);
  auto exact = Make(2, 60);
  EXPECT_EQ(exact->CurrBulletsCount(), 2);
  EXPECT_EQ(exact->StorageBulletsCount(), 60);
}

TEST_F(WeaponRulesTest, UpgradesChangePrivateCopiesOnly) {
  const auto& db = StaticDb::Instance();
  // Read before the upgraded weapon is built, so that a change written through to the shared row
  // would be noticed below.
  const float baseCooldown = row->cooldown->Value();
  auto levels = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
  levels->m_fireRate = 3;
  levels->m_damage = 2;
  BaseWeapon weapon(row->id->Value(), owner, -1, 0, levels);
  // The pointers are compared, not the values: upgrades must be applied to copies, because other
  // weapons with this id read the same rows.
  EXPECT_NE(weapon.Record().get(), row.get());
  EXPECT_NE(weapon.RecordBullet().get(), db.bullet->at(row->bullet_id->Value()).get());
  EXPECT_EQ(row->cooldown->Value(), baseCooldown) << "the shared row stays";
  EXPECT_EQ(weapon.MaxBulletsCount(), row->bullets_count->Value()) << "no magazine upgrade";
  EXPECT_EQ(weapon.Id(), row->id->Value());

  // Built after the upgraded weapon from the same row, it would show a different cooldown if those
  // upgrades had leaked.
  BaseWeapon plain(row->id->Value(), owner, -1, 0, NoUpgrades());
  EXPECT_EQ(plain.Cooldown(), baseCooldown);
  // The two failures differ: missing upgrades give NullReference, while an id without a weapon row
  // gives KeyNotFound.
  EXPECT_THROW(BaseWeapon(row->id->Value(), owner, -1, 0, nullptr), base::NullReference);
  EXPECT_THROW(BaseWeapon(-777, owner, -1, 0, NoUpgrades()), base::KeyNotFound);
}

// ---- Inventory ----

class InventoryTest : public WeaponRulesTest {};

TEST_F(InventoryTest, EquipmentBuildsANewInventoryWithWeaponsBySlot) {
  int inited = 0;
  owner->onEquipInited.Add([&] { ++inited; });
  const int32_t id = row->id->Value();
  // Slot 3 is listed before slot 0 and weapon id 0 means an empty slot. The result below is
  // ordered by slot number and packed, so weapons[1] belongs to slot 3 and the empty slot keeps
  // its place as a null.
  owner->InitEquip(*game, Equip({{3, WeaponSlot(id, 2, 7)}, {0, WeaponSlot(0, 0, 0)}}));
  ASSERT_NE(owner->Inventory(), nullptr);
  EXPECT_EQ(owner->Inventory()->Owner(), base::Ptr<AvatarItem>(owner));
  auto weapons = owner->Inventory()->WeaponsBySlots();
  ASSERT_EQ(weapons.size(), 2u);
  EXPECT_EQ(weapons[0], nullptr) << "slot 0 holds no weapon";
  ASSERT_NE(weapons[1], nullptr);
  EXPECT_EQ(weapons[1]->CurrBulletsCount(), 2);
  EXPECT_EQ(weapons[1]->StorageBulletsCount(), 7);
  EXPECT_EQ(weapons[1]->Owner(), base::Ptr<Item>(owner));
  EXPECT_EQ(inited, 1);

  auto first = owner->Inventory();
  // Empty equipment still replaces the inventory and is reported to the listener, which makes the
  // count two.
  owner->InitEquip(*game, Equip({}));
  EXPECT_NE(owner->Inventory(), first) << "a new inventory each time";
  EXPECT_EQ(listener->Count("CreateInventory:1"), 2u);
}

TEST_F(InventoryTest, SlotEventsRebuildOnlyExistingSlots) {
  const int32_t id = row->id->Value();
  owner->InitEquip(*game, Equip({{1, WeaponSlot(id, 2, 7)}}));
  // The slot object is kept through the changes below; only the weapon inside it is replaced.
  // Holding the old weapon in before keeps its address from being reused, so the comparison is
  // reliable.
  auto slot = base::Cast<Items::InventorySlot>(owner->Inventory()->GetSlot(1));
  auto before = slot->Weapon();
  std::vector<int32_t> changes;
  owner->onChangeWeapon.Add([&](const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>& r) {
    changes.push_back(r->m_slot);
  });

  auto same = base::New<MMO::Common::ItemChangeWeaponInSlot>();
  same->m_slot = 1;
  same->m_value = WeaponSlot(id, 2, 7);
  owner->ChangeWeaponInSlot(same);
  EXPECT_NE(slot->Weapon(), before) << "the same weapon id still gets a new weapon";

  auto empty = base::New<MMO::Common::ItemChangeWeaponInSlot>();
  empty->m_slot = 1;
  empty->m_value = WeaponSlot(0, 0, 0);
  // Weapon id 0 clears the slot but leaves the slot itself in the inventory.
  owner->ChangeWeaponInSlot(empty);
  EXPECT_EQ(slot->Weapon(), nullptr);

  auto missing = base::New<MMO::Common::ItemChangeWeaponInSlot>();
  missing->m_slot = 6;
  missing->m_value = WeaponSlot(id, 1, 1);
  owner->ChangeWeaponInSlot(missing);
  EXPECT_EQ(owner->Inventory()->GetSlot(6), nullptr) << "not added";
  // The event is raised for slot 6 too, although no such slot exists, so a handler cannot assume
  // that the slot it is told about is there.
  EXPECT_EQ(changes, (std::vector<int32_t>{1, 1, 6}));

  auto noParams = base::New<MMO::Common::ItemChangeWeaponInSlot>();
  noParams->m_slot = 1;
  noParams->m_value = WeaponSlot(id, 1, 1);
  // A weapon id without its params cannot be turned into a weapon, and the call throws instead of
  // leaving the slot empty.
  noParams->m_value->m_params = nullptr;
  EXPECT_THROW(owner->ChangeWeaponInSlot(noParams), base::NullReference);
}

TEST_F(InventoryTest, WeaponStateEventsReachTheSlotsWeapon) {
  const int32_t id = row->id->Value();
  // Slot 2 exists without a weapon and slot 5 is not there at all; the loop below expects both to
  // be ignored quietly.
  owner->InitEquip(*game, Equip({{1, WeaponSlot(id, 2, 7)}, {2, WeaponSlot(0, 0, 0)}}));
  auto weapon = base::Cast<Items::InventorySlot>(owner->Inventory()->GetSlot(1))->Weapon();
  auto record = base::New<MMO::Common::ItemWeaponChangeState>();
  record->m_slot = 1;
  record->m_state = static_cast<uint8_t>(EWeaponState::FIRE);
  record->m_bullets = 1;
  record->m_bulletsInStorage = 6;
  owner->ChangeWeaponState(record);
  EXPECT_EQ(weapon->State(), EWeaponState::FIRE);
  EXPECT_EQ(weapon->CurrBulletsCount(), 1);
  EXPECT_EQ(weapon->StorageBulletsCount(), 6);
  for (uint8_t slot : {uint8_t{2}, uint8_t{5}}) {
    record->m_slot = slot;
    EXPECT_NO_THROW(owner->ChangeWeaponState(record)) << "no weapon in slot " << int{slot};
  }
  // InitEquip was never called on this item, so it has no inventory. That is an error, unlike an
  // empty or unknown slot.
  auto bare = base::New<MyItem>(2, EItemType::Avatar, game);
  EXPECT_THROW(bare->ChangeWeaponState(record), base::NullReference) << "no inventory";
}

TEST_F(InventoryTest, LocalAvatarAttacksThroughItsSlot) {
  const int32_t id = row->id->Value();
  owner->InitEquip(*game, Equip({{1, WeaponSlot(id, 2, 7)}}));
  EXPECT_TRUE(owner->TryAttack(1, engine::Vector3(), engine::Vector3(0, 0, 1)));
  // No frame runs between the two attacks, so no time passes. The magazine still holds 2, since an
  // attack does not lower it, and so cannot be the cause of the refusal.
  EXPECT_FALSE(owner->TryAttack(1, engine::Vector3(), engine::Vector3(0, 0, 1))) << "cooldown";
  EXPECT_FALSE(owner->TryAttack(4, engine::Vector3(), engine::Vector3(0, 0, 1))) << "no slot";
}

}  // namespace
}  // namespace client_test
