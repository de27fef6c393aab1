// The account model: the currency setters and their events, the VIP and server timers, the box
// slots, the squad, the item queries and the chat store.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/AccountModel.h"
#include "client/Rc.h"
#include "engine/Time.h"
#include "protocol/events/EventEnums.h"
#include "staticdb/StaticDb.h"
#include "tests/client/AccountTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EGroupStateCommand;
using MMO::Common::Rc2Cl_ChangeGroupState;
using Reseption::BoxSlots;
using Reseption::Group;
using Reseption::Rc;
using EWeaponSlotType = Rc::EWeaponSlotType;

// Drives the account model directly through its setters, public fields and queries, and checks the
// values read back and whether subscribers run before or after a value is stored. Two separate
// time sources are involved: the settable clock moves the VIP end, while the running time advanced
// through the loop drives the upgrade and box timers. Box, vehicle and custom-item queries look up
// opening times, prices and part counts in the static database, so their fixtures put known rows
// there before the test body runs. The squad test works on a Group alone, without a client.
class AccountModelTest : public RcFixture {};

// ---- Currencies and experience -----------------------------------------------------------------

struct CurrencyCase {
  const char* name;
  // Wraps the setter so that one loop can put all three values through the same sequence.
  std::function<void(Rc&, int32_t)> set;
  // The name with which TraceChangeEvents begins its entries for this value.
  const char* event;
};

TEST_F(AccountModelTest, CurrencySettersRaiseOnlyOnChangeAndBeforeStoring) {
  const CurrencyCase cases[] = {
      {"Golds", [](Rc& r, int32_t v) { r.SetGolds(v); }, "Gold"},
      {"Money", [](Rc& r, int32_t v) { r.SetMoney(v); }, "Money"},
      {"Xp", [](Rc& r, int32_t v) { r.SetXp(v); }, "Xp"},
  };
  TraceChangeEvents(*rc, trace);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below index from the start of the trace, so entries of the previous case must be
    // gone.
    trace->clear();
    c.set(*rc, 5);
    // Repeating the stored value raises nothing, so the three calls leave only two entries.
    c.set(*rc, 5);
    // A negative amount is stored as given and not clamped to zero.
    c.set(*rc, -3);
    ASSERT_EQ(trace->size(), 2u);
    // The subscribers still read the old value from the model.
    EXPECT_EQ((*trace)[0].substr(0, (*trace)[0].find(" items")),
              std::string(c.event) + ":0>5 stored=0");
    // Everything from " items" on is cut off before comparing. The rest reads old>new followed by
    // the value the model still held, so "5>-3 stored=5" means that the event came before the
    // store.
    EXPECT_EQ((*trace)[1].substr(0, (*trace)[1].find(" items")),
              std::string(c.event) + ":5>-3 stored=5");
  }
  EXPECT_EQ(rc->Golds(), -3);
  EXPECT_EQ(rc->Money(), -3);
  EXPECT_EQ(rc->Xp(), -3);
}

TEST_F(AccountModelTest, MoneyChangeLeavesTheOtherCurrencyAlone) {
  // Both amounts are set before tracing starts, so only the step from 10 to 20 is recorded.
  rc->SetGolds(7);
  rc->SetMoney(10);
  TraceChangeEvents(*rc, trace);
  rc->SetMoney(20);
  // Comparing the whole trace also proves that no event was raised for the other currency.
  EXPECT_EQ(*trace, (std::vector<std::string>{"Money:10>20 stored=10"}));
  EXPECT_EQ(rc->Golds(), 7);
}

TEST_F(AccountModelTest, ActiveUpgradeRaisesOnEveryAssignmentAfterStoring) {
  std::vector<bool> seen;
  // The handler looks at the model itself. The final false shows that null was already stored when
  // the event ran, the reverse of the currency setters' order.
  rc->OnChangeActiveUpgrade.Add([&] { seen.push_back(rc->ActiveUpgrade() != nullptr); });
  auto upgrade = base::New<Reseption::ActiveUpgrade>();
  rc->SetActiveUpgrade(upgrade);
  // Assigning the same object again still raises the event; there is no comparison with the old
  // value.
  rc->SetActiveUpgrade(upgrade);
  rc->SetActiveUpgrade(nullptr);
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

// ---- Timers ---------------------------------------------------------------------------------

TEST_F(AccountModelTest, VipEndIsALocalClockTimeReadInWholeSeconds) {
  EXPECT_FALSE(rc->IsVip());  // the default end lies far in the past
  rc->SetVipEndSecondsTime(3600);
  struct Step {
    double advance;  // seconds of clock time from the previous step
    int32_t left;
    bool vip;
  };
  // The advances add up. After 3599 s one second is left; half a second later 0.5 s is cut to 0,
  // and VIP ends there because it needs at least one whole second. Past the end the value is cut
  // toward zero too: 1.9 s over reads as -1, not -2.
  const Step steps[] = {
      {0, 3600, true}, {1, 3599, true}, {3598, 1, true},  {0.5, 0, false},  // 0.5 s left
      {0.5, 0, false}, {1, -1, false},  {0.9, -1, false},
  };
  for (const auto& s : steps) {
    clock->Advance(base::TimeSpan::FromSeconds(s.advance));
    EXPECT_EQ(rc->VipEndSecondsTime(), s.left) << "after " << s.advance;
    EXPECT_EQ(rc->IsVip(), s.vip) << "after " << s.advance;
  }
}

TEST_F(AccountModelTest, VipEndMovesWithTheLocalClockOffset) {
  rc->SetVipEndSecondsTime(7200);
  // The device moves one hour east: its local clock is an hour later, so the end comes sooner.
  clock->SetOffset(base::TimeSpan::FromHours(1));
  // No time has passed; the end is held as a local time, so the offset alone takes 3600 of the
  // 7200 seconds.
  EXPECT_EQ(rc->VipEndSecondsTime(), 3600);
}

TEST_F(AccountModelTest, UpgradeElapsedCountsWholeSecondsOfRunningTimeSinceTheAnswer) {
  // Starts from a nonzero running time, so a count taken from zero instead of from ResponceTime
  // would give wrong results.
  AdvanceRunningTime(loop, 10);
  Reseption::ActiveUpgrade upgrade;
  // Seconds that had already elapsed when the answer arrived; later running time is added on top.
  upgrade.TimeDiff = 100;
  upgrade.ResponceTime = engine::Time::time();
  // Fractions are cut off: 0.75 s still gives 100, a full second gives 101, 59.75 s gives 159 and
  // 60 s gives 160. Quarter seconds are exact in binary, so the steps land precisely on the
  // boundaries.
  const std::pair<double, int32_t> steps[] = {
      {0, 100}, {0.75, 100}, {0.25, 101}, {58.75, 159}, {0.25, 160}};
  for (const auto& [advance, elapsed] : steps) {
    AdvanceRunningTime(loop, advance);
    EXPECT_EQ(upgrade.ElapsedSeconds(), elapsed) << "at " << engine::Time::time();
  }
}

// ---- Box slots ------------------------------------------------------------------------------

TEST_F(AccountModelTest, BoxSlotValuesNameBoxesAndReadyBoxes) {
  BoxSlots& slots = *rc->BoxSlots;
  EXPECT_EQ(slots.m_boxes, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  // Values above 1000 mean a ready box with 1000 added to its id, so 1007 is box 7. The value 1000
  // itself is the edge: it is read as an ordinary box 1000 that is not ready.
  const int32_t values[] = {5, 1007, -1, 1000};
  for (int32_t i = 0; i < 4; ++i) slots.SetBox2Slot(i, values[i]);
  // Slots outside 0 to 3 are ignored on writing; the final comparison shows that neither 9 was
  // stored.
  slots.SetBox2Slot(4, 9);
  slots.SetBox2Slot(-1, 9);
  struct Case {
    int32_t slot;
    int32_t box;
    bool ready;
  };
  // Reading a slot that does not exist gives the same answer as an empty one, -1 and not ready.
  const Case cases[] = {{0, 5, false},    {1, 7, true},   {2, -1, false},
                        {3, 1000, false}, {4, -1, false}, {-1, -1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(slots.GetBoxBySlot(c.slot), c.box) << "slot " << c.slot;
    EXPECT_EQ(slots.IsBoxReady(c.slot), c.ready) << "slot " << c.slot;
  }
  EXPECT_EQ(slots.m_boxes, (std::array<int32_t, 4>{5, 1007, -1, 1000}));
}

TEST_F(AccountModelTest, BoxStateIsStampedWithTheRunningTimeAndAnnounced) {
  // Moves the running time away from zero, so that a stamp that was never set cannot pass for a
  // correct one.
  AdvanceRunningTime(loop, 3);
  int raised = 0;
  float stampSeen = -1;
  rc->BoxSlots->onUpdateData.Add([&] {
    ++raised;
    // Copied inside the handler to show that the new stamp is in place before subscribers are
    // told.
    stampSeen = rc->BoxSlots->ResponceTime;
  });
  MMO::Common::RcBoxesState state;
  state.m_boxId1 = 11;
  state.m_boxId2 = 1012;
  state.m_boxId3 = -1;
  state.m_boxId4 = 14;
  state.m_openingIndex = 3;
  state.m_timeToEndOpening = 42;
  rc->BoxSlots->SetRcState(state);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(stampSeen, engine::Time::time());
  // The raw values are kept, so 1012 is stored with its ready mark and decoded only when read.
  EXPECT_EQ(rc->BoxSlots->m_boxes, (std::array<int32_t, 4>{11, 1012, -1, 14}));
  EXPECT_EQ(rc->BoxSlots->OpeningSlotIndex, 3);
  EXPECT_EQ(rc->BoxSlots->TimeDiff, 42);
}

class BoxOpeningTest : public AccountModelTest {
 protected:
  static ::StaticData::box Box(int32_t id, int32_t openTime) {
    ::StaticData::box row;
    row.id = Cell(id);
    row.open_time = Cell(openTime);
    return row;
  }
  static constexpr int32_t kBoxId = 987;  // a box id the compiled rows do not use
  // Gives the box an opening time of 600 seconds, the total from which the countdown below starts.
  ScopedRow<::StaticData::box> box{StaticDb::Instance().box, Box(kBoxId, 600)};
};

TEST_F(BoxOpeningTest, SecondsToOpenCountDownFromTheAnswer) {
  AdvanceRunningTime(loop, 5);
  MMO::Common::RcBoxesState state;
  state.m_boxId1 = -1;
  state.m_boxId2 = kBoxId;
  state.m_boxId3 = -1;
  state.m_boxId4 = -1;
  state.m_openingIndex = 1;
  // Counts as time already spent on the opening, which is why the first reading is 600 - 100 =
  // 500.
  state.m_timeToEndOpening = 100;
  rc->BoxSlots->SetRcState(state);
  // Only whole elapsed seconds are subtracted: after 50.75 s the result is 600 - 100 - 50 = 450,
  // and at 51 s it is 449. The count is not stopped at zero and goes on to -1.
  const std::pair<double, int32_t> steps[] = {{0, 500}, {50.75, 450}, {0.25, 449},
                                              {448, 1}, {1, 0},       {1, -1}};
  for (const auto& [advance, left] : steps) {
    AdvanceRunningTime(loop, advance);
    EXPECT_EQ(rc->BoxSlots->Sec2Open(), left);
  }
  // A ready box keeps its id for the lookup.
  rc->BoxSlots->SetBox2Slot(1, kBoxId + 1000);
  EXPECT_EQ(rc->BoxSlots->Sec2Open(), -1);
}

TEST_F(BoxOpeningTest, NoOpeningSlotMeansMinusOneWithoutALookup) {
  // Slot 0 names a box that the database lacks, so a lookup would fail.
  rc->BoxSlots->SetBox2Slot(0, 555);
  // Indexes on both sides of the valid range 0 to 3, with 4 as the first one past the end.
  for (int32_t index : {-1, 4, -7, 100}) {
    rc->BoxSlots->OpeningSlotIndex = index;
    EXPECT_EQ(rc->BoxSlots->Sec2Open(), -1) << index;
  }
}

// ---- The squad ------------------------------------------------------------------------------

std::string Members(const Group& g) {
  std::string out;
  for (const auto& m : g.Members()) {
    if (!out.empty()) out += ' ';
    // An empty slot prints as "-" and a ready member gets an "r", so "1 4 3r -" shows the slot
    // positions as well as the members.
    out += m ? std::to_string(m->accountId) + (m->ready ? "r" : "") : "-";
  }
  return out;
}

TEST(GroupTest, MemberChangesFollowTheStateCommand) {
  // The constructor puts the leader in the first slot and leaves the other three empty.
  Group group(1, "lead");
  EXPECT_EQ(Members(group), "1 - - -");
  EXPECT_EQ(group.Members()[0]->name, "lead");
  struct Step {
    EGroupStateCommand state;
    int32_t accId;
    const char* after;
  };
  // The steps build on each other, so their order matters. Removing a member leaves a gap and the
  // others keep their slots, as "1 - 3 -" shows, and the next addition fills that gap. Commands
  // for an unknown account change nothing, and neither do eSTART_LOBBY and eCREATE_GROUP. Removing
  // the leader empties the first slot without moving anyone up.
  const Step steps[] = {
      {EGroupStateCommand::eADD_MEMBER, 2, "1 2 - -"},
      {EGroupStateCommand::eADD_MEMBER, 3, "1 2 3 -"},
      {EGroupStateCommand::eREMOVE_MEMBER, 2, "1 - 3 -"},
      {EGroupStateCommand::eADD_MEMBER, 4, "1 4 3 -"},  // the first empty slot
      {EGroupStateCommand::eREADY, 3, "1 4 3r -"},
      {EGroupStateCommand::eREADY, 9, "1 4 3r -"},
      {EGroupStateCommand::eADD_MEMBER, 5, "1 4 3r 5"},
      {EGroupStateCommand::eADD_MEMBER, 6, "1 4 3r 5"},  // full: nothing changes
      {EGroupStateCommand::eNOT_READY, 3, "1 4 3 5"},
      {EGroupStateCommand::eSTART_LOBBY, 4, "1 4 3 5"},
      {EGroupStateCommand::eCREATE_GROUP, 7, "1 4 3 5"},
      {EGroupStateCommand::eREMOVE_MEMBER, 9, "1 4 3 5"},
      {EGroupStateCommand::eREMOVE_MEMBER, 1, "- 4 3 5"},
  };
  for (const auto& s : steps) {
    Rc2Cl_ChangeGroupState data;
    data.m_state = static_cast<uint8_t>(s.state);
    data.m_accId = s.accId;
    data.m_name = "n" + std::to_string(s.accId);
    group.ProcessRcEvent(data);
    EXPECT_EQ(Members(group), s.after) << base::EnumName(s.state) << " " << s.accId;
  }
  // Account 4 took over the slot that account 2 had left, and its own name came with it.
  EXPECT_EQ(group.Members()[1]->name, "n4");
}

// ---- Items and equipment -----------------------------------------------------------------------

class ItemQueryTest : public AccountModelTest {
 protected:
  static constexpr int32_t kVehicle = 9871;
  static constexpr int32_t kHardVehicle = 9872;
  static constexpr int32_t kCustom = 9873;

  static ::StaticData::vehicle Vehicle(int32_t id, int32_t price, int32_t hard, int32_t parts) {
    ::StaticData::vehicle row;
    row.id = Cell(id);
    row.price = Cell(price);
    row.is_hard_price = Cell(hard);
    row.parts_to_craft = Cell(parts);
    return row;
  }
  static ::StaticData::custom_item Custom(int32_t id, int32_t price, int32_t hard, int32_t parts) {
    ::StaticData::custom_item row;
    row.id = Cell(id);
    row.price = Cell(price);
    row.is_hard_price = Cell(hard);
    row.parts_to_craft = Cell(parts);
    return row;
  }

  // The arguments are id, price, the is_hard_price flag and the parts needed: this vehicle costs
  // 300 with the flag off, the next one 50 with it on.
  ScopedRow<::StaticData::vehicle> vehicle{StaticDb::Instance().vehicle,
                                           Vehicle(kVehicle, 300, 0, 10)};
  ScopedRow<::StaticData::vehicle> hardVehicle{StaticDb::Instance().vehicle,
                                               Vehicle(kHardVehicle, 50, 1, 10)};
  ScopedRow<::StaticData::custom_item> custom{StaticDb::Instance().custom_item,
                                              Custom(kCustom, 40, 1, 5)};
};

TEST_F(ItemQueryTest, QueriesScanTheOwnedItemsInOrder) {
  // Items is not set yet, and the queries answer "not found" instead of failing.
  EXPECT_FALSE(rc->FindItem(1));
  EXPECT_FALSE(rc->IsHaveWeapon(3));
  EXPECT_FALSE(rc->IsHaveCustomItem(kCustom));
  rc->Items = MMO::Common::NewList<Rc::ItemRow>();
  rc->Items->push_back(ItemRow(1, 0, 3, 0, 0));  // weapon 3, none left
  rc->Items->push_back(ItemRow(2, 0, 3, 0, 4));
  rc->Items->push_back(ItemRow(3, 0, 3, 0, 6));
  rc->Items->push_back(ItemRow(4, 0, 0, kCustom, 2));   // the first row of the custom item
  rc->Items->push_back(ItemRow(5, 0, 0, kCustom, -1));  // a later row does not count
  rc->Items->push_back(ItemRow(6, kVehicle, 0, 0, 10));
  // Repeats id 1, so the FindItem check shows that the first match wins; its count is also one
  // short of the 10 parts needed.
  rc->Items->push_back(ItemRow(1, kHardVehicle, 0, 0, 9));

  EXPECT_EQ(rc->FindItem(1).get(), (*rc->Items)[0].get());
  EXPECT_FALSE(rc->FindItem(7));
  EXPECT_TRUE(rc->IsHaveWeapon(3));
  // The row with count 0 is passed over, and of the two remaining rows for weapon 3 the earlier
  // one is returned.
  EXPECT_EQ(rc->GetItemByWeaponId(3).get(), (*rc->Items)[1].get());
  EXPECT_FALSE(rc->IsHaveWeapon(4));
  EXPECT_FALSE(rc->IsHaveCustomItem(kCustom));  // 2 of 5 parts
  (*rc->Items)[3]->count = Cell(-1);
  EXPECT_TRUE(rc->IsHaveCustomItem(kCustom));  // owned outright
  (*rc->Items)[3]->count = Cell(5);
  // Having exactly the required number of parts is enough.
  EXPECT_TRUE(rc->IsHaveCustomItem(kCustom));
  EXPECT_TRUE(rc->IsHaveVehicleItem(kVehicle));       // 10 of 10
  EXPECT_FALSE(rc->IsHaveVehicleItem(kHardVehicle));  // 9 of 10
}

TEST_F(ItemQueryTest, PricesAreComparedWithTheirCurrency) {
  struct Case {
    int32_t golds, money;
    bool vehicle, hardVehicle, custom;
  };
  // Without the flag the price is compared with Golds, with it Money counts: 299 fails and 300
  // passes for the first vehicle, 49 fails and 50 passes for the second. In the same way 39 is too
  // little for the custom item at 40, and 49 is enough.
  const Case cases[] = {
      {299, 1000, false, true, true},
      {300, 49, true, false, true},
      {1000, 39, true, false, false},
      {0, 50, false, true, true},
  };
  for (const auto& c : cases) {
    rc->SetGolds(c.golds);
    rc->SetMoney(c.money);
    EXPECT_EQ(rc->IsHaveResourceToBuyVehicle(kVehicle), c.vehicle) << c.golds << "/" << c.money;
    EXPECT_EQ(rc->IsHaveResourceToBuyVehicle(kHardVehicle), c.hardVehicle)
        << c.golds << "/" << c.money;
    EXPECT_EQ(rc->IsHaveResourceToBuyCustom(kCustom), c.custom) << c.golds << "/" << c.money;
  }
}

TEST_F(AccountModelTest, EquipSlotIsMinusOneUntilTheMapNamesIt) {
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::PISTOL), -1);
  rc->Equip = MMO::Common::NewMap<EWeaponSlotType, int32_t>();
  // An existing map without this slot gives the same -1 as no map at all.
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::PISTOL), -1);
  rc->Equip->Add(EWeaponSlotType::PISTOL, 77);
  // A stored zero must come back as 0 and not be taken for a missing entry.
  rc->Equip->Add(EWeaponSlotType::AUTO1, 0);
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::PISTOL), 77);
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::AUTO1), 0);
  EXPECT_EQ(rc->TryGetEquipSlotValue(EWeaponSlotType::MELEE), -1);
}

// ---- Chat store ---------------------------------------------------------------------------

TEST_F(AccountModelTest, AChannelWithoutMessagesGivesAFreshListThatIsNotStored) {
  auto list = rc->GetChatMessages(5);
  list->push_back(Reseption::SChatMessage{});
  EXPECT_TRUE(rc->GetChatMessages(5)->empty());
  // Both temporary lists live until the comparison is finished, so their addresses cannot coincide
  // by reuse.
  EXPECT_NE(rc->GetChatMessages(5).get(), rc->GetChatMessages(5).get());
  auto stored = base::New<std::vector<Reseption::SChatMessage>>(1);
  rc->ChatMessages().Add(5, stored);
  // Once a list is stored the caller gets that very object, so changes made through it reach the
  // store.
  EXPECT_EQ(rc->GetChatMessages(5).get(), stored.get());
  rc->ClearChatMessages(5);
  // Clearing a channel that has no entry is allowed and does nothing.
  rc->ClearChatMessages(6);
  EXPECT_TRUE(rc->GetChatMessages(5)->empty());
  // Checked after the read above, so it also shows that asking for a missing channel does not add
  // an entry.
  EXPECT_FALSE(rc->ChatMessages().ContainsKey(5));
}

TEST_F(AccountModelTest, ClanLeaderIsTheLeaderOfTheStoredClanInfo) {
  // Without clan info nobody is the leader.
  EXPECT_FALSE(rc->IsClanLeader());
  rc->AccountId = 8;
  rc->ClanInfo = base::New<MMO::Common::Cl2Rc_GetClanInfo::Response>();
  rc->ClanInfo->m_leaderId = 9;
  EXPECT_FALSE(rc->IsClanLeader());
  rc->ClanInfo->m_leaderId = 8;
  EXPECT_TRUE(rc->IsClanLeader());
}

TEST_F(AccountModelTest, TheLastAccountClientMadeIsTheInstance) {
  EXPECT_EQ(Rc::Instance().get(), rc.get());
  // Creating a second client makes it the instance at once, while the fixture still holds the
  // first, so the two pointers are sure to differ.
  auto second = Rc::Create(holder, settings);
  EXPECT_EQ(Rc::Instance().get(), second.get());
  EXPECT_NE(second.get(), rc.get());
}

}  // namespace
}  // namespace client_test
