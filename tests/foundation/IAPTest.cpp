// The purchase flow with a real account client against the account stand-in on loopback, and
// the test store over a purchases file in a temporary folder: what the stand-in received and
// granted, what was confirmed to the store and when, the notifications and the analytics.

#include "foundation/IAP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "client/Login.h"
#include "client/NetSettings.h"
#include "client/Peer.h"
#include "client/Rc.h"
#include "engine/Analytics.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/AnalyticsManager.h"
#include "platform/net/testing/Wait.h"
#include "platform/store/testing/FakeStore.h"
#include "protocol/NetCore.h"
#include "protocol/testing/CapturingLogger.h"
#include "staticdb/StaticDb.h"
#include "tests/support/TempDir.h"
#include "tools/standin/AccountStandin.h"

namespace {

using MMO::Common::EOpRet;
using MMO::Common::EType;
using platform::store::HeadlessStore;
using platform::store::Product;
using platform::store::PurchaseFailureReason;
using platform::store::testing::FakeStore;
using standin::PurchaseAnswer;

// Each Connect logs in with this same token, which is how a new client finds the balance of the
// earlier one: the restart test expects the 2500 golds right after its second login. The fixture's
// destructor also searches both logs for it.
constexpr const char* kDeviceToken = "iap-device-8c41";

// Rc::Create takes a listener, but the tests poll ConnectState and the login callback instead, so
// these handlers stay empty.
class Holder : public Reseption::IRcListener {
 public:
  void OnConnect() override {}
  void OnLogining(int32_t, const base::NullableString&) override {}
  void OnDisconnect(MMO::Network::StatusCode) override {}
};

std::string MakeKey() {
  std::random_device device;
  return "k" + std::to_string(device()) + std::to_string(device());
}

class PurchaseFlow : public ::testing::Test {
 protected:
  PurchaseFlow() {
    engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(dir / "prefs.json"));
    engine::Analytics::Install(analytics);
    // Both singletons outlive a test, so they are dropped here to keep subscribers and state of an
    // earlier test out of this one.
    AnalyticsManager::DropInstance();
    IAP::DropInstance();
    config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = netLog;
    config->m_connectionKey = key;
    MMO::Network::NetCore::InitLibriry(config);
    standin::AccountSettings serverSettings;
    // Port 0 lets the system pick a free port. Connect asks the server for the real one, so Start
    // has to come before Connect.
    serverSettings.port = 0;
    serverSettings.connectionKey = key;
    server = std::make_unique<standin::AccountStandin>(serverSettings);
    NewStore();
  }

  // The leak check runs before the teardown, while both logs are complete for the test body. It
  // only knows the purchase tokens that the test put in `tokens`, so a new test that buys
  // something has to record them itself.
  ~PurchaseFlow() override {
    // No purchase token, device token or key in any line of either log.
    std::vector<std::string> secrets = {key, kDeviceToken};
    for (const Product& p : tokens) secrets.push_back(p.purchaseToken);
    for (const auto& secret : secrets) {
      // Searching for an empty string finds it at position 0, so without this skip a purchase with
      // no token would fail the check.
      if (secret.empty()) continue;
      EXPECT_EQ(log.AllText().find(secret), std::string::npos) << "a secret in the engine log";
      for (const auto& line : netLog->Lines())
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
    // The singletons go first, while the services installed by the constructor are still there.
    // Their subscribers and the store's onConfirm hold `this` and write to `trace`, which is
    // destroyed before `store` if that is left to the member order, so the store is released here
    // as well.
    IAP::DropInstance();
    AnalyticsManager::DropInstance();
    if (peer) peer->Stop();
    server->Stop();
    Reseption::Rc::SetInstance(nullptr);
    platform::store::Store::Install(nullptr);
    store.reset();
    MMO::Network::NetCore::InitLibriry(nullptr);
    engine::Analytics::Install(nullptr);
    engine::PlayerPrefs::Install(nullptr);
  }

  // A store over the purchases file, as after a start of the app.
  void NewStore() {
    // The new store reads the same file as the one before it, so a purchase that was never
    // confirmed carries over.
    store = std::make_shared<FakeStore>(file);
    // Confirmations go into the same trace as the notifications, which lets a test check the order
    // between them, for example that "confirm:" comes before "end:true".
    store->onConfirm = [this](const Product& p) { trace.push_back("confirm:" + p.definition.id); };
    platform::store::Store::Install(store);
  }

  // A new account client, connected and logged in to the stand-in.
  void Connect() {
    // The old peer is stopped before it is replaced. Settled then looks at the new peer only, so
    // requests left waiting on the old one no longer count.
    if (peer) peer->Stop();
    settings->SetServerAddress("127.0.0.1");
    settings->SetServerPort(server->Port());
    rc = Reseption::Rc::Create(holder, settings);
    peer = base::New<Peer>(rc, true);
    // A failed ASSERT returns from this helper only, and the test body goes on after the call.
    ASSERT_TRUE(rc->Init(peer));
    ASSERT_TRUE(Pump([&] { return rc->ConnectState() == Reseption::ERcConnectState::CONNECT; }));
    // The optional tells "no answer yet" apart from an answer that reports a failure, so the wait
    // ends on either result and the check below shows which it was.
    std::optional<EOpRet> login;
    Reseption::Operations::Login::SendRequest(*rc, kDeviceToken, "", MMO::Common::Platform::ANDROID,
                                              [&](const auto&, EOpRet r) { login = r; });
    ASSERT_TRUE(Pump([&] { return login.has_value(); }));
    ASSERT_EQ(*login, EOpRet::SUCCESS);
  }

  // Runs frames (the store's poll) and services the account client until `done` holds.
  bool Pump(const std::function<bool()>& done) {
    // Each round runs the store's frame first and the account client second, then tests the
    // condition, so `done` sees the effects of both. `rc` may be null, which lets tests without an
    // account client use the same wait. The result is false if the condition never held.
    return platform::net::testing::WaitUntil([&] {
      loop.Frame();
      if (rc) rc->Update();
      return done();
    });
  }

  // Subscribes the trace to every notification of the purchase flow.
  void Observe() {
    // The subscriptions belong to the current instance. After IAP::DropInstance they are gone and
    // Observe has to be called again, and it has to run before InitStore for the "init:" entry to
    // be seen.
    IAP& iap = IAP::Instance();
    iap.onInitComplite += Multicast<bool>(
        [this](bool ok) { trace.push_back(std::string("init:") + (ok ? "true" : "false")); });
    iap.onBeginPurchase.SetAction(
        Multicast<std::string>([this](std::string id) { trace.push_back("begin:" + id); }));
    iap.onEndPurchase.SetAction(Multicast<bool>(
        [this](bool ok) { trace.push_back(std::string("end:") + (ok ? "true" : "false")); }));
    iap.onOperationComplete += Multicast<const IAP::OperationHandler&>(
        [this](const IAP::OperationHandler& h) { trace.push_back(h ? "op" : "op:null"); });
  }

  // Starts an initialisation and waits for the store to finish it. It also serves as the way to
  // have pending purchases handed over again, since Init may be called repeatedly on the same
  // flow.
  void InitStore() {
    // The count is compared with its earlier value instead of asking Inited, because a failed
    // initialisation must end the wait too and a repeated one starts with Inited already true.
    const int before = store->initializations();
    IAP::Instance().Init();
    ASSERT_TRUE(Pump([&] { return store->initializations() > before; }));
  }

  // Every request has been answered and the client has handled the answers.
  bool Settled() { return !peer || peer->OpManager().WaitingCount() == 0; }

  // Returns a copy, so the result has to be kept in a local variable before taking a reference to
  // one of its elements. Refused and repeated requests are in the list as well as granted ones.
  std::vector<standin::StorePurchase> Received() { return server->State().Purchases().Received(); }

  // The purchases kept in the store's file (none before the store wrote it).
  std::vector<Product> InFile() {
    if (!std::filesystem::exists(file)) return {};
    return HeadlessStore::ReadFile(file);
  }

  // Remembers the tokens of every purchase in the file, for the log check.
  void NoteTokens() {
    for (const Product& p : InFile()) tokens.push_back(p);
  }

  // Keeps the order of the events and drops those without "iap" in their name, so unrelated events
  // do not disturb an exact comparison.
  std::vector<std::string> IapEvents() {
    std::vector<std::string> out;
    for (const auto& name : analytics->EventNames())
      if (name.find("iap") != std::string::npos) out.push_back(name);
    return out;
  }

  // The default initialisers run in declaration order, before the constructor's body: `file` is
  // built from `dir`, and the constructor uses `key`, `analytics` and `netLog`, so these must keep
  // their places or at least stay members with initialisers.
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  support::TempDir dir;
  std::filesystem::path file = dir / "store_purchases.json";
  std::shared_ptr<engine::testing::FakeAnalytics> analytics =
      std::make_shared<engine::testing::FakeAnalytics>();
  std::string key = MakeKey();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  std::unique_ptr<standin::AccountStandin> server;
  base::Ptr<Holder> holder = base::New<Holder>();
  base::Ptr<NetSettings> settings = base::New<NetSettings>();
  base::Ptr<Reseption::Rc> rc;
  base::Ptr<Peer> peer;
  std::shared_ptr<FakeStore> store;
  std::vector<std::string> trace;
  std::vector<Product> tokens;
};

// One kind of purchase with the request it should cause and what it should grant. `countCode` is a
// code and not an amount: the soft pack sends 111 and is granted 800 golds.
struct KindCase {
  const char* name;
  std::string productId;
  EType code;
  int32_t countCode;  // currency purchases
  int32_t bundleId;   // bundle purchases
  int32_t golds;      // granted by the stand-in
  int32_t money;
  bool vip;
};

// Adds the parameter to the fixture, so each case gets its own server, store file and preferences.
class PurchaseKinds : public PurchaseFlow, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PurchaseKinds, AcceptedPurchaseIsGrantedConfirmedNotifiedAndReported) {
  const KindCase& c = GetParam();
  ASSERT_TRUE(server->Start());
  Connect();
  Observe();
  InitStore();
  ASSERT_TRUE(IAP::Instance().Inited());
  EXPECT_EQ(IAP::Instance().GetPrice(c.productId), "1,99 €");
  // Balances are compared as differences, so the test does not depend on what the account owns at
  // login.
  const int32_t golds = rc->Golds();
  const int32_t money = rc->Money();

  IAP::Instance().TryBuy(c.productId);
  // A confirmation alone is not enough to go on: Settled adds that no request is still waiting for
  // its answer.
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  ASSERT_EQ(store->confirmations().size(), 1u);
  const Product& bought = store->confirmations()[0];
  // The token is taken from the confirmation because a confirmed purchase has left the file, where
  // NoteTokens would find nothing.
  tokens.push_back(bought);
  EXPECT_TRUE(InFile().empty());
  EXPECT_TRUE(log.Contains("Purchasing product asychronously: '" + c.productId + "'"));

  // The one request the stand-in received, with the purchase's order id and token.
  const auto received = Received();
  ASSERT_EQ(received.size(), 1u);
  const auto& r = received[0];
  EXPECT_EQ(r.code, c.code);
  // With value_or a missing transaction id shows up as a failed comparison with "?" and does not
  // throw.
  EXPECT_EQ(r.orderId, bought.transactionID.value_or("?"));
  EXPECT_EQ(r.token, bought.purchaseToken);
  EXPECT_FALSE(r.token.empty());
  EXPECT_TRUE(r.granted);
  // The request type decides which fields identify the purchase: currency by product and count
  // code, a bundle by its number alone, VIP by product.
  if (c.code == EType::Cl2Sv_BuyGolds) {
    EXPECT_EQ(r.product, c.productId);
    EXPECT_EQ(r.countCode, c.countCode);
  } else if (c.code == EType::Cl2Sv_BuyBundle) {
    EXPECT_EQ(r.bundleId, c.bundleId);
  } else {
    EXPECT_EQ(r.product, c.productId);
  }

  EXPECT_EQ(rc->Golds(), golds + c.golds);
  EXPECT_EQ(rc->Money(), money + c.money);
  // A VIP purchase ends its trace at the confirmation, with neither "end:true" nor "op". The other
  // kinds raise both, and only after the store has been told.
  if (c.vip) {
    EXPECT_TRUE(rc->IsVip());
    EXPECT_EQ(trace, (std::vector<std::string>{"init:true", "begin:" + c.productId,
                                               "confirm:" + c.productId}));
  } else {
    EXPECT_EQ(trace, (std::vector<std::string>{"init:true", "begin:" + c.productId,
                                               "confirm:" + c.productId, "end:true", "op"}));
  }

  // Both reports: the engine's transaction with the store's price and purchase data, and the
  // analytics manager's events.
  ASSERT_EQ(analytics->transactions().size(), 1u);
  const auto& t = analytics->transactions()[0];
  EXPECT_EQ(t.productId, c.productId);
  EXPECT_DOUBLE_EQ(t.amount, 1.99);
  EXPECT_EQ(t.currency, "EUR");
  // The transaction id has to appear inside the purchase data, which ties the report to this very
  // purchase.
  EXPECT_NE(t.receiptPurchaseData.find(*bought.transactionID), std::string::npos);
  EXPECT_FALSE(t.signature.empty());
  // The fixture starts with fresh preferences and a new manager, so this is the first purchase and
  // both events are expected, the "first" one ahead of the general one.
  EXPECT_EQ(IapEvents(), (std::vector<std::string>{"first_iap_complite", "iap_complite"}));
  const auto* event = analytics->Last("iap_complite");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(std::get<std::string>(event->params.at("packId")), c.productId);
}

// The starter pack shows best how the columns differ: it sends code 777 and is granted 2000 golds
// and 100 money. The bundle sends number 8 and no count code. The name of each case becomes the
// suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PurchaseKinds,
    ::testing::Values(
        KindCase{"HardPack", "com.ovy.ferrowind.gems.medium", EType::Cl2Sv_BuyGolds, 1200, 0, 1200,
                 0, false},
        KindCase{"SoftPack", "frw.golds.micro", EType::Cl2Sv_BuyGolds, 111, 0, 800, 0, false},
        KindCase{"StarterPack", "com.ovy.ferrowind.starter_pack", EType::Cl2Sv_BuyGolds, 777, 0,
                 2000, 100, false},
        KindCase{"Vip", "vip_30", EType::Cl2Rc_BuyVip, 0, 0, 0, 0, true},
        KindCase{"Bundle", "frw.pack_halloween", EType::Cl2Sv_BuyBundle, 0, 8, 500, 150, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal must not confirm the purchase: it stays in the file, blocks a second purchase of the
// same product, and is handed over again by the next initialisation.
TEST_F(PurchaseFlow, RefusedPurchaseStaysPendingAndGoesThroughOnceAfterANewInitialisation) {
  ASSERT_TRUE(server->Start());
  Connect();
  Observe();
  InitStore();
  server->State().Purchases().SetAnswer(PurchaseAnswer::Refuse);
  const int32_t golds = rc->Golds();

  IAP::Instance().TryBuy("frw.golds.smallbox");
  ASSERT_TRUE(Pump([&] { return Received().size() == 1 && Settled(); }));
  NoteTokens();
  EXPECT_FALSE(Received()[0].granted);
  EXPECT_TRUE(store->confirmations().empty());
  EXPECT_EQ(trace, (std::vector<std::string>{"init:true", "begin:frw.golds.smallbox"}));
  ASSERT_EQ(InFile().size(), 1u);
  EXPECT_EQ(rc->Golds(), golds);
  EXPECT_TRUE(analytics->transactions().empty());

  // The product cannot be bought again while its purchase is pending.
  IAP::Instance().TryBuy("frw.golds.smallbox");
  // The trace held "init:true" and "begin:", and the second attempt adds its own "begin:" and
  // "end:false", which makes four. The store's count of started purchases stays at one.
  ASSERT_TRUE(Pump([&] { return trace.size() == 4; }));
  EXPECT_EQ(trace.back(), "end:false");
  EXPECT_EQ(store->started().size(), 1u);

  // The answer has to change before InitStore, because the initialisation itself sends the pending
  // purchase again.
  server->State().Purchases().SetAnswer(PurchaseAnswer::Accept);
  InitStore();
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  EXPECT_EQ(store->confirmations().size(), 1u);
  // The refused request and the accepted one both count, but the golds grow by 2000 just once.
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_TRUE(Received()[1].granted);
  EXPECT_EQ(rc->Golds(), golds + 2000);
  EXPECT_TRUE(InFile().empty());
  EXPECT_EQ(analytics->transactions().size(), 1u);
}

// The purchase is made with no server running. The flow returns false when it cannot send, which
// leaves the purchase pending until a later initialisation finds a connected client.
TEST_F(PurchaseFlow, PurchaseWithTheConnectionDownIsSentAfterAReconnection) {
  // No account client at all, then one that is not connected: nothing is sent.
  Observe();
  InitStore();
  IAP::Instance().TryBuy("com.ovy.ferrowind.gems.small");
  ASSERT_TRUE(Pump([&] { return store->PendingPurchases().size() == 1; }));
  EXPECT_FALSE(IAP::Instance().OnTransactionComplite({store->PendingPurchases()[0]}, {}));
  rc = Reseption::Rc::Create(holder, settings);
  EXPECT_FALSE(IAP::Instance().OnTransactionComplite({store->PendingPurchases()[0]}, {}));
  rc.reset();
  NoteTokens();
  EXPECT_EQ(InFile().size(), 1u);
  EXPECT_TRUE(store->confirmations().empty());

  ASSERT_TRUE(server->Start());
  Connect();
  const int32_t golds = rc->Golds();
  // Logging in sends nothing by itself. The pending purchase moves only with the InitStore that
  // follows.
  EXPECT_TRUE(Received().empty());
  InitStore();
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  EXPECT_EQ(Received().size(), 1u);
  EXPECT_EQ(rc->Golds(), golds + 500);
  EXPECT_TRUE(InFile().empty());
  // There is a single "begin:" in the whole trace, since a purchase handed over again was not
  // started again by the player.
  EXPECT_EQ(trace, (std::vector<std::string>{"init:true", "begin:com.ovy.ferrowind.gems.small",
                                             "init:true", "confirm:com.ovy.ferrowind.gems.small",
                                             "end:true", "op"}));
}

TEST_F(PurchaseFlow, AnswerLostWhenTheAppStopsIsGrantedOnceAndConfirmedOnceAfterARestart) {
  ASSERT_TRUE(server->Start());
  Connect();
  InitStore();
  server->State().Purchases().SetAnswer(PurchaseAnswer::ApplyAndDrop);
  const int32_t golds = rc->Golds();
  IAP::Instance().TryBuy("com.ovy.ferrowind.gems.bigbox");
  // No answer will come, so the wait ends on the lost connection and not on Settled.
  ASSERT_TRUE(Pump([&] {
    return Received().size() == 1 && rc->ConnectState() != Reseption::ERcConnectState::CONNECT;
  }));
  NoteTokens();
  EXPECT_TRUE(Received()[0].granted);
  EXPECT_FALSE(Received()[0].answered);
  EXPECT_TRUE(store->confirmations().empty());
  ASSERT_EQ(InFile().size(), 1u);

  // The app starts again: a new purchase flow, store and account client.
  IAP::DropInstance();
  NewStore();
  server->State().Purchases().SetAnswer(PurchaseAnswer::Accept);
  Connect();
  // The 2500 golds were granted before the connection was lost, so the login already brings them.
  // The repeated request must leave this number as it is.
  EXPECT_EQ(rc->Golds(), golds + 2500);
  // The new flow has no subscribers, so the trace is attached again before it is initialised.
  Observe();
  InitStore();
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_FALSE(Received()[1].granted);
  EXPECT_EQ(Received()[1].token, Received()[0].token);
  EXPECT_EQ(rc->Golds(), golds + 2500);
  ASSERT_EQ(store->confirmations().size(), 1u);
  // The id noted before the restart must match the confirmed one, which shows that the old
  // purchase was completed and not a new one.
  EXPECT_EQ(store->confirmations()[0].transactionID, tokens[0].transactionID);
  EXPECT_TRUE(InFile().empty());
}

// Unlike a restart, this keeps the flow, its subscribers and its record of the unanswered request,
// and replaces just the account client.
TEST_F(PurchaseFlow, RequestOfADisconnectedClientIsSentAgainOnTheNextOne) {
  ASSERT_TRUE(server->Start());
  Connect();
  Observe();
  InitStore();
  server->State().Purchases().SetAnswer(PurchaseAnswer::ApplyAndDrop);
  const int32_t golds = rc->Golds();
  IAP::Instance().TryBuy("com.ovy.ferrowind.gems.micro");
  ASSERT_TRUE(Pump([&] {
    return Received().size() == 1 && rc->ConnectState() != Reseption::ERcConnectState::CONNECT;
  }));
  NoteTokens();

  // The same flow and store, a new account client: the unanswered request no longer holds the
  // purchase back, and the repeated token grants nothing more.
  server->State().Purchases().SetAnswer(PurchaseAnswer::Accept);
  Connect();
  InitStore();
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_FALSE(Received()[1].granted);
  EXPECT_EQ(rc->Golds(), golds + 80);
  EXPECT_EQ(store->confirmations().size(), 1u);
  // The first request ended without a result, so only the repeated one may raise "end:true".
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "end:true"), 1);
  EXPECT_TRUE(InFile().empty());
}

// While a request waits for its answer, further initialisations hand the same purchase over again.
// The flow has to recognise it and send nothing, or the server would receive one purchase several
// times.
TEST_F(PurchaseFlow, HandOverRepeatedWhileUnansweredSendsOneRequest) {
  ASSERT_TRUE(server->Start());
  Connect();
  Observe();
  InitStore();
  const int32_t golds = rc->Golds();
  IAP::Instance().TryBuy("frw.golds.bigbox");
  // Frames only: the account client does not read the answer yet.
  ASSERT_TRUE(loop.RunUntil([&] { return store->PendingPurchases().size() == 1; }, 100));
  ASSERT_EQ(peer->OpManager().WaitingCount(), 1u);
  // Each of the two extra initialisations offers the pending purchase again, and the number of
  // waiting requests must remain one after both.
  IAP::Instance().Init();
  ASSERT_TRUE(loop.RunUntil([&] { return store->initializations() == 2; }, 100));
  IAP::Instance().Init();
  ASSERT_TRUE(loop.RunUntil([&] { return store->initializations() == 3; }, 100));
  EXPECT_EQ(peer->OpManager().WaitingCount(), 1u);

  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  EXPECT_EQ(Received().size(), 1u);
  EXPECT_EQ(store->confirmations().size(), 1u);
  EXPECT_EQ(rc->Golds(), golds + 10000);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "end:true"), 1);
  EXPECT_EQ(analytics->transactions().size(), 1u);
}

TEST_F(PurchaseFlow, StoreFailuresEndThePurchaseWithoutARequest) {
  ASSERT_TRUE(server->Start());
  Connect();
  Observe();
  InitStore();
  // The failures are used up in the order they are queued, one for each of the two TryBuy calls
  // below.
  store->FailNextPurchase(PurchaseFailureReason::UserCancelled);
  store->FailNextPurchase(PurchaseFailureReason::PaymentDeclined);
  IAP::Instance().TryBuy("vip_7");
  IAP::Instance().TryBuy("frw.golds.micro");
  // One "init:true", two "begin:" and two "end:false" make five. Both purchases begin before
  // either ends because no frame runs between the two TryBuy calls.
  ASSERT_TRUE(Pump([&] { return trace.size() == 5; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"init:true", "begin:vip_7", "begin:frw.golds.micro",
                                             "end:false", "end:false"}));
  EXPECT_TRUE(Received().empty());
  EXPECT_TRUE(InFile().empty());

  // A deferred payment goes through when it is paid.
  store->DeferNextPurchase();
  IAP::Instance().TryBuy("frw.golds.micro");
  // The two failed purchases count as started, so the deferred one is the third. Nothing is in the
  // file until it is paid.
  ASSERT_TRUE(Pump([&] { return store->started().size() == 3; }));
  EXPECT_TRUE(InFile().empty());
  store->PayDeferred();
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  EXPECT_EQ(Received().size(), 1u);
  tokens = store->confirmations();
}

// TryBuy turns down a purchase before it begins, either because the store is not initialised or
// because the product is unknown. Both cases leave a log line and no "begin:" or "end:" in the
// trace.
TEST_F(PurchaseFlow, RefusedTryBuyLogsItsLineAndNotifiesNothing) {
  Observe();
  IAP::Instance().TryBuy("frw.golds.micro");
  EXPECT_TRUE(log.Contains("BuyProductID FAIL. Not initialized."));
  EXPECT_EQ(IAP::Instance().GetPrice("frw.golds.micro"), "");
  store->SetInitializationFailure(platform::store::InitializationFailureReason::AppNotKnown);
  InitStore();
  EXPECT_FALSE(IAP::Instance().Inited());
  store->SetInitializationFailure(std::nullopt);
  // A failed initialisation is not final: the same instance can be initialised again and then
  // succeeds.
  InitStore();
  EXPECT_TRUE(IAP::Instance().Inited());
  EXPECT_TRUE(IAP::Instance().IsInitialized());
  IAP::Instance().TryBuy("no.such.product");
  EXPECT_TRUE(
      log.Contains("BuyProductID: FAIL. Not purchasing product, either is not found or "
                   "is not available for purchase"));
  EXPECT_EQ(IAP::Instance().GetPrice("no.such.product"), "");
  // Some extra frames give a late notification the chance to show up before the trace is compared.
  loop.RunFrames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"init:false", "init:true"}));
  EXPECT_TRUE(store->started().empty());
}

TEST_F(PurchaseFlow, ProductsAreRegisteredInOrderWithTheBundleStoreIds) {
  InitStore();
  std::vector<std::string> ids;
  // The controller is there to be read only after the initialisation has succeeded, hence the
  // InitStore above. No account server is needed for the product list.
  for (const Product& p : IAP::Instance().m_controller->products()) ids.push_back(p.definition.id);
  const std::vector<std::string> expected = {"com.ovy.ferrowind.gems.ultrabox",
                                             "com.ovy.ferrowind.gems.bigbox",
                                             "com.ovy.ferrowind.gems.big2x",
                                             "com.ovy.ferrowind.gems.medium",
                                             "com.ovy.ferrowind.gems.small",
                                             "com.ovy.ferrowind.gems.micro",
                                             "com.ovy.ferrowind.starter_pack",
                                             "com.ovy.ferrowind.freedom_pack",
                                             "vip_3",
                                             "vip_7",
                                             "vip_30",
                                             "vip_180",
                                             "frw.golds.ultrabox",
                                             "frw.golds.big2xbox",
                                             "frw.golds.bigbox",
                                             "frw.golds.mediumbox",
                                             "frw.golds.smallbox",
                                             "frw.golds.micro",
                                             "frw.pack_santa",
                                             "frw.pack_swat",
                                             "frw.pack_punisher",
                                             "frw.pack_rus",
                                             "frw.pack_usa",
                                             "frw.pack_starter_new",
                                             "frw.pack_badboy",
                                             "frw.pack_halloween"};
  EXPECT_EQ(ids, expected);
}

// An exception from one subscriber must not stop the others or undo the purchase. It is turned
// into an analytics event with the product and the message.
TEST_F(PurchaseFlow, ThrowingSubscriberIsReportedAndTheNextStillRuns) {
  ASSERT_TRUE(server->Start());
  Connect();
  Observe();
  IAP& iap = IAP::Instance();
  // Plain assignment replaces the subscriber set by Observe, so the throwing one comes first and
  // "op" no longer appears. The next one is added behind it.
  iap.onOperationComplete = Multicast<const IAP::OperationHandler&>(
      [](const IAP::OperationHandler&) { throw base::InvalidOperation("screen gone"); });
  iap.onOperationComplete += Multicast<const IAP::OperationHandler&>(
      [this](const IAP::OperationHandler&) { trace.push_back("second"); });
  InitStore();
  iap.TryBuy("com.ovy.ferrowind.freedom_pack");
  ASSERT_TRUE(Pump([&] { return !store->confirmations().empty() && Settled(); }));
  tokens = store->confirmations();
  EXPECT_EQ(trace.back(), "second");
  const auto* error = analytics->Last("iap_complete_error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::get<std::string>(error->params.at("iap")), "com.ovy.ferrowind.freedom_pack");
  EXPECT_EQ(std::get<std::string>(error->params.at("msg")), "screen gone");
  EXPECT_EQ(analytics->transactions().size(), 1u);
  EXPECT_EQ(Received()[0].countCode, 888);
}

TEST_F(PurchaseFlow, StoreIdOfTwoBundleRowsBuysTheFirstInTableOrder) {
  auto& bundles = *StaticDb::Instance().bundles;
  // Builds a bundle row with just an id and the shared store id; the other cells keep their
  // defaults.
  auto row = [](int32_t id) {
    ::StaticData::bundles b;
    b.id = Sql2Cs::Cell(id);
    b.store_id = Sql2Cs::Cell("frw.pack_twice");
    return b;
  };
  ::StaticData::AddRow(bundles, row(61));
  ::StaticData::AddRow(bundles, row(57));
  // The rows are added before the store is initialised, since the bundles' store ids are
  // registered as products at that point.
  ASSERT_TRUE(server->Start());
  Connect();
  InitStore();
  IAP::Instance().TryBuy("frw.pack_twice");
  ASSERT_TRUE(Pump([&] { return Received().size() == 1 && Settled(); }));
  NoteTokens();
  // The table belongs to a process-wide instance, so the rows are taken out again to keep them
  // from the product list of other tests.
  bundles.Remove(61);
  bundles.Remove(57);
  // The row with 61 was added before the one with 57, so the expected number shows that table
  // order decides and not the lower id.
  EXPECT_EQ(Received()[0].bundleId, 61);
  // The stand-in's own database has no such bundle: refused, and kept pending.
  EXPECT_FALSE(Received()[0].granted);
  EXPECT_TRUE(store->confirmations().empty());
  EXPECT_EQ(InFile().size(), 1u);
}

// Calls the hand-over directly with a hand-made product, because a purchase made through the store
// carries a transaction id.
TEST_F(PurchaseFlow, ReceiptWithoutATransactionIdSendsTheFixedOrderId) {
  ASSERT_TRUE(server->Start());
  Connect();
  Product p;
  p.definition.id = "frw.golds.micro";
  p.definition.storeSpecificId = "frw.golds.micro";
  p.receipt = R"({"Payload":"{\"json\":\"d\",\"signature\":\"s\"}"})";
  IAP::Receipt receipt;
  receipt.purchaseToken = "tok-no-transaction";
  // The product gets the same token as the receipt so that the destructor's log check covers it.
  p.purchaseToken = receipt.purchaseToken;
  tokens.push_back(p);
  EXPECT_TRUE(IAP::Instance().OnTransactionComplite({p}, receipt));
  ASSERT_TRUE(Pump([&] { return Received().size() == 1 && Settled(); }));
  EXPECT_EQ(Received()[0].orderId, "#AAAFC");
  EXPECT_EQ(Received()[0].token, "tok-no-transaction");
  EXPECT_EQ(Received()[0].countCode, 111);
  ASSERT_EQ(analytics->transactions().size(), 1u);
  // The payload is a string that holds JSON of its own, and its "json" and "signature" fields
  // become the two parts of the report.
  EXPECT_EQ(analytics->transactions()[0].receiptPurchaseData, "d");
  EXPECT_EQ(analytics->transactions()[0].signature, "s");
}

// An absent `data` or `signature` means that the parser must return null. Where `throws` is set,
// neither is looked at.
struct ReceiptCase {
  const char* receipt;
  bool throws;
  std::optional<std::string> data;
  std::optional<std::string> signature;
};

// A field missing from the payload gives null, while a field of the wrong type, such as "json":5,
// or a missing payload raises the error. In the first case two levels of escaping are removed to
// arrive at {"orderId":1}.
TEST(GooglePlayReceipt, ReadsThePayloadOrRaisesTheInvalidReceiptError) {
  const ReceiptCase cases[] = {
      {R"({"Store":"GooglePlay","Payload":"{\"json\":\"{\\\"orderId\\\":1}\",\"signature\":\"sig\"}"})",
       false, R"({"orderId":1})", "sig"},
      {R"({"Payload":"{\"signature\":\"sig\"}"})", false, std::nullopt, "sig"},
      {R"({"Payload":"{\"json\":\"d\"}"})", false, "d", std::nullopt},
      {R"({"Payload":"{}"})", false, std::nullopt, std::nullopt},
      {"not json", true, {}, {}},
      {"", true, {}, {}},
      {R"([1,2])", true, {}, {}},
      {R"({"Store":"GooglePlay"})", true, {}, {}},
      {R"({"Payload":"{broken"})", true, {}, {}},
      {R"({"Payload":7})", true, {}, {}},
      {R"({"Payload":"{\"json\":5}"})", true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receipt);
    // The outputs start with a value, so a missing field passes only if the parser sets it to null
    // and does not merely leave it alone.
    base::NullableString data = "old", signature = "old";
    if (c.throws) {
      EXPECT_THROW(IAP::ParseGooglePlayReceipt(c.receipt, data, signature),
                   platform::store::InvalidReceiptDataException);
      continue;
    }
    IAP::ParseGooglePlayReceipt(c.receipt, data, signature);
    // Null is checked separately because ValueOrEmpty would make it look like an empty string.
    EXPECT_EQ(data.IsNull(), !c.data.has_value());
    if (c.data) {
      EXPECT_EQ(data.ValueOrEmpty(), *c.data);
    }
    EXPECT_EQ(signature.IsNull(), !c.signature.has_value());
    if (c.signature) {
      EXPECT_EQ(signature.ValueOrEmpty(), *c.signature);
    }
  }
}

// The code may equal the amount granted, as with 80 for the smallest gems, or be a mere label, as
// with 111 for a pack worth 800 golds. VIP and bundle products give 0, since their requests do not
// rely on a count code.
TEST(IAPCatalogue, CountCodes) {
  EXPECT_EQ(IAP::CountCode("com.ovy.ferrowind.gems.ultrabox"), 14000);
  EXPECT_EQ(IAP::CountCode("com.ovy.ferrowind.gems.big2x"), 6500);
  EXPECT_EQ(IAP::CountCode("com.ovy.ferrowind.gems.micro"), 80);
  EXPECT_EQ(IAP::CountCode("frw.golds.ultrabox"), 116);
  EXPECT_EQ(IAP::CountCode("frw.golds.micro"), 111);
  EXPECT_EQ(IAP::CountCode("com.ovy.ferrowind.starter_pack"), 777);
  EXPECT_EQ(IAP::CountCode("com.ovy.ferrowind.freedom_pack"), 888);
  EXPECT_EQ(IAP::CountCode("vip_30"), 0);
  EXPECT_EQ(IAP::CountCode("frw.pack_santa"), 0);
}

}  // namespace
