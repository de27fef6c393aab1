// The battle stand-in on its own loopback address and port 5140: world entry with the login's
// token, the avatar's properties after the client asks, moves answered and passed on, bullets
// and hits, kills as rule events, the match end with results, and two stand-ins side by side.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/testing/Wait.h"
#include "protocol/WorldRules.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/events/SceneEvents.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/ops/LoginOp.h"
#include "protocol/ops/MatchOps.h"
#include "staticdb/WeaponEnums.h"
#include "tests/standin/StandinTestSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleScores.h"
#include "tools/standin/BattleStandin.h"

namespace {

namespace Ops = MMO::Common;
using MMO::Common::ReturnCode;
using standin::BattleSettings;
using standin::BattleStandin;
using standin::Loadout;
using standin_test::TestClient;
using Rules = World::Rules::Base;

constexpr int kBattlePort = 5140;

// Reads an integer property by name. The name has to be in the bag; where that is not certain, the
// tests ask ContainsKey first.
int32_t IntProperty(const Ops::ItemCustomProperties& bag, const std::string& name) {
  return bag.m_ints->at(name);
}

class BattleStandinTest : public standin_test::StandinFixture {
 protected:
  // Expected weapons, vehicles and magazine sizes are computed from these same tables, so a test
  // follows the data instead of fixed numbers.
  std::shared_ptr<const StaticData::Data> data = standin::MakeStandinData();
  // Held by pointer, so the reference StartServer returned for the first server stays valid when a
  // second one is added.
  std::vector<std::unique_ptr<BattleStandin>> servers;

  ~BattleStandinTest() override {
    for (auto& server : servers) server->Stop();
  }

  BattleStandin& StartServer(int dummies = 0) {
    BattleSettings settings;
    settings.port = kBattlePort;
    settings.connectionKey = key;
    settings.data = data;
    settings.dummies = dummies;
    // The id that rule events carry as their object. The tests below compare m_id with 9.
    settings.rulesObjectId = 9;
    std::unique_ptr<BattleStandin> server;
    support::BindFirstFreeLoopback([&](const std::string& address) {
      settings.address = address;
      // Rebuilt for each address tried, so after the search this is the instance whose Start
      // succeeded.
      server = std::make_unique<BattleStandin>(settings);
      return server->Start();
    });
    servers.push_back(std::move(server));
    return *servers.back();
  }

  // A player admitted by a token issued on the server's ticket book, in the world.
  struct Player {
    // Kept behind a pointer so a Player can be returned and moved while the client object itself
    // stays where it is.
    std::unique_ptr<TestClient> client = std::make_unique<TestClient>();
    int32_t accountId = 0;
    std::string token;
    // The world entry's answer. Tests assert it before use, because Enter returns the player even
    // if the entry failed.
    base::Ptr<Ops::EnterToWorld::Response> world;
  };
  // Gives a player the starter kit's vehicle and weapons under the given name. The name reappears
  // as the avatar's name property and as killer or target in kill events.
  Loadout KitLoadout(const std::string& name) const {
    const auto kit = standin::ChooseStarterKit(*data);
    Loadout loadout;
    loadout.userName = name;
    loadout.vehicleId = kit.vehicleId;
    loadout.weapons = kit.weapons;
    return loadout;
  }
  // The token has to be issued before the client asks to enter, and on the ticket book of the same
  // server, since each server checks entries against its own book.
  Player Enter(BattleStandin& server, int32_t accountId, Loadout loadout) {
    Player player;
    player.accountId = accountId;
    player.token = server.TicketBook()->Issue(accountId, std::move(loadout));
    secrets.push_back(player.token);
    EXPECT_TRUE(player.client->Connect(server.Address(), kBattlePort, key));
    Ops::EnterToWorld::Request request;
    request.m_iAccountId = accountId;
    request.m_strToken = player.token;
    player.world = player.client->Call<Ops::EnterToWorld>(request);
    return player;
  }

  // Slots are plain integers in requests and as equipment keys, so the enum is converted in one
  // place.
  static int32_t Slot(MMO::DbProxy::StaticData::EWeaponSlotType slot) {
    return static_cast<int32_t>(slot);
  }
};

TEST_F(BattleStandinTest, EntersTheWorldOnlyWithTheTokenOfTheLogin) {
  auto& server = StartServer();
  auto player = Enter(server, 7, KitLoadout("Ann"));
  ASSERT_TRUE(player.world);
  EXPECT_GT(player.world->m_itemId, 0);
  EXPECT_EQ(player.world->m_strWorldName.Value(), "Map_5");
  ASSERT_TRUE(player.world->m_equip);
  const auto kit = standin::ChooseStarterKit(*data);
  // Equal sizes together with a successful lookup of every kit slot mean that the equipment has
  // the kit's slots and no extra ones.
  ASSERT_EQ(player.world->m_equip->size(), kit.weapons.size());
  for (const auto& [slot, weaponId] : kit.weapons) {
    const auto info = player.world->m_equip->at(slot);
    EXPECT_EQ(info->m_weaponId, weaponId);
    ASSERT_TRUE(info->m_params);
    // A full magazine is expected at entry. The table may hold a negative bullet count, and the
    // clamp turns a value such as -1 into 0.
    EXPECT_EQ(info->m_params->m_armoredBullets,
              std::max(0, data->weapon->at(weaponId)->bullets_count->Value()));
  }

  struct Case {
    const char* name;
    int32_t accountId;
    std::string token;
  };
  // The first case has a valid token but the wrong account, the second the right account with a
  // token that was never issued, the third no token at all. Account and token must both match.
  const Case refused[] = {
      {"another account's token", 8, player.token},
      {"a made-up token", 7, "0123456789abcdef0123456789abcdef"},
      {"no token", 7, ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    TestClient other;
    // Connecting still succeeds, because the connection key is right; only the world entry is
    // refused.
    ASSERT_TRUE(other.Connect(server.Address(), kBattlePort, key));
    Ops::EnterToWorld::Request request;
    request.m_iAccountId = c.accountId;
    request.m_strToken = c.token;
    const auto answer = other.Response(other.Send<Ops::EnterToWorld>(request));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, ReturnCode::InvalidOperation);
    // Outside the world nothing else is served.
    const auto move = other.Response(other.Send<Ops::Move>({}, false));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->returnCode, ReturnCode::InvalidOperation);
  }
  // Entering twice on one connection is refused too.
  Ops::EnterToWorld::Request again;
  again.m_iAccountId = 7;
  // Account and token are the pair that was accepted before, so the refusal comes from the
  // connection already being in the world.
  again.m_strToken = player.token;
  const auto second = player.client->Response(player.client->Send<Ops::EnterToWorld>(again));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->returnCode, ReturnCode::InvalidOperation);
}

TEST_F(BattleStandinTest, PushesAnAvatarsPropertiesAfterTheClientAsks) {
  // One dummy gives the player another avatar to see and to ask about.
  auto& server = StartServer(1);
  auto player = Enter(server, 7, KitLoadout("Ann"));
  ASSERT_TRUE(player.world);
  auto& client = *player.client;
  // The dummy came into view after the world entry.
  ASSERT_TRUE(client.WaitEvents<Ops::ItemSubscribed>(1));
  const auto dummy = client.Events<Ops::ItemSubscribed>().front();
  EXPECT_EQ(dummy->m_itemType, 0);
  EXPECT_NE(dummy->m_itemId, player.world->m_itemId);
  // Seeing an avatar does not deliver its properties; nothing is sent until the client asks.
  EXPECT_TRUE(client.Events<Ops::ItemProperties>().empty());

  Ops::GetProperties::Request own;
  own.m_itemId = player.world->m_itemId;
  // Lower than any revision the server is expected to send, which the comparison with m_revisionId
  // below confirms.
  own.m_revision = -1;
  const int32_t id = client.Send<Ops::GetProperties>(own);
  ASSERT_TRUE(client.WaitEvents<Ops::ItemProperties>(1));
  const auto props = client.Events<Ops::ItemProperties>().front();
  EXPECT_EQ(props->m_itemId, player.world->m_itemId);
  EXPECT_GT(props->m_revisionId, own.m_revision);
  EXPECT_EQ(IntProperty(*props->m_properties, "hp"), standin::BattleWorld::kMaxHp);
  EXPECT_EQ(IntProperty(*props->m_properties, "hp.max"), standin::BattleWorld::kMaxHp);
  EXPECT_EQ(IntProperty(*props->m_properties, std::string(Rules::Property_AccountId)), 7);
  EXPECT_EQ(IntProperty(*props->m_properties, "vehicleId"), KitLoadout("").vehicleId);
  EXPECT_EQ(props->m_properties->m_strings->at("name").Value(), "Ann");
  // The answer went out before the properties.
  const auto& calls = client.listener->calls;
  // Both start at calls.size(), meaning not found. The event is matched by its code as well as its
  // kind, because the dummy's subscription event is recorded earlier and would otherwise be taken
  // for the properties.
  size_t answerAt = calls.size(), propsAt = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind == standin_test::ListenerCall::Kind::Response && calls[i].id == id)
      answerAt = i;
    if (calls[i].kind == standin_test::ListenerCall::Kind::Event &&
        calls[i].eventCode == static_cast<uint8_t>(Ops::EDataType::ItemProperties))
      propsAt = i;
  }
  EXPECT_LT(answerAt, propsAt);

  // The dummy's properties too; an unknown item gets a refusal and nothing more.
  Ops::GetProperties::Request other;
  other.m_itemId = dummy->m_itemId;
  ASSERT_TRUE(client.Call<Ops::GetProperties>(other)->m_bSuccess);
  ASSERT_TRUE(client.WaitEvents<Ops::ItemProperties>(2));
  Ops::GetProperties::Request unknown;
  unknown.m_itemId = 99999;
  // Unlike a refused world entry, this refusal is a normal answer with m_bSuccess false.
  EXPECT_FALSE(client.Call<Ops::GetProperties>(unknown)->m_bSuccess);
  // A later request on the same connection. Once its answer is in, properties wrongly sent for the
  // unknown item should have arrived as well, and the count must still be 2: the player's own and
  // the dummy's.
  ASSERT_TRUE(client.Call<Ops::Cl2Sv_Jump>({}));
  EXPECT_EQ(client.Events<Ops::ItemProperties>().size(), 2u);
}

TEST_F(BattleStandinTest, AnswersEveryMoveAndShowsItToTheOthers) {
  auto& server = StartServer();
  auto a = Enter(server, 1, KitLoadout("A"));
  auto b = Enter(server, 2, KitLoadout("B"));
  ASSERT_TRUE(a.world && b.world);
  // Each sees the other come in.
  ASSERT_TRUE(a.client->WaitEvents<Ops::ItemSubscribed>(1));
  ASSERT_TRUE(b.client->WaitEvents<Ops::ItemSubscribed>(1));
  EXPECT_EQ(a.client->Events<Ops::ItemSubscribed>().front()->m_itemId, b.world->m_itemId);
  EXPECT_EQ(b.client->Events<Ops::ItemSubscribed>().front()->m_itemId, a.world->m_itemId);

  std::vector<int32_t> ids;
  // x runs from 1 to 10, so a position alone tells which move it came from.
  for (int i = 1; i <= 10; ++i) {
    Ops::Move::Request move;
    move.m_pos = base::New<::Mathv::Vec3>(static_cast<float>(i), 2.0f, 3.0f);
    move.m_dt = 0.03f;
    // The ids are collected and the answers read afterwards, so the ten moves go out without
    // waiting for one another.
    ids.push_back(a.client->Send<Ops::Move>(move, false));
  }
  for (const int32_t id : ids) {
    const auto answer = a.client->Response(id);
    ASSERT_TRUE(answer) << "move " << id;
    EXPECT_EQ(answer->returnCode, ReturnCode::Ok);
  }
  // Waits for the last position instead of ten events, so the test does not depend on how many of
  // the moves in between are passed on.
  ASSERT_TRUE(b.client->Pump([&] {
    const auto moves = b.client->Events<Ops::ItemMoved>();
    return !moves.empty() && moves.back()->m_position->x == 10.0f;
  }));
  const auto last = b.client->Events<Ops::ItemMoved>().back();
  EXPECT_EQ(last->m_itemId, a.world->m_itemId);
  EXPECT_FLOAT_EQ(last->m_dt, 0.03f);
  // The mover gets answers only; its own moves are not shown to it as events.
  EXPECT_TRUE(a.client->Events<Ops::ItemMoved>().empty());

  // The one who leaves is gone for the other.
  b.client->peer->Disconnect();
  ASSERT_TRUE(a.client->WaitEvents<Ops::ItemDestroyed>(1));
  EXPECT_EQ(a.client->Events<Ops::ItemDestroyed>().front()->m_itemId, b.world->m_itemId);
}

// Follows one kill from start to end: the first hit with its damage and health, the remaining
// hits, the kill event, the victim's return and the match results. A does all the shooting, and
// most effects are read on B's side to show that they reach the other player.
TEST_F(BattleStandinTest, HitsCostHealthAndAKillIsARuleEvent) {
  auto& server = StartServer();
  auto a = Enter(server, 1, KitLoadout("A"));
  auto b = Enter(server, 2, KitLoadout("B"));
  ASSERT_TRUE(a.world && b.world);
  using MMO::DbProxy::StaticData::EWeaponSlotType;
  const int32_t slot = Slot(EWeaponSlotType::AUTO1);
  const auto weapon = a.world->m_equip->at(slot);
  // Asked from the world rather than fixed here, so the test holds for whatever weapon the starter
  // kit puts in this slot.
  const int32_t damage = server.World().DamageOf(weapon->m_weaponId);
  // Division rounded up, so that the last hit brings health to 0 or below. With 100 health and 30
  // damage it would be (100 + 29) / 30 = 4 hits, while plain division gives 3 and leaves 10
  // health.
  const int32_t hitsToKill = (standin::BattleWorld::kMaxHp + damage - 1) / damage;
  // The test never reloads, so one magazine has to last until the kill.
  ASSERT_LE(hitsToKill, weapon->m_params->m_armoredBullets);

  // Fires one bullet that reports one hit on B and waits for the answer, so shots are handled
  // strictly one after another.
  const auto shoot = [&] {
    Ops::TryAttack::Request attack;
    attack.m_itemId = a.world->m_itemId;
    attack.m_iWeaponId = static_cast<uint16_t>(weapon->m_weaponId);
    attack.m_iSlotId = static_cast<uint16_t>(slot);
    attack.m_spendingBullets = 1;
    attack.m_hits = base::New<std::vector<base::Ptr<Ops::TryAttack::HitInfo>>>();
    auto hit = base::New<Ops::TryAttack::HitInfo>();
    hit->m_itemId = b.world->m_itemId;
    attack.m_hits->push_back(hit);
    return a.client->Call<Ops::TryAttack>(attack);
  };
  const auto first = shoot();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->m_bSuccess);
  // The answer carries the bullets left in the magazine, one fewer after the first shot.
  EXPECT_EQ(first->m_bulletsCount, weapon->m_params->m_armoredBullets - 1);
  ASSERT_TRUE(b.client->WaitEvents<Ops::Sv2Cl_DamageInfo>(1));
  const auto info = b.client->Events<Ops::Sv2Cl_DamageInfo>().front();
  EXPECT_EQ(info->casterItemId, a.world->m_itemId);
  EXPECT_EQ(info->targetItemId, b.world->m_itemId);
  EXPECT_EQ(info->damage, damage);
  ASSERT_TRUE(b.client->WaitEvents<Ops::ItemPropertiesChanged>(1));
  const auto hp = b.client->Events<Ops::ItemPropertiesChanged>().front();
  EXPECT_EQ(hp->m_itemId, b.world->m_itemId);
  // front() is the first change B received, so it shows the health after exactly one hit, however
  // many follow.
  EXPECT_EQ(IntProperty(*hp->m_newValues, "hp"), standin::BattleWorld::kMaxHp - damage);

  // Starts at 1 because the first shot has already been fired, which makes hitsToKill shots in
  // total.
  for (int i = 1; i < hitsToKill; ++i) ASSERT_TRUE(shoot()->m_bSuccess);
  // The match clock's ticks (rule event 1) come between.
  base::Ptr<Ops::SceneObjectEvent> kill;
  // Searches all scene events again on each pass and keeps the kill once it appears, so its place
  // among the other rule events does not matter.
  ASSERT_TRUE(b.client->Pump([&] {
    for (const auto& event : b.client->Events<Ops::SceneObjectEvent>())
      if (event->m_eventId == static_cast<int32_t>(Rules::EEvents::ON_KILL)) kill = event;
    return kill != nullptr;
  }));
  EXPECT_EQ(kill->m_id, 9);
  EXPECT_EQ(kill->m_eventId, static_cast<int32_t>(Rules::EEvents::ON_KILL));
  EXPECT_EQ(kill->m_params->m_strings->at("killer").Value(), "A");
  EXPECT_EQ(kill->m_params->m_strings->at("target").Value(), "B");
  EXPECT_EQ(IntProperty(*kill->m_params, "wid"), weapon->m_weaponId);
  // The killed avatar is moved by a teleport event, which B receives about itself.
  ASSERT_TRUE(b.client->WaitEvents<Ops::ItemTeleport>(1));
  EXPECT_EQ(b.client->Events<Ops::ItemTeleport>().front()->m_itemId, b.world->m_itemId);
  // The victim is whole again and counted; every change was newer than the one before.
  ASSERT_TRUE(b.client->Pump([&] {
    // The change that contains the death count is the one sent after the kill. Waiting for it here
    // makes sure the loop below sees the complete series.
    for (const auto& change : b.client->Events<Ops::ItemPropertiesChanged>())
      if (change->m_newValues->m_ints->ContainsKey(std::string(Rules::Property_ItemDeads)))
        return true;
    return false;
  }));
  int32_t revision = -1;
  bool restored = false;
  for (const auto& change : b.client->Events<Ops::ItemPropertiesChanged>()) {
    // Revisions are compared only among the changes of one item, here B's.
    if (change->m_itemId != b.world->m_itemId) continue;
    EXPECT_GT(change->m_revisionId, revision);
    revision = change->m_revisionId;
    if (change->m_newValues->m_ints->ContainsKey(std::string(Rules::Property_ItemDeads))) {
      EXPECT_EQ(IntProperty(*change->m_newValues, std::string(Rules::Property_ItemDeads)), 1);
      // The death count and the full health arrive in the same change, so the client never has to
      // combine two events to see the victim restored.
      EXPECT_EQ(IntProperty(*change->m_newValues, "hp"), standin::BattleWorld::kMaxHp);
      restored = true;
    }
  }
  EXPECT_TRUE(restored);

  // The match ends with the results: A won with one kill.
  server.EndMatch();
  ASSERT_TRUE(a.client->WaitEvents<Ops::PlayerGameResult>(1));
  ASSERT_TRUE(b.client->WaitEvents<Ops::PlayerGameResult>(1));
  ASSERT_TRUE(a.client->WaitEvents<Ops::GameEnd>(1));
  const auto end = a.client->Events<Ops::GameEnd>().front();
  ASSERT_TRUE(end->m_results);
  ASSERT_EQ(end->m_results->size(), 2u);
  for (const auto& result : *end->m_results) {
    // The order of the results is not assumed; each one is matched to its player by account id.
    const bool isA = result->m_accountId == a.accountId;
    EXPECT_EQ(result->m_kills, isA ? 1 : 0);
    EXPECT_EQ(result->m_death, isA ? 0 : 1);
    EXPECT_EQ(result->m_winner, isA);
  }
  const auto mine = a.client->Events<Ops::PlayerGameResult>().front();
  EXPECT_EQ(mine->m_kills, 1);
  EXPECT_EQ(mine->m_place, 1);
  // Only the order of the two rewards is checked, not the amounts: the winner must earn more
  // experience than the loser.
  EXPECT_GT(mine->m_addXp, b.client->Events<Ops::PlayerGameResult>().front()->m_addXp);
  EXPECT_EQ(b.client->Events<Ops::PlayerGameResult>().front()->m_place, 2);
}

// Checks the score event on two occasions, at entry and after a kill, and then pushes a rule event
// from outside the match. The kill is made directly in the world, so no weapon or magazine is
// involved.
TEST_F(BattleStandinTest, TeamScoresAtEachEntryAndAfterEachKillAndPushedRuleEvents) {
  auto& server = StartServer();
  auto a = Enter(server, 1, KitLoadout("A"));
  auto b = Enter(server, 2, KitLoadout("B"));
  ASSERT_TRUE(a.world && b.world);
  // Collects the score pairs a client has received so far, in order. Only event 4 of the rules
  // object 9 is read, as other rule events need not carry these properties.
  const auto scores = [](TestClient& client) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& e : client.Events<Ops::SceneObjectEvent>())
      if (e->m_id == 9 && e->m_eventId == 4)
        out.emplace_back(IntProperty(*e->m_params, "score1"), IntProperty(*e->m_params, "score2"));
    return out;
  };
  // Each newcomer is told the scores once, at its entry.
  ASSERT_TRUE(b.client->Pump([&] { return scores(*b.client).size() == 1; }));
  EXPECT_EQ(scores(*b.client).front(), std::make_pair(0, 0));
  // A entered first and still holds one pair, its own, although B has come in since.
  ASSERT_TRUE(a.client->Pump([&] { return scores(*a.client).size() == 1; }));

  // A's kills count for A's team ("score1" is team 1), B's for the other; everyone hears.
  int32_t teamA = -1;
  {
    auto& world = server.World();
    // The lock covers both reading the avatars and the damage. The block ends before the test
    // pumps the clients, so the world is not held while waiting for events.
    auto lock = world.Lock();
    teamA = world.Avatar(a.world->m_itemId)->team;
    // Damage equal to full health kills with a single call.
    world.Damage(a.world->m_itemId, *world.Avatar(b.world->m_itemId), standin::BattleWorld::kMaxHp,
                 0, 0);
  }
  // Teams are assigned by the server, so the expected pair depends on A's: (1, 0) when A is in
  // team 1, otherwise (0, 1).
  const auto expected = teamA == 1 ? std::make_pair(1, 0) : std::make_pair(0, 1);
  for (TestClient* client : {a.client.get(), b.client.get()}) {
    // Exactly two pairs per client, one from the entry and one from the kill. A score sent at any
    // other moment would push the count past 2.
    ASSERT_TRUE(client->Pump([&] { return scores(*client).size() == 2; }));
    EXPECT_EQ(scores(*client).back(), expected);
  }

  // Any rule event on request, to every player.
  MMO::Common::ItemCustomProperties params;
  params.SetInt("state", 2);
  // The parameters are passed through unchanged, so each client can recognise this event by its id
  // 6 and its state of 2.
  standin::PushRulesEvent(server, 6, params);
  for (TestClient* client : {a.client.get(), b.client.get()}) {
    ASSERT_TRUE(client->Pump([&] {
      for (const auto& e : client->Events<Ops::SceneObjectEvent>())
        if (e->m_eventId == 6 && IntProperty(*e->m_params, "state") == 2) return true;
      return false;
    }));
  }
}

// The shot itself only creates an item that both players see. Damage follows when the shooter
// reports the explosion, and the same report from another player must change nothing.
TEST_F(BattleStandinTest, ProjectilesAreItemsUntilTheirShooterReportsTheExplosion) {
  // A weapon whose bullet flies (not a ray).
  using MMO::DbProxy::StaticData::EBulletType;
  // Stays 0 if the tables offer no such weapon, and the assertion after the loop then ends the
  // test.
  int32_t projectileWeapon = 0;
  uint8_t projectileSlot = 0;
  for (const auto& [id, row] : *data->weapon) {
    base::Ptr<StaticData::bullet> bullet;
    // Rows without a bullet id, or whose bullet row is missing, are passed over.
    if (!row->bullet_id || !data->bullet->TryGetValue(row->bullet_id->Value(), bullet)) continue;
    // The weapon must also have bullets of its own, because the test pays for one shot.
    if (bullet->bullet_type_id->Value() != static_cast<int32_t>(EBulletType::RAY) &&
        row->bullets_count->Value() > 0) {
      projectileWeapon = static_cast<int32_t>(id);
      projectileSlot = static_cast<uint8_t>(row->weapon_slot_type_id->Value());
      break;
    }
  }
  ASSERT_NE(projectileWeapon, 0);
  auto loadout = KitLoadout("A");
  // Replaces the kit's weapons with this one, stored under the slot its own row names.
  loadout.weapons = {{projectileSlot, projectileWeapon}};
  auto& server = StartServer();
  auto a = Enter(server, 1, loadout);
  auto b = Enter(server, 2, KitLoadout("B"));
  ASSERT_TRUE(a.world && b.world);

  // No hits are listed, unlike in the health test: a projectile has not struck anything at the
  // time it is fired.
  Ops::TryAttack::Request attack;
  attack.m_itemId = a.world->m_itemId;
  attack.m_iWeaponId = static_cast<uint16_t>(projectileWeapon);
  attack.m_iSlotId = projectileSlot;
  attack.m_spendingBullets = 1;
  attack.m_fSpawnDirZ = 1;
  ASSERT_TRUE(a.client->Call<Ops::TryAttack>(attack)->m_bSuccess);
  // The flying projectile is shown to the shooter as well as to the other player, as an item of
  // type 1.
  for (auto* client : {a.client.get(), b.client.get()}) {
    ASSERT_TRUE(client->Pump([&] {
      for (const auto& item : client->Events<Ops::ItemSubscribed>())
        if (item->m_itemType == 1) return true;
      return false;
    }));
  }
  base::Ptr<Ops::ItemSubscribed> bullet;
  for (const auto& item : b.client->Events<Ops::ItemSubscribed>())
    if (item->m_itemType == 1) bullet = item;
  ASSERT_TRUE(bullet && bullet->m_replication);
  // The item names its shooter and its weapon, so clients can tell whose projectile it is.
  EXPECT_EQ(bullet->m_replication->m_casterId, a.world->m_itemId);
  EXPECT_EQ(bullet->m_replication->m_weaponId, projectileWeapon);

  // Only the shooter ends it.
  Ops::CreateExplosion::Request foreign;
  // B reports A's projectile as exploded on A. The request is answered, but it must neither remove
  // the item nor hurt anyone.
  foreign.m_bulletItemId = bullet->m_itemId;
  foreign.m_targetItemId = a.world->m_itemId;
  ASSERT_TRUE(b.client->Call<Ops::CreateExplosion>(foreign));
  Ops::CreateExplosion::Request explosion;
  explosion.m_itemId = a.world->m_itemId;
  explosion.m_bulletItemId = bullet->m_itemId;
  explosion.m_targetItemId = b.world->m_itemId;
  ASSERT_TRUE(a.client->Call<Ops::CreateExplosion>(explosion));
  ASSERT_TRUE(b.client->WaitEvents<Ops::ItemDestroyed>(1));
  const auto destroyed = b.client->Events<Ops::ItemDestroyed>();
  // Exactly one removal here and one damage event below, aimed at B, show that only A's report
  // took effect. B's report would have added a second one or named A as the target.
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed.front()->m_itemId, bullet->m_itemId);
  EXPECT_EQ(destroyed.front()->m_itemType, 1);
  ASSERT_TRUE(b.client->WaitEvents<Ops::Sv2Cl_DamageInfo>(1));
  const auto damages = b.client->Events<Ops::Sv2Cl_DamageInfo>();
  ASSERT_EQ(damages.size(), 1u);
  EXPECT_EQ(damages.front()->targetItemId, b.world->m_itemId);
}

// Sends one request per operation on a single connection and expects Ok from each. Most requests
// are left at their defaults, because only the return code is of interest; whether an action
// worked is told separately, as m_bSuccess does for picking up.
TEST_F(BattleStandinTest, AnswersEveryBattleOperation) {
  auto& server = StartServer();
  auto player = Enter(server, 1, KitLoadout("A"));
  ASSERT_TRUE(player.world);
  auto& client = *player.client;
  const auto kit = standin::ChooseStarterKit(*data);
  struct Case {
    const char* name;
    // Returns the request id, so operations of different types fit in one table and are sent only
    // when their turn comes.
    std::function<int32_t()> send;
  };
  const Case cases[] = {
      {"LookToPoint", [&] { return client.Send<Ops::LookToPoint>({}, false); }},
      {"TryPickUp", [&] { return client.Send<Ops::TryPickUp>({}); }},
      {"Cl2Sv_AiRequest", [&] { return client.Send<Ops::Cl2Sv_AiRequest>({}); }},
      {"Cl2Sv_EquipWeapon", [&] { return client.Send<Ops::Cl2Sv_EquipWeapon>({}); }},
      {"Cl2Sv_ChangeWeaponState",
       [&] {
         Ops::Cl2Sv_ChangeWeaponState::Request r;
         // Reloading needs a weapon the player really holds in that slot, so the kit's first one
         // is named. Its magazine is still full, which the last check relies on.
         r.m_slotId = kit.weapons.front().first;
         r.m_weaponId = kit.weapons.front().second;
         r.m_state = static_cast<uint8_t>(Ops::EWeaponState::RELOAD);
         return client.Send<Ops::Cl2Sv_ChangeWeaponState>(r);
       }},
      {"Cl2Sv_TryChangeVehicle", [&] { return client.Send<Ops::Cl2Sv_TryChangeVehicle>({}); }},
      {"Cl2Sv_TrySpawn", [&] { return client.Send<Ops::Cl2Sv_TrySpawn>({}); }},
      {"Cl2Sv_SendEmojiMessage", [&] { return client.Send<Ops::Cl2Sv_SendEmojiMessage>({}); }},
      {"Cl2Sv_Jump", [&] { return client.Send<Ops::Cl2Sv_Jump>({}); }},
      {"Cl2Sv_ChangeActiveWeapon", [&] { return client.Send<Ops::Cl2Sv_ChangeActiveWeapon>({}); }},
      {"Cl2Sv_SendGameRulesEvent", [&] { return client.Send<Ops::Cl2Sv_SendGameRulesEvent>({}); }},
      {"Cl2Sv_DropWeapon",
       [&] {
         Ops::Cl2Sv_DropWeapon::Request r;
         // Drops the kit's last weapon. This case leaves an item in the world that the code after
         // the loop picks up.
         r.m_slotId = kit.weapons.back().first;
         r.m_weaponId = kit.weapons.back().second;
         return client.Send<Ops::Cl2Sv_DropWeapon>(r);
       }},
      {"Cl2Sv_TrySelectSpawnPoint",
       [&] { return client.Send<Ops::Cl2Sv_TrySelectSpawnPoint>({}); }},
  };
  // The cases share one player, so their order matters: the reload runs before the drop, and what
  // they leave behind is examined after the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = client.Response(c.send());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, ReturnCode::Ok);
  }
  // The dropped weapon lies on the ground and can be picked up again.
  ASSERT_TRUE(client.Pump([&] {
    for (const auto& item : client.Events<Ops::ItemSubscribed>())
      if (item->m_itemType == 2) return true;
    return false;
  }));
  base::Ptr<Ops::ItemSubscribed> dropped;
  // Item type 2 is a weapon on the ground. Its item id is needed to pick it up, as the weapon id
  // alone does not say which item is meant.
  for (const auto& item : client.Events<Ops::ItemSubscribed>())
    if (item->m_itemType == 2) dropped = item;
  Ops::TryPickUp::Request pick;
  pick.m_itemId = player.world->m_itemId;
  pick.m_weaponItemId = dropped->m_itemId;
  pick.m_weaponSlotId = kit.weapons.back().first;
  // The same request is sent twice. The first takes the item, so the second finds nothing left and
  // fails with m_bSuccess false.
  EXPECT_TRUE(client.Call<Ops::TryPickUp>(pick)->m_bSuccess);
  EXPECT_FALSE(client.Call<Ops::TryPickUp>(pick)->m_bSuccess);
  ASSERT_TRUE(
      client.Pump([&] { return client.Events<Ops::ItemChangeWeaponInSlot>().size() >= 2; }));
  // The drop empties the slot and the pick-up fills it again, which makes two changes. The last is
  // the pick-up, so it must carry a value with the same weapon.
  const auto back = client.Events<Ops::ItemChangeWeaponInSlot>().back();
  ASSERT_TRUE(back->m_value);
  EXPECT_EQ(back->m_value->m_weaponId, kit.weapons.back().second);
  // Reloading a full magazine leaves it full.
  const auto reloads = client.Events<Ops::ItemWeaponChangeState>();
  // Only the reload case changes a weapon's state, hence a single event.
  ASSERT_EQ(reloads.size(), 1u);
  EXPECT_EQ(reloads.front()->m_bullets,
            player.world->m_equip->at(kit.weapons.front().first)->m_params->m_armoredBullets);
}

// Weapon id 1 is the placeholder. Dropping it must be refused every time and leave no item and no
// slot change behind, while a real weapon in the same loadout still drops.
TEST_F(BattleStandinTest, RefusesToDropThePlaceholderWeapon) {
  using MMO::DbProxy::StaticData::EWeaponSlotType;
  auto& server = StartServer();
  auto loadout = KitLoadout("A");
  const auto real = loadout.weapons.front();
  // Makes sure the kit's weapon is not the placeholder itself, as the rest of the test depends on
  // the two being different.
  ASSERT_NE(real.second, 1);
  // Puts the placeholder in the melee slot next to the real weapon, so the refusal is about the
  // weapon and not about an empty slot.
  loadout.weapons = {real, {static_cast<uint8_t>(Slot(EWeaponSlotType::MELEE)), 1}};
  auto player = Enter(server, 1, loadout);
  ASSERT_TRUE(player.world);
  auto& client = *player.client;

  Ops::Cl2Sv_DropWeapon::Request placeholder;
  placeholder.m_slotId = Slot(EWeaponSlotType::MELEE);
  placeholder.m_weaponId = 1;
  // Repeated so that an item or slot change left by any refused attempt would show up in the lists
  // checked at the end.
  for (int i = 0; i < 3; ++i) {
    const auto answer = client.Response(client.Send<Ops::Cl2Sv_DropWeapon>(placeholder));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, ReturnCode::InvalidOperation);
  }
  // A real weapon still drops; its item is the only one lying, and only its slot emptied.
  Ops::Cl2Sv_DropWeapon::Request drop;
  drop.m_slotId = real.first;
  drop.m_weaponId = real.second;
  const auto answer = client.Response(client.Send<Ops::Cl2Sv_DropWeapon>(drop));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->returnCode, ReturnCode::Ok);
  ASSERT_TRUE(client.Pump([&] {
    for (const auto& item : client.Events<Ops::ItemSubscribed>())
      if (item->m_itemType == 2) return true;
    return false;
  }));
  // Gathers the weapon ids of all items of type 2 the player has seen. Comparing the whole list
  // with a single id rules out an item from the refused drops.
  std::vector<int32_t> lying;
  for (const auto& item : client.Events<Ops::ItemSubscribed>())
    if (item->m_itemType == 2 && item->m_replication)
      lying.push_back(item->m_replication->m_weaponId);
  EXPECT_EQ(lying, std::vector<int32_t>{real.second});
  const auto emptied = client.Events<Ops::ItemChangeWeaponInSlot>();
  // One slot change in total, for the real weapon's slot; the melee slot was never emptied.
  ASSERT_EQ(emptied.size(), 1u);
  EXPECT_EQ(emptied.front()->m_slot, real.first);
}

// Enters one player into each server and checks that traffic counters and avatars stay separate.
TEST_F(BattleStandinTest, TwoStandInsRunSideBySideOnTheirOwnAddresses) {
  auto& first = StartServer();
  auto& second = StartServer();
  EXPECT_NE(first.Address(), second.Address());
  // A worker counts a response once its send has returned, which may be after the client holds
  // it: the counters are read once no request is being handled.
  const auto idle = [&] {
    // Both servers have to be idle, because the test compares the counters of one with those of
    // the other.
    return platform::net::testing::WaitUntil([&] {
      return first.Counters()->OperationsInProgress() == 0 &&
             second.Counters()->OperationsInProgress() == 0;
    });
  };
  auto a = Enter(first, 1, KitLoadout("A"));
  ASSERT_TRUE(a.world);
  ASSERT_TRUE(idle());
  // Kept as a reference value: it must be unchanged after a player has entered the second server.
  const auto firstBytes = first.Counters()->OperationBytes(Ops::EType::EnterToWorld);
  EXPECT_GT(firstBytes, 0);
  EXPECT_EQ(second.Counters()->OperationBytes(Ops::EType::EnterToWorld), 0);
  // Account id 1 is used on both servers. That works because each has its own ticket book and
  // issues its own token.
  auto b = Enter(second, 1, KitLoadout("B"));
  ASSERT_TRUE(b.world);
  ASSERT_TRUE(idle());
  EXPECT_EQ(first.Counters()->OperationBytes(Ops::EType::EnterToWorld), firstBytes);
  EXPECT_GT(second.Counters()->OperationBytes(Ops::EType::EnterToWorld), 0);
  // Each match has its own avatars: neither player sees the other.
  ASSERT_TRUE(a.client->Call<Ops::Cl2Sv_Jump>({}));
  ASSERT_TRUE(b.client->Call<Ops::Cl2Sv_Jump>({}));
  // The jump answers just received come after the entries, so a subscription to the other player
  // should have shown up by now.
  EXPECT_TRUE(a.client->Events<Ops::ItemSubscribed>().empty());
  EXPECT_TRUE(b.client->Events<Ops::ItemSubscribed>().empty());
}

// Plays the whole path of a client: login and game request at the account server, the join event
// with the host, then the world entry at the battle server with the token from the login. The two
// servers are linked only through the settings below.
TEST_F(BattleStandinTest, TheAccountStandInSendsItsPlayersIntoTheBattleStandIn) {
  auto& battle = StartServer();
  standin::AccountSettings settings;
  settings.connectionKey = key;
  settings.battleHost = battle.Address();
  // Both servers work on the same ticket book. A token issued at login is therefore known to the
  // battle server, which would refuse it if each kept a separate book.
  settings.tickets = battle.TicketBook();
  // Weapon ids must mean the same on both sides, as the account's equipment is compared with the
  // avatar's below.
  settings.data = data;
  standin::AccountStandin account(settings);
  ASSERT_TRUE(account.Start());

  TestClient rc;
  ASSERT_TRUE(rc.Connect("127.0.0.1", account.Port(), key));
  Ops::Login::Request login;
  login.m_accessGuid = "e2e-device-token";
  secrets.push_back("e2e-device-token");
  login.m_dataVersion = std::string(StaticData::Data::DATA_VERSION);
  const auto logged = rc.Call<Ops::Login>(login);
  ASSERT_TRUE(logged);
  secrets.emplace_back(logged->m_strConnectionToken.Value());
  ASSERT_TRUE(rc.Call<Ops::GameRequest>({}));
  ASSERT_TRUE(rc.WaitEvents<Ops::Rc2Cl_JoinGame>(1));
  const std::string host(rc.Events<Ops::Rc2Cl_JoinGame>().front()->m_host.Value());
  EXPECT_EQ(host, battle.Address());

  TestClient game;
  // Uses the host from the join event, as a client would, not the address the test already knows.
  ASSERT_TRUE(game.Connect(host, kBattlePort, key));
  Ops::EnterToWorld::Request enter;
  enter.m_iAccountId = logged->m_iAccontId;
  enter.m_strToken = logged->m_strConnectionToken;
  const auto world = game.Call<Ops::EnterToWorld>(enter);
  ASSERT_TRUE(world);
  // The avatar carries what the account owns and is equipped with.
  ASSERT_TRUE(world->m_equip);
  // The login maps a slot to an item id and the item to a weapon, while the world entry maps the
  // slot straight to the weapon. Both ways must end at the same weapon id.
  for (const auto& [slot, itemId] : *logged->m_equip)
    EXPECT_EQ(world->m_equip->at(slot)->m_weaponId, logged->m_vehicles->at(itemId)->m_weaponId);
  account.Stop();
}

}  // namespace

namespace {

// Runs a match of three seconds in real time and reads the clock from the timer events. The server
// is set up by hand because StartServer offers no clock settings.
TEST_F(BattleStandinTest, TheMatchClockStartsAtTheFirstEntryAndCountsDownEverySecond) {
  BattleSettings settings;
  settings.port = kBattlePort;
  settings.connectionKey = key;
  settings.data = data;
  settings.dummies = 0;
  settings.rulesObjectId = 9;
  // Short enough to see a whole round and the start of the next one: the first tick reports 2,
  // then come 1 and 0.
  settings.matchSeconds = 3;
  // Holds the clock until a player enters. The wait below has to pass without using up any of the
  // three seconds.
  settings.clockAtFirstEntry = true;
  std::unique_ptr<BattleStandin> started;
  support::BindFirstFreeLoopback([&](const std::string& address) {
    settings.address = address;
    started = std::make_unique<BattleStandin>(settings);
    return started->Start();
  });
  servers.push_back(std::move(started));
  auto& server = *servers.back();
  // Longer than a tick: a clock that ran from the start would have counted a second already.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto a = Enter(server, 1, KitLoadout("A"));
  ASSERT_TRUE(a.world);
  // The results are sent when the clock reaches 0, so the ticks of the first round are in by the
  // time this returns.
  ASSERT_TRUE(a.client->WaitEvents<Ops::PlayerGameResult>(1));
  std::vector<int32_t> ticks;
  for (const auto& event : a.client->Events<Ops::SceneObjectEvent>()) {
    EXPECT_EQ(event->m_id, 9);
    if (event->m_eventId == static_cast<int32_t>(Rules::EEvents::ON_SYNCH_TIMER))
      ticks.push_back(IntProperty(*event->m_params, "timer"));
  }
  // Every second the seconds left; at 0 the match ends with the results.
  ASSERT_GE(ticks.size(), 3u);
  // Only the first three are compared, since ticks of the next round may already have arrived.
  EXPECT_EQ(std::vector<int32_t>(ticks.begin(), ticks.begin() + 3),
            (std::vector<int32_t>{2, 1, 0}));
  // The next round counts on from the full length.
  ASSERT_TRUE(a.client->Pump([&] {
    // Counted anew on each pass, because Events returns everything received so far.
    int32_t count = 0;
    for (const auto& event : a.client->Events<Ops::SceneObjectEvent>())
      if (event->m_eventId == static_cast<int32_t>(Rules::EEvents::ON_SYNCH_TIMER)) ++count;
    return count >= 4;
  }));
  // The counter is raised only for timer events, as the id is compared first. The fourth tick of
  // the match is the first of the new round, so it must show 3 - 1 = 2.
  int32_t fourth = -1, count = 0;
  for (const auto& event : a.client->Events<Ops::SceneObjectEvent>())
    if (event->m_eventId == static_cast<int32_t>(Rules::EEvents::ON_SYNCH_TIMER) && ++count == 4)
      fourth = IntProperty(*event->m_params, "timer");
  EXPECT_EQ(fourth, 2);
}

}  // namespace
