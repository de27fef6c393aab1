// The account operations of the economy (shop, owned items, upgrades, boxes, rewards) over the
// scripted peer: for every operation the request values, the model and the change events after
// an answer, and a failed exchange that leaves the model as it was (the box operations reload
// their state); then the cases where one operation decides between several outcomes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Md5.h"
#include "client/ops/BoxOperations.h"
#include "client/ops/InventoryOperations.h"
#include "client/ops/RewardOperations.h"
#include "client/ops/ShopOperations.h"
#include "client/ops/UpgradeOperations.h"
#include "engine/Clock.h"
#include "staticdb/Enums.h"
#include "staticdb/StaticDb.h"
#include "tests/client/OperationsTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::OperationData;
using MMO::Common::ReturnCode;
using MMO::DbProxy::StaticData::EAccountEvents;
using Reseption::Rc;
using Reseption::Operations::FinishCallback;
using Reseption::Operations::ValueOr0;
using ::StaticData::Upgrades::EUpgradeType;
namespace Ops = Reseption::Operations;
namespace Common = MMO::Common;

// Hex MD5 of the text, used to build the digest fields of the expected requests below.
// TheGoldsDigestCoversTheCountWhetherOrNotItIsAnExchange compares with a literal digest instead of
// calling this helper, so that test also notices an error in the hash function itself.
std::string Digest(const std::string& text) {
  return base::Md5Hex(text);
}

// The first weapon skin of the database: its custom item id and its weapon.
std::pair<int32_t, int32_t> FirstWeaponSkin() {
  // Takes the first row, in the table's own order, whose weapon_id cell is present and not null.
  // The presence test has to come first, because IsNull is called through the cell. Reading the id
  // from the database keeps the skin tests independent of concrete ids.
  for (const auto& [id, row] : *StaticDb::Instance().custom_item)
    if (row->weapon_id && !row->weapon_id->IsNull())
      return {static_cast<int32_t>(id), row->weapon_id->Value()};
  // The ASSERT macros need a function returning void, so the failure is only recorded here and a
  // pair of zeros lets the caller carry on.
  ADD_FAILURE() << "the database has no weapon skin";
  return {0, 0};
}

// T appears only inside the std::function parameter and cannot be deduced from a lambda, so
// callers name the record type and can then write the lambda with auto&. Fields the lambda does
// not set keep the defaults of the record, and they are still part of the body that gets compared.
template <class T>
base::Ptr<T> Make(const std::function<void(T&)>& fill) {
  auto record = base::New<T>();
  fill(*record);
  return record;
}

// One row of the table that drives both parameterised tests. The steps are functions rather than
// finished values, so records are built and the model is read while a test runs, not when the
// table is put together.
struct EconomyCase {
  std::string name;
  // The code under which the message travels. Both tests script the peer by it and find the sent
  // request by it, so it must be the code the operation really sends with, which can differ from
  // the name of the operation.
  EType code;
  // Prepares the model beyond the fixture's account.
  std::function<void(Rc&)> setup;
  // Has to hand the given callback on to the operation: both tests assert that it was called with
  // a result.
  std::function<void(Rc&, FinishCallback)> send;
  // The request record the client must have sent.
  std::function<base::Ptr<OperationData>()> request;
  // Used only by the test of the successful exchange; the failing one scripts a return code and
  // needs no record.
  std::function<base::Ptr<OperationData>()> answer;
  // The model after the answer, and the change events in order.
  std::function<void(Rc&)> check;
  // Compared as a whole, so order and number count. An empty list is a check too: the answer must
  // raise no change event that the trace records.
  std::vector<std::string> events;
};

// Serves as setup and as check. A case with this as its check still has its request body, its
// result and its event list compared.
void Nothing(Rc&) {}

// Builds the table for the parameterised tests. The name of a case becomes part of the test name,
// so it must be unique and hold only letters, digits and underscores.
std::vector<EconomyCase> EconomyCases() {
  const auto [skinId, skinWeapon] = FirstWeaponSkin();
  std::vector<EconomyCase> cases;
  cases.push_back({"TryBuyVehicle",
                   EType::TryBuyVehicle,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) {
                     Ops::TryBuyVehicle::SendRequest(rc, 12, "", "", "sale-1", cb);
                   },
                   [] {
                     return Make<Common::TryBuyVehicle::Request>([](auto& r) {
                       r.m_iVehicleId = 12;
                       r.m_strOrder = "";
                       r.m_strTransaction = "";
                       // The sale token is the only text with content here; the empty order and
                       // transaction must arrive as empty strings, since the whole serialized body
                       // is compared.
                       r.m_strSaleToken = "sale-1";
                     });
                   },
                   [] {
                     return Make<Common::TryBuyVehicle::Response>([](auto& r) {
                       r.m_bSuccess = true;
                       r.m_iGolds = 300;
                       // The same money the account already has. The event list below has no Money
                       // entry, which fixes the rule that a balance set to its old value raises no
                       // event.
                       r.m_iMoney = 40;
                       // The answer names the new row and the vehicle but sets no count. The 9999
                       // expected below is therefore written by the client for a thing that is
                       // owned outright.
                       r.m_iItemId = 9;
                       r.m_iVehicleId = 12;
                     });
                   },
                   [](Rc& rc) {
                     ASSERT_EQ(rc.Items->size(), 5u);
                     // The new row goes to the end, after the four of the fixture. Its skin reads
                     // "-" because a bought row gets no skin value, while rows read from an item
                     // map show 0 when the map names no skin.
                     EXPECT_EQ(RowText(*rc.Items->back()),
                               "9 v:12 w:- c:- lv:0/0/0/0/0 n:9999 s:-");
                   },
                   {"ChangeItem:9", "Gold:500>300"}});
  cases.push_back({"BuyGolds",
                   EType::Cl2Sv_BuyGolds,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) {
                     // The flag after the amount marks an exchange. With true the amount itself is
                     // sent as m_iGolds; with false that field is 0, as a later test shows.
                     Ops::Cl2Sv_BuyGolds::SendRequest(rc, "ord-1", "sig-1", 2500, true,
                                                      "golds_2500", "iap-1", cb);
                   },
                   [] {
                     return Make<Common::Cl2Sv_BuyGolds::Request>([](auto& r) {
                       r.m_strOrder = "ord-1";
                       r.m_strTransaction = "sig-1";
                       // The digest covers the connection token directly followed by the amount as
                       // decimal text, here kToken and "2500", with no separator between them.
                       r.m_strToken = Digest(std::string(kToken) + "2500");
                       r.m_productName = "golds_2500";
                       r.m_googleIapToken = "iap-1";
                       r.m_iGolds = 2500;
                     });
                   },
                   [] {
                     return Make<Common::Cl2Sv_BuyGolds::Response>([](auto& r) {
                       r.m_bSuccess = true;
                       // The new balance, not the amount to add: golds go from 500 to 3000, and
                       // the 2500 of the request plays no part in applying the answer.
                       r.m_iGolds = 3000;
                       r.m_iMoney = 40;
                       // Two items come with this answer. Instance 50 is unknown to the model and
                       // becomes a new row of weapon 60 with count 1; instance 2 is already owned,
                       // so only its count changes, to 9. That makes five rows, not six, and
                       // neither change raises a ChangeItem event.
                       r.m_helmetInstanceId = 50;
                       r.m_helmetDbId = 60;
                       r.m_healInstanceId = 2;
                       r.m_healDbId = 20;
                       r.m_healCount = 9;
                     });
                   },
                   [](Rc& rc) {
                     ASSERT_EQ(rc.Items->size(), 5u);
                     EXPECT_EQ(RowText(*rc.Items->at(1)), "2 v:- w:20 c:- lv:0/0/0/0/0 n:9 s:0");
                     EXPECT_EQ(RowText(*rc.Items->back()), "50 v:- w:60 c:- lv:0/0/0/0/0 n:1 s:-");
                   },
                   {"Gold:500>3000"}});
  cases.push_back({"TryStartUpgrade",
                   EType::Cl2Rc_TryStartUpgrade,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) {
                     Ops::Cl2Rc_TryStartUpgrade::SendRequest(rc, EUpgradeType::eCANNON, 1, false,
                                                             cb);
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryStartUpgrade::Request>([](auto& r) {
                       r.m_itemId = 1;
                       // The number of eCANNON. The request spells this field m_upgrateType and
                       // the answer m_upgradeType, so the two are easily mixed up when a case is
                       // added.
                       r.m_upgrateType = 1;
                       r.m_checkStatusOnly = false;
                     });
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryStartUpgrade::Response>([](auto& r) {
                       r.m_iErrorCode = 0;
                       r.m_upgradeTimeSec = 30;
                       // The level being worked towards. The model stores it negated in the gun
                       // column while the upgrade runs, so 3 appears as -3 in the row text below,
                       // and the other four levels stay 0.
                       r.m_upgradeLevel = 3;
                       r.m_itemId = 1;
                       r.m_upgradeType = 1;
                       r.m_golds = 450;
                     });
                   },
                   [](Rc& rc) {
                     EXPECT_EQ(RowText(*rc.Items->at(0)), "1 v:10 w:- c:- lv:0/-3/0/0/0 n:1 s:0");
                     ASSERT_TRUE(rc.ActiveUpgrade());
                     EXPECT_EQ(rc.ActiveUpgrade()->ItemId, 1);
                     // The answer does not carry the vehicle. The client has to look it up through
                     // item 1, whose row holds vehicle 10.
                     EXPECT_EQ(rc.ActiveUpgrade()->VehicleId, 10);
                     EXPECT_EQ(rc.ActiveUpgrade()->UpgradeType, EUpgradeType::eCANNON);
                     EXPECT_EQ(rc.ActiveUpgrade()->Level, 3);
                     EXPECT_EQ(rc.ActiveUpgrade()->TimeDiff, 30);
                   },
                   {"Gold:500>450", "ActiveUpgrade"}});
  cases.push_back({"TryEndUpgrade",
                   EType::Cl2Rc_TryEndUpgrade,
                   [](Rc& rc) {
                     // The five levels differ from each other, so a write to the wrong column
                     // would show. Only the gun is negative, that is, running: 3/-4/2/0/1 must
                     // become 3/4/2/0/1 once the upgrade ends.
                     auto& row = *rc.Items->at(0);
                     row.upgrade_tower = Cell(3);
                     row.upgrade_gun = Cell(-4);
                     row.upgrade_armor = Cell(2);
                     row.upgrade_engine = Cell(0);
                     row.upgrade_track = Cell(1);
                     auto up = base::New<Reseption::ActiveUpgrade>();
                     up->ItemId = 1;
                     up->Level = 4;
                     // Done in the setup, which runs before tracing starts, so the ActiveUpgrade
                     // event expected below can only come from the answer.
                     rc.SetActiveUpgrade(up);
                   },
                   [](Rc& rc, FinishCallback cb) {
                     Ops::Cl2Rc_TryEndUpgrade::SendRequest(rc, EUpgradeType::eCANNON, 1, true, cb);
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryEndUpgrade::Request>([](auto& r) {
                       r.m_itemId = 1;
                       r.m_upgrateType = 1;
                       r.m_useMoney = true;
                     });
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryEndUpgrade::Response>([](auto& r) {
                       // Zero means the upgrade was ended. Another code leaves money, level and
                       // running upgrade untouched, as
                       // ARefusedOrUnknownUpgradeEndKeepsMoneyAndLevels shows with 3.
                       r.m_retCode = 0;
                       r.m_money = 30;
                     });
                   },
                   [](Rc& rc) {
                     EXPECT_EQ(RowText(*rc.Items->at(0)), "1 v:10 w:- c:- lv:3/4/2/0/1 n:1 s:0");
                     EXPECT_FALSE(rc.ActiveUpgrade());
                   },
                   {"Money:40>30", "ActiveUpgrade"}});
  cases.push_back(
      {"GetReward",
       EType::Cl2Rc_GetReward,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetReward::SendRequest(rc, "rw-1", cb); },
       [] { return Make<Common::Cl2Rc_GetReward::Request>([](auto& r) { r.m_token = "rw-1"; }); },
       [] {
         return Make<Common::Cl2Rc_GetReward::Response>([](auto& r) {
           r.m_money = 45;
           r.m_gold = 520;
           r.m_xp = 950;
           r.m_boxesState = base::New<Common::RcBoxesState>(Boxes(5, 1007, 101, 3, 0, 40));
           // Items and VIP time of a reward are taken only together with a level-up. Without this
           // flag the checks on both below would fail, while balances, experience and slots would
           // still be applied.
           r.m_levelUp = true;
           // The map is the complete list of owned items, not an addition: the four rows of the
           // fixture are replaced by these two.
           r.m_items = Items({{1, Info(10, -1, -1, 1)}, {8, Info(-1, 21, -1, 1)}});
           r.m_addVipHours = 24;
           // The remaining VIP time is taken from this field and not worked out from the hours:
           // the fixture's 600 seconds plus 24 hours would give 87000, whereas the check expects
           // 90000.
           r.m_vipTimeEndSeconds = 90000;
         });
       },
       [](Rc& rc) {
         ASSERT_EQ(rc.Items->size(), 2u);
         EXPECT_EQ(RowText(*rc.Items->at(1)), "8 v:- w:21 c:- lv:0/0/0/0/0 n:1 s:0");
         EXPECT_EQ(rc.VipEndSecondsTime(), 90000);
         EXPECT_EQ(rc.BoxSlots->m_boxes[2], 101);
       },
       {"Gold:500>520", "Money:40>45", "Xp:900>950", "BoxUpdate"}});
  cases.push_back({"BuyVip",
                   EType::Cl2Rc_BuyVip,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) {
                     Ops::Cl2Rc_BuyVip::SendRequest(rc, "vip_week", "ord-2", "trx-2", cb);
                   },
                   [] {
                     return Make<Common::Cl2Rc_BuyVip::Request>([](auto& r) {
                       r.m_order = "ord-2";
                       r.m_transaction = "trx-2";
                       // The store id does not travel as plain text. The request carries the
                       // digest of the connection token followed by the id, and the id itself
                       // appears in no other field.
                       r.m_storeId = Digest(std::string(kToken) + "vip_week");
                     });
                   },
                   [] {
                     return Make<Common::Cl2Rc_BuyVip::Response>([](auto& r) {
                       r.m_bSuccess = true;
                       // Golds stay at 500 while money drops to 35, so exactly one currency event
                       // may follow. The VIP time changes without an entry in the trace.
                       r.m_golds = 500;
                       r.m_money = 35;
                       r.m_vipTimeEndSeconds = 7200;
                     });
                   },
                   [](Rc& rc) { EXPECT_EQ(rc.VipEndSecondsTime(), 7200); },
                   {"Money:40>35"}});
  cases.push_back(
      {"TryBuyWeapon",
       EType::Cl2Rc_TryBuyWeapon,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryBuyWeapon::SendRequest(rc, 25, cb); },
       [] { return Make<Common::Cl2Rc_TryBuyWeapon::Request>([](auto& r) { r.m_weaponId = 25; }); },
       [] {
         return Make<Common::Cl2Rc_TryBuyWeapon::Response>([](auto& r) {
           r.m_success = true;
           r.m_golds = 400;
           r.m_money = 40;
           // An instance id of its own makes this a new row at the end of the list. With -1 here
           // the answer would set the count of the rows already owned, which
           // AConsumableWeaponSetsTheCountOfEveryRowOfThatWeapon covers.
           r.m_itemId = 11;
           r.m_weaponId = 25;
           r.m_count = 1;
         });
       },
       [](Rc& rc) {
         ASSERT_EQ(rc.Items->size(), 5u);
         EXPECT_EQ(RowText(*rc.Items->back()), "11 v:- w:25 c:- lv:0/0/0/0/0 n:1 s:-");
       },
       {"Gold:500>400"}});
  cases.push_back(
      {"TryBuyCustomItem",
       EType::Cl2Rc_TryBuyCustomItem,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryBuyCustomItem::SendRequest(rc, 30, cb); },
       [] {
         return Make<Common::Cl2Rc_TryBuyCustomItem::Request>(
             [](auto& r) { r.m_customItemId = 30; });
       },
       [] {
         return Make<Common::Cl2Rc_TryBuyCustomItem::Response>([](auto& r) {
           r.m_success = true;
           r.m_golds = 480;
           r.m_money = 40;
           // The instance id of a row the account already has, which is what makes the client
           // change that row. As with vehicles, the answer sets no count, and 9999 comes from the
           // client.
           r.m_itemId = 4;
           r.m_customItemId = 30;
         });
       },
       // Owned in parts before: the existing row is owned outright now, no row is added.
       [](Rc& rc) {
         ASSERT_EQ(rc.Items->size(), 4u);
         EXPECT_EQ(RowText(*rc.Items->at(3)), "4 v:- w:- c:30 lv:0/0/0/0/0 n:9999 s:0");
       },
       {"ChangeItem:4", "Gold:500>480"}});
  cases.push_back(
      {"ConsumeWeapon",
       EType::Cl2Rc_ConsumeWeapon,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_ConsumeWeapon::SendRequest(rc, 20, cb); },
       [] {
         return Make<Common::Cl2Rc_ConsumeWeapon::Request>([](auto& r) { r.m_weaponId = 20; });
       },
       [] {
         return Make<Common::Cl2Rc_ConsumeWeapon::Response>([](auto& r) {
           r.m_weaponId = 20;
           // The count that is left, stored as it is. The fixture has two rows of weapon 20: the
           // first goes to 4 and the second must stay at 2. No event is raised, so a screen
           // showing the count has to learn of it through the callback.
           r.m_count = 4;
         });
       },
       // Only the first row of the weapon.
       [](Rc& rc) {
         EXPECT_EQ(RowText(*rc.Items->at(1)), "2 v:- w:20 c:- lv:0/0/0/0/0 n:4 s:0");
         EXPECT_EQ(RowText(*rc.Items->at(2)), "3 v:- w:20 c:- lv:0/0/0/0/0 n:2 s:0");
       },
       {}});
  cases.push_back({"TryBuyBundle",
                   EType::Cl2Sv_BuyBundle,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) {
                     Ops::Cl2Rc_TryBuyBundle::SendRequest(rc, 1, "ord-9", "sig-9", cb);
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryBuyBundle::Request>([](auto& r) {
                       r.m_strOrder = "ord-9";
                       r.m_strTransaction = "sig-9";
                       // Here the digest covers the connection token and the order id. The bundle
                       // id is not part of it and travels only in its own field.
                       r.m_strToken = Digest(std::string(kToken) + "ord-9");
                       r.m_bundleID = 1;
                     });
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryBuyBundle::Response>([](auto& r) {
                       r.m_bSuccess = true;
                       r.m_iGolds = 510;
                       r.m_iMoney = 20;
                       r.m_bundleID = 1;
                       // The last argument of Info is the skin: 90 for item 12, and 0 when left
                       // out, as for item 1. The map again replaces the whole list, which is why
                       // two rows remain of four.
                       r.m_items = Items({{1, Info(10, -1, -1, 1)}, {12, Info(-1, 21, -1, 1, 90)}});
                     });
                   },
                   [](Rc& rc) {
                     ASSERT_EQ(rc.Items->size(), 2u);
                     EXPECT_EQ(RowText(*rc.Items->at(0)), "1 v:10 w:- c:- lv:0/0/0/0/0 n:1 s:0");
                     EXPECT_EQ(RowText(*rc.Items->at(1)), "12 v:- w:21 c:- lv:0/0/0/0/0 n:1 s:90");
                   },
                   {"Gold:500>510", "Money:40>20"}});
  cases.push_back(
      {"GetBundles",
       EType::Cl2Rc_GetBundles,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetBundles::SendRequest(rc, 77, cb); },
       [] { return Make<Common::Cl2Rc_GetBundles::Request>([](auto& r) { r.m_accId = 77; }); },
       [] {
         return Make<Common::Cl2Rc_GetBundles::Response>([](auto& r) {
           r.m_rotate_bundle = 3;
           r.m_starter_bundle = 1;
           // The end times arrive as time still left, not as points in time. The client adds them
           // to its local clock when it applies the answer.
           r.m_rotate_bundle_endtime = base::TimeSpan::FromHours(1);
           r.m_starter_bundle_endtime = base::TimeSpan::FromHours(2);
         });
       },
       [](Rc& rc) {
         // The comparisons are exact, so the clock must give the same time here as it did while
         // the answer was applied. With a clock running on between the two, this check would fail.
         const base::DateTime now = engine::Clock::LocalNow();
         EXPECT_EQ(rc.StarterBundle->id, 1);
         EXPECT_EQ(rc.StarterBundle->endtime, now + base::TimeSpan::FromHours(2));
         EXPECT_EQ(rc.RotateBundle->id, 3);
         EXPECT_EQ(rc.RotateBundle->endtime, now + base::TimeSpan::FromHours(1));
       },
       {}});
  cases.push_back(
      {"TryChangeEquipSlot",
       EType::Cl2Rc_TryChangeEquipSlot,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryChangeEquipSlot::SendRequest(rc, "", 3, cb); },
       [] {
         return Make<Common::Cl2Rc_TryChangeEquipSlot::Request>([](auto& r) {
           r.m_slotName = "";
           r.m_itemInstanceId = 3;
         });
       },
       [] {
         return Make<Common::Cl2Rc_TryChangeEquipSlot::Response>([](auto& r) {
           // The answer holds the whole equipment, slot number to item instance. The size check
           // below makes sure that the model ends up with these two entries and no others.
           r.m_equip = Common::NewMap<uint8_t, int32_t>();
           r.m_equip->Add(1, 3);
           r.m_equip->Add(0, 4);
         });
       },
       [](Rc& rc) {
         EXPECT_EQ(rc.TryGetEquipSlotValue(static_cast<Rc::EWeaponSlotType>(1)), 3);
         EXPECT_EQ(rc.TryGetEquipSlotValue(static_cast<Rc::EWeaponSlotType>(0)), 4);
         EXPECT_EQ(rc.Equip->size(), 2u);
       },
       {}});
  cases.push_back({"GetBoxesState",
                   EType::Cl2Rc_GetBoxesState,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetBoxesState::SendRequest(rc, cb); },
                   [] { return base::New<Common::Cl2Rc_GetBoxesState::Request>(); },
                   [] {
                     return Make<Common::Cl2Rc_GetBoxesState::Response>([](auto& r) {
                       // The arguments are the four slots, the index of the slot being opened and
                       // the seconds that go with it. Here slots 0 and 3 are empty (-1), slot 2 is
                       // opening and 10 seconds are stored.
                       r.m_state = base::New<Common::RcBoxesState>(Boxes(-1, 1007, 5, -1, 2, 10));
                     });
                   },
                   [](Rc& rc) {
                     EXPECT_EQ(rc.BoxSlots->m_boxes, (std::array<int32_t, 4>{-1, 1007, 5, -1}));
                     EXPECT_EQ(rc.BoxSlots->OpeningSlotIndex, 2);
                     EXPECT_EQ(rc.BoxSlots->TimeDiff, 10);
                   },
                   {"BoxUpdate"}});
  cases.push_back(
      {"TryStartOpenBox",
       EType::Cl2Rc_TryStartOpenBox,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryStartOpenBox::SendRequest(rc, 3, cb); },
       [] {
         return Make<Common::Cl2Rc_TryStartOpenBox::Request>([](auto& r) { r.m_boxSlotIndex = 3; });
       },
       [] {
         return Make<Common::Cl2Rc_TryStartOpenBox::Response>([](auto& r) {
           r.m_success = true;
           // The answer brings the complete slot state, and the model takes it over from there.
           // The check therefore reads index 3 from the state and not from the request, although
           // both name the same slot.
           r.m_state = base::New<Common::RcBoxesState>(Boxes(5, 1007, -1, 3, 3, 0));
         });
       },
       [](Rc& rc) {
         EXPECT_EQ(rc.BoxSlots->OpeningSlotIndex, 3);
         EXPECT_EQ(rc.BoxSlots->TimeDiff, 0);
       },
       {"BoxUpdate"}});
  cases.push_back(
      {"TryEndOpenBox",
       EType::Cl2Rc_TryEndOpenBox,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryEndOpenBox::SendRequest(rc, 0, true, cb); },
       [] {
         return Make<Common::Cl2Rc_TryEndOpenBox::Request>([](auto& r) {
           r.m_boxSlotIndex = 0;
           r.m_useMoney = true;
         });
       },
       [] {
         return Make<Common::Cl2Rc_TryEndOpenBox::Response>([](auto& r) {
           r.m_money = 30;
           // The opening index of -1 means that no slot is being opened. Sec2Open then has to give
           // -1 as well, even though the stored time is 0, while the 1005 in slot 0 must count as
           // a ready box.
           r.m_state = base::New<Common::RcBoxesState>(Boxes(1005, 1007, -1, 3, -1, 0));
         });
       },
       [](Rc& rc) {
         EXPECT_TRUE(rc.BoxSlots->IsBoxReady(0));
         EXPECT_EQ(rc.BoxSlots->Sec2Open(), -1);
       },
       {"Money:40>30", "BoxUpdate"}});
  cases.push_back(
      {"TryReleaseBox",
       EType::Cl2Rc_TryReleaseBox,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryReleaseBox::SendRequest(rc, 1, -1, cb); },
       [] {
         return Make<Common::Cl2Rc_TryReleaseBox::Request>([](auto& r) {
           r.m_boxSlotIndex = 1;
           // No box to buy: the -1 is sent as it is and not dropped or turned into 0.
           r.m_buyBoxId = -1;
         });
       },
       [] {
         return Make<Common::Cl2Rc_TryReleaseBox::Response>([](auto& r) {
           r.m_boxId = 7;
           r.m_items = Items({{1, Info(10, -1, -1, 1)}, {13, Info(-1, -1, 31, 2)}});
           r.m_money = 40;
           r.m_gold = 600;
           // Slot 1 is empty after the release. The events below fix the order in which the answer
           // is applied: slots first, then golds, and the ReleaseBox event last, so its listeners
           // already see the new slots and balance.
           r.m_state = base::New<Common::RcBoxesState>(Boxes(5, -1, -1, 3, 0, 40));
         });
       },
       [](Rc& rc) {
         ASSERT_EQ(rc.Items->size(), 2u);
         EXPECT_EQ(RowText(*rc.Items->at(1)), "13 v:- w:- c:31 lv:0/0/0/0/0 n:2 s:0");
         EXPECT_EQ(rc.BoxSlots->m_boxes[1], -1);
       },
       {"BoxUpdate", "Gold:500>600", "ReleaseBox:7"}});
  cases.push_back(
      {"GetNextRewardInfo",
       EType::Cl2Rc_GetNextRewardInfo,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetNextRewardInfo::SendRequest(rc, cb); },
       [] { return base::New<Common::Cl2Rc_GetNextRewardInfo::Request>(); },
       [] {
         return Make<Common::Cl2Rc_GetNextRewardInfo::Response>([](auto& r) {
           r.m_token = "next";
           // What the next reward would bring, not balances. The empty event list guards this:
           // taking these values as the account's own would show up as Gold:500>50 and Money:40>2.
           r.m_gold = 50;
           r.m_money = 2;
         });
       },
       Nothing,
       {}});
  cases.push_back(
      {"GetSpecialOffers",
       EType::Cl2Rc_GetSpecialOffers,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_GetSpecialOffers::SendRequest(rc, cb); },
       [] { return base::New<Common::Cl2Rc_GetSpecialOffers::Request>(); },
       [] {
         return Make<Common::Cl2Rc_GetSpecialOffers::Response>([](auto& r) {
           // The two offers are empty records. The check only counts them, so it shows that the
           // answer is kept in the model and says nothing about the content of an offer.
           r.m_offers = Common::NewList<base::Ptr<Common::SSpecialOfferInfo>>();
           r.m_offers->push_back(base::New<Common::SSpecialOfferInfo>());
           r.m_offers->push_back(base::New<Common::SSpecialOfferInfo>());
         });
       },
       [](Rc& rc) {
         ASSERT_TRUE(rc.SpecialOffers);
         EXPECT_EQ(rc.SpecialOffers->m_offersInfo->size(), 2u);
       },
       {}});
  cases.push_back({"TryExecAccountEvent",
                   EType::Cl2Rc_TryExecAccountEvent,
                   Nothing,
                   [](Rc& rc, FinishCallback cb) {
                     Ops::Cl2Rc_TryExecAccountEvent::SendRequest(rc, EAccountEvents::DAILY_BOX_OPEN,
                                                                 false, cb);
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryExecAccountEvent::Request>([](auto& r) {
                       // The number of DAILY_BOX_OPEN; the request carries the event as a plain
                       // number.
                       r.m_eventId = 4;
                       r.m_checkStatusOnly = false;
                     });
                   },
                   [] {
                     return Make<Common::Cl2Rc_TryExecAccountEvent::Response>([](auto& r) {
                       r.m_success = true;
                       // For this event the count ends up in DailyBoxRouletteIndex, which is all
                       // the check looks at. The two balances are covered by the event list.
                       r.m_count = 3;
                       r.m_gold = 520;
                       r.m_money = 41;
                     });
                   },
                   [](Rc& rc) { EXPECT_EQ(rc.DailyBoxRouletteIndex, 3); },
                   {"Gold:500>520", "Money:40>41"}});
  cases.push_back(
      {"TryOpenRollBox",
       EType::Cl2Rc_TryOpenRollBox,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_TryOpenRollBox::SendRequest(rc, true, 101, cb); },
       [] {
         return Make<Common::Cl2Rc_TryOpenRollBox::Request>([](auto& r) {
           r.m_useMoney = true;
           r.m_boxId = 101;
         });
       },
       [] {
         return Make<Common::Cl2Rc_TryOpenRollBox::Response>([](auto& r) {
           r.m_boxItemId = 101003;  // a hat, one part
           r.m_money = 30;
           r.m_gold = 500;
           r.m_itemInstanceId = 14;
           // The new row is built from this record under the instance id above. It goes through
           // the same reading as an item map, so its skin shows 0 and not "-" as in a bought row.
           r.m_item = base::New<Common::SItemInfo>(Info(-1, -1, 38, 1));
         });
       },
       [](Rc& rc) {
         ASSERT_EQ(rc.Items->size(), 5u);
         EXPECT_EQ(RowText(*rc.Items->back()), "14 v:- w:- c:38 lv:0/0/0/0/0 n:1 s:0");
       },
       {"Money:40>30", "ChangeItem:14"}});
  cases.push_back(
      {"ChangeCustomItem",
       EType::Cl2Rc_ChangeCustomItem,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_ChangeCustomItem::SendRequest(rc, 33, cb); },
       [] {
         return Make<Common::Cl2Rc_ChangeCustomItem::Request>([](auto& r) { r.m_hatId = 33; });
       },
       [] {
         // The answer changes nothing the trace records. The chosen hat is put into the model by
         // SetHatId before any answer, as the last test of the file shows.
         return Make<Common::Cl2Rc_ChangeCustomItem::Response>([](auto& r) { r.m_success = true; });
       },
       Nothing,
       {}});
  cases.push_back(
      {"ChangeVehicle",
       EType::Cl2Rc_ChangeVehicle,
       Nothing,
       [](Rc& rc, FinishCallback cb) { Ops::Cl2Rc_ChangeVehicle::SendRequest(rc, 12, cb); },
       [] {
         return Make<Common::Cl2Rc_ChangeVehicle::Request>([](auto& r) { r.m_vehicleId = 12; });
       },
       [] { return base::New<Common::Cl2Rc_ChangeVehicle::Response>(); },
       Nothing,
       {}});
  // The lambdas copy the id with skinId = skinId because a structured binding cannot be captured
  // by its name alone in C++17. The copy is also needed because they run after this function has
  // returned.
  cases.push_back({"ChangeWeaponSkin",
                   EType::Cl2Rc_ChangeWeaponSkin,
                   Nothing,
                   [skinId = skinId](Rc& rc, FinishCallback cb) {
                     Ops::Cl2Rc_ChangeWeaponSkin::SendRequest(rc, 20, skinId, cb);
                   },
                   [skinId = skinId] {
                     return Make<Common::Cl2Rc_ChangeWeaponSkin::Request>([&](auto& r) {
                       r.m_weaponId = 20;
                       r.m_customItemId = skinId;
                     });
                   },
                   [skinId = skinId] {
                     return Make<Common::Cl2Rc_ChangeWeaponSkin::Response>([&](auto& r) {
                       r.m_success = true;
                       // The request names weapon 20, which two rows hold; the answer picks one of
                       // them by its instance id. Only row 3 gets the skin and a ChangeItem event.
                       r.m_itemId = 3;
                       r.m_skinId = skinId;
                     });
                   },
                   [skinId = skinId](Rc& rc) {
                     EXPECT_EQ(RowText(*rc.Items->at(2)),
                               "3 v:- w:20 c:- lv:0/0/0/0/0 n:2 s:" + std::to_string(skinId));
                   },
                   {"ChangeItem:3"}});
  cases.push_back(
      {"BuyTimeByVideoAds",
       EType::Cl2Rc_BuyTimeByVideoAds,
       Nothing,
       [](Rc&, FinishCallback cb) {
         // This operation takes no client argument. The timer kind travels as its number, 1 for
         // UPGRADE_WEAPON, and the time in the answer leaves no change event behind.
         Ops::Cl2Rc_BuyTimeByVideoAds::SendRequest(
             Common::Cl2Rc_BuyTimeByVideoAds::ETimerType::UPGRADE_WEAPON, cb);
       },
       [] {
         return Make<Common::Cl2Rc_BuyTimeByVideoAds::Request>([](auto& r) { r.m_timerType = 1; });
       },
       [] {
         return Make<Common::Cl2Rc_BuyTimeByVideoAds::Response>([](auto& r) { r.m_time2End = 5; });
       },
       Nothing,
       {}});
  (void)skinWeapon;
  return cases;
}

// The fixture already brings the gtest base class, so the parameter is added through
// WithParamInterface. TestWithParam would bring that base a second time.
class EconomyOperationTest : public ScriptedRcFixture,
                             public ::testing::WithParamInterface<EconomyCase> {};

TEST_P(EconomyOperationTest, SendsItsValuesAndAppliesTheAnswer) {
  const EconomyCase& c = GetParam();
  // Runs before tracing begins, so the changes a case makes to prepare the model do not end up in
  // its events.
  c.setup(*rc);
  TraceEvents();
  // The answer has to be scripted before the request goes out; Exchange then sends and waits for
  // the callback.
  peer->Answer(c.code, *c.answer());
  const auto outcome = Exchange([&](FinishCallback cb) { c.send(*rc, cb); });

  const auto& sent = peer->Last(c.code);
  EXPECT_TRUE(sent.reliable);
  // Compares the serialized bodies. A field that the client fills and the expected record leaves
  // at its default therefore fails here as well.
  EXPECT_EQ(sent.body, c.request()->To());
  // Fatal, because the next line dereferences the result. An empty one means that the callback was
  // never called.
  ASSERT_TRUE(outcome.result);
  EXPECT_EQ(*outcome.result, EOpRet::SUCCESS);
  c.check(*rc);
  EXPECT_EQ(events, c.events);
}

TEST_P(EconomyOperationTest, AFailedExchangeLeavesTheModelAsItWas) {
  const EconomyCase& c = GetParam();
  c.setup(*rc);
  // Taken after the setup, so that the state a case has prepared, such as a running upgrade,
  // counts as the state to be kept.
  const std::string before = ModelDump(*rc);
  TraceEvents();
  peer->Fail(c.code, ReturnCode::InvalidOperation);
  const auto outcome = Exchange([&](FinishCallback cb) { c.send(*rc, cb); });

  ASSERT_TRUE(outcome.result);
  EXPECT_EQ(*outcome.result, EOpRet::FAULED);
  EXPECT_EQ(ModelDump(*rc), before);
  EXPECT_EQ(events, std::vector<std::string>{});
  // The three slot operations ask for the slot state again; the others send nothing more.
  const bool reloads = c.code == EType::Cl2Rc_TryStartOpenBox ||
                       c.code == EType::Cl2Rc_TryEndOpenBox || c.code == EType::Cl2Rc_TryReleaseBox;
  // Stops the test before back() is called on an empty list.
  ASSERT_FALSE(peer->Requests().empty());
  EXPECT_EQ(peer->Requests().back().code, reloads ? EType::Cl2Rc_GetBoxesState : c.code);
  if (reloads) {
    Common::Cl2Rc_GetBoxesState::Response state;
    state.m_state = base::New<Common::RcBoxesState>(Boxes(-1, -1, 1002, -1, -1, 0));
    // The reload is still waiting for its answer, because only the operation itself was scripted.
    // The response must carry the id of that very request, and Service then delivers it.
    peer->PushResponse(EType::Cl2Rc_GetBoxesState, peer->Requests().back().id, ReturnCode::Ok,
                       state.To());
    peer->Service();
    EXPECT_TRUE(rc->BoxSlots->IsBoxReady(2));
    // Once from the state, once from the reload's own callback.
    EXPECT_EQ(events, (std::vector<std::string>{"BoxUpdate", "BoxUpdate"}));
  }
}

// The case name is appended to the test name, so a failure points at the operation and not at an
// index.
INSTANTIATE_TEST_SUITE_P(EveryEconomyOperation, EconomyOperationTest,
                         ::testing::ValuesIn(EconomyCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Cases where one operation decides between outcomes ----

using EconomyTest = ScriptedRcFixture;

TEST_F(EconomyTest, AConsumableWeaponSetsTheCountOfEveryRowOfThatWeapon) {
  Common::Cl2Rc_TryBuyWeapon::Response answer;
  // The failed operation left the slots alone; what changes them is this answer to the reload.
  answer.m_success = true;
  // No instance of its own: the purchase only changes a count, and the list stays at four rows.
  answer.m_itemId = -1;
  answer.m_weaponId = 20;
  // The count is set and not added. Row 3 holds 2 before the answer and must hold 3 after it, not
  // 5.
  answer.m_count = 3;
  answer.m_golds = 500;
  answer.m_money = 40;
  peer->Answer(EType::Cl2Rc_TryBuyWeapon, answer);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_TryBuyWeapon::SendRequest(*rc, 20, cb); });
  ASSERT_EQ(rc->Items->size(), 4u);
  EXPECT_EQ(RowText(*rc->Items->at(1)), "2 v:- w:20 c:- lv:0/0/0/0/0 n:3 s:0");
  EXPECT_EQ(RowText(*rc->Items->at(2)), "3 v:- w:20 c:- lv:0/0/0/0/0 n:3 s:0");
}

TEST_F(EconomyTest, AnUpgradeStartIsTakenWhenAcceptedOrWhenACheckFindsItRunning) {
  // The error code of the answer, whether the request only asked for the status, and whether the
  // model should take the answer over.
  struct Case {
    uint8_t error;
    bool checkOnly;
    bool taken;
  };
  // Code 0 is an accepted start. Code 2 counts only when the request was a mere check; for a real
  // start it is a refusal. Code 1 is not taken even for a check.
  for (const Case c :
       {Case{0, false, true}, Case{2, true, true}, Case{2, false, false}, Case{1, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "error " << int{c.error} << " check " << c.checkOnly);
    // All cases share one account, so upgrade, golds and armor level are put back each time.
    // Otherwise a refused case would still see what an accepted one left behind.
    rc->SetActiveUpgrade(nullptr);
    rc->SetGolds(500);
    rc->Items->at(0)->upgrade_armor = Cell(1);
    Common::Cl2Rc_TryStartUpgrade::Response answer;
    answer.m_iErrorCode = c.error;
    answer.m_upgradeTimeSec = 12;
    answer.m_upgradeLevel = 2;
    answer.m_itemId = 1;
    answer.m_upgradeType = static_cast<uint8_t>(EUpgradeType::eARMOR);
    answer.m_golds = 380;
    peer->Answer(EType::Cl2Rc_TryStartUpgrade, answer);
    const auto outcome = Exchange([&](FinishCallback cb) {
      Ops::Cl2Rc_TryStartUpgrade::SendRequest(*rc, EUpgradeType::eARMOR, 1, c.checkOnly, cb);
    });
    // The callback hears SUCCESS either way; the screen reads the error code.
    EXPECT_EQ(outcome.result, EOpRet::SUCCESS);
    EXPECT_EQ(static_cast<bool>(rc->ActiveUpgrade()), c.taken);
    EXPECT_EQ(rc->Golds(), c.taken ? 380 : 500);
    // When taken, level 2 is stored as -2 because the upgrade is running, and golds drop to 380.
    // Otherwise the armor stays at the 1 set above and golds at 500.
    EXPECT_EQ(ValueOr0(rc->Items->at(0)->upgrade_armor), c.taken ? -2 : 1);
  }
}

TEST_F(EconomyTest, AWeaponUpgradeTravelsAsTheVehicleKindOfTheSameNumber) {
  // Only the outgoing request matters here, so no answer is scripted and no callback is given.
  Ops::Cl2Rc_TryStartUpgrade::SendRequest(*rc, ::StaticData::Upgrades::EWeaponUpgradeType::AMMO, 2,
                                          true, nullptr);
  const auto request =
      peer->Last(EType::Cl2Rc_TryStartUpgrade).As<Common::Cl2Rc_TryStartUpgrade::Request>();
  // AMMO and eTRACK share a number, and the request has no field that tells weapon and vehicle
  // upgrades apart. The item id is what shows which of the two is meant.
  EXPECT_EQ(request->m_upgrateType, static_cast<uint8_t>(EUpgradeType::eTRACK));
  EXPECT_EQ(request->m_itemId, 2);
  EXPECT_TRUE(request->m_checkStatusOnly);
}

TEST_F(EconomyTest, ARefusedOrUnknownUpgradeEndKeepsMoneyAndLevels) {
  auto up = base::New<Reseption::ActiveUpgrade>();
  up->ItemId = 1;
  rc->SetActiveUpgrade(up);
  rc->Items->at(0)->upgrade_gun = Cell(-4);
  Common::Cl2Rc_TryEndUpgrade::Response refused;
  refused.m_retCode = 3;
  // A refused answer carries a balance as well. Taking it would empty the account, so the check
  // after the exchange expects the old 40.
  refused.m_money = 0;
  peer->Answer(EType::Cl2Rc_TryEndUpgrade, refused);
  Exchange([&](FinishCallback cb) {
    Ops::Cl2Rc_TryEndUpgrade::SendRequest(*rc, EUpgradeType::eCANNON, 1, true, cb);
  });
  EXPECT_EQ(rc->Money(), 40);
  // Compares the pointers: the same record must still be there, not an equal new one.
  EXPECT_EQ(rc->ActiveUpgrade(), up);
  EXPECT_EQ(ValueOr0(rc->Items->at(0)->upgrade_gun), -4);

  // A finished upgrade the model does not know as running: nothing to finish, no failure.
  rc->SetActiveUpgrade(nullptr);
  // Tracing starts only here, after the running upgrade was cleared by hand, so the ActiveUpgrade
  // event expected at the end comes from the answer.
  TraceEvents();
  Common::Cl2Rc_TryEndUpgrade::Response done;
  // The return code keeps its default, which counts as accepted. The money is therefore taken and
  // goes from 40 to 25.
  done.m_money = 25;
  peer->Answer(EType::Cl2Rc_TryEndUpgrade, done);
  const auto outcome = Exchange([&](FinishCallback cb) {
    Ops::Cl2Rc_TryEndUpgrade::SendRequest(*rc, EUpgradeType::eCANNON, 1, true, cb);
  });
  EXPECT_EQ(outcome.result, EOpRet::SUCCESS);
  // Without a running upgrade in the model the client has no level to finish, so the gun stays at
  // -4. The ActiveUpgrade event is raised all the same.
  EXPECT_EQ(ValueOr0(rc->Items->at(0)->upgrade_gun), -4);
  EXPECT_EQ(events, (std::vector<std::string>{"Money:40>25", "ActiveUpgrade"}));
}

TEST_F(EconomyTest, ARewardWithoutLevelUpKeepsItemsAndVip) {
  Common::Cl2Rc_GetReward::Response answer;
  answer.m_money = 40;
  answer.m_gold = 510;
  answer.m_xp = 910;
  answer.m_boxesState = base::New<Common::RcBoxesState>(Boxes(5, 1007, -1, 3, 0, 40));
  // The answer below still brings an item, VIP hours and a VIP end. With this flag false all three
  // must be ignored: VIP stays at 600 and the list at four rows, while golds and experience are
  // taken.
  answer.m_levelUp = false;
  answer.m_items = Items({{99, Info(-1, 20, -1, 1)}});
  answer.m_addVipHours = 24;
  answer.m_vipTimeEndSeconds = 86400;
  peer->Answer(EType::Cl2Rc_GetReward, answer);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_GetReward::SendRequest(*rc, "t", cb); });
  EXPECT_EQ(rc->VipEndSecondsTime(), 600);
  ASSERT_EQ(rc->Items->size(), 4u);
  EXPECT_EQ(rc->Golds(), 510);
  EXPECT_EQ(rc->Xp(), 910);
}

// An answer without its item map says nothing about the items: the box release and the
// level-up reward keep the owned items instead of clearing them.
TEST_F(EconomyTest, AnswersWithoutAnItemMapKeepTheOwnedItems) {
  // Joins the text of all rows in their order, so a lost, added, changed or moved row makes the
  // two strings differ.
  const auto itemsText = [&] {
    std::string text;
    for (const auto& row : *rc->Items) text += "[" + RowText(*row) + "]";
    return text;
  };
  const std::string before = itemsText();

  Common::Cl2Rc_TryReleaseBox::Response release;
  release.m_boxId = 5;
  release.m_money = 40;
  release.m_gold = 500;
  // The slot state is present although the item map is not. Slot 0 must become empty, which proves
  // that the answer was applied and not dropped as a whole.
  release.m_state = base::New<Common::RcBoxesState>(Boxes(-1, 1007, -1, 3, -1, 0));
  peer->Answer(EType::Cl2Rc_TryReleaseBox, release);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_TryReleaseBox::SendRequest(*rc, 0, -1, cb); });
  EXPECT_EQ(itemsText(), before);
  EXPECT_EQ(rc->BoxSlots->m_boxes[0], -1);

  Common::Cl2Rc_GetReward::Response reward;
  reward.m_money = 40;
  reward.m_gold = 500;
  reward.m_xp = 1200;
  // Needed to reach the items at all: without a level-up the reward would leave them alone anyway
  // and the test would show nothing.
  reward.m_levelUp = true;
  peer->Answer(EType::Cl2Rc_GetReward, reward);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_GetReward::SendRequest(*rc, "t", cb); });
  EXPECT_EQ(itemsText(), before);
  EXPECT_EQ(rc->Xp(), 1200);
  // The answer carried no slot state either: the slots stay.
  EXPECT_EQ(rc->BoxSlots->m_boxes[1], 1007);

  // A present but empty map is the server's word: no items.
  reward.m_items = Common::NewMap<int32_t, base::Ptr<Common::SItemInfo>>();
  peer->Answer(EType::Cl2Rc_GetReward, reward);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_GetReward::SendRequest(*rc, "t", cb); });
  EXPECT_TRUE(rc->Items->empty());
}

TEST_F(EconomyTest, ABundlePurchaseKeepsSkinsAndOnlyASuccessChangesAnything) {
  // Gives the owned weapon, instance 2, a skin that the answers below do not know. The last case
  // shows whether it survives the replacement of the list.
  rc->Items->at(1)->skin_id = Cell(88);
  struct Case {
    const char* name;
    bool success;
    int32_t bundle;
    bool withItems;
    bool itemsReplaced;
    int32_t golds;
  };
  // The cases run one after another on the same account without a reset. The one that replaces the
  // items has to come last, because the others compare the list with its size before.
  for (const Case c :
       {Case{"failed", false, 1, true, false, 500},
        Case{"unknown bundle", true, 987654, true, false, 450},
        Case{"no items", true, 1, false, false, 440}, Case{"bought", true, 1, true, true, 430}}) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, just before the answer, since only the comparison within one case
    // is of interest.
    const size_t before = rc->Items->size();
    Common::Cl2Rc_TryBuyBundle::Response answer;
    answer.m_bSuccess = c.success;
    answer.m_bundleID = c.bundle;
    answer.m_iGolds = c.golds;
    answer.m_iMoney = 40;
    if (c.withItems)
      answer.m_items = Items({{2, Info(-1, 20, -1, 5, 0)}, {12, Info(-1, 21, -1, 1, 91)}});
    peer->Answer(EType::Cl2Sv_BuyBundle, answer);
    Exchange([&](FinishCallback cb) {
      Ops::Cl2Rc_TryBuyBundle::SendRequest(*rc, c.bundle, "o", "s", cb);
    });
    // An unknown bundle still changes the balance (to 450) and so does an answer without items
    // (440). In both cases only the item list is left alone.
    EXPECT_EQ(rc->Golds(), c.golds);
    if (!c.itemsReplaced) {
      EXPECT_EQ(rc->Items->size(), before);
      continue;
    }
    ASSERT_EQ(rc->Items->size(), 2u);
    // The owned weapon keeps its skin; the new one takes the skin the answer names.
    EXPECT_EQ(RowText(*rc->Items->at(0)), "2 v:- w:20 c:- lv:0/0/0/0/0 n:5 s:88");
    // Instance 12 is new and has no earlier skin to keep, so the 91 of the answer is used. For
    // instance 2 the answer's 0 must not overwrite the 88, while its count of 5 is taken.
    EXPECT_EQ(RowText(*rc->Items->at(1)), "12 v:- w:21 c:- lv:0/0/0/0/0 n:1 s:91");
  }
}

TEST_F(EconomyTest, CurrenciesOfAnAccountEventThatWasNotExecutedAreNotTaken) {
  TraceEvents();
  Common::Cl2Rc_TryExecAccountEvent::Response answer;
  // Not executed, which is not a failed exchange: the callback still hears SUCCESS. Golds and
  // money are left unset in this answer, so the client must not copy them into the account.
  answer.m_success = false;
  answer.m_secPassed = 3000;
  peer->Answer(EType::Cl2Rc_TryExecAccountEvent, answer);
  const auto outcome = Exchange([&](FinishCallback cb) {
    Ops::Cl2Rc_TryExecAccountEvent::SendRequest(*rc, EAccountEvents::REWARDED_VIDEO, true, cb);
  });
  EXPECT_EQ(outcome.result, EOpRet::SUCCESS);
  EXPECT_EQ(rc->Golds(), 500);
  EXPECT_EQ(rc->Money(), 40);
  EXPECT_EQ(events, std::vector<std::string>{});
}

TEST_F(EconomyTest, ARollBoxVipPrizeExtendsOrStartsTheVipTime) {
  ::StaticData::box_item prize;
  // An id for this test's own prize. The answers below name it in m_boxItemId, and that is how the
  // client finds the VIP minutes.
  prize.id = Cell(999001);
  prize.box_id = Cell(999);
  // Minutes in the table, seconds in the model: 60 here must add 3600 there.
  prize.add_vip_minutes = Cell(60);
  // Has to stay in scope until the last exchange, as the client looks the prize up anew for each
  // answer.
  ScopedRow<::StaticData::box_item> row(StaticDb::Instance().box_item, prize);
  struct Case {
    int32_t vipLeft;
    int32_t expected;
  };
  TraceEvents();
  // With time left the prize is added: 100 + 3600 = 3700. Expired time counts as none, so -50
  // gives 3600 and not 3550, and 0 gives 3600 too.
  for (const Case c : {Case{100, 3700}, Case{-50, 3600}, Case{0, 3600}}) {
    SCOPED_TRACE(c.vipLeft);
    rc->SetVipEndSecondsTime(c.vipLeft);
    // Cleared after the VIP time was set by hand, so only events of the exchange can be found at
    // the end of the round.
    events.clear();
    Common::Cl2Rc_TryOpenRollBox::Response answer;
    answer.m_boxItemId = 999001;
    answer.m_money = 40;
    answer.m_gold = 500;
    answer.m_itemInstanceId = 15;
    // The answer names an item as well, but a prize with VIP time adds no row. The list stays at
    // four and no ChangeItem event is raised.
    answer.m_item = base::New<Common::SItemInfo>(Info(-1, -1, 38, 1));
    peer->Answer(EType::Cl2Rc_TryOpenRollBox, answer);
    Exchange(
        [&](FinishCallback cb) { Ops::Cl2Rc_TryOpenRollBox::SendRequest(*rc, false, 999, cb); });
    EXPECT_EQ(rc->VipEndSecondsTime(), c.expected);
    EXPECT_EQ(rc->Items->size(), 4u);
    EXPECT_EQ(events, std::vector<std::string>{});
  }
}

TEST_F(EconomyTest, AWonWeaponSkinBringsItsWeaponUntilTheSkinChangeNamesIt) {
  const auto [skinId, weaponId] = FirstWeaponSkin();
  // The test needs an account that does not own the weapon yet; with an owned one, the skin would
  // bring no weapon row and the indices below would be wrong.
  ASSERT_FALSE(rc->GetItemByWeaponId(weaponId));
  // The prize row: a weapon-skin row of the roll box (none of the compiled ones adds VIP time).
  Common::Cl2Rc_TryOpenRollBox::Response answer;
  answer.m_boxItemId = 101003;
  answer.m_money = 40;
  answer.m_gold = 500;
  answer.m_itemInstanceId = 55;
  answer.m_item = base::New<Common::SItemInfo>(Info(-1, -1, skinId, 1));
  peer->Answer(EType::Cl2Rc_TryOpenRollBox, answer);
  TraceEvents();
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_TryOpenRollBox::SendRequest(*rc, false, 101, cb); });
  ASSERT_EQ(rc->Items->size(), 6u);
  const std::string skin = std::to_string(skinId);
  // The skin gets its own row under the instance id of the answer, just like another custom item.
  EXPECT_EQ(RowText(*rc->Items->at(4)), "55 v:- w:- c:" + skin + " lv:0/0/0/0/0 n:1 s:0");
  // The weapon row that comes with it has no instance id from the server yet, so the client uses
  // the negated id of the skin, -55. The row already wears the skin and counts as owned outright
  // with 9999.
  EXPECT_EQ(RowText(*rc->Items->at(5)),
            "-55 v:0 w:" + std::to_string(weaponId) + " c:0 lv:0/0/0/0/0 n:9999 s:" + skin);
  // Only the skin is announced. The added weapon row raises no event of its own.
  EXPECT_EQ(events, std::vector<std::string>{"ChangeItem:55"});

  // A second skin of the same weapon brings no second weapon.
  answer.m_itemInstanceId = 56;
  peer->Answer(EType::Cl2Rc_TryOpenRollBox, answer);
  Exchange([&](FinishCallback cb) { Ops::Cl2Rc_TryOpenRollBox::SendRequest(*rc, false, 101, cb); });
  // Six rows and the second skin make seven; a second weapon row would make eight.
  EXPECT_EQ(rc->Items->size(), 7u);

  Common::Cl2Rc_ChangeWeaponSkin::Response change;
  change.m_success = true;
  // An id that no row of the model has. The client must give it to the provisional weapon row: -55
  // becomes 60 in place, at the same index and with weapon, count and skin unchanged.
  change.m_itemId = 60;
  change.m_skinId = skinId;
  peer->Answer(EType::Cl2Rc_ChangeWeaponSkin, change);
  events.clear();
  Exchange([&](FinishCallback cb) {
    Ops::Cl2Rc_ChangeWeaponSkin::SendRequest(*rc, weaponId, skinId, cb);
  });
  EXPECT_EQ(RowText(*rc->Items->at(5)),
            "60 v:0 w:" + std::to_string(weaponId) + " c:0 lv:0/0/0/0/0 n:9999 s:" + skin);
  EXPECT_EQ(events, std::vector<std::string>{"ChangeItem:60"});
}

TEST_F(EconomyTest, OnlyAVideoForTheBoxTimerReloadsTheSlots) {
  using ETimerType = Common::Cl2Rc_BuyTimeByVideoAds::ETimerType;
  for (const auto type : {ETimerType::GAME_REWARD_BONUS, ETimerType::OPEN_BOX}) {
    SCOPED_TRACE(base::EnumName(type));
    const std::string before = ModelDump(*rc);
    // The peer keeps the requests of both rounds, so this number marks where those of the current
    // round begin.
    const size_t sent = peer->Requests().size();
    Common::Cl2Rc_BuyTimeByVideoAds::Response answer;
    answer.m_time2End = 0;
    peer->Answer(EType::Cl2Rc_BuyTimeByVideoAds, answer);
    const auto outcome =
        Exchange([&](FinishCallback cb) { Ops::Cl2Rc_BuyTimeByVideoAds::SendRequest(type, cb); });
    EXPECT_EQ(outcome.result, EOpRet::SUCCESS);
    // Holds for the box timer too, because the reload it triggers is not answered here and the
    // slots stay as they were.
    EXPECT_EQ(ModelDump(*rc), before);
    const auto& requests = peer->Requests();
    // Guards the index on the next line.
    ASSERT_GE(requests.size(), sent + 1);
    EXPECT_EQ(requests[sent].As<Common::Cl2Rc_BuyTimeByVideoAds::Request>()->m_timerType,
              static_cast<uint8_t>(type));
    // Compares two truth values, so it checks both directions: for OPEN_BOX exactly one more
    // request must follow, and it must be GetBoxesState; for the other timer that must not be the
    // case.
    EXPECT_EQ(requests.size() == sent + 2 && requests.back().code == EType::Cl2Rc_GetBoxesState,
              type == ETimerType::OPEN_BOX);
  }
}

TEST_F(EconomyTest, TheGoldsDigestCoversTheCountWhetherOrNotItIsAnExchange) {
  // The RFC 1321 test text, split into a connection token and a pack amount.
  rc->Token = "1234567890123456789012345678901234567890123456789012345678901234567890123456";
  for (const bool exchange : {true, false}) {
    Ops::Cl2Sv_BuyGolds::SendRequest(*rc, "o", "s", 7890, exchange, "p", "t", nullptr);
    const auto request = peer->Last(EType::Cl2Sv_BuyGolds).As<Common::Cl2Sv_BuyGolds::Request>();
    // The same digest in both rounds, because it is built from the amount the caller gave (7890)
    // and not from the m_iGolds field, which is 0 without an exchange.
    EXPECT_EQ(request->m_strToken.ValueOrEmpty(), "57edf4a22be3c955ac49da2e2107b67a");
    EXPECT_EQ(request->m_iGolds, exchange ? 7890 : 0);
  }
}

TEST_F(EconomyTest, TheSlotRequestsOfTheModelGoThroughTheCurrentClient) {
  std::vector<std::string> order;
  rc->BoxSlots->onUpdateData.Add([&] { order.push_back("update"); });
  // The model's own calls take no client and no callback. Nothing is scripted for these two, so
  // they add no "update" to the order checked further down.
  rc->BoxSlots->TryStartOpenBox(2);
  rc->BoxSlots->TryBuyOpenBox(1, true);
  EXPECT_EQ(peer->Last(EType::Cl2Rc_TryStartOpenBox)
                .As<Common::Cl2Rc_TryStartOpenBox::Request>()
                ->m_boxSlotIndex,
            2);
  const auto end =
      peer->Last(EType::Cl2Rc_TryEndOpenBox).As<Common::Cl2Rc_TryEndOpenBox::Request>();
  EXPECT_EQ(end->m_boxSlotIndex, 1);
  EXPECT_TRUE(end->m_useMoney);

  // LoadAsynch: the finishing call, then onUpdateData, on success (after the state's own
  // onUpdateData) and on failure alike.
  Common::Cl2Rc_GetBoxesState::Response state;
  state.m_state = base::New<Common::RcBoxesState>(Boxes(1, 2, 3, 4, -1, 0));
  peer->Answer(EType::Cl2Rc_GetBoxesState, state);
  rc->BoxSlots->LoadAsynch([&] { order.push_back("finish"); });
  peer->Service();
  // The first update comes from taking over the state, then the finishing call runs, then
  // LoadAsynch raises the second one. A listener must therefore cope with two updates for one
  // load.
  EXPECT_EQ(order, (std::vector<std::string>{"update", "finish", "update"}));
  order.clear();
  // Replaces the scripted answer from above, so the same request now fails.
  peer->Fail(EType::Cl2Rc_GetBoxesState, ReturnCode::Fatal);
  rc->BoxSlots->LoadAsynch([&] { order.push_back("finish"); });
  peer->Service();
  EXPECT_EQ(order, (std::vector<std::string>{"finish", "update"}));
  // The slots of the successful load are still there: a failed load tells its listeners but
  // changes no slot.
  EXPECT_EQ(rc->BoxSlots->m_boxes, (std::array<int32_t, 4>{1, 2, 3, 4}));
}

TEST_F(EconomyTest, TheForwardingRequestsOfTheClient) {
  // No answer is scripted in this test. The model holds the new vehicle as soon as the call
  // returns, without waiting for the server; the hat below behaves the same way.
  rc->SelectedVechicle(14);
  EXPECT_EQ(rc->SelectedVechicleId, 14);
  EXPECT_EQ(peer->Last(EType::Cl2Rc_ChangeVehicle)
                .As<Common::Cl2Rc_ChangeVehicle::Request>()
                ->m_vehicleId,
            14);
  rc->SetHatId(35);
  EXPECT_EQ(rc->CustomHatId, 35);
  EXPECT_EQ(peer->Last(EType::Cl2Rc_ChangeCustomItem)
                .As<Common::Cl2Rc_ChangeCustomItem::Request>()
                ->m_hatId,
            35);
  // The caller gives no account id. The client fills in its own, which is 77 in the fixture.
  rc->GetBundles(nullptr);
  EXPECT_EQ(peer->Last(EType::Cl2Rc_GetBundles).As<Common::Cl2Rc_GetBundles::Request>()->m_accId,
            77);
  rc->TryBuyVehicle(12, "", "", "sale", nullptr);
  EXPECT_EQ(peer->Last(EType::TryBuyVehicle)
                .As<Common::TryBuyVehicle::Request>()
                ->m_strSaleToken.ValueOrEmpty(),
            "sale");
  // Like the operation itself, this goes out under the Cl2Sv_BuyBundle code while the body is a
  // Cl2Rc_TryBuyBundle request, so it must be looked up by the one and read as the other.
  rc->TryBuyBundle(2, "ord", "sig", nullptr);
  EXPECT_EQ(
      peer->Last(EType::Cl2Sv_BuyBundle).As<Common::Cl2Rc_TryBuyBundle::Request>()->m_bundleID, 2);
}

}  // namespace
}  // namespace client_test
