// The account stand-in against a protocol-level client on loopback: login with an account from
// its own static database, the battle-server list, the ping report and the game request answered
// by the join event.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "protocol/events/AccountEvents.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/ops/LoginOp.h"
#include "protocol/ops/MatchOps.h"
#include "protocol/ops/ProgressOps.h"
#include "protocol/ops/SocialOps.h"
#include "staticdb/StaticDb.h"
#include "tests/standin/StandinTestSupport.h"
#include "tools/standin/AccountStandin.h"

namespace {

using MMO::Common::EGameRules;
using MMO::Common::ELoginType;
using MMO::Common::GameRequest;
using MMO::Common::Login;
using MMO::Common::ReturnCode;
using standin::AccountSettings;
using standin::AccountStandin;
using standin_test::TestClient;

class AccountStandinTest : public standin_test::StandinFixture {
 protected:
  // Null until StartServer has run. ConnectClient and the tests dereference it without a check, so
  // StartServer has to come first.
  std::unique_ptr<AccountStandin> server;

  void StartServer(std::shared_ptr<const StaticData::Data> data = nullptr) {
    AccountSettings settings;
    // Port 0 asks the system for a free port, so clients must take the real number from
    // server->Port().
    settings.port = 0;
    settings.connectionKey = key;
    settings.battleHost = "127.0.0.77";
    settings.data = std::move(data);
    server = std::make_unique<AccountStandin>(settings);
    ASSERT_TRUE(server->Start());
  }
  // Runs after the test body's local clients are gone and before the base fixture is torn down.
  // The null check covers a test that ended before it started a server.
  ~AccountStandinTest() override {
    if (server) server->Stop();
  }

  void ConnectClient(TestClient& client) {
    ASSERT_TRUE(client.Connect("127.0.0.1", server->Port(), key));
  }

  static Login::Request LoginRequest(const std::string& accessToken) {
    Login::Request request;
    request.m_accessGuid = accessToken;
    // Has to equal the server's data version; another string is answered with eINVALID_DB_VERSION.
    request.m_dataVersion = std::string(StaticData::Data::DATA_VERSION);
    request.m_platformId = 2;
    return request;
  }

  // Logs in over a connected client and records both tokens in the fixture's secrets. The
  // connection token is read only when it is present, because a refused login answers with a null
  // one. Callers assert the returned pointer before they use it.
  base::Ptr<Login::Response> LogIn(TestClient& client, const std::string& accessToken) {
    secrets.push_back(accessToken);
    auto response = client.Call<Login>(LoginRequest(accessToken));
    if (response && !response->m_strConnectionToken.IsNull())
      secrets.emplace_back(response->m_strConnectionToken.Value());
    return response;
  }
};

// Takes the whole login answer apart and checks that it is consistent in itself: every item id,
// vehicle id and weapon id is followed to its row in the process-wide database.
TEST_F(AccountStandinTest, LogsInWithACompleteAccountFromItsOwnDatabase) {
  StartServer();
  TestClient client;
  ConnectClient(client);
  const auto response = LogIn(client, "device-token-1");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->m_eLoginType, ELoginType::eNORMAL);
  EXPECT_GT(response->m_iAccontId, 0);
  EXPECT_FALSE(response->m_strConnectionToken.IsNullOrEmpty());
  EXPECT_FALSE(response->m_strUserName.IsNullOrEmpty());
  EXPECT_EQ(response->m_clanId, -1);
  ASSERT_TRUE(response->m_sales);
  ASSERT_TRUE(response->m_friends);
  ASSERT_TRUE(response->m_vehicles);
  ASSERT_TRUE(response->m_equip);

  const auto& db = StaticDb::Instance();
  int vehicles = 0;
  // Despite its name the map holds vehicles and weapons together, keyed by item id. An entry with
  // m_vehicleId of 0 or more is a vehicle, the others are weapons, and the database row made from
  // an entry must leave the column of the other kind null.
  for (const auto& [itemId, item] : *response->m_vehicles) {
    const auto row = item->ToDbItem(itemId);
    if (item->m_vehicleId >= 0) {
      ++vehicles;
      EXPECT_TRUE(db.vehicle->ContainsKey(item->m_vehicleId));
      // Together with the count of exactly 1 after the loop, this means the account owns one
      // vehicle and that it is the selected one.
      EXPECT_EQ(item->m_vehicleId, response->m_iSelectedVechicleId);
      EXPECT_TRUE(row->weapon_id->IsNull());
    } else {
      EXPECT_TRUE(row->vehicle_id->IsNull());
      // Fatal, because the slot check further down fetches weapon rows by these ids.
      ASSERT_TRUE(db.weapon->ContainsKey(item->m_weaponId));
    }
  }
  EXPECT_EQ(vehicles, 1);
  // Every equipped item is an owned weapon of the slot it is equipped in.
  EXPECT_GE(response->m_equip->size(), 3u);
  // The equipment maps a slot type to an item id, not to a weapon id. The check therefore goes
  // from item id to owned item, from there to the weapon row, and compares that row's slot type
  // with the key.
  for (const auto& [slot, itemId] : *response->m_equip) {
    base::Ptr<MMO::Common::SItemInfo> item;
    // Fatal, since item would otherwise stay null and be dereferenced on the next line.
    ASSERT_TRUE(response->m_vehicles->TryGetValue(itemId, item)) << "item " << itemId;
    const auto weapon = db.weapon->at(item->m_weaponId);
    EXPECT_EQ(weapon->weapon_slot_type_id->Value(), slot);
  }
}

TEST_F(AccountStandinTest, KeepsOneAccountPerAccessTokenWithAFreshConnectionToken) {
  StartServer();
  // Separate connections, so the second login with token-a arrives while the first client is still
  // connected.
  TestClient first, second, other;
  ConnectClient(first);
  ConnectClient(second);
  ConnectClient(other);
  const auto a = LogIn(first, "token-a");
  const auto again = LogIn(second, "token-a");
  const auto b = LogIn(other, "token-b");
  ASSERT_TRUE(a && again && b);
  EXPECT_EQ(again->m_iAccontId, a->m_iAccontId);
  EXPECT_NE(again->m_strConnectionToken.Value(), a->m_strConnectionToken.Value());
  EXPECT_NE(b->m_iAccontId, a->m_iAccontId);
  // The battle side accepts the latest connection token only.
  auto& tickets = *server->TicketBook();
  // The second login's token passes for the account. The first login's token no longer does,
  // although it belonged to the same account, and the valid token fails for the other account, so
  // a ticket is bound to one account and replaced by the next login.
  EXPECT_TRUE(tickets.Check(a->m_iAccontId, std::string(again->m_strConnectionToken.Value())));
  EXPECT_FALSE(tickets.Check(a->m_iAccontId, std::string(a->m_strConnectionToken.Value())));
  EXPECT_FALSE(tickets.Check(b->m_iAccontId, std::string(again->m_strConnectionToken.Value())));
}

// Changes one field of a valid login per case and checks three things: the reason given, that no
// account id or token leaks into the answer, and that the connection remains logged out.
TEST_F(AccountStandinTest, RefusesLoginsItCannotServe) {
  struct Case {
    const char* name;
    std::function<void(Login::Request&)> change;
    ELoginType answer;
  };
  const Case cases[] = {
      {"other protocol", [](Login::Request& r) { r.m_protocol = "OV1002"; },
       ELoginType::ePROTOCOL_ERROR},
      {"other database", [](Login::Request& r) { r.m_dataVersion = "1.1.2000 0:00:00"; },
       ELoginType::eINVALID_DB_VERSION},
      {"no access token", [](Login::Request& r) { r.m_accessGuid = base::NullableString(); },
       ELoginType::eFAULED},
      {"empty access token", [](Login::Request& r) { r.m_accessGuid = ""; }, ELoginType::eFAULED},
  };
  StartServer();
  // Each case gets its own client, so no state from an earlier connection can influence the
  // answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client;
    ConnectClient(client);
    auto request = LoginRequest("refused-token");
    secrets.push_back("refused-token");
    c.change(request);
    const auto response = client.Call<Login>(request);
    ASSERT_TRUE(response);
    // The refusal is an ordinary login response whose type names the reason, which is why Call
    // still returns an object here.
    EXPECT_EQ(response->m_eLoginType, c.answer);
    EXPECT_EQ(response->m_iAccontId, 0);
    EXPECT_TRUE(response->m_strConnectionToken.IsNull());
    // Still not logged in.
    const auto list = client.Response(client.Send<MMO::Common::Cl2Rc_GetGameServersList>({}));
    ASSERT_TRUE(list);
    // The server list is served only after login, so this return code shows that the refused
    // attempt did not log the connection in.
    EXPECT_EQ(list->returnCode, ReturnCode::InvalidOperation);
  }
}

TEST_F(AccountStandinTest, AnswersMatchMakingOnlyAfterLogin) {
  StartServer();
  TestClient client;
  ConnectClient(client);
  struct Case {
    const char* name;
    // Each operation is a different template type, so the cases hide the send behind a closure
    // that returns the request id. Nothing is sent until the loop calls it, which keeps the
    // requests one at a time.
    std::function<int32_t()> send;
    ReturnCode before;
  };
  const Case cases[] = {
      {"server list", [&] { return client.Send<MMO::Common::Cl2Rc_GetGameServersList>({}); },
       ReturnCode::InvalidOperation},
      {"ping report", [&] { return client.Send<MMO::Common::Cl2Rc_UpdateGameServersInfo>({}); },
       ReturnCode::InvalidOperation},
      {"game request", [&] { return client.Send<GameRequest>({}); }, ReturnCode::InvalidOperation},
      {"an operation it does not serve", [&] { return client.Send<MMO::Common::EnterToWorld>({}); },
       ReturnCode::OperationNotSupported},
  };
  // An operation that needs a login answers InvalidOperation, while one this server does not serve
  // at all answers OperationNotSupported even before login.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = client.Response(c.send());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, c.before);
    EXPECT_FALSE(answer->hasParameters);
  }
  // The refused game request must not have triggered a join either.
  EXPECT_TRUE(client.Events<MMO::Common::Rc2Cl_JoinGame>().empty());
}

TEST_F(AccountStandinTest, ListsTheBattleServerTakesPingsAndSendsTheClientToIt) {
  StartServer();
  TestClient client;
  ConnectClient(client);
  const auto login = LogIn(client, "match-token");
  ASSERT_TRUE(login);

  const auto list = client.Call<MMO::Common::Cl2Rc_GetGameServersList>({});
  ASSERT_TRUE(list && list->m_servers);
  ASSERT_EQ(list->m_servers->size(), 1u);
  EXPECT_EQ(list->m_servers->begin()->second.Value(), "127.0.0.77");

  MMO::Common::Cl2Rc_UpdateGameServersInfo::Request pings;
  // The map has to be allocated before Add. Its key is the one the server listed, so the stored
  // ping can be looked up under the same key below.
  pings.m_serversInfo = base::New<base::OrderedMap<std::string, int32_t>>();
  pings.m_serversInfo->Add(list->m_servers->begin()->first, 37);
  ASSERT_TRUE(client.Call<MMO::Common::Cl2Rc_UpdateGameServersInfo>(pings));
  const auto account = server->State().AccountOf("match-token");
  // Reads the server's own copy of the account inside WithAccount and hands back the stored ping,
  // which must be the 37 reported above.
  EXPECT_EQ(server->State().WithAccount(*account,
                                        [&](standin::StandinAccount& a) {
                                          return a.serverPings.at(list->m_servers->begin()->first);
                                        }),
            37);

  // A cancelled request sends nobody anywhere; a request is answered, then the join follows.
  GameRequest::Request cancel;
  // Sent ahead of the real request: if a cancellation led to a join, two join events would arrive
  // and the check for exactly one would fail.
  cancel.m_cancelRequest = true;
  ASSERT_TRUE(client.Call<GameRequest>(cancel));
  GameRequest::Request request;
  request.m_iVehicleId = login->m_iSelectedVechicleId;
  request.m_gameRules = EGameRules::DEATHMATCH;
  // Send is used here because its id is needed later, to find the matching answer among the
  // recorded calls and in the log line.
  const int32_t id = client.Send<GameRequest>(request);
  ASSERT_TRUE(client.WaitEvents<MMO::Common::Rc2Cl_JoinGame>(1));
  const auto joins = client.Events<MMO::Common::Rc2Cl_JoinGame>();
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins.front()->m_host.Value(), "127.0.0.77");
  EXPECT_EQ(joins.front()->m_gameRules, EGameRules::DEATHMATCH);
  EXPECT_FALSE(joins.front()->m_levelName.IsNullOrEmpty());
  // The answer came before the event.
  const auto calls = client.listener->calls;
  // calls.size() stands for not found. With the answer at index 4 and the event at 5 the
  // comparison holds; an answer that was never recorded leaves answerAt at the end, where it
  // cannot be less than eventAt.
  size_t answerAt = calls.size(), eventAt = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    // Earlier answers on this connection carry other ids, so only the one to the real request
    // counts.
    if (calls[i].kind == standin_test::ListenerCall::Kind::Response && calls[i].id == id)
      answerAt = i;
    if (calls[i].kind == standin_test::ListenerCall::Kind::Event && eventAt == calls.size())
      eventAt = i;
  }
  EXPECT_LT(answerAt, eventAt);
  EXPECT_EQ(calls[answerAt].returnCode, ReturnCode::Ok);
  // The line is searched by request id, so the line of the cancelled request cannot satisfy it.
  EXPECT_FALSE(log->LinesWith("ACCOUNT: GameRequest id:" + std::to_string(id) + " -> Ok").empty());
}

TEST_F(AccountStandinTest, ServesFromItsPrivateDatabase) {
  // A database whose first playable vehicle is gone: the stand-in picks the next one, while the
  // process-wide database still has it.
  auto data = std::make_shared<StaticData::Data>();
  // Has to come before the kit is chosen and the row removed, as both work on the loaded tables.
  data->Init();
  // The choice made from the full tables. Removing exactly this vehicle forces the server to a
  // different one.
  const auto kit = standin::ChooseStarterKit(*data);
  // Done before the server starts, because from then on the server holds the same tables as shared
  // const data.
  ASSERT_TRUE(data->vehicle->Remove(kit.vehicleId));
  StartServer(data);
  TestClient client;
  ConnectClient(client);
  const auto login = LogIn(client, "private-db-token");
  ASSERT_TRUE(login);
  EXPECT_NE(login->m_iSelectedVechicleId, kit.vehicleId);
  EXPECT_TRUE(data->vehicle->ContainsKey(login->m_iSelectedVechicleId));
  EXPECT_TRUE(StaticDb::Instance().vehicle->ContainsKey(kit.vehicleId));
}

TEST_F(AccountStandinTest, RefusesClientsWithAnotherKey) {
  StartServer();
  TestClient client;
  // Connects through the peer directly, since ConnectClient expects success. A true result means
  // only that the attempt has begun; the refusal arrives later as a disconnect, so the client has
  // to be pumped to see it.
  ASSERT_TRUE(client.peer->Connect("127.0.0.1", server->Port(), key + "-other"));
  ASSERT_TRUE(client.Pump([&] { return client.Disconnected(); }));
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(server->ConnectedClients(), 0);
}

TEST_F(AccountStandinTest, RefusesToEndABoxOpeningWhenNoneRuns) {
  // Found by fuzzing: slot -1 matched "no box opening" and indexed the slots at -1.
  StartServer();
  TestClient client;
  ConnectClient(client);
  // The login must succeed first. Without it an InvalidOperation could simply mean that the client
  // is not logged in.
  ASSERT_TRUE(LogIn(client, "device-token-boxes"));
  using MMO::Common::Cl2Rc_TryEndOpenBox;
  // Runs eight combinations, each slot with and without money. No opening was started for this
  // account, so the answer is the same whatever the slot or the payment.
  for (const bool useMoney : {true, false}) {
    for (const int32_t slot : {-1, 0, 3, 4}) {
      SCOPED_TRACE(std::to_string(slot) + (useMoney ? " with money" : ""));
      Cl2Rc_TryEndOpenBox::Request request;
      request.m_boxSlotIndex = slot;
      request.m_useMoney = useMoney;
      const auto answer = client.Response(client.Send<Cl2Rc_TryEndOpenBox>(request));
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->returnCode, ReturnCode::InvalidOperation);
    }
  }
}

}  // namespace
