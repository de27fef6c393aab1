/*
 * Answers a logged-in account's requests from in-memory state and static tables: shop, upgrades,
 * boxes, friends, squad, clans and rooms. AccountOperationRows exposes a table that pairs each
 * request type with its handler. A handler that touches account state does so inside WithLoggedIn,
 * under the accounts' lock, fills the response there and queues events to follow it. Store
 * purchases also pass through AnswerStorePurchase, which consults the StorePurchases book for the
 * answering mode and the tokens already granted. Box and upgrade timers are not driven by a clock:
 * they are worked out from stored start times when a request arrives.
 */
#include "tools/standin/AccountOperationAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "protocol/SharedTypes.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/ops/MatchOps.h"
#include "protocol/ops/ProgressOps.h"
#include "protocol/ops/ShopOps.h"
#include "protocol/ops/SocialOps.h"
#include "staticdb/rules/UpgradesInfo.h"
#include "tools/standin/AccountStandin.h"

namespace standin {

using MMO::Common::EOpRet;
using MMO::Common::SItemInfo;
namespace Common = MMO::Common;
using Clock = AccountExtras::Clock;

namespace {

// Added to a box id in its slot once the box has finished opening: box 3 waits as 3 and is ready
// as 1003. The encoding needs box ids from 1 to 1000, since a slot above 1000 reads as ready and a
// negative one as empty.
constexpr int32_t kReady = 1000;
// The item count that marks a vehicle or custom item as owned outright. A lower count is a partial
// amount, which a purchase raises to this value and OnOpenRollBox caps at it.
constexpr int32_t kOwned = 9999;
// Squad states of the squad event.
constexpr uint8_t kCreateGroup = 0, kDeleteGroup = 1, kAddMember = 2, kReadyState = 4,
                  kNotReady = 5, kStartLobby = 6;

// Reads a table cell that may be an absent pointer or a present cell holding null; both give
// `otherwise`. Callers choose a fallback that suits the column, such as 0 for a price and -1 for
// an id.
template <class C>
int32_t ValueOr(const C& cell, int32_t otherwise) {
  return cell && !cell->IsNull() ? cell->Value() : otherwise;
}

// Null and empty text become the same empty string, so callers test only for emptiness. A purchase
// without a token is thereby refused just like one with an empty token.
std::string TextOf(const base::NullableString& text) {
  return text.IsNull() ? std::string() : std::string(text.Value());
}

// Whole seconds, truncated toward zero: 59.9 s gives 59, so a 60 s timer is not over until a full
// 60 s have passed. The result is negative when `to` lies before `from`, which OnBuyVip clamps to
// 0.
int32_t SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(to - from).count());
}

// The name under which any account id is shown to others. OnFindFriend parses the same form back
// into an id, so the two must change together.
std::string PlayerName(int32_t accountId) {
  return "Player" + std::to_string(accountId);
}

// Runs `fn` with the logged-in account under the accounts' lock; FAULED before a login.
template <class F>
EOpRet WithLoggedIn(AccountSession& session, F&& fn) {
  // The account is looked up first and `fn` runs only when there is one, so a handler leaves its
  // response unfilled when it answers FAULED here. The value `fn` returns becomes the answer of
  // the operation.
  const auto account = session.Account();
  if (!account) return EOpRet::FAULED;
  return session.State().WithAccount(*account, [&](StandinAccount& a) { return fn(a); });
}

// Each item is copied into a new object, so the response holds a snapshot that later changes to
// the account, made after the lock is released, cannot alter.
Common::NetMap<int32_t, base::Ptr<SItemInfo>> ItemMap(const StandinAccount& a) {
  auto map = Common::NewMap<int32_t, base::Ptr<SItemInfo>>();
  for (const auto& [id, item] : a.items) map->Add(id, base::New<SItemInfo>(item));
  return map;
}

// An item is one of three kinds, and callers pass -1 for the ids that do not apply. Searches by id
// rely on this: a weapon item carries vehicle id -1 and so does not match a vehicle request. The
// skin also starts at -1.
SItemInfo NewItem(int32_t vehicleId, int32_t weaponId, int32_t customId, int32_t count) {
  SItemInfo item;
  item.m_vehicleId = vehicleId;
  item.m_weaponId = weaponId;
  item.m_customItemId = customId;
  item.m_skinId = -1;
  item.m_count = count;
  return item;
}

// The item id of the first owned item that matches, or 0.
template <class P>
int32_t FindItem(const StandinAccount& a, P&& match) {
  // 0 stands for no match and callers test the result as a boolean, so item ids handed out from
  // nextItemId have to be non-zero.
  for (const auto& [id, item] : a.items)
    if (match(item)) return id;
  return 0;
}

// Takes the price in its currency; false when the account cannot pay.
bool Pay(StandinAccount& a, int32_t price, bool hard) {
  // `hard` selects the purse: true takes from money, false from golds. The reference lets the
  // check and the subtraction work on the same balance.
  int32_t& purse = hard ? a.money : a.golds;
  // Tested before anything is taken, so a refused payment leaves the purse as it was. A negative
  // price is refused because subtracting it would add funds. With 100 in the purse a price of 100
  // passes and leaves 0, while 101 fails; a price of 0 passes even on an empty purse.
  if (price < 0 || purse < price) return false;
  purse -= price;
  return true;
}

// Builds the box part of several responses from the slots as stored, so ready boxes go out with
// kReady still added. It does not settle a finished opening itself; the box handlers call
// SettleOpening first so that the state they report is current.
base::Ptr<Common::RcBoxesState> BoxState(const AccountExtras& x, const StaticData::Data& data) {
  auto state = base::New<Common::RcBoxesState>();
  state->m_boxId1 = x.boxes[0];
  state->m_boxId2 = x.boxes[1];
  state->m_boxId3 = x.boxes[2];
  state->m_boxId4 = x.boxes[3];
  state->m_openingIndex = x.openingSlot;
  state->m_timeToEndOpening = 0;
  // While a slot is opening, the time field carries the whole seconds since the opening started,
  // for example 45 after 45 s. With no slot opening it stays 0.
  if (x.openingSlot >= 0) {
    const int32_t elapsed = SecondsBetween(x.openingStart, Clock::now());
    state->m_timeToEndOpening = elapsed;
    (void)data;
  }
  return state;
}

// A box that finished opening becomes ready.
void SettleOpening(AccountExtras& x, const StaticData::Data& data) {
  // A negative openingSlot means that nothing is opening. The return also guards the index below,
  // which would otherwise be taken from -1.
  if (x.openingSlot < 0) return;
  const int32_t boxId = x.boxes[static_cast<size_t>(x.openingSlot)];
  const auto* row = data.box->find(boxId);
  // A box without a table row or without an open time counts as 0 seconds, so it becomes ready at
  // the first settling.
  const int32_t openTime = row && *row ? ValueOr((*row)->open_time, 0) : 0;
  // Box 3 with an open time of 60 s stays 3 in its slot after 59 s; at 60 s the slot becomes 1003
  // and openingSlot returns to -1, which lets another box start. The change happens only when a
  // request calls this function, not at the moment the time runs out.
  if (SecondsBetween(x.openingStart, Clock::now()) >= openTime) {
    x.boxes[static_cast<size_t>(x.openingSlot)] = boxId + kReady;
    x.openingSlot = -1;
  }
}

// Puts a box into the first empty slot; false when all are taken.
bool AddBox(AccountExtras& x, int32_t boxId) {
  // Slots are filled from the lowest index up. Any negative value counts as empty, so passing -1
  // as the box id leaves the slot empty even though the result is true.
  for (auto& slot : x.boxes) {
    if (slot < 0) {
      slot = boxId;
      return true;
    }
  }
  return false;
}

// The prize of a box: its smallest gold amount.
int32_t BoxGolds(const StaticData::Data& data, int32_t boxId) {
  // The table lookup may find no row, or a row pointer that is null; both give a prize of 0 golds.
  const auto* row = data.box->find(boxId);
  return row && *row ? ValueOr((*row)->gold_min, 0) : 0;
}

// Takes whichever row the table iterates first, and -1 for an empty table. The value -1 is also
// the mark of an empty slot, so handing it to AddBox does no harm.
int32_t FirstBoxId(const StaticData::Data& data) {
  for (const auto& [id, row] : *data.box) return static_cast<int32_t>(id);
  return -1;
}

void SendAfter(AccountSession& session, std::shared_ptr<Common::Data> event) {
  // The closure holds its own share of the event, which keeps it alive after the handler has
  // returned. The session is captured by reference and must still exist when the callback runs.
  // Queuing the event keeps the response ahead of it.
  session.AfterResponse([&session, event] { session.SendEvent(*event); });
}

// Announces one squad change for one account. The name is derived from the id even for the
// player's own account, so a changed user name does not show here.
void SendGroupState(AccountSession& session, int32_t accId, uint8_t state) {
  auto event = std::make_shared<Common::Rc2Cl_ChangeGroupState>();
  event->m_accId = accId;
  event->m_state = state;
  event->m_name = PlayerName(accId);
  SendAfter(session, event);
}

// ---- Shop ----

EOpRet OnBuyVehicle(AccountSession& session, const Common::TryBuyVehicle::Request& request,
                    Common::TryBuyVehicle::Response& response) {
  // The static tables are fetched before the account is locked and only read inside the lambda.
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const auto* row = data.vehicle->find(request.m_iVehicleId);
    const int32_t owned =
        FindItem(a, [&](const SItemInfo& i) { return i.m_vehicleId == request.m_iVehicleId; });
    // Pay stands last because it takes the price as soon as it is evaluated: an unknown vehicle or
    // one already owned outright must fail before it. An item with a count below kOwned may still
    // be bought.
    if (row && *row && (!owned || a.items[owned].m_count != kOwned) &&
        Pay(a, ValueOr((*row)->price, 0), ValueOr((*row)->is_hard_price, 0) == 1)) {
      // A partly collected vehicle keeps its item id and its upgrade levels and only has its count
      // raised to kOwned. Otherwise a new id is used, so an account does not get two entries for
      // one vehicle from this purchase.
      const int32_t itemId = owned ? owned : a.extras.nextItemId++;
      if (owned)
        a.items[itemId].m_count = kOwned;
      else
        a.items[itemId] = NewItem(request.m_iVehicleId, -1, -1, kOwned);
      response.m_bSuccess = true;
      response.m_iItemId = itemId;
      response.m_iVehicleId = request.m_iVehicleId;
    }
    // Balances go out for a refused purchase too, and the operation itself is a SUCCESS; the
    // client learns the outcome from m_bSuccess.
    response.m_iGolds = a.golds;
    response.m_iMoney = a.money;
    return EOpRet::SUCCESS;
  });
}

// What a store purchase of a currency, starter or freedom product grants, by its count code.
struct PackGrant {
  // Identifies the pack in the request digest and is separate from the amounts granted: code 116
  // grants 50000 golds, and code 777 grants 2000 golds with 100 money.
  int32_t countCode;
  int32_t golds;
  int32_t money;
};
constexpr PackGrant kPackGrants[] = {
    {14000, 14000, 0}, {6500, 6500, 0}, {2500, 2500, 0},  {1200, 1200, 0},  {500, 500, 0},
    {80, 80, 0},       {116, 50000, 0}, {115, 25000, 0},  {114, 10000, 0},  {113, 5000, 0},
    {112, 2000, 0},    {111, 800, 0},   {777, 2000, 100}, {888, 5000, 300},
};

// The pack whose digest over the connection token the request carries, or none.
const PackGrant* PackOf(const std::string& connectionToken, const std::string& digest) {
  // The request carries only a digest, so the pack is found by hashing the connection token
  // followed by each count code in decimal and comparing. The returned pointer refers to the
  // constant table and stays valid.
  for (const PackGrant& pack : kPackGrants)
    if (Common::Utils::String::Hash(connectionToken + std::to_string(pack.countCode)) == digest)
      return &pack;
  return nullptr;
}

// Answers one store purchase. Refused (nothing granted) in the refusing mode or without a
// purchase token; a token granted before is answered with success and the current balances,
// granting nothing more; otherwise `apply` grants it (false: not a purchase the stand-in knows).
// In the dropping mode the purchase is applied and the connection closed without an answer.
template <class Apply, class Fill>
EOpRet AnswerStorePurchase(AccountSession& session, StorePurchase record, Apply&& apply,
                           Fill&& fill) {
  // The book guards itself with its own mutex, apart from the accounts' lock. Inside the lambda it
  // is used while the account is locked, so the order is accounts first, then the book; taking
  // them the other way round elsewhere could deadlock.
  StorePurchases& book = session.State().Purchases();
  // Read once, so that a SetAnswer from another thread cannot make one purchase apply under one
  // mode and be answered under another.
  const PurchaseAnswer mode = book.Answer();
  const EOpRet ret = WithLoggedIn(session, [&](StandinAccount& a) {
    bool success = false;
    if (mode != PurchaseAnswer::Refuse && !record.token.empty()) {
      // The lookup and the later Grant lock the book separately. The accounts' lock held around
      // both is what stops two requests with the same token from each finding it ungranted.
      if (book.IsGranted(record.token)) {
        success = true;
      } else if (apply(a)) {
        // Recorded only after `apply` has succeeded. A purchase that was not recognised leaves its
        // token free, so a later request may still use it. record.granted marks the request that
        // did the granting, not a repeat of it.
        book.Grant(record.token);
        record.granted = true;
        success = true;
      }
    }
    // Runs after `apply`, so the balances in the response already include the grant. It runs for
    // refusals as well, with `success` false.
    fill(a, success);
    return EOpRet::SUCCESS;
  });
  // The drop depends on the mode and the login, not on whether anything was granted, so a refused
  // purchase is dropped in this mode too. Before a login the answer FAULED is sent normally.
  const bool drop = ret == EOpRet::SUCCESS && mode == PurchaseAnswer::ApplyAndDrop;
  record.answered = !drop;
  // Every request that gets here is kept, including refused ones and ones made before a login,
  // with its final granted and answered flags. The move empties the record, so nothing may read it
  // afterwards.
  book.Add(std::move(record));
  if (!drop) return ret;
  session.AfterResponse([&session] { session.Disconnect(); });
  return EOpRet::SUCCESS_NO_RESPONCE;
}

// Serves two kinds of request told apart by the golds amount: a positive amount exchanges money
// for golds, and anything else is a store purchase whose pack is identified by digest.
EOpRet OnBuyGolds(AccountSession& session, const Common::Cl2Sv_BuyGolds::Request& request,
                  Common::Cl2Sv_BuyGolds::Response& response) {
  if (request.m_iGolds > 0) {
    // An exchange: the digest names the golds pack, paid in money, one per 100 golds.
    return WithLoggedIn(session, [&](StandinAccount& a) {
      // The size of the pack comes from the digest and is compared with the requested amount, so
      // both must agree before anything is charged.
      const int32_t pack = Common::Utils::Shop::GetMoneyFromHash(a.extras.connectionToken,
                                                                 TextOf(request.m_strToken));
      // A pack of 500 golds costs 500 / 100 = 5 money. The integer division rounds down, so a pack
      // of 250 would cost 2. Pay comes last so that a mismatch takes nothing.
      if (pack > 0 && request.m_iGolds == pack && Pay(a, pack / 100, true)) {
        a.golds += pack;
        response.m_bSuccess = true;
      }
      response.m_iGolds = a.golds;
      response.m_iMoney = a.money;
      return EOpRet::SUCCESS;
    });
  }
  StorePurchase record;
  record.code = Common::EType::Cl2Sv_BuyGolds;
  record.product = TextOf(request.m_productName);
  record.orderId = TextOf(request.m_strOrder);
  record.token = TextOf(request.m_googleIapToken);
  if (const auto account = session.Account()) {
    // The connection token is copied out under the lock, which is released before the digests are
    // computed and before AnswerStorePurchase locks the account again.
    const std::string connectionToken = session.State().WithAccount(
        *account, [](StandinAccount& a) { return a.extras.connectionToken; });
    if (const PackGrant* pack = PackOf(connectionToken, TextOf(request.m_strToken)))
      record.countCode = pack->countCode;
  }
  // Copied out because the record is moved into the call below, while the grant needs the code
  // later. It is tested against 0, the code of a purchase whose pack was not recognised.
  const int32_t countCode = record.countCode;
  return AnswerStorePurchase(
      session, std::move(record),
      [&](StandinAccount& a) {
        // The pack is searched again by its code and both amounts are added; a pack of golds only
        // carries 0 money, so the second addition changes nothing.
        for (const PackGrant& pack : kPackGrants) {
          if (countCode != 0 && pack.countCode == countCode) {
            a.golds += pack.golds;
            a.money += pack.money;
            return true;
          }
        }
        return false;
      },
      [&](StandinAccount& a, bool success) {
        response.m_bSuccess = success;
        response.m_iGolds = a.golds;
        response.m_iMoney = a.money;
      });
}

EOpRet OnBuyVip(AccountSession& session, const Common::Cl2Rc_BuyVip::Request& request,
                Common::Cl2Rc_BuyVip::Response& response) {
  // The VIP periods by the product id their digest is made from.
  static constexpr std::pair<const char*, int32_t> kPeriods[] = {
      {"vip_3", 3}, {"vip_7", 7}, {"vip_30", 30}, {"vip_180", 180}};
  StorePurchase record;
  record.code = Common::EType::Cl2Rc_BuyVip;
  record.orderId = TextOf(request.m_order);
  record.token = TextOf(request.m_transaction);
  // Remains 0 when no period matches the digest, which makes the grant below report an unknown
  // purchase. The product name in the record then stays unset too.
  int32_t days = 0;
  if (const auto account = session.Account()) {
    const std::string connectionToken = session.State().WithAccount(
        *account, [](StandinAccount& a) { return a.extras.connectionToken; });
    for (const auto& [id, periodDays] : kPeriods) {
      // The digest is made from the connection token followed by the product id, so `vip_7`
      // matches only for the token of this account's connection and gives 7 days.
      if (Common::Utils::String::Hash(connectionToken + id) == TextOf(request.m_storeId)) {
        record.product = id;
        days = periodDays;
      }
    }
  }
  return AnswerStorePurchase(
      session, std::move(record),
      [&](StandinAccount& a) {
        if (days == 0) return false;
        // A running period is extended, an expired one restarts from now. With 2 days left,
        // `vip_3` gives 5 days in total; with a period that ended last week it gives 3 days from
        // now.
        a.extras.vipEnd = std::max(a.extras.vipEnd, Clock::now()) + std::chrono::hours(24 * days);
        return true;
      },
      [&](StandinAccount& a, bool success) {
        response.m_bSuccess = success;
        // Computed for a repeated token as well, so a client that asks again receives the time
        // still left, not a fresh period. An end already in the past is reported as 0.
        const int32_t left = SecondsBetween(Clock::now(), a.extras.vipEnd);
        response.m_vipTimeEndSeconds = success ? std::max(left, 0) : 0;
        response.m_golds = a.golds;
        response.m_money = a.money;
      });
}

EOpRet OnBuyWeapon(AccountSession& session, const Common::Cl2Rc_TryBuyWeapon::Request& request,
                   Common::Cl2Rc_TryBuyWeapon::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const auto* row = data.weapon->find(request.m_weaponId);
    // The currency comes from the table: is_hard_price equal to 1 charges money, and any other
    // value, null included, charges golds. A null price counts as 0.
    if (row && *row && Pay(a, ValueOr((*row)->price, 0), ValueOr((*row)->is_hard_price, 0) == 1)) {
      // Each purchase of a weapon makes a separate item with count 1, unlike custom items, which
      // are kept in one entry.
      const int32_t itemId = a.extras.nextItemId++;
      a.items[itemId] = NewItem(-1, request.m_weaponId, -1, 1);
      response.m_success = true;
      response.m_itemId = itemId;
      response.m_weaponId = request.m_weaponId;
      response.m_count = 1;
    }
    response.m_golds = a.golds;
    response.m_money = a.money;
    return EOpRet::SUCCESS;
  });
}

EOpRet OnBuyCustomItem(AccountSession& session,
                       const Common::Cl2Rc_TryBuyCustomItem::Request& request,
                       Common::Cl2Rc_TryBuyCustomItem::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const auto* row = data.custom_item->find(request.m_customItemId);
    if (row && *row && Pay(a, ValueOr((*row)->price, 0), ValueOr((*row)->is_hard_price, 0) == 1)) {
      // An entry may already exist with a partial count from a roll box. It is then raised to
      // kOwned under its old id, so references to that id stay valid.
      int32_t itemId = FindItem(
          a, [&](const SItemInfo& i) { return i.m_customItemId == request.m_customItemId; });
      if (itemId)
        a.items[itemId].m_count = kOwned;
      else
        a.items[itemId = a.extras.nextItemId++] = NewItem(-1, -1, request.m_customItemId, kOwned);
      response.m_success = true;
      response.m_itemId = itemId;
      response.m_customItemId = request.m_customItemId;
    }
    response.m_golds = a.golds;
    response.m_money = a.money;
    return EOpRet::SUCCESS;
  });
}

// Uses up one unit of the first item with this weapon id. The item stays in the account at count 0
// instead of being erased, so its id remains usable; a request that finds it at 0 answers without
// success.
EOpRet OnConsumeWeapon(AccountSession& session, const Common::Cl2Rc_ConsumeWeapon::Request& request,
                       Common::Cl2Rc_ConsumeWeapon::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const int32_t itemId =
        FindItem(a, [&](const SItemInfo& i) { return i.m_weaponId == request.m_weaponId; });
    response.m_weaponId = request.m_weaponId;
    if (itemId && a.items[itemId].m_count > 0) {
      --a.items[itemId].m_count;
      response.m_success = true;
    }
    // The count after the decrement: an item at 3 reports 2. A weapon that the account does not
    // have reports 0.
    response.m_count = itemId ? a.items[itemId].m_count : 0;
    return EOpRet::SUCCESS;
  });
}

EOpRet OnBuyBundle(AccountSession& session, const Common::Cl2Rc_TryBuyBundle::Request& request,
                   Common::Cl2Rc_TryBuyBundle::Response& response) {
  const auto& data = session.State().Data();
  StorePurchase record;
  record.code = Common::EType::Cl2Sv_BuyBundle;
  record.bundleId = request.m_bundleID;
  record.orderId = TextOf(request.m_strOrder);
  record.token = TextOf(request.m_strTransaction);
  // Set before the purchase is judged, so a refusal also names the bundle it belongs to.
  response.m_bundleID = request.m_bundleID;
  return AnswerStorePurchase(
      session, std::move(record),
      [&](StandinAccount& a) {
        // The row and the digest are checked before the first addition, since a later refusal
        // would leave part of the bundle granted. The digest here covers the order id, which ties
        // the request to one order.
        const auto* row = data.bundles->find(request.m_bundleID);
        const bool signedByAccount =
            TextOf(request.m_strToken) ==
            Common::Utils::String::Hash(a.extras.connectionToken + TextOf(request.m_strOrder));
        if (!row || !*row || !signedByAccount) return false;
        const auto& b = **row;
        a.golds += ValueOr(b.soft_money, 0);
        a.money += ValueOr(b.hard_money, 0);
        // Columns with no content may be null, 0 or negative. Null becomes -1 and the test for a
        // positive id skips all three, so a bundle can fill any subset of its columns.
        const int32_t custom = ValueOr(b.customitem_id1, -1);
        if (custom > 0) a.items[a.extras.nextItemId++] = NewItem(-1, -1, custom, kOwned);
        // The loop holds pointers to the cells so that they are not copied; each filled column
        // becomes its own weapon item with count 1.
        for (const auto* weapon : {&b.weapon_id1, &b.weapon_id2, &b.weapon_id3, &b.weapon_id4}) {
          const int32_t id = ValueOr(*weapon, -1);
          if (id > 0) a.items[a.extras.nextItemId++] = NewItem(-1, id, -1, 1);
        }
        const int32_t vehicle = ValueOr(b.vehicle_id1, -1);
        if (vehicle > 0) a.items[a.extras.nextItemId++] = NewItem(vehicle, -1, -1, kOwned);
        return true;
      },
      [&](StandinAccount& a, bool success) {
        response.m_bSuccess = success;
        // The full item list goes out on any success, including a repeated token, so a client that
        // missed the first answer still gets the items granted then.
        if (success) response.m_items = ItemMap(a);
        response.m_iGolds = a.golds;
        response.m_iMoney = a.money;
      });
}

EOpRet OnGetBundles(AccountSession& session, const Common::Cl2Rc_GetBundles::Request&,
                    Common::Cl2Rc_GetBundles::Response& response) {
  const auto& data = session.State().Data();
  if (!session.Account()) return EOpRet::FAULED;
  // The first starter bundle and the first other one, each for a day.
  for (const auto& [id, row] : *data.bundles) {
    const bool starter = ValueOr(row->starter, 0) == 1;
    // The reference picks the response field by kind, and a field still at 0 has not been filled.
    // Later rows of the same kind therefore change nothing, and the table's iteration order
    // decides which bundle is offered.
    int32_t& slot = starter ? response.m_starter_bundle : response.m_rotate_bundle;
    if (slot == 0) slot = static_cast<int32_t>(id);
  }
  response.m_starter_bundle_endtime = base::TimeSpan::FromHours(24);
  response.m_rotate_bundle_endtime = base::TimeSpan::FromHours(24);
  response.m_bSuccess = true;
  return EOpRet::SUCCESS;
}

EOpRet OnChangeEquipSlot(AccountSession& session,
                         const Common::Cl2Rc_TryChangeEquipSlot::Request& request,
                         Common::Cl2Rc_TryChangeEquipSlot::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const auto item = a.items.find(request.m_itemInstanceId);
    // An item of another kind carries weapon id -1, so a vehicle or custom item normally finds no
    // weapon row and ends in error 1, just like an unknown item id.
    const auto* weapon =
        item != a.items.end() ? data.weapon->find(item->second.m_weaponId) : nullptr;
    if (!weapon || !*weapon) {
      response.m_error = 1;
    } else {
      // The slot is taken from the weapon's own type and not from the request. Equipping a second
      // weapon of the same type replaces the first in that slot.
      a.equip[static_cast<uint8_t>(ValueOr((*weapon)->weapon_slot_type_id, 0))] = item->first;
    }
    // The whole equipment map is returned on an error too, which lets the client restore what it
    // shows.
    response.m_equip = Common::NewMap<uint8_t, int32_t>();
    for (const auto& [slot, id] : a.equip) response.m_equip->Add(slot, id);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetSpecialOffers(AccountSession& session, const Common::Cl2Rc_GetSpecialOffers::Request&,
                          Common::Cl2Rc_GetSpecialOffers::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  response.m_offers = Common::NewList<base::Ptr<Common::SSpecialOfferInfo>>();
  auto offer = base::New<Common::SSpecialOfferInfo>();
  offer->m_name = "box_offer";
  offer->m_type = static_cast<uint8_t>(Common::SSpecialOfferInfo::EType::BOX);
  offer->m_place = "shop";
  offer->m_value = "";
  offer->m_sec2End = 3600;
  offer->m_boxInfo = base::New<Common::SSpecialOfferBoxInfo>();
  // Becomes -1 when the box table is empty; the offer is still listed.
  offer->m_boxInfo->m_id = FirstBoxId(session.State().Data());
  response.m_offers->push_back(offer);
  return EOpRet::SUCCESS;
}

EOpRet OnChangeSkin(AccountSession& session, const Common::Cl2Rc_ChangeWeaponSkin::Request& request,
                    Common::Cl2Rc_ChangeWeaponSkin::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const int32_t weaponItem =
        FindItem(a, [&](const SItemInfo& i) { return i.m_weaponId == request.m_weaponId; });
    // An id of 0 or below names no custom item, so it needs no ownership and serves to take a skin
    // off. A positive id must belong to an item of the account.
    const bool skinOwned = request.m_customItemId <= 0 || FindItem(a, [&](const SItemInfo& i) {
                             return i.m_customItemId == request.m_customItemId;
                           });
    if (weaponItem && skinOwned) {
      a.items[weaponItem].m_skinId = request.m_customItemId;
      response.m_success = true;
      response.m_itemId = weaponItem;
      response.m_skinId = request.m_customItemId;
    }
    return EOpRet::SUCCESS;
  });
}

// Acknowledges the change without recording it, so later answers do not reflect the chosen item.
EOpRet OnChangeHat(AccountSession& session, const Common::Cl2Rc_ChangeCustomItem::Request&,
                   Common::Cl2Rc_ChangeCustomItem::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  response.m_success = true;
  return EOpRet::SUCCESS;
}

EOpRet OnChangeVehicle(AccountSession& session, const Common::Cl2Rc_ChangeVehicle::Request& request,
                       Common::Cl2Rc_ChangeVehicle::Response&) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    a.selectedVehicleId = request.m_vehicleId;
    return EOpRet::SUCCESS;
  });
}

// ---- Upgrades ----

EOpRet OnStartUpgrade(AccountSession& session,
                      const Common::Cl2Rc_TryStartUpgrade::Request& request,
                      Common::Cl2Rc_TryStartUpgrade::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // The single running upgrade lives in these extras. An upgradeItem of 0 means that none is
    // running.
    auto& x = a.extras;
    response.m_itemId = request.m_itemId;
    response.m_upgradeType = request.m_upgrateType;
    const auto item = a.items.find(request.m_itemId);
    // Tested first, so a running upgrade is reported whichever item the request names, and its
    // values replace those echoed above. The time sent is the number of seconds since the start.
    if (x.upgradeItem != 0) {
      // One upgrade at a time; a check reports the running one.
      response.m_iErrorCode = 2;
      response.m_itemId = x.upgradeItem;
      response.m_upgradeType = x.upgradeKind;
      response.m_upgradeLevel = x.upgradeLevel;
      response.m_upgradeTimeSec = SecondsBetween(x.upgradeStart, Clock::now());
    } else if (request.m_checkStatusOnly || item == a.items.end() ||
               !data.vehicle->find(item->second.m_vehicleId)) {
      response.m_iErrorCode = 1;
    } else {
      SItemInfo& v = item->second;
      // The array order is the meaning of m_upgrateType: 0 tower, 1 gun, 2 armor, 3 track, 4
      // engine. Reordering it would upgrade the wrong part.
      int8_t* levels[] = {&v.m_upgradeTower, &v.m_upgradeGun, &v.m_upgradeArmor, &v.m_upgradeTrack,
                          &v.m_upgradeEngine};
      // The upgrade aims one above the stored level. No upgrade is running at this point, so the
      // stored levels are not in their negative form. A type of 5 or more has no level here and is
      // priced as level 1.
      const int32_t level = request.m_upgrateType < 5 ? *levels[request.m_upgrateType] + 1 : 1;
      using ::StaticData::Upgrades::UpgradesInfo;
      const int32_t price = UpgradesInfo::CalcStartPrice(level, v.m_vehicleId, data);
      // Starting costs golds, while finishing early in OnEndUpgrade costs money. Payment precedes
      // every change, so error 3 leaves the vehicle and the timer untouched.
      if (!Pay(a, price, false)) {
        response.m_iErrorCode = 3;
      } else {
        // A negative level marks a part that is still being upgraded: a gun at 2 is stored as -3
        // until OnEndUpgrade turns it into 3.
        if (request.m_upgrateType < 5) *levels[request.m_upgrateType] = static_cast<int8_t>(-level);
        x.upgradeItem = request.m_itemId;
        x.upgradeKind = request.m_upgrateType;
        x.upgradeLevel = level;
        // The duration is fixed at the start and kept, so the end check needs only the start time
        // and this number.
        x.upgradeSeconds = UpgradesInfo::CalcTimeSeconds(level, v.m_vehicleId, data);
        x.upgradeStart = Clock::now();
        response.m_upgradeLevel = level;
        response.m_upgradeTimeSec = 0;
      }
    }
    response.m_golds = a.golds;
    return EOpRet::SUCCESS;
  });
}

EOpRet OnEndUpgrade(AccountSession& session, const Common::Cl2Rc_TryEndUpgrade::Request& request,
                    Common::Cl2Rc_TryEndUpgrade::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    auto& x = a.extras;
    const auto item = a.items.find(x.upgradeItem);
    const bool timeOver = SecondsBetween(x.upgradeStart, Clock::now()) >= x.upgradeSeconds;
    // Checked before the time, because start and duration mean nothing without a running upgrade.
    // Code 1 covers no upgrade, another item than the running one, and an item no longer in the
    // account.
    if (x.upgradeItem == 0 || x.upgradeItem != request.m_itemId || item == a.items.end()) {
      response.m_retCode = 1;
    } else if (!timeOver &&
               !(request.m_useMoney && Pay(a,
                                           ::StaticData::Upgrades::UpgradesInfo::CalcEndPrice(
                                               x.upgradeLevel, item->second.m_vehicleId, data),
                                           true))) {
      response.m_retCode = 2;
    } else {
      SItemInfo& v = item->second;
      // Turning every level positive finishes the one stored as negative, -3 to 3, and leaves the
      // others as they are, so the kind of upgrade need not be looked up.
      for (int8_t* level : {&v.m_upgradeTower, &v.m_upgradeGun, &v.m_upgradeArmor,
                            &v.m_upgradeTrack, &v.m_upgradeEngine})
        *level = static_cast<int8_t>(std::abs(*level));
      // Frees the single upgrade place; until then OnStartUpgrade answers code 2.
      x.upgradeItem = 0;
    }
    response.m_money = a.money;
    return EOpRet::SUCCESS;
  });
}

// ---- Boxes and rewards ----

EOpRet OnGetBoxesState(AccountSession& session, const Common::Cl2Rc_GetBoxesState::Request&,
                       Common::Cl2Rc_GetBoxesState::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // Settling comes first so that a box whose time has run out since the last request is shown as
    // ready. Polling this operation is enough to move a box on.
    SettleOpening(a.extras, data);
    response.m_state = BoxState(a.extras, data);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnStartOpenBox(AccountSession& session,
                      const Common::Cl2Rc_TryStartOpenBox::Request& request,
                      Common::Cl2Rc_TryStartOpenBox::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    auto& x = a.extras;
    // Must precede the test of openingSlot below: a box that has finished would otherwise still
    // block the start of the next one.
    SettleOpening(x, data);
    const int32_t slot = request.m_boxSlotIndex;
    // The index is checked before it is used on the four slots. A bad index is FAULED, whereas a
    // slot that cannot start is a SUCCESS with the current state and without m_success.
    if (slot < 0 || slot >= 4) return EOpRet::FAULED;
    const int32_t box = x.boxes[static_cast<size_t>(slot)];
    // Only one box opens at a time, and the slot must hold a box that is neither absent (-1) nor
    // ready. A slot with 3 can start; one with 1003 cannot.
    if (x.openingSlot < 0 && box > 0 && box <= kReady) {
      x.openingSlot = slot;
      x.openingStart = Clock::now();
      response.m_success = true;
    }
    response.m_state = BoxState(x, data);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnEndOpenBox(AccountSession& session, const Common::Cl2Rc_TryEndOpenBox::Request& request,
                    Common::Cl2Rc_TryEndOpenBox::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    auto& x = a.extras;
    SettleOpening(x, data);
    // No box is opening (slot -1): there is nothing to end, whatever slot the request names.
    if (x.openingSlot < 0 || request.m_boxSlotIndex != x.openingSlot) return EOpRet::FAULED;
    // Paying turns the box ready at once, with the same encoding as SettleOpening, so box 3
    // becomes 1003 and is collected through OnReleaseBox. Without payment nothing changes and the
    // answer only reports the balance and the state.
    if (request.m_useMoney) {
      const int32_t boxId = x.boxes[static_cast<size_t>(x.openingSlot)];
      const auto* row = data.box->find(boxId);
      // Every refusal happens before the slot is changed, and Pay is evaluated last, so a box
      // without a table row costs nothing.
      if (!row || !*row || !Pay(a, ValueOr((*row)->open_cost, 0), true)) return EOpRet::FAULED;
      x.boxes[static_cast<size_t>(x.openingSlot)] = boxId + kReady;
      x.openingSlot = -1;
    }
    response.m_money = a.money;
    response.m_state = BoxState(x, data);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnReleaseBox(AccountSession& session, const Common::Cl2Rc_TryReleaseBox::Request& request,
                    Common::Cl2Rc_TryReleaseBox::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    auto& x = a.extras;
    SettleOpening(x, data);
    int32_t boxId = -1;
    // An index from 0 to 3 collects the ready box in that slot. Any other index means a direct
    // purchase of m_buyBoxId, paid in money and given out at once without passing through a slot.
    if (request.m_boxSlotIndex >= 0 && request.m_boxSlotIndex < 4) {
      auto& slot = x.boxes[static_cast<size_t>(request.m_boxSlotIndex)];
      // One comparison covers both an empty slot (-1) and a box not yet opened (3). A ready slot
      // of 1003 gives 1003 - 1000 = box 3, and is then emptied so that it cannot be collected
      // twice.
      if (slot <= kReady) return EOpRet::FAULED;  // not ready
      boxId = slot - kReady;
      slot = -1;
    } else {
      const auto* row = data.box->find(request.m_buyBoxId);
      if (!row || !*row || !Pay(a, ValueOr((*row)->open_cost, 0), true)) return EOpRet::FAULED;
      boxId = request.m_buyBoxId;
    }
    const int32_t golds = BoxGolds(data, boxId);
    a.golds += golds;
    response.m_boxId = boxId;
    response.m_addGold = golds;
    // The prize is golds only, so the list of added items is sent empty.
    response.m_addItems =
        Common::NewList<base::Ptr<Common::Cl2Rc_TryReleaseBox::AdditiveItemInfo>>();
    response.m_items = ItemMap(a);
    response.m_gold = a.golds;
    response.m_money = a.money;
    response.m_state = BoxState(x, data);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnOpenRollBox(AccountSession& session, const Common::Cl2Rc_TryOpenRollBox::Request& request,
                     Common::Cl2Rc_TryOpenRollBox::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const auto* box = data.box->find(request.m_boxId);
    if (!box || !*box) return EOpRet::FAULED;
    const int32_t price = ValueOr((*box)->open_cost, 0);
    // The request chooses the currency here, while the price is the same number in either one.
    if (!Pay(a, price, request.m_useMoney)) return EOpRet::FAULED;
    // The first prize of the box: a cosmetic or vehicle part, or currency.
    for (const auto& [id, row] : *data.box_item) {
      // Rows of other boxes are skipped, and the break at the end of the loop keeps it to one
      // prize. The first match in the table's order wins, which makes the result repeatable.
      if (ValueOr(row->box_id, -1) != request.m_boxId) continue;
      response.m_boxItemId = static_cast<int32_t>(id);
      a.golds += ValueOr(row->add_gold, 0);
      a.money += ValueOr(row->add_money, 0);
      const int32_t custom = ValueOr(row->custom_item_id, -1);
      const int32_t vehicle = ValueOr(row->vehicle_id, -1);
      // A prize without an item id is pure currency, already added above, and leaves the item
      // fields of the response unset.
      if (custom > 0 || vehicle > 0) {
        const int32_t count = ValueOr(row->count, 1);
        // Each comparison also requires a positive id. Without that, an absent id of -1 would
        // match the -1 that items of another kind carry.
        int32_t itemId = FindItem(a, [&](const SItemInfo& i) {
          return (custom > 0 && i.m_customItemId == custom) ||
                 (vehicle > 0 && i.m_vehicleId == vehicle);
        });
        if (!itemId) {
          itemId = a.extras.nextItemId++;
          // Made with count 0 so that the addition below treats new and existing items alike.
          a.items[itemId] = NewItem(vehicle, -1, custom, 0);
        }
        SItemInfo& item = a.items[itemId];
        // A negative count grants the item outright. Otherwise the count adds up: 3 with a prize
        // of 2 gives 5, and 9998 with a prize of 5 is capped at 9999, the owned mark.
        item.m_count = count < 0 ? kOwned : std::min(kOwned, item.m_count + count);
        response.m_itemInstanceId = itemId;
        response.m_item = base::New<SItemInfo>(item);
      }
      break;
    }
    response.m_gold = a.golds;
    response.m_money = a.money;
    return EOpRet::SUCCESS;
  });
}

EOpRet OnBuyTimeByVideo(AccountSession& session,
                        const Common::Cl2Rc_BuyTimeByVideoAds::Request& request,
                        Common::Cl2Rc_BuyTimeByVideoAds::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // A watched video takes ten minutes off the timer.
    constexpr auto kCut = std::chrono::minutes(10);
    auto& x = a.extras;
    using ETimerType = Common::Cl2Rc_BuyTimeByVideoAds::ETimerType;
    // Moving the start back makes more time seem to have passed. A box of 900 s started 300 s ago
    // then counts as 900 s and becomes ready at the next settling. With nothing opening the
    // request has no effect.
    if (request.m_timerType == static_cast<uint8_t>(ETimerType::OPEN_BOX) && x.openingSlot >= 0)
      x.openingStart -= kCut;
    // Works on the running upgrade in the same way; OnEndUpgrade then sees 600 s more of elapsed
    // time. Other timer types change nothing.
    if (request.m_timerType == static_cast<uint8_t>(ETimerType::UPGRADE_WEAPON) && x.upgradeItem)
      x.upgradeStart -= kCut;
    response.m_time2End = 0;
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetReward(AccountSession& session, const Common::Cl2Rc_GetReward::Request& request,
                   Common::Cl2Rc_GetReward::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // A reward token from the next-reward answer: golds, experience and a box if a slot is free.
    if (!request.m_token.IsNullOrEmpty()) {
      // These amounts repeat the ones that OnGetNextRewardInfo announces, so a change here needs
      // the same change there.
      a.golds += 50;
      a.xp += 100;
      // The result is ignored: with all four slots taken, the golds and experience are still given
      // and no box is added. An empty box table gives -1, which leaves the slot empty.
      AddBox(a.extras, FirstBoxId(data));
    }
    response.m_gold = a.golds;
    response.m_money = a.money;
    response.m_xp = a.xp;
    response.m_boxesState = BoxState(a.extras, data);
    response.m_items = ItemMap(a);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetNextRewardInfo(AccountSession& session, const Common::Cl2Rc_GetNextRewardInfo::Request&,
                           Common::Cl2Rc_GetNextRewardInfo::Response& response) {
  const auto& data = session.State().Data();
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // The counter is kept per account and advances with each request, so asking twice yields two
    // different tokens, such as reward-7 and then reward-8. Nothing is granted until OnGetReward.
    response.m_token = "reward-" + std::to_string(a.extras.nextRewardToken++);
    response.m_gold = 50;
    response.m_xp = 100;
    response.m_boxId = FirstBoxId(data);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnExecAccountEvent(AccountSession& session,
                          const Common::Cl2Rc_TryExecAccountEvent::Request& request,
                          Common::Cl2Rc_TryExecAccountEvent::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // A status check reports balances without granting; any other request adds 25 golds each time.
    if (!request.m_checkStatusOnly) {
      a.golds += 25;
      response.m_count = 1;  // the daily box roulette's result index
    }
    response.m_success = true;
    response.m_gold = a.golds;
    response.m_money = a.money;
    return EOpRet::SUCCESS;
  });
}

// ---- Friends, squad, clans, questions ----

EOpRet OnAddFriend(AccountSession& session, const Common::Cl2Rc_TryAddFriend::Request& request,
                   Common::Cl2Rc_TryAddFriend::Response&) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // The player's own id and non-positive ids are refused. Adding someone who is already a friend
    // is accepted, rewrites the same name and sends the event again.
    if (request.m_id == a.id || request.m_id <= 0) return EOpRet::FAULED;
    // Every player accepts at once.
    a.extras.friends[request.m_id] = PlayerName(request.m_id);
    auto event = std::make_shared<Common::Rc2Cl_ChangeFriendState>();
    event->m_friendId = request.m_id;
    event->m_online = true;
    event->m_friend = true;
    event->m_name = PlayerName(request.m_id);
    SendAfter(session, event);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnAcceptFriend(AccountSession& session,
                      const Common::Cl2Rc_AddFriendSuccess::Request& request,
                      Common::Cl2Rc_AddFriendSuccess::Response& response) {
  // Accepting has the same effect as adding, so the request is translated and passed on. The
  // friend event is sent from there; only the response types differ, hence the throwaway one.
  Common::Cl2Rc_TryAddFriend::Request add;
  add.m_id = request.m_id;
  Common::Cl2Rc_TryAddFriend::Response ignored;
  (void)response;
  return OnAddFriend(session, add, ignored);
}

EOpRet OnDeleteFriend(AccountSession& session, const Common::Cl2Rc_DeleteFriend::Request& request,
                      Common::Cl2Rc_DeleteFriend::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    response.m_friendId = request.m_friendId;
    // The erase count is 0 for an id that is not a friend, which gives a SUCCESS answer with
    // m_success false.
    response.m_success = a.extras.friends.erase(request.m_friendId) > 0;
    return EOpRet::SUCCESS;
  });
}

EOpRet OnInviteToGroup(AccountSession& session, const Common::Cl2Rc_TryAddToGroup::Request& request,
                       Common::Cl2Rc_TryAddToGroup::Response&) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    auto& squad = a.extras.squad;
    if (request.m_id == a.id || request.m_id <= 0) return EOpRet::FAULED;
    // Comes before the size check, so inviting a present member again succeeds without an event
    // even when the squad is full.
    if (std::find(squad.begin(), squad.end(), request.m_id) != squad.end()) return EOpRet::SUCCESS;
    // The limit of 4 includes the player: three members still leave room for one more.
    if (squad.size() >= 4) return EOpRet::FAULED;
    // The invited player accepts at once.
    if (squad.empty()) {
      // The first invitation creates the squad with the player in front. When account 7 invites
      // 12, the squad becomes {7, 12}, and the create event for 7 is queued before the add event
      // for 12.
      squad.push_back(a.id);
      SendGroupState(session, a.id, kCreateGroup);
    }
    squad.push_back(request.m_id);
    SendGroupState(session, request.m_id, kAddMember);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnJoinGroup(AccountSession& session, const Common::Cl2Rc_AddToGroupSuccess::Request& request,
                   Common::Cl2Rc_AddToGroupSuccess::Response&) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // A player can be in only one squad, so joining requires an empty one; an existing squad has
    // to be left through eEXIT first.
    if (!a.extras.squad.empty() || request.m_id <= 0) return EOpRet::FAULED;
    // The inviter goes first as the creator and the player second, with the events queued in the
    // same order. This mirrors OnInviteToGroup from the other side.
    a.extras.squad = {request.m_id, a.id};
    SendGroupState(session, request.m_id, kCreateGroup);
    SendGroupState(session, a.id, kAddMember);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGroupAction(AccountSession& session, const Common::Cl2Rc_GroupAction::Request& request,
                     Common::Cl2Rc_GroupAction::Response&) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    auto& squad = a.extras.squad;
    // Every action needs a squad, including ready and lobby changes.
    if (squad.empty()) return EOpRet::FAULED;
    switch (static_cast<Common::EGroupAction>(request.m_action)) {
      case Common::EGroupAction::eEXIT:
        // Leaving empties the whole squad, not just the player's entry, because an empty list is
        // what marks having no squad.
        squad.clear();
        SendGroupState(session, a.id, kDeleteGroup);
        break;
      case Common::EGroupAction::eREADY:
        // Readiness is only announced by event and not stored, as is the case for the two actions
        // after it.
        SendGroupState(session, a.id, kReadyState);
        break;
      case Common::EGroupAction::eNOT_READY:
        SendGroupState(session, a.id, kNotReady);
        break;
      case Common::EGroupAction::eSTART_LOBBY:
        SendGroupState(session, a.id, kStartLobby);
        break;
      default:
        return EOpRet::FAULED;
    }
    return EOpRet::SUCCESS;
  });
}

EOpRet OnCreateClan(AccountSession& session, const Common::Cl2Rc_TryCreateClan::Request& request,
                    Common::Cl2Rc_TryCreateClan::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    using ErrCode = Common::Cl2Rc_TryCreateClan::ErrCode;
    if (request.m_name.IsNullOrEmpty()) {
      response.m_retCode = static_cast<uint8_t>(ErrCode::INVALID_NAME);
    } else if (request.m_shortName.IsNullOrEmpty()) {
      response.m_retCode = static_cast<uint8_t>(ErrCode::INVALID_SHORT_NAME);
    } else {
      // Derived from the account id so that accounts get different clans: account 7 owns clan 107.
      // Creating again gives the same id with the new name.
      a.extras.clanId = 100 + a.id;
      a.extras.clanName = TextOf(request.m_name);
      response.m_clanId = a.extras.clanId;
    }
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetClanInfo(AccountSession& session, const Common::Cl2Rc_GetClanInfo::Request& request,
                     Common::Cl2Rc_GetClanInfo::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // Only the account's own clan is known, so any other id is FAULED.
    if (request.m_clanId != a.extras.clanId) return EOpRet::FAULED;
    response.m_name = a.extras.clanName;
    // The short name is cut from the full name. A name with fewer than three characters is used
    // whole, since substr stops at the end.
    response.m_shortName = a.extras.clanName.substr(0, 3);
    response.m_leaderId = a.id;
    response.m_members = Common::NewList<base::Ptr<Common::Cl2Rc_GetClanInfo::MemberInfo>>();
    auto me = base::New<Common::Cl2Rc_GetClanInfo::MemberInfo>();
    me->m_id = a.id;
    me->m_name = a.userName;
    response.m_members->push_back(me);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetTopClans(AccountSession& session, const Common::Cl2Rc_GetTopClans::Request&,
                     Common::Cl2Rc_GetTopClans::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    response.m_clans = Common::NewList<base::Ptr<Common::Cl2Rc_GetTopClans::CashItem>>();
    // An account without a clan gets an empty list instead of an unset one.
    if (a.extras.clanId > 0) {
      auto clan = base::New<Common::Cl2Rc_GetTopClans::CashItem>();
      clan->m_id = a.extras.clanId;
      clan->m_name = a.extras.clanName;
      clan->m_members = 1;
      response.m_clans->push_back(clan);
    }
    return EOpRet::SUCCESS;
  });
}

EOpRet OnKickFromClan(AccountSession& session, const Common::Cl2Rc_KickFromClan::Request& request,
                      Common::Cl2Rc_KickFromClan::Response&) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // Takes effect only when the player removes himself from his own clan, which is how he leaves
    // it. Any other combination is acknowledged without a change.
    if (request.m_playerId == a.id && request.m_clanId == a.extras.clanId) {
      a.extras.clanId = -1;
      a.extras.clanName.clear();
    }
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetTopInfo(AccountSession& session, const Common::Cl2Rc_GetTopInfo::Request&,
                    Common::Cl2Rc_GetTopInfo::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    response.m_success = true;
    response.m_myPos = 1;
    response.m_myXp = a.xp;
    response.m_players = Common::NewList<base::Ptr<Common::Cl2Rc_GetTopInfo::PlayerPositionInfo>>();
    // The ranking has the player as its only entry, so the position here and m_myPos are both 1
    // and the experience is the same value twice.
    auto me = base::New<Common::Cl2Rc_GetTopInfo::PlayerPositionInfo>();
    me->accId = a.id;
    me->position = 1;
    me->name = a.userName;
    me->clanId = a.extras.clanId;
    me->clanName = a.extras.clanName;
    me->exp = a.xp;
    response.m_players->push_back(me);
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetUserInfo(AccountSession& session, const Common::Cl2Rc_GetUserInfo::Request& request,
                     Common::Cl2Rc_GetUserInfo::Response& response) {
  // No account state is read, so a login check replaces WithLoggedIn and no lock is needed. Any id
  // yields a player who is online, named after the id.
  if (!session.Account()) return EOpRet::FAULED;
  response.m_id = request.m_accId;
  response.m_name = PlayerName(request.m_accId);
  response.m_online = true;
  return EOpRet::SUCCESS;
}

EOpRet OnGetAccountInfo(AccountSession& session,
                        const Common::Cl2Rc_GetAccountInfo::Request& request,
                        Common::Cl2Rc_GetAccountInfo::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  response.m_name = PlayerName(request.m_accId);
  response.m_clanName = "";
  response.m_clanId = -1;
  response.m_online = true;
  // Empty maps are sent so that the client can walk them without meeting an unset field.
  response.m_itemId2WeaponId = Common::NewMap<int32_t, int32_t>();
  response.m_equip = Common::NewMap<uint8_t, int32_t>();
  return EOpRet::SUCCESS;
}

EOpRet OnFindFriend(AccountSession& session, const Common::Cl2Rc_FindFriend::Request& request,
                    Common::Cl2Rc_FindFriend::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  // Names of the form PlayerN name account N.
  response.m_arNames = Common::NewMap<int32_t, base::NullableString>();
  const std::string name = TextOf(request.m_name);
  const std::string prefix = "Player";
  // Searching backwards from position 0 can only match at the start, so this tests for the prefix.
  // The size check demands at least one character after it.
  if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) {
    // Reads the leading digits: `Player12` and `Player12x` both give 12, and `Playerx` gives 0,
    // which is not added. The name sent back is rebuilt from the id.
    const int32_t id = std::atoi(name.c_str() + prefix.size());
    if (id > 0) response.m_arNames->Add(id, PlayerName(id));
  }
  return EOpRet::SUCCESS;
}

EOpRet OnTryChangeName(AccountSession& session, const Common::Cl2Rc_TryChangeName::Request& request,
                       Common::Cl2Rc_TryChangeName::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    const std::string name = TextOf(request.m_name);
    // The length is counted in bytes, so letters that take several bytes in UTF-8 use up the limit
    // faster. Twenty bytes pass, 21 give error 1 and keep the old name.
    if (name.empty() || name.size() > 20) {
      response.m_iErrorCode = 1;
    } else {
      a.userName = name;
    }
    return EOpRet::SUCCESS;
  });
}

EOpRet OnSaveLoadAcc(AccountSession& session, const Common::Cl2Rc_TrySaveLoadAcc::Request&,
                     Common::Cl2Rc_TrySaveLoadAcc::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    // No other account is kept for the platform id: the own one is reported.
    response.m_otherAccounts = Common::NewMap<std::string, base::NullableString>();
    response.m_otherAccounts->Add("name", base::NullableString(a.userName));
    response.m_otherAccounts->Add("xp", base::NullableString(std::to_string(a.xp)));
    return EOpRet::SUCCESS;
  });
}

EOpRet OnCreateCustomGame(AccountSession& session,
                          const Common::Cl2Rc_CreateCustomGame::Request& request,
                          Common::Cl2Rc_CreateCustomGame::Response& response) {
  return WithLoggedIn(session, [&](StandinAccount& a) {
    constexpr int32_t kRoomPrice = 10;
    // The player count is tested first so that an invalid request is not charged. The price is
    // taken from money; without enough of it the answer is a SUCCESS that lacks m_success.
    if (request.m_maxPlayers > 0 && Pay(a, kRoomPrice, true)) {
      response.m_success = true;
      response.m_gameGuid = "room-" + std::to_string(a.id);
    }
    return EOpRet::SUCCESS;
  });
}

EOpRet OnGetOpenGameRooms(AccountSession& session, const Common::Cl2Rc_GetOpenGameRooms::Request&,
                          Common::Cl2Rc_GetOpenGameRooms::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  response.m_rooms = Common::NewList<base::Ptr<Common::SGameRoomInfo>>();
  return EOpRet::SUCCESS;
}

EOpRet OnJoinCustomGame(AccountSession& session, const Common::Cl2Rc_JoinToCustomGame::Request&,
                        Common::Cl2Rc_JoinToCustomGame::Response& response) {
  if (!session.Account()) return EOpRet::FAULED;
  response.m_success = false;  // no rooms are open here
  return EOpRet::SUCCESS;
}

// Requests that the stand-in takes without a change of state.
template <class Op>
EOpRet Accept(AccountSession& session, const typename Op::Request&, typename Op::Response&) {
  // Being a template on the operation, it takes that operation's own request and response types
  // and can stand in the table beside the real handlers. The response is left as it was
  // constructed.
  return session.Account() ? EOpRet::SUCCESS : EOpRet::FAULED;
}

// Ties each request type to its handler. A new operation needs a row here, and the operation named
// in the row has to match the types of the handler's parameters.
const OperationRow<AccountSession> kRows[] = {
    Row<Common::TryBuyVehicle>(&OnBuyVehicle),
    Row<Common::Cl2Rc_TryChangeName>(&OnTryChangeName),
    Row<Common::Cl2Sv_BuyGolds>(&OnBuyGolds),
    Row<Common::Cl2Rc_ChatMessage>(&Accept<Common::Cl2Rc_ChatMessage>),
    Row<Common::Cl2Rc_ChatState>(&Accept<Common::Cl2Rc_ChatState>),
    Row<Common::Cl2Rc_ChatBan>(&Accept<Common::Cl2Rc_ChatBan>),
    Row<Common::Cl2Rc_FindFriend>(&OnFindFriend),
    Row<Common::Cl2Rc_GetUserInfo>(&OnGetUserInfo),
    Row<Common::Cl2Rc_TryAddFriend>(&OnAddFriend),
    Row<Common::Cl2Rc_AddFriendSuccess>(&OnAcceptFriend),
    Row<Common::Cl2Rc_TryAddToGroup>(&OnInviteToGroup),
    Row<Common::Cl2Rc_AddToGroupSuccess>(&OnJoinGroup),
    Row<Common::Cl2Rc_GroupAction>(&OnGroupAction),
    Row<Common::Cl2Rc_TryStartUpgrade>(&OnStartUpgrade),
    Row<Common::Cl2Rc_TryEndUpgrade>(&OnEndUpgrade),
    Row<Common::Cl2Rc_GetReward>(&OnGetReward),
    Row<Common::Cl2Rc_GetTopInfo>(&OnGetTopInfo),
    Row<Common::Cl2Rc_BuyVip>(&OnBuyVip),
    Row<Common::Cl2Rc_TrySaveLoadAcc>(&OnSaveLoadAcc),
    Row<Common::Cl2Rc_CreateCustomGame>(&OnCreateCustomGame),
    Row<Common::Cl2Rc_GetOpenGameRooms>(&OnGetOpenGameRooms),
    Row<Common::Cl2Rc_JoinToCustomGame>(&OnJoinCustomGame),
    Row<Common::Cl2Rc_TryCreateClan>(&OnCreateClan),
    Row<Common::Cl2Rc_GetTopClans>(&OnGetTopClans),
    Row<Common::Cl2Rc_GetClanInfo>(&OnGetClanInfo),
    Row<Common::Cl2Rc_KickFromClan>(&OnKickFromClan),
    Row<Common::Cl2Rc_ServerQuestionResult>(&Accept<Common::Cl2Rc_ServerQuestionResult>),
    Row<Common::Cl2Rc_InviteToClan>(&Accept<Common::Cl2Rc_InviteToClan>),
    Row<Common::Cl2Rc_TryBuyWeapon>(&OnBuyWeapon),
    Row<Common::Cl2Rc_TryBuyCustomItem>(&OnBuyCustomItem),
    Row<Common::Cl2Rc_DeleteFriend>(&OnDeleteFriend),
    Row<Common::Cl2Rc_ConsumeWeapon>(&OnConsumeWeapon),
    Row<Common::Cl2Rc_TryBuyBundle>(&OnBuyBundle),
    Row<Common::Cl2Rc_GetBundles>(&OnGetBundles),
    Row<Common::Cl2Rc_TryChangeEquipSlot>(&OnChangeEquipSlot),
    Row<Common::Cl2Rc_GetBoxesState>(&OnGetBoxesState),
    Row<Common::Cl2Rc_TryStartOpenBox>(&OnStartOpenBox),
    Row<Common::Cl2Rc_TryEndOpenBox>(&OnEndOpenBox),
    Row<Common::Cl2Rc_TryReleaseBox>(&OnReleaseBox),
    Row<Common::Cl2Rc_GetNextRewardInfo>(&OnGetNextRewardInfo),
    Row<Common::Cl2Rc_DeveloperHack>(&Accept<Common::Cl2Rc_DeveloperHack>),
    Row<Common::Cl2Rc_GetSpecialOffers>(&OnGetSpecialOffers),
    Row<Common::Cl2Rc_TryExecAccountEvent>(&OnExecAccountEvent),
    Row<Common::Cl2Rc_TryOpenRollBox>(&OnOpenRollBox),
    Row<Common::Cl2Rc_ChangeCustomItem>(&OnChangeHat),
    Row<Common::Cl2Rc_ChangeVehicle>(&OnChangeVehicle),
    Row<Common::Cl2Rc_GetAccountInfo>(&OnGetAccountInfo),
    Row<Common::Cl2Rc_ChangeWeaponSkin>(&OnChangeSkin),
    Row<Common::Cl2Rc_BuyTimeByVideoAds>(&OnBuyTimeByVideo),
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run and can be kept by the
// caller.
std::span<const OperationRow<AccountSession>> AccountOperationRows() {
  return kRows;
}

// Gives an account two boxes of the first kind. In empty slots they land at 0 and 1. A second call
// would add two more, so it belongs to the creation of an account only.
void InitAccountExtras(AccountExtras& extras, const StaticData::Data& data) {
  const int32_t box = FirstBoxId(data);
  // FirstBoxId gives -1 for an empty table, and an id of 0 could not be opened because
  // OnStartOpenBox demands a positive one.
  if (box > 0) {
    AddBox(extras, box);
    AddBox(extras, box);
  }
}

// Affects purchases that read the mode after this call; one already in progress keeps the mode it
// read at its start.
void StorePurchases::SetAnswer(PurchaseAnswer answer) {
  std::lock_guard lock(m_mutex);
  m_answer = answer;
}

// Returned by value, so the caller works with a fixed mode once the lock is released.
PurchaseAnswer StorePurchases::Answer() const {
  std::lock_guard lock(m_mutex);
  return m_answer;
}

// Copies the list while holding the lock, so the caller can walk it while other threads go on
// adding purchases.
std::vector<StorePurchase> StorePurchases::Received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

// Tells only what was true during the call. A caller that grants depending on the answer needs an
// outer lock around both steps, as AnswerStorePurchase has.
bool StorePurchases::IsGranted(const std::string& token) const {
  std::lock_guard lock(m_mutex);
  return m_granted.count(token) != 0;
}

// Tokens are never removed here, so a granted token stays granted for the life of this object,
// across sessions and accounts.
void StorePurchases::Grant(const std::string& token) {
  std::lock_guard lock(m_mutex);
  m_granted.insert(token);
}

// Takes the purchase by value and moves it into the list. AnswerStorePurchase calls it after
// releasing the account, so entries stand in the order in which requests finished.
void StorePurchases::Add(StorePurchase purchase) {
  std::lock_guard lock(m_mutex);
  m_received.push_back(std::move(purchase));
}

}  // namespace standin
