// The account client against the account stand-in on loopback: connect, log in with the stored
// token, refusals, the events the stand-in pushes and a lost connection. The stand-in keeps its
// own static database; the client's is the process-wide one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/Login.h"
#include "client/Peer.h"
#include "client/Rc.h"
#include "game/LocalStorage.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetKey.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/events/EventEnums.h"
#include "staticdb/StaticDb.h"
#include "tests/client/AccountTestSupport.h"
#include "tools/standin/AccountStandin.h"

namespace client_test {
namespace {

using namespace MMO::Common;
using Reseption::ERcConnectState;
using Reseption::Rc;
using Reseption::Operations::Login;

// The account stand-in, keeping the session of each client it admits.
class Standin : public standin::AccountStandin {
 public:
  using AccountStandin::AccountStandin;

  // Gives the newest session, or null while no client has been admitted. The lock is shared with
  // CreatePeer, so a test can poll this while a connection is being made.
  std::shared_ptr<standin::AccountSession> LastSession() {
    std::lock_guard lock(m_mutex);
    return m_sessions.empty() ? nullptr : m_sessions.back();
  }

 protected:
  base::Ptr<MMO::Network::PeerBase> CreatePeer(const MMO::Network::InitRequest& request) override {
    auto peer = AccountStandin::CreatePeer(request);
    std::lock_guard lock(m_mutex);
    m_sessions.push_back(std::dynamic_pointer_cast<standin::AccountSession>(peer.shared()));
    return peer;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::shared_ptr<standin::AccountSession>> m_sessions;
};

class AccountStandinTest : public RcFixture {
 protected:
  // The network configuration goes in before either side is built, and both sides get the same
  // key. Each side logs to its own logger, and ExpectInNoLogLine goes through both.
  AccountStandinTest() {
    config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = netLog;
    config->m_connectionKey = key;
    MMO::Network::NetCore::InitLibriry(config);
    standin::AccountSettings s;
    s.connectionKey = key;
    s.logger = standinLog;
    server = std::make_unique<Standin>(s);
  }
  ~AccountStandinTest() override {
    if (peer) peer->Stop();
    server.reset();
    MMO::Network::NetCore::InitLibriry(nullptr);
  }

  void Connect() {
    ASSERT_TRUE(server->Start());
    settings->SetServerPort(server->Port());
    peer = base::New<Peer>(rc, true);
    ASSERT_TRUE(rc->Init(peer));
    ASSERT_TRUE(Pump([&] { return rc->ConnectState() == ERcConnectState::CONNECT; }));
    ASSERT_TRUE(
        platform::net::testing::WaitUntil([&] { return server->LastSession() != nullptr; }));
  }

  // Update runs before each look at done, so changes and callbacks that Update delivers are seen
  // in the same round.
  bool Pump(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      rc->Update();
      return done();
    });
  }

  // Logs in with `token` the way the start screen does and waits for the answer.
  base::Ptr<Login::Handler> LogIn(const std::string& token) {
    // An outcome left from an earlier login would end the wait at once.
    results.clear();
    auto handler = Login::SendRequest(*rc, token, "", Platform::ANDROID,
                                      [&](const auto&, EOpRet ret) { results.push_back(ret); });
    // EXPECT is used because ASSERT cannot return from a function that has a result. The handler
    // is returned so that tests can read the answer from it.
    EXPECT_TRUE(Pump([&] { return !results.empty(); }));
    return handler;
  }

  // Pushes the event from the stand-in's side of the connection, followed by one the account
  // client does not handle; once that one's error line is logged, the first has been handled.
  void Push(const Data& record) {
    auto session = server->LastSession();
    ASSERT_TRUE(session);
    // Taken before anything is sent, so the marker's error line is sure to count as new.
    const size_t before = engineLog.Messages(engine::LogType::Error).size();
    ASSERT_TRUE(session->SendEvent(record));
    Sv2Cl_ShowEmoji marker;
    ASSERT_TRUE(session->SendEvent(marker));
    ASSERT_TRUE(Pump([&] { return engineLog.Messages(engine::LogType::Error).size() > before; }));
  }

  // Goes through the network logs of both sides and the engine's log, and looks for the connection
  // key as well. secret must not be empty, since find reports an empty string in any line.
  void ExpectInNoLogLine(const std::string& secret) {
    std::vector<std::string> lines;
    for (const auto& l : netLog->Lines()) lines.push_back(l.text);
    for (const auto& l : standinLog->Lines()) lines.push_back(l.text);
    for (const auto& e : engineLog.Entries()) lines.push_back(e.message);
    for (const auto& line : lines) {
      EXPECT_EQ(line.find(key), std::string::npos) << line;
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }

  std::string key = MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath());
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> standinLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  std::unique_ptr<Standin> server;
  base::Ptr<Peer> peer;
  std::vector<EOpRet> results;
};

TEST_F(AccountStandinTest, LogsInWithTheStoredTokenAndHoldsWhatTheStandinSent) {
  Core::LocalStorage storage;
  storage.m_accessToken = "6c0a2f4e-8d1b-4a3c-9e5f-7b2d4c6e8a1f";
  storage.Save();
  Core::LocalStorage loaded;
  loaded.Load();
  // Subscribed before Connect, so the change lines and the holder's callbacks land in one trace in
  // the order they happen.
  TraceChangeEvents(*rc, trace);
  Connect();
  auto handler = LogIn(loaded.m_accessToken);
  ASSERT_EQ(results, (std::vector<EOpRet>{EOpRet::SUCCESS}));
  ASSERT_EQ(handler->Response()->m_eLoginType, ELoginType::eNORMAL);

  const auto account = server->State().AccountOf(loaded.m_accessToken);
  const auto& sent = *handler->Response();
  // Both change lines end in stored=0 or have it before the item note: the events are raised while
  // the model still holds the old value, and the gold one before there is an item list. OnLogining
  // comes last, after the change events.
  EXPECT_EQ(*trace, (std::vector<std::string>{
                        "OnConnect",
                        "Gold:0>" + std::to_string(account->golds) + " stored=0 items=none",
                        "Money:0>" + std::to_string(account->money) + " stored=0",
                        "OnLogining:" + std::to_string(account->id) + ":" +
                            sent.m_strConnectionToken.ValueOrEmpty(),
                    }));
  EXPECT_EQ(rc->AccountId, account->id);
  EXPECT_EQ(rc->UserName, std::string_view(account->userName));
  EXPECT_EQ(rc->Golds(), account->golds);
  EXPECT_EQ(rc->Money(), account->money);
  EXPECT_EQ(rc->Xp(), account->xp);
  EXPECT_EQ(rc->SelectedVechicleId, account->selectedVehicleId);
  // The model keeps the connection token from the answer, not the stored token that was sent.
  EXPECT_EQ(rc->Token, sent.m_strConnectionToken);
  EXPECT_EQ(rc->ClanId, -1);
  ASSERT_TRUE(rc->Items);
  ASSERT_EQ(rc->Items->size(), account->items.size());
  size_t i = 0;
  for (const auto& [itemId, item] : account->items) {
    const auto& row = *(*rc->Items)[i++];
    EXPECT_EQ(row.id->Value(), itemId);
    EXPECT_EQ(SItemInfo(row), item) << itemId;
  }
  for (const auto& [slot, itemId] : account->equip)
    EXPECT_EQ(rc->TryGetEquipSlotValue(static_cast<Rc::EWeaponSlotType>(slot)), itemId);
  // The loop above proves that the expected slots are there; equal sizes rule out extra ones.
  EXPECT_EQ(rc->Equip->size(), account->equip.size());
  ASSERT_TRUE(rc->Friends);
  EXPECT_TRUE(rc->Friends->empty());
  ExpectInNoLogLine(loaded.m_accessToken);
}

// Each case spoils one field of an otherwise good request. The handler is filled in by hand, since
// Login::SendRequest builds and sends in one step and leaves no moment to alter the request.
TEST_F(AccountStandinTest, RefusedLoginsLeaveTheAccountEmpty) {
  struct Case {
    const char* name;
    std::function<void(Login::Request&)> spoil;
    ELoginType type;
  };
  const Case cases[] = {
      {"protocol", [](Login::Request& r) { r.m_protocol = "OV0999"; }, ELoginType::ePROTOCOL_ERROR},
      {"database", [](Login::Request& r) { r.m_dataVersion = "1.1.2000 0:00:00"; },
       ELoginType::eINVALID_DB_VERSION},
      {"token", [](Login::Request& r) { r.m_accessGuid = ""; }, ELoginType::eFAULED},
  };
  Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    auto handler = base::New<Login::Handler>(*rc);
    auto& request = *handler->Request();
    request.m_accessGuid = "token-1";
    request.m_dataVersion = base::NullableString(::StaticData::Data::DATA_VERSION);
    c.spoil(request);
    ASSERT_TRUE(rc->RequestOperation(
        EType::Login, handler, [&](const auto&, EOpRet ret) { results.push_back(ret); }, true));
    ASSERT_TRUE(Pump([&] { return !results.empty(); }));
    // A refused login is still an answered operation, so the outcome is SUCCESS and the refusal
    // shows in the login type alone.
    EXPECT_EQ(results, (std::vector<EOpRet>{EOpRet::SUCCESS}));
    EXPECT_EQ(handler->Response()->m_eLoginType, c.type);
    EXPECT_EQ(rc->AccountId, 0);
    EXPECT_EQ(rc->Golds(), 0);
    EXPECT_FALSE(rc->Items);
    EXPECT_FALSE(rc->Friends);
    // The equipment map exists and stays empty without a login, whereas the item and friend lists
    // stay null until one is accepted.
    ASSERT_TRUE(rc->Equip);
    EXPECT_TRUE(rc->Equip->empty());
    EXPECT_FALSE(rc->ClanInfo);
  }
  EXPECT_EQ(*trace, (std::vector<std::string>{"OnConnect"}));
}

TEST_F(AccountStandinTest, ALostConnectionClearsOnlyTheSquad) {
  Connect();
  LogIn("token-2");
  // A squad has to exist before its loss can be seen. The create command with the player's own id
  // makes one through a pushed event.
  Rc2Cl_ChangeGroupState create;
  create.m_state = static_cast<uint8_t>(EGroupStateCommand::eCREATE_GROUP);
  create.m_accId = rc->AccountId;
  Push(create);
  ASSERT_TRUE(rc->Group);
  const int32_t golds = rc->Golds();
  // The pointer is kept to show later that the list is still the same object, not an equal copy or
  // a reload.
  const auto items = rc->Items;
  server->Stop();
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == ERcConnectState::DISCONNECT; }));
  EXPECT_EQ(trace->back(), "OnDisconnect:Disconnect");
  EXPECT_FALSE(rc->Group);
  EXPECT_EQ(rc->Golds(), golds);
  EXPECT_EQ(rc->Items.get(), items.get());
  EXPECT_NE(rc->AccountId, 0);
}

// The live tables of the process-wide database are put back afterwards.
template <class R>
struct SavedTable {
  // rows is a full copy of the table as it stands, made before any event can change it. The test
  // also takes its expected sizes from it.
  explicit SavedTable(::StaticData::TableRef<R> t) : table(t), rows(*t) {}
  // Writes into the live table in place, and runs as well when an ASSERT leaves the test early.
  ~SavedTable() { *table = rows; }
  ::StaticData::TableRef<R> table;
  ::StaticData::Table<R> rows;
};

// The cases run in order on one login and their changes add up. The clan step must stay last
// because it ends the connection.
TEST_F(AccountStandinTest, EachPushedEventChangesTheModelAsItShould) {
  ::StaticData::Data& db = StaticDb::Instance();
  SavedTable<::StaticData::weapon> weapons{db.weapon};
  SavedTable<::StaticData::bullet> bullets{db.bullet};
  SavedTable<::StaticData::interactor> interactors{db.interactor};
  Connect();
  LogIn("token-3");
  ASSERT_TRUE(rc->Items && !rc->Items->empty());
  const int32_t firstItem = (*rc->Items)[0]->id->Value();
  // Each listener adds one line naming its event, so the loop below can tell which event was
  // raised and how often.
  std::vector<std::string> raised;
  rc->OnRequestJoinGame.Add([&](const base::NullableString& host, const auto&, EGameRules) {
    raised.push_back("join " + host.ValueOrEmpty());
  });
  rc->OnAddFriendRequest.Add(
      [&](const auto& r) { raised.push_back("friend? " + r->m_senderName.ValueOrEmpty()); });
  rc->OnGroupRequest.Add(
      [&](const auto& r) { raised.push_back("squad? " + std::to_string(r->m_accId)); });
  rc->OnChatMessageResponce.Add(
      [&](const auto& m) { raised.push_back("chat " + m.m_strMessage.ValueOrEmpty()); });
  rc->OnChangeFriendState.Add(
      [&](const auto& r) { raised.push_back("friend " + std::to_string(r->m_friendId)); });
  rc->OnChangeGroupState.Add([&](const auto&) { raised.push_back("squad"); });
  rc->OnChangeItemUpgrade.Add(
      [&](const auto& r) { raised.push_back("upgrade " + std::to_string(r->m_itemId)); });
  rc->OnServerQuestionTask.Add(
      [&](const auto& q) { raised.push_back("question " + q->m_guid.ValueOrEmpty()); });

  struct Case {
    const char* name;
    std::function<base::Ptr<Data>()> record;
    std::function<void()> check;
    std::string raised;  // the line the event adds, or empty
  };
  const Case cases[] = {
      {"join",
       [] {
         auto r = base::New<Rc2Cl_JoinGame>();
         r->m_host = "127.0.0.9";
         return r;
       },
       [] {}, "join 127.0.0.9"},
      {"sale",
       [] {
         auto r = base::New<Rc2Cl_StartSale>();
         r->m_saleToken = "s-1";
         r->m_vehicleId = 3;
         return r;
       },
       [&] {
         ASSERT_TRUE(rc->SalesInfo);
         EXPECT_EQ(rc->SalesInfo->token, "s-1");
       },
       ""},
      {"chat",
       [] {
         auto r = base::New<Rc2Cl_ChatMessage>();
         r->m_channelId = 4;
         r->m_message = "gg";
         return r;
       },
       [&] {
         EXPECT_EQ(rc->GetChatMessages(4)->size(), 1u);
         EXPECT_EQ(rc->NotReadedMessages().count(4), 1u);
       },
       "chat gg"},
      {"friend request",
       [] {
         auto r = base::New<Rc2Cl_AddFriendRequest>();
         r->m_senderName = "Dee";
         return r;
       },
       [] {}, "friend? Dee"},
      {"friend change",
       [] {
         auto r = base::New<Rc2Cl_ChangeFriendState>();
         r->m_friendId = 88;
         r->m_friend = true;
         r->m_name = "Eve";
         return r;
       },
       [&] {
         // The list must hold exactly one entry afterwards, so this change adds a friend instead
         // of altering one.
         ASSERT_EQ(rc->Friends->size(), 1u);
         EXPECT_EQ((*rc->Friends)[0]->m_id, 88);
       },
       "friend 88"},
      {"squad change",
       [&] {
         auto r = base::New<Rc2Cl_ChangeGroupState>();
         r->m_state = static_cast<uint8_t>(EGroupStateCommand::eCREATE_GROUP);
         r->m_accId = rc->AccountId;
         return r;
       },
       [&] {
         ASSERT_TRUE(rc->Group);
         EXPECT_EQ(rc->Group->Members()[0]->accountId, rc->AccountId);
       },
       "squad"},
      {"squad invitation",
       [] {
         auto r = base::New<Rc2Cl_GroupRequest>();
         r->m_accId = 91;
         return r;
       },
       [] {}, "squad? 91"},
      {"item upgrade",
       [&] {
         auto r = base::New<Rc2Cl_ChangeItemUpgrade>();
         r->m_itemId = firstItem;
         r->m_upgradeArmor = 3;
         return r;
       },
       [&] { EXPECT_EQ(rc->FindItem(firstItem)->upgrade_armor->Value(), 3); },
       "upgrade " + std::to_string(firstItem)},
      {"database update",
       [] {
         auto r = base::New<Rc2Cl_UpdateStaticDb>();
         // A null table means no change for it, while a table that is present replaces the live
         // one.
         r->m_replication->bullet = nullptr;
         r->m_replication->interactor = nullptr;
         r->m_replication->vehicle = nullptr;
         for (int32_t id : {1, 2}) {
           ::StaticData::weapon w;
           w.id = Cell(id);
           ::StaticData::AddRow(*r->m_replication->weapon, w);
         }
         return r;
       },
       [&] {
         // Two rows were sent, so exactly two must remain; the bullet and interactor tables keep
         // their saved sizes.
         EXPECT_EQ(db.weapon->size(), 2u);
         EXPECT_TRUE(db.weapon->ContainsKey(1) && db.weapon->ContainsKey(2));
         EXPECT_EQ(db.bullet->size(), bullets.rows.size());
         EXPECT_EQ(db.interactor->size(), interactors.rows.size());
       },
       ""},
      {"question",
       [] {
         auto r = base::New<Rc2Cl_QuestionTask>();
         r->m_guid = "q-9";
         return r;
       },
       [&] {
         ASSERT_TRUE(rc->Tasks);
         EXPECT_EQ(rc->Tasks->size(), 1u);
       },
       "question q-9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = raised.size();
    // Push returns once the event has been handled, so check and the count of raised lines need no
    // wait of their own.
    Push(*c.record());
    c.check();
    if (!c.raised.empty()) {
      // Exactly one new line is expected, so an event that raises its listener twice or sets off
      // another one fails here.
      ASSERT_EQ(raised.size(), before + 1);
      EXPECT_EQ(raised.back(), c.raised);
    } else {
      EXPECT_EQ(raised.size(), before);
    }
  }

  // The clan: the player has none, so a named clan ends the connection.
  ASSERT_EQ(rc->ClanId, -1);
  // Push is not used here: the connection ends on this event, so its marker might never be
  // handled.
  auto session = server->LastSession();
  Rc2Cl_UpdateClanInfo clan;
  clan.m_clanId = 12;
  ASSERT_TRUE(session->SendEvent(clan));
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == ERcConnectState::DISCONNECT; }));
  EXPECT_EQ(rc->ClanId, -1);
  EXPECT_EQ(trace->back(), "OnDisconnect:Disconnect");
}

}  // namespace
}  // namespace client_test
