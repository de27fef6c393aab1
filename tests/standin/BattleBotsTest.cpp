// The battle stand-in's bots at the protocol level: placed bots reach clients as avatars of
// their AI type with their own properties; every AI request is answered and recorded in order;
// the walking bot is directed with points from its list, its path sent back and its proposed
// target confirmed, each event with a new message id; a turret's looks go to the other clients.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/events/BattleEvents.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/ops/BattleOps.h"
#include "tests/standin/StandinTestSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/BattleBots.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace standin_test {
namespace {

namespace Ops = MMO::Common;
using ::Mathv::Vec3;
using EAiReqType = Ops::Cl2Sv_AiRequest::EAiReqType;
// The fixture leaves settings.port at its default, so this number has to equal the port a default
// BattleSettings uses.
constexpr int kBattlePort = 5140;

class BattleBotsTest : public StandinFixture {
 protected:
  BattleBotsTest() {
    standin::BattleSettings settings;
    settings.connectionKey = key;
    settings.data = data;
    // Leaves the world empty apart from the players who enter and the bots a test places.
    settings.dummies = 0;
    settings.logger = log;
    support::BindFirstFreeLoopback([&](const std::string& address) {
      settings.address = address;
      // A server whose Start failed is destroyed here when the next attempt replaces it.
      server = std::make_unique<standin::BattleStandin>(settings);
      return server->Start();
    });
  }
  // Clients leave before the server stops. The null check covers a constructor that never got as
  // far as creating a server.
  ~BattleBotsTest() override {
    for (auto& c : clients) c->peer->Disconnect();
    if (server) server->Stop();
  }

  // A player in the world; its avatar id.
  int32_t Enter(TestClient& client, int32_t accountId) {
    // The token is issued straight from the server's ticket book, so no account server is needed.
    // The loadout is left empty.
    const std::string token = server->TicketBook()->Issue(accountId, standin::Loadout{});
    secrets.push_back(token);
    EXPECT_TRUE(client.Connect(server->Address(), kBattlePort, key));
    Ops::EnterToWorld::Request request;
    request.m_iAccountId = accountId;
    request.m_strToken = token;
    auto world = client.Call<Ops::EnterToWorld>(request);
    // 0 stands for a failed entry; callers compare the result with 0 before they rely on it.
    return world ? world->m_itemId : 0;
  }
  TestClient& NewClient() {
    // Clients are held by pointer, so a reference returned earlier stays valid when the vector
    // grows. The turret test keeps two of them at once.
    clients.push_back(std::make_unique<TestClient>());
    return *clients.back();
  }
  // Fills in everything a request needs, with a zero target and -1 for no target item. Tests
  // overwrite the fields that matter to them, such as the path or the look target.
  static Ops::Cl2Sv_AiRequest::Request Ask(int32_t item, EAiReqType type, int32_t messageId,
                                           Vec3 clPos) {
    Ops::Cl2Sv_AiRequest::Request r;
    r.m_itemId = item;
    r.m_type = static_cast<uint8_t>(type);
    r.m_messageId = messageId;
    r.m_target = base::New<Vec3>();
    r.m_targetItemId = -1;
    r.m_clPos = base::New<Vec3>(clPos);
    return r;
  }
  // Runs f while the world's lock is held. The result is returned by value, so f should hand back
  // copies such as an id or a team, not pointers into the world, which would outlive the lock.
  template <class F>
  auto Locked(F&& f) {
    auto lock = server->World().Lock();
    return f(server->World());
  }

  // Declared before the server because the constructor body passes it on. Members are destroyed in
  // reverse order, so clients go first, then the server, then this pointer to the data.
  std::shared_ptr<const StaticData::Data> data = standin::MakeStandinData();
  std::unique_ptr<standin::BattleStandin> server;
  std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(BattleBotsTest, AWalkingBotIsDirectedAndEveryRequestRecordedInOrder) {
  // Two points are enough to see the list wrap: three requests must be given points 0, 1 and 0.
  const std::vector<Vec3> points{{10, 0, 0}, {10, 0, 10}};
  const int32_t bot = Locked([&](standin::BattleWorld& w) {
    // Team 1 and NPC id 4, which the test reads back from the bot's properties.
    return w.Bots().PlaceWalkingBot(w, Vec3(1, 2, 3), 1, 4, points);
  });
  TestClient& client = NewClient();
  const int32_t me = Enter(client, 700);
  ASSERT_NE(me, 0);
  // The bot stood in the world before the player came, so the player learns of it from the
  // subscription events that follow the entry.
  ASSERT_TRUE(client.Pump([&] {
    for (const auto& s : client.Events<Ops::ItemSubscribed>())
      if (s->m_itemId == bot) return true;
    return false;
  }));
  for (const auto& s : client.Events<Ops::ItemSubscribed>()) {
    if (s->m_itemId != bot) continue;
    EXPECT_EQ(s->m_replication->m_aiType, standin::BattleBots::kWalkingBot);
    EXPECT_EQ(s->m_positionX, 1.0f);
    EXPECT_TRUE(s->m_equipment && !s->m_equipment->empty()) << "it has weapons";
  }
  Ops::GetProperties::Request properties;
  properties.m_itemId = bot;
  properties.m_revision = -1;
  client.Send<Ops::GetProperties>(properties);
  // The properties arrive as an event of their own, so waiting for the answer to the request would
  // not be enough.
  ASSERT_TRUE(client.WaitEvents<Ops::ItemProperties>(1));
  const auto props = client.Events<Ops::ItemProperties>().back();
  EXPECT_EQ(props->m_properties->GetInt("npcid", -1), 4);
  EXPECT_EQ(props->m_properties->GetInt("team", -1), 1);

  struct Step {
    EAiReqType type;
    int32_t targetItemId;
    bool path;
  };
  // Seven requests, six of which direct the bot. The attack report at index 5 is only answered and
  // recorded, so from there on event and step indexes differ: step 6 yields events[5].
  const std::vector<Step> steps{
      {EAiReqType::eNEED_NEXT_NAV_POINT, -1, false}, {EAiReqType::eSET_PATH, -1, true},
      {EAiReqType::eNEED_NEXT_NAV_POINT, -1, false}, {EAiReqType::eNEED_NEXT_NAV_POINT, -1, false},
      {EAiReqType::eNEW_TARGET, me, false},          {EAiReqType::eATTACK_TARGET_BEGIN, -1, false},
      {EAiReqType::eNEW_TARGET, -1, false}};
  // The id of the latest event. Each request reports it back and each new event must raise it by
  // exactly one; a request that causes no event leaves it as it is.
  int32_t messageId = 0;
  std::vector<base::Ptr<Ops::Sv2Cl_AiChangeState>> events;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // x is 1 plus the step index, so a position found in an answer, an event or the record
    // identifies the step it belongs to.
    const Vec3 at(1.0f + static_cast<float>(i), 2, 3);
    auto request = Ask(bot, steps[i].type, messageId, at);
    request.m_targetItemId = steps[i].targetItemId;
    if (steps[i].path) {
      request.m_path = Ops::NewList<base::Ptr<Vec3>>();
      request.m_path->push_back(base::New<Vec3>(at));
      request.m_path->push_back(base::New<Vec3>(9, 0, 1));
    }
    auto answer = client.Call<Ops::Cl2Sv_AiRequest>(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_pos->x, at.x);
    const bool directs = steps[i].type != EAiReqType::eATTACK_TARGET_BEGIN;
    if (directs) {
      // events still has the size from the last directing step, so this waits for exactly one
      // more. The refreshed list then holds all of them, newest last.
      ASSERT_TRUE(client.WaitEvents<Ops::Sv2Cl_AiChangeState>(events.size() + 1));
      events = client.Events<Ops::Sv2Cl_AiChangeState>();
      const auto& e = events.back();
      EXPECT_EQ(e->itemId, bot);
      EXPECT_EQ(e->messageId, messageId + 1) << "each event a new id";
      EXPECT_EQ(e->svPos->x, at.x) << "the client's position is the server's";
      messageId = e->messageId;
    }
  }
  ASSERT_EQ(events.size(), 6u);
  ASSERT_TRUE(events[0]->newNavPoint);
  EXPECT_EQ(events[0]->newNavPoint->navPointId, 0);
  EXPECT_EQ(events[0]->newNavPoint->navTargetPoint->x, 10.0f);
  ASSERT_TRUE(events[1]->newPath);
  ASSERT_EQ(events[1]->newPath->path->size(), 2u);
  EXPECT_EQ((*events[1]->newPath->path)[1]->x, 9.0f) << "the client's path comes back";
  // The second request for a point gets index 1. The path request in between did not advance the
  // list.
  EXPECT_EQ(events[2]->newNavPoint->navPointId, 1);
  EXPECT_EQ(events[3]->newNavPoint->navPointId, 0) << "the list starts over";
  ASSERT_TRUE(events[4]->newTarget);
  EXPECT_EQ(events[4]->newTarget->targetItemId, me);
  EXPECT_EQ(events[5]->newTarget->targetItemId, -1);

  // Every request has been answered by now, so the record is expected to hold all seven in the
  // order sent.
  const auto record = standin::RecordedAiRequests(server->World());
  ASSERT_EQ(record.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(record[i].type, static_cast<uint8_t>(steps[i].type));
    EXPECT_EQ(record[i].senderItemId, me);
    EXPECT_EQ(record[i].clPos.x, 1.0f + static_cast<float>(i));
    EXPECT_EQ(record[i].path.has_value(), steps[i].path);
  }
  // Steps 0 to 4 each caused an event, taking the id from 0 to 5, and step 5 reported that id.
  EXPECT_EQ(record[5].messageId, 5);
}

// Uses two players because the relay has a direction: the owner sends the look, the other player
// receives it, and the owner must not get its own look back.
TEST_F(BattleBotsTest, ATurretCarriesItsOwnerAndItsLooksGoToTheOthers) {
  TestClient& owner = NewClient();
  TestClient& other = NewClient();
  const int32_t ownerId = Enter(owner, 701);
  const int32_t otherId = Enter(other, 702);
  ASSERT_NE(otherId, 0);
  // No avatar has the id 999, so placing is refused with the item id 0.
  EXPECT_EQ(Locked([&](standin::BattleWorld& w) {
              return w.Bots().PlaceTurret(w, 999, Vec3(), Vec3(1, 0, 0));
            }),
            0)
      << "no owner, no turret";
  const int32_t turret = Locked([&](standin::BattleWorld& w) {
    return w.Bots().PlaceTurret(w, ownerId, Vec3(5, 0, 5), Vec3(0, 0, 1));
  });
  // Waits on the other player's side, the one that later has to receive the relayed look.
  ASSERT_TRUE(other.Pump([&] {
    for (const auto& s : other.Events<Ops::ItemSubscribed>())
      if (s->m_itemId == turret) return s->m_replication->m_aiType == standin::BattleBots::kTurret;
    return false;
  }));
  Ops::GetProperties::Request properties;
  properties.m_itemId = turret;
  properties.m_revision = -1;
  other.Send<Ops::GetProperties>(properties);
  ASSERT_TRUE(other.WaitEvents<Ops::ItemProperties>(1));
  const auto props = other.Events<Ops::ItemProperties>().back();
  EXPECT_EQ(props->m_properties->GetInt("aiowner", -1), ownerId);
  EXPECT_EQ(props->m_properties->GetVec3("initlook")->z, 1.0f);
  EXPECT_EQ(props->m_properties->GetInt("vehicleId", -1), 40);
  // The team is looked up from the owner's avatar rather than written as a number, since the world
  // assigns it on entry. It is copied out while the lock is held.
  const int32_t ownerTeam =
      Locked([&](standin::BattleWorld& w) { return w.Avatar(ownerId)->team; });
  EXPECT_EQ(props->m_properties->GetInt("team", -1), ownerTeam);

  auto look = Ask(turret, EAiReqType::eLOOK_AT, 0, Vec3(5, 0, 5));
  // Differs from the client position (5, 0, 5), so the relayed z of 9 must come from the target
  // and not from where the turret stands.
  look.m_target = base::New<Vec3>(7, 1, 9);
  ASSERT_TRUE(owner.Call<Ops::Cl2Sv_AiRequest>(look));
  ASSERT_TRUE(other.WaitEvents<Ops::ItemLookToPoint>(1));
  const auto relayed = other.Events<Ops::ItemLookToPoint>().back();
  EXPECT_EQ(relayed->m_itemId, turret);
  EXPECT_EQ(relayed->m_fTargetZ, 9.0f);
  ASSERT_TRUE(owner.Call<Ops::Cl2Sv_Jump>({}));  // an answer after anything the look sent
  for (const auto& e : owner.Events<Ops::ItemLookToPoint>()) EXPECT_NE(e->m_itemId, turret);
  EXPECT_TRUE(other.Events<Ops::Sv2Cl_AiChangeState>().empty()) << "a look is only relayed";
}

TEST_F(BattleBotsTest, TheCommandLinesWalkersStandBesideTheSpawnPointsAndPatrolASquare) {
  standin::PlaceSpawnWalkers(server->World(), 2);
  std::vector<standin::BattleAvatar> bots;
  // Copies the avatars by value, because the pointers from Avatars belong to the world and should
  // be used only under its lock.
  Locked([&](standin::BattleWorld& w) {
    for (const auto* a : w.Avatars())
      if (a->aiType == standin::BattleBots::kWalkingBot) bots.push_back(*a);
    return 0;
  });
  ASSERT_EQ(bots.size(), 2u);
  for (size_t i = 0; i < bots.size(); ++i) {
    EXPECT_EQ(bots[i].team, 1);
    // Each walker's NPC id is its index in the order of placing: 0 for the first, 1 for the
    // second.
    EXPECT_EQ(std::get<int32_t>(bots[i].extraProperties.at("npcid")), static_cast<int32_t>(i));
    EXPECT_LT(bots[i].position.z - standin::BattleWorld::SpawnPoint(0).z, 60.0f);
  }
  TestClient& client = NewClient();
  const int32_t me = Enter(client, 703);
  ASSERT_NE(me, 0);
  // One request more than the square has corners, so the fifth has to return to point 0.
  for (int n = 0; n < 5; ++n) {
    // The message id stays 0 in all five requests; the server still moves on to the next point
    // each time, so the position in the list is kept on its side.
    ASSERT_TRUE(client.Call<Ops::Cl2Sv_AiRequest>(
        Ask(bots[0].itemId, EAiReqType::eNEED_NEXT_NAV_POINT, 0, bots[0].position)));
  }
  ASSERT_TRUE(client.WaitEvents<Ops::Sv2Cl_AiChangeState>(5));
  std::vector<int32_t> ids;
  for (const auto& e : client.Events<Ops::Sv2Cl_AiChangeState>())
    ids.push_back(e->newNavPoint->navPointId);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 0}));
}

}  // namespace
}  // namespace standin_test
