// The battle client's connection states over a scripted battle server on loopback: the battle
// port and key, refused requests, connect, loss and end of the connection, a connect that cannot
// start, refused input, safe lifetimes inside its own calls, and the item registry.

#include "client/NetGame.h"

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "client/GameStates.h"
#include "client/Item.h"
#include "platform/net/testing/Wait.h"
#include "staticdb/StaticDb.h"
#include "tests/client/BattleTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EItemType;
using MMO::Common::EType;
using MMO::Network::StatusCode;

// Compares whole lines, so a caller gives the full text of the log line; a fragment finds nothing.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The secret check sits in TearDown so that each test of this fixture gets it, even one whose body
// an ASSERT has cut short.
class NetGameTest : public BattleFixture {
 protected:
  void TearDown() override { ExpectSecretsInNoLogLine(); }
};

// A peer whose connection manager cannot start.
class RefusingPeer : public Peer {
 public:
  using Peer::Peer;
  // Returns without calling the base, so no dial begins and the failure comes back to the caller
  // at once instead of through a later status change.
  bool Connect(const std::string&, int, const std::string&) override { return false; }
};

// A client that has not been given a peer reads 9999 as its ping. SendRequest still returns a
// handler for a refused request, so a non-null handler does not mean that anything was sent.
TEST_F(NetGameTest, FreshClientIsDisconnectedAndSendsNothing) {
  EXPECT_EQ(game->State(), GameState::Disconnected);
  EXPECT_EQ(game->PingTime(), 9999);
  EXPECT_EQ(NetGame::Instance(), game);
  auto handler = Operations::Cl2Sv_Jump::SendRequest(*game);
  EXPECT_NE(handler, nullptr);
  EXPECT_TRUE(listener->debugLines.empty()) << "no peer: refused without a line";
  EXPECT_TRUE(listener->calls.empty());
}

TEST_F(NetGameTest, InitDialsTheBattlePortWithTheKeyAndRefusesRequestsUntilConnected) {
  // A port other than 5140 in the settings shows that Init does not dial the one found there: with
  // 5141 in use the client would miss the server and the wait for Connected below would run out.
  settings->SetServerPort(5141);
  StartServer();
  peer = base::New<Peer>(game, false);
  ASSERT_TRUE(game->Init(peer));
  EXPECT_EQ(game->State(), GameState::WaitForConnect);
  EXPECT_TRUE(engineLog.Contains("Connect to game server: " + address));

  // Has to come before the first Pump, while the state is still WaitForConnect. With a peer
  // present the refusal writes a line, unlike that of a fresh client.
  Operations::Move::SendRequest(*game, 0.03f, engine::Vector3(1, 2, 3), 0);
  EXPECT_EQ(listener->debugLines, std::vector<std::string>{"Invalid operation request! Move"});

  ASSERT_TRUE(Pump([&] { return game->State() == GameState::Connected; }));
  EXPECT_EQ(server.Clients().size(), 1u) << "admitted on 5140 with the key";
  EXPECT_EQ(server.Rejected(), 0u);
  // The exact list shows that the refused move caused no listener call of its own.
  EXPECT_EQ(listener->calls, std::vector<std::string>{"OnConnect"});
  EXPECT_EQ(listener->debugLines.back(), "Logining...");
  EXPECT_TRUE(engineLog.Contains("WaitingForConnect::OnStatusChanged - Connect"));
  EXPECT_TRUE(Requests().empty()) << "the refused move was never sent";
}

TEST_F(NetGameTest, ConnectedStateRegistersEveryBattleOperationInOrder) {
  Connect();
  auto& manager = game->OpManager();
  // Register returns false for an operation the manager already holds, so offering each one again
  // tests its presence without a lookup.
  for (const auto& extra : Operations::MakeBattleOperations())
    EXPECT_FALSE(manager.Register(extra)) << base::EnumName(extra->OpType()) << " is registered";
  // The counter-check: an operation outside the battle set is accepted, so the refusals above do
  // come from earlier registration.
  EXPECT_TRUE(manager.Register(base::New<MMO::Common::ExitWorld>())) << "not a client operation";
  // The order is part of the check. OperationCodes() and MakeBattleOperations() must both match
  // this list position by position, from EnterToWorld at index 0 to Cl2Sv_TrySelectSpawnPoint at
  // index 17, so a new operation needs the same place in all three.
  const std::vector<EType> expected = {EType::EnterToWorld,
                                       EType::Move,
                                       EType::LookToPoint,
                                       EType::TryAttack,
                                       EType::CreateExplosion,
                                       EType::GetProperties,
                                       EType::TryPickUp,
                                       EType::Cl2Sv_AiRequest,
                                       EType::Cl2Sv_EquipWeapon,
                                       EType::Cl2Sv_ChangeWeaponState,
                                       EType::Cl2Sv_TryChangeVehicle,
                                       EType::Cl2Sv_TrySpawn,
                                       EType::Cl2Sv_SendEmojiMessage,
                                       EType::Cl2Sv_Jump,
                                       EType::Cl2Sv_ChangeActiveWeapon,
                                       EType::Cl2Sv_SendGameRulesEvent,
                                       EType::Cl2Sv_DropWeapon,
                                       EType::Cl2Sv_TrySelectSpawnPoint};
  const auto& codes = GameStates::Connected::OperationCodes();
  EXPECT_EQ(std::vector<EType>(codes.begin(), codes.end()), expected);
  const auto operations = Operations::MakeBattleOperations();
  // Must be fatal, since the loop below indexes `expected` by the size of `operations`.
  ASSERT_EQ(operations.size(), expected.size());
  for (size_t i = 0; i < operations.size(); ++i) EXPECT_EQ(operations[i]->OpType(), expected[i]);
}

TEST_F(NetGameTest, LostConnectionTellsTheListenerOnceAndUnregistersTheOperations) {
  Connect();
  server.Client()->Disconnect();
  ASSERT_TRUE(Pump([&] { return listener->Count("OnDisconnect") > 0; }));
  // The status change that follows the loss finds the client already in Disconnected and is logged
  // as unexpected. Waiting for that line before counting gives a second OnDisconnect the chance to
  // show up.
  ASSERT_TRUE(Pump([&] {
    return Contains(listener->errorLines,
                    "Unexpected StatusChanged! State:Disconnected STATUS:Disconnect");
  }));
  EXPECT_EQ(listener->Count("OnDisconnect"), 1u);
  EXPECT_EQ(listener->calls.back(), "OnDisconnect:Disconnect");
  EXPECT_EQ(game->State(), GameState::Disconnected);
  // Cleared so that the comparison below sees the refusal line alone.
  listener->debugLines.clear();
  Operations::Cl2Sv_TrySpawn::SendRequest(*game);
  EXPECT_EQ(listener->debugLines,
            std::vector<std::string>{"Invalid operation request! Cl2Sv_TrySpawn"});
}

// Disconnect() changes the state without a callback, while SetDisconnected reports on every call,
// even when the state is already Disconnected: two calls give two reports. Reporting a loss just
// once is therefore up to whoever calls it.
TEST_F(NetGameTest, DisconnectIsSilentAndSetDisconnectedAlwaysTellsTheListener) {
  Connect();
  game->Disconnect();
  EXPECT_EQ(game->State(), GameState::Disconnected);
  EXPECT_EQ(listener->Count("OnDisconnect"), 0u);
  game->SetDisconnected(StatusCode::TimeoutDisconnect);
  game->SetDisconnected(StatusCode::Disconnect);
  EXPECT_EQ(game->State(), GameState::Disconnected);
  EXPECT_EQ(listener->Count("OnDisconnect"), 2u);
  EXPECT_EQ(listener->calls.back(), "OnDisconnect:Disconnect");
}

TEST_F(NetGameTest, ConnectThatCannotStartIsReportedToTheListener) {
  StartServer();
  peer = base::New<RefusingPeer>(game, false);
  // No Pump follows: the false from Connect must already have led to the Disconnected state and
  // the listener call by the time Init returns.
  EXPECT_FALSE(game->Init(peer));
  EXPECT_EQ(game->State(), GameState::Disconnected);
  EXPECT_EQ(listener->calls, std::vector<std::string>{"OnDisconnect:Disconnect"});
}

TEST_F(NetGameTest, ListenerMayEndTheMatchInsideItsOwnCallback) {
  Connect();
  // Taken before the loss, because the callback clears the fixture's own reference.
  base::WPtr<NetGame> weak(game);
  listener->onDisconnect = [&](NetGame&, StatusCode) {
    // The battle context drops the client and its peer while the peer services them.
    game = nullptr;
    peer = nullptr;
  };
  server.Client()->Disconnect();
  // Pump services through `game` itself: inside the call nothing else holds the client.
  ASSERT_TRUE(Pump([&] { return game == nullptr; }));
  EXPECT_EQ(listener->Count("OnDisconnect"), 1u);
  // The client may last until the call that services it unwinds, but nothing may own it after
  // that, and Instance() has to read null rather than point at a client that is gone.
  EXPECT_FALSE(weak.Alive());
  EXPECT_EQ(NetGame::Instance(), nullptr);
}

TEST_F(NetGameTest, RefusedInputWritesTheUnexpectedLines) {
  Connect();
  // One unreadable event leaves two lines, one for the failed read and one from the current state,
  // which gets the event as unexpected.
  SendEvent(MMO::Common::ItemSynchPos());
  EXPECT_TRUE(
      Contains(listener->errorLines, "NET: Invalid reading event data! Event:ItemSynchPos"));
  EXPECT_TRUE(Contains(listener->errorLines, "Unexpected event! State:Connected EVENT:EventData"));

  // The event above has already left error lines, so the wait looks for growth beyond this count.
  // The test sends no Jump, so the response with id 77 answers no request.
  const size_t before = listener->errorLines.size();
  server.SendResponse(server.Client(), MMO::Common::ReturnCode::Ok, EType::Cl2Sv_Jump, 77);
  ASSERT_TRUE(Pump([&] { return listener->errorLines.size() > before; }));
  EXPECT_EQ(listener->errorLines.back(),
            "Unexpected OperationResponse! State:Connected OP:OperationResponse");
}

// ---- Item registry (no connection needed) ----

class RegistryTest : public GameFixture {
 protected:
  // Only builds the avatar; a test that wants it found must pass it to AddItem itself.
  base::Ptr<ForeignItem> Avatar(int32_t id) {
    return base::New<ForeignItem>(id, EItemType::Avatar, MMO::Common::EAiType::None, game, -1,
                                  base::New<MMO::Common::ItemReplicationSnapshot>());
  }
};

TEST_F(RegistryTest, AddAndRemoveKeepTheMapsAndTellTheListener) {
  // The snapshot borrows the id of the first bullet in the static database, so it names a
  // definition that exists; the database must be loaded and hold at least one bullet.
  auto bullet = base::New<Items::Bullet>(9, EItemType::Bullet, game, -1, [] {
    auto r = base::New<MMO::Common::ItemReplicationSnapshot>();
    r->m_id = static_cast<int32_t>(StaticDb::Instance().bullet->begin()->first);
    r->m_targetId = -1;
    r->m_forward = base::New<Mathv::Vec3>(0.0f, 0.0f, 1.0f);
    return r;
  }());
  std::vector<std::string> order;
  bullet->OnDestroyed.Add([&](Item& item) {
    order.push_back("OnDestroyed");
    // Handlers of OnDestroyed run before the item is marked as destroyed, so they see it still
    // intact.
    EXPECT_FALSE(item.IsDestroyed());
  });
  listener->onItemRemoved = [&](NetGame&, const base::Ptr<Item>&) {
    order.push_back("OnItemRemoved");
  };
  game->AddItem(bullet);
  EXPECT_EQ(listener->calls, std::vector<std::string>{"OnItemAdded:Bullet:9"});
  EXPECT_THROW(game->AddItem(bullet), base::ArgumentError);

  base::Ptr<Item> found;
  EXPECT_TRUE(game->TryGetItem(EItemType::Bullet, 9, found));
  EXPECT_EQ(found, bullet);
  // Type and id together form the key, so 9 under Avatar is a miss. `found` still holds the bullet
  // from the lookup before, which shows that a miss resets the output to null.
  EXPECT_FALSE(game->TryGetItem(EItemType::Avatar, 9, found));
  EXPECT_EQ(found, nullptr);

  EXPECT_TRUE(game->RemoveItem(bullet));
  EXPECT_EQ(order, (std::vector<std::string>{"OnDestroyed", "OnItemRemoved"}));
  // An emptied type loses its entry altogether, so code that reads Items() must cope with a
  // missing type and not just an empty map.
  EXPECT_FALSE(game->Items().ContainsKey(EItemType::Bullet)) << "the last bullet takes its map";
  EXPECT_FALSE(game->TryGetItem(EItemType::Bullet, 9, found));
  // Removing an item that is no longer registered returns false and leaves the listener uncalled,
  // as the count below confirms.
  EXPECT_FALSE(game->RemoveItem(bullet));
  EXPECT_EQ(listener->Count("OnItemRemoved"), 1u);
}

TEST_F(RegistryTest, AccountLookupTakesTheFirstIntegerMatchInRegistryOrder) {
  struct Case {
    int32_t id;
    MMO::Common::PropertyTable props;
  };
  // Looking for 77 passes over avatar 1 (no accId), 2 (the text "77") and 3 (a uint8_t), since
  // only an int32_t value counts. Avatars 4 and 5 both match, and 4 wins as the first.
  const std::vector<Case> cases = {
      {1, {}},
      {2, MMO::Common::PropertyTable{{"accId", base::NullableString("77")}}},
      {3, MMO::Common::PropertyTable{{"accId", uint8_t{77}}}},
      {4, MMO::Common::PropertyTable{{"accId", int32_t{77}}}},
      {5, MMO::Common::PropertyTable{{"accId", int32_t{77}}}},
  };
  for (const auto& c : cases) {
    auto avatar = Avatar(c.id);
    avatar->OnSetPropertiesFromSv(c.props, 0);
    game->AddItem(avatar);
  }
  base::Ptr<Item> found;
  ASSERT_TRUE(game->TryGetItemByAccId(77, found));
  EXPECT_EQ(found->Id(), 4);
  // `found` holds avatar 4 here, so the null below proves that a failed lookup clears it.
  EXPECT_FALSE(game->TryGetItemByAccId(78, found));
  EXPECT_EQ(found, nullptr);
}

// With nothing registered there is no avatar map to walk; the lookup must return false instead of
// throwing, and account id 0 gets no special treatment.
TEST_F(RegistryTest, NoAvatarsMeansNoAccountMatch) {
  base::Ptr<Item> found;
  EXPECT_FALSE(game->TryGetItemByAccId(0, found));
}

}  // namespace
}  // namespace client_test
