// The account operations of a real account client against the account stand-in on loopback:
// purchases lower the currencies and add owned items, the purchase digests are accepted, box
// slots fill, open and empty, friends and the squad change through the stand-in's events.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "client/Login.h"
#include "client/ops/BoxOperations.h"
#include "client/ops/ShopOperations.h"
#include "client/ops/SocialOperations.h"
#include "platform/net/testing/Wait.h"
#include "staticdb/StaticDb.h"
#include "tests/client/AccountTestSupport.h"
#include "tests/client/OperationsTestSupport.h"
#include "tools/standin/AccountStandin.h"

namespace client_test {
namespace {

using MMO::Common::EOpRet;
using MMO::Common::IOperationHandler;
using Reseption::Operations::FinishCallback;
namespace Ops = Reseption::Operations;
namespace Common = MMO::Common;

// Sent as the device token at login and searched for in the log afterwards, so it has to be a text
// that would not turn up in a log line by chance.
constexpr const char* kDeviceToken = "standin-device-5d1e";

class StandinOperationsTest : public RcFixture {
 protected:
  StandinOperationsTest() {
    config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = netLog;
    config->m_connectionKey = key;
    MMO::Network::NetCore::InitLibriry(config);
    standin::AccountSettings serverSettings;
    // Port 0 lets the system pick a free port. The real number is known only after Start, which is
    // why SetUp passes it to the client settings before it creates the peer.
    serverSettings.port = 0;
    serverSettings.connectionKey = key;
    server = std::make_unique<standin::AccountStandin>(serverSettings);
  }
  // The log is searched after both sides have stopped, so lines written during shutdown are
  // covered too. The peer may be null here, because SetUp can fail before creating it.
  ~StandinOperationsTest() override {
    if (peer) peer->Stop();
    server->Stop();
    for (const auto& line : netLog->Lines()) {
      EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find(kDeviceToken), std::string::npos) << line.text;
      // Searching for an empty text matches at position 0 of every line, so without this guard a
      // test that never got a token would fail on each log line.
      if (!rc->Token.IsNullOrEmpty()) {
        EXPECT_EQ(line.text.find(rc->Token.ValueOrEmpty()), std::string::npos) << line.text;
      }
    }
    // The library setting is global to the process; clearing it keeps this fixture's config from
    // staying in use after the test.
    MMO::Network::NetCore::InitLibriry(nullptr);
  }

  void SetUp() override {
    ASSERT_TRUE(server->Start());
    settings->SetServerPort(server->Port());
    peer = base::New<Peer>(rc, true);
    ASSERT_TRUE(rc->Init(peer));
    ASSERT_TRUE(Pump([&] { return rc->ConnectState() == Reseption::ERcConnectState::CONNECT; }));
    std::optional<EOpRet> login;
    Ops::Login::SendRequest(*rc, kDeviceToken, "", Common::Platform::ANDROID,
                            [&](const auto&, EOpRet r) { login = r; });
    ASSERT_TRUE(Pump([&] { return login.has_value(); }));
    ASSERT_EQ(*login, EOpRet::SUCCESS);
    ASSERT_TRUE(rc->Items);
  }

  // Calls Update before each look at the condition, so the client keeps advancing while the test
  // waits. The result is false if the wait ends without the condition holding.
  bool Pump(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      rc->Update();
      return done();
    });
  }

  // Sends through `send` and waits for the callback; returns the handler.
  base::Ptr<IOperationHandler> Call(const std::function<void(FinishCallback)>& send) {
    // The results live in shared storage that the callback owns as well, so an answer arriving
    // after a failed wait still writes to valid memory.
    auto result = std::make_shared<std::optional<EOpRet>>();
    auto handler = std::make_shared<base::Ptr<IOperationHandler>>();
    send([result, handler](const base::Ptr<IOperationHandler>& h, EOpRet r) {
      *result = r;
      *handler = h;
    });
    EXPECT_TRUE(Pump([&] { return result->has_value(); }));
    // A missing answer counts as FAULED and fails the check instead of throwing. SUCCESS says only
    // that the operation was answered: a refused purchase also passes here and must be checked in
    // its response.
    EXPECT_EQ(result->value_or(EOpRet::FAULED), EOpRet::SUCCESS);
    return *handler;
  }

  template <class Response>
  base::Ptr<Response> Answer(const base::Ptr<IOperationHandler>& handler) {
    // The response type must belong to the operation that was sent through Call.
    return base::Cast<Response>(handler->GetResponse());
  }

  std::string key = MakeKey();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  std::unique_ptr<standin::AccountStandin> server;
  base::Ptr<Peer> peer;
};

TEST_F(StandinOperationsTest, PurchasesTakeTheirPriceAndAddTheItem) {
  // A cosmetic the account can pay for and does not own yet.
  int32_t customId = 0, price = 0;
  bool hard = false;
  for (const auto& [id, row] : *StaticDb::Instance().custom_item) {
    // A row without a price gets -1 and is skipped by the p > 0 test. A row without is_hard_price
    // is treated as priced in golds.
    const int32_t p = row->price ? row->price->Value() : -1;
    const bool h = row->is_hard_price && row->is_hard_price->Value() == 1;
    if (p > 0 && p <= (h ? rc->Money() : rc->Golds()) &&
        !rc->IsHaveCustomItem(static_cast<int32_t>(id))) {
      customId = static_cast<int32_t>(id);
      price = p;
      hard = h;
      break;
    }
  }
  ASSERT_GT(customId, 0);
  const int32_t golds = rc->Golds();
  const int32_t money = rc->Money();
  const size_t items = rc->Items->size();
  std::vector<int32_t> changed;
  rc->onChangeItem.Add([&](int32_t id) { changed.push_back(id); });

  auto handler =
      Call([&](FinishCallback cb) { Ops::Cl2Rc_TryBuyCustomItem::SendRequest(*rc, customId, cb); });
  const auto bought = Answer<Common::Cl2Rc_TryBuyCustomItem::Response>(handler);
  ASSERT_TRUE(bought->m_success);
  // Only the currency of the price may change: with 1000 golds and a golds price of 300, golds
  // become 700 and money stays as it was.
  EXPECT_EQ(rc->Golds(), hard ? golds : golds - price);
  EXPECT_EQ(rc->Money(), hard ? money - price : money);
  ASSERT_EQ(rc->Items->size(), items + 1);
  // The expected row joins the item id from the answer with the requested custom id, so the
  // client's new last item must be the one the server reported.
  EXPECT_EQ(RowText(*rc->Items->back()), std::to_string(bought->m_itemId) + " v:- w:- c:" +
                                             std::to_string(customId) + " lv:0/0/0/0/0 n:9999 s:-");
  EXPECT_TRUE(rc->IsHaveCustomItem(customId));
  // Exactly one change notice is expected; a repeated one would fail the comparison.
  EXPECT_EQ(changed, std::vector<int32_t>{bought->m_itemId});

  // A vehicle the account cannot pay for is refused by its answer; nothing changes.
  int32_t dear = 0;
  // The balance is read after the first purchase. The loop has no break and keeps the last match,
  // as any unaffordable vehicle will do.
  for (const auto& [id, row] : *StaticDb::Instance().vehicle)
    if (row->price && row->is_hard_price && row->is_hard_price->Value() == 1 &&
        row->price->Value() > rc->Money())
      dear = static_cast<int32_t>(id);
  ASSERT_GT(dear, 0);
  const int32_t goldsNow = rc->Golds();
  handler = Call([&](FinishCallback cb) { rc->TryBuyVehicle(dear, "", "", "", cb); });
  EXPECT_FALSE(Answer<Common::TryBuyVehicle::Response>(handler)->m_bSuccess);
  EXPECT_EQ(rc->Golds(), goldsNow);
  EXPECT_EQ(rc->Items->size(), items + 1);

  // A golds pack bought in the store: the stand-in names the pack from the digest over the
  // connection token, so the golds arrive only for a digest the client made right.
  handler = Call([&](FinishCallback cb) {
    Ops::Cl2Sv_BuyGolds::SendRequest(*rc, "GPA.7", "sig", 1200, false, "golds_1200", "t", cb);
  });
  EXPECT_TRUE(Answer<Common::Cl2Sv_BuyGolds::Response>(handler)->m_bSuccess);
  // The refused vehicle left golds unchanged, so goldsNow is still the right starting balance.
  EXPECT_EQ(rc->Golds(), goldsNow + 1200);
}

TEST_F(StandinOperationsTest, BoxSlotsFillOpenAndEmpty) {
  bool loaded = false;
  rc->BoxSlots->LoadAsynch([&] { loaded = true; });
  ASSERT_TRUE(Pump([&] { return loaded; }));
  const int32_t boxId = rc->BoxSlots->GetBoxBySlot(0);
  ASSERT_GT(boxId, 0);
  EXPECT_FALSE(rc->BoxSlots->IsBoxReady(0));

  Call([&](FinishCallback cb) { Ops::Cl2Rc_TryStartOpenBox::SendRequest(*rc, 0, cb); });
  // Checked without pumping again: the client must have recorded the opening slot by the time the
  // callback has run.
  EXPECT_EQ(rc->BoxSlots->OpeningSlotIndex, 0);
  // The compiled boxes have no opening time: the box is ready at the next look.
  Call([&](FinishCallback cb) { Ops::Cl2Rc_GetBoxesState::SendRequest(*rc, cb); });
  ASSERT_TRUE(rc->BoxSlots->IsBoxReady(0));

  const int32_t golds = rc->Golds();
  const size_t items = rc->Items->size();
  std::vector<int32_t> released;
  rc->onReleaseBox.Add([&](const base::Ptr<Common::Cl2Rc_TryReleaseBox::Response>& r) {
    released.push_back(r->m_boxId);
  });
  auto handler =
      Call([&](FinishCallback cb) { Ops::Cl2Rc_TryReleaseBox::SendRequest(*rc, 0, -1, cb); });
  const auto prize = Answer<Common::Cl2Rc_TryReleaseBox::Response>(handler);
  // The event carries the id of the box that was in the slot, not the slot number 0.
  EXPECT_EQ(released, std::vector<int32_t>{boxId});
  EXPECT_EQ(rc->Golds(), golds + prize->m_addGold);
  EXPECT_GT(prize->m_addGold, 0);
  EXPECT_EQ(rc->BoxSlots->GetBoxBySlot(0), -1);
  // This prize consists of golds, so the item count must stay the same.
  EXPECT_EQ(rc->Items->size(), items);

  // Releasing the emptied slot again is refused: the client reloads the slots.
  int updates = 0;
  rc->BoxSlots->onUpdateData.Add([&] { ++updates; });
  std::optional<EOpRet> again;
  // Sent directly because Call expects SUCCESS, while this request must end in FAULED.
  Ops::Cl2Rc_TryReleaseBox::SendRequest(*rc, 0, -1, [&](const auto&, EOpRet r) { again = r; });
  // Waits for the callback and both slot updates, in whichever order they come, so the slot is
  // read after the reload.
  ASSERT_TRUE(Pump([&] { return again.has_value() && updates == 2; }));
  EXPECT_EQ(*again, EOpRet::FAULED);
  EXPECT_EQ(rc->BoxSlots->GetBoxBySlot(0), -1);
}

TEST_F(StandinOperationsTest, FriendsAndTheSquadChangeThroughTheEvents) {
  // The friend list may be null before the first friend is added, which counts as zero.
  const size_t friends = rc->Friends ? rc->Friends->size() : 0;
  Call([&](FinishCallback cb) { Ops::Cl2Rc_TryAddFriend::SendRequest(*rc, 42, cb); });
  // The answer alone does not promise the new friend is listed, so the test keeps pumping until
  // the list has grown.
  ASSERT_TRUE(Pump([&] { return rc->Friends && rc->Friends->size() == friends + 1; }));
  EXPECT_EQ(rc->Friends->back()->m_id, 42);

  auto handler =
      Call([&](FinishCallback cb) { Ops::Cl2Rc_DeleteFriend::SendRequest(*rc, 42, cb); });
  EXPECT_TRUE(Answer<Common::Cl2Rc_DeleteFriend::Response>(handler)->m_success);
  // Unlike the addition, the removal must already show when Call returns.
  EXPECT_EQ(rc->Friends->size(), friends);

  Call([&](FinishCallback cb) { Ops::Cl2Rc_TryAddToGroup::SendRequest(*rc, 43, cb); });
  // The group may not exist yet and a free member place is null, so both are tested before the ids
  // are read. The own account takes place 0 and the added one place 1.
  ASSERT_TRUE(Pump([&] { return rc->Group && rc->Group->Members()[1]; }));
  EXPECT_EQ(rc->Group->Members()[0]->accountId, rc->AccountId);
  EXPECT_EQ(rc->Group->Members()[1]->accountId, 43);
  Call([&](FinishCallback cb) {
    Ops::Cl2Rc_GroupAction::SendRequest(*rc, Common::EGroupAction::eREADY, cb);
  });
  ASSERT_TRUE(Pump([&] { return rc->Group->Members()[0]->ready; }));
}

}  // namespace
}  // namespace client_test
