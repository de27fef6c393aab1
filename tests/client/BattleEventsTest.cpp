// The battle event handlers and the battle requests over a scripted battle server on loopback:
// world entry and the local spawn, subscriptions of avatars, bullets and weapons, removal,
// movement and the other item events, damage reports, results, scene events with and without an
// active scene, the match end, and what each request carries and how it travels.

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "client/Scene.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "platform/net/NetTypes.h"
#include "protocol/events/Events.h"
#include "staticdb/StaticDb.h"
#include "tests/client/BattleTestSupport.h"

namespace client_test {
namespace {

using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Common::PropertyTable;
using platform::net::DeliveryMethod;

// Item id of the local avatar. The tests give other items different ids, except where a
// subscription is meant to hit the local avatar.
constexpr int32_t kLocal = 7;

bool NetLogHas(const MMO::Network::testing::CapturingLogger& log, const std::string& text) {
  return !log.LinesWith(text).empty();
}

// Each test starts connected and ends with the search of the logs for secrets. The server is
// scripted, so a test sends the events itself and sees exactly what the client makes of them.
class BattleEventsTest : public BattleFixture {
 protected:
  void SetUp() override { Connect(); }
  void TearDown() override { ExpectSecretsInNoLogLine(); }

  // Loads the fixture map (team deathmatch); the scene makes itself the active scene.
  void LoadMap() {
    // Registered first, since the scene is loaded by name. Tests that need a local spawn, scene
    // events or a match end call this before they send them.
    map.Register();
    engine::SceneManager::LoadScene("Map_5");
    loop.Frame();
    loop.Frame();
    ASSERT_TRUE(game->Scene().alive());
  }

  // A subscription with usable defaults: position (1, 2, 3), the item as its own avatar, no
  // equipment. Tests overwrite the fields they are about. Because the equipment stays null, a new
  // avatar made from it gets no inventory.
  MMO::Common::ItemSubscribed Subscribe(int32_t id, EItemType type, int32_t revision = 0) {
    MMO::Common::ItemSubscribed e;
    e.m_itemId = id;
    e.m_itemType = static_cast<uint8_t>(type);
    e.m_positionX = 1;
    e.m_positionY = 2;
    e.m_positionZ = 3;
    e.m_rotation = 30;
    e.m_propertiesRevision = revision;
    e.m_avatarsItemId = id;
    e.m_replication = base::New<MMO::Common::ItemReplicationSnapshot>();
    e.m_replication->m_forward = base::New<Mathv::Vec3>(0.0f, 0.0f, 1.0f);
    e.m_replication->m_targetId = -1;
    return e;
  }

  // A full property set for an avatar. It is accepted only with a revision newer than the one
  // held, which starts at -1: revision -1 is ignored, 1 is taken.
  MMO::Common::ItemProperties Properties(int32_t id, int32_t revision, const PropertyTable& t) {
    MMO::Common::ItemProperties e;
    e.m_itemId = id;
    e.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
    e.m_revisionId = revision;
    e.m_properties = Bag(t);
    return e;
  }

  base::Ptr<Item> Find(EItemType type, int32_t id) {
    base::Ptr<Item> item;
    // The result is not needed: `item` stays null when the id is unknown, and the tests compare
    // with null.
    game->TryGetItem(type, id, item);
    return item;
  }

  // A row is chosen by what the tests need, more than one bullet and a cooldown of at least 0.3 s,
  // so that no test depends on a particular weapon id.
  base::Ptr<StaticData::weapon> weaponRow = FindWeapon([](const StaticData::weapon& w) {
    return w.bullets_count->Value() > 1 && w.cooldown->Value() >= 0.3f;
  });
  World::testing::FixtureMap map;
};

TEST_F(BattleEventsTest, WorldEntryFillsTheWorldThenMakesAndEquipsTheLocalAvatar) {
  std::vector<std::string> seenAtAdd;
  // Records what can be seen at the very moment of the add call; afterwards the inventory exists
  // and the order could no longer be told.
  listener->onItemAdded = [&](NetGame& g, const base::Ptr<Item>& item) {
    seenAtAdd.push_back(g.WorldData().Name().ValueOrEmpty() + ":" +
                        std::to_string(static_cast<int>(g.WorldData().Width())) + ":" +
                        (base::Cast<AvatarItem>(item)->Inventory() ? "equipped" : "bare"));
  };
  EnterWorld(kLocal, engine::Vector3(5, 0, 6),
             Equip({{1, WeaponSlot(weaponRow->id->Value(), 3, 9)}}));

  const auto enter =
      Requests(EType::EnterToWorld).at(0).Decode<MMO::Common::EnterToWorld::Request>();
  EXPECT_EQ(enter->m_iAccountId, 4242);
  EXPECT_EQ(enter->m_strToken, base::NullableString(token));
  // One entry: the world already has its name and width 100 when the avatar is added, and the
  // avatar is still without inventory.
  EXPECT_EQ(seenAtAdd, std::vector<std::string>{"Map_5:100:bare"});
  EXPECT_EQ(game->WorldData().Height(), 80);
  // The whole list is compared, which also shows that there is no spawn yet: that waits for the
  // properties.
  EXPECT_EQ(listener->calls,
            (std::vector<std::string>{"OnConnect", "OnItemAdded:Avatar:7", "CreateInventory:7"}));
  auto avatar = game->Avatar();
  EXPECT_EQ(avatar->Position(), engine::Vector3(5, 0, 6));
  EXPECT_EQ(avatar->Rotation(), 90);
  const auto ask =
      NextRequest(EType::GetProperties, 0).Decode<MMO::Common::GetProperties::Request>();
  EXPECT_EQ(ask->m_itemId, kLocal);
  // Revision -1 says that no property set is held yet.
  EXPECT_EQ(ask->m_revision, -1);
}

TEST_F(BattleEventsTest, LocalPlayerSpawnsWithItsFirstAcceptedPropertySetOnly) {
  // The scene has to be there before the properties arrive, because the spawn is passed on to the
  // active scene.
  LoadMap();
  EnterWorld(kLocal, engine::Vector3(5, 0, 6), Equip({}));
  SendEvent(Properties(kLocal, -1, {}));  // not newer than -1: ignored
  EXPECT_EQ(listener->Count("OnSpawnLocalPlayer"), 0u);
  SendEvent(Properties(kLocal, 1, PropertyTable{{"name", base::NullableString("me")}}));
  EXPECT_EQ(listener->Count("OnSpawnLocalPlayer"), 1u);
  EXPECT_EQ(listener->calls.back(), "OnSpawnLocalPlayer:7::5,0,6");
  EXPECT_EQ(map.tdmFlag->calls.back(), "spawn") << "the scene's objects hear of it";
  // A newer set still updates the avatar and its revision, but the spawn is not repeated.
  SendEvent(Properties(kLocal, 2, {}));
  EXPECT_EQ(listener->Count("OnSpawnLocalPlayer"), 1u);
  EXPECT_EQ(game->Avatar()->PropertyRevision(), 2);
}

TEST_F(BattleEventsTest, LocalSpawnWithoutAnActiveSceneIsAFailureThePeerLogs) {
  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  SendEvent(Properties(kLocal, 1, {}));
  // The listener is told before the scene is needed, so the call is counted although the handler
  // then fails. The failure ends in the net log and does not leave the client's update.
  EXPECT_EQ(listener->Count("OnSpawnLocalPlayer"), 1u);
  EXPECT_TRUE(NetLogHas(*netLog, "There is no active battle scene"));
}

TEST_F(BattleEventsTest, NewAvatarIsAddedThenEquippedThenAskedForItsProperties) {
  // The subscription names revision 5, yet the client asks with -1 below: the number tells what
  // the server has, not what the client holds.
  auto e = Subscribe(3, EItemType::Avatar, 5);
  e.m_replication->m_aiType = static_cast<uint8_t>(MMO::Common::EAiType::SimplePlayer);
  e.m_equipment = Equip({{0, WeaponSlot(weaponRow->id->Value(), 1, 1)}});
  SendEvent(e);
  // The add call comes before the inventory is made, as it does for the local avatar.
  EXPECT_EQ(listener->calls,
            (std::vector<std::string>{"OnConnect", "OnItemAdded:Avatar:3", "CreateInventory:3"}));
  auto item = Find(EItemType::Avatar, 3);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->AiType(), MMO::Common::EAiType::SimplePlayer);
  EXPECT_EQ(item->Position(), engine::Vector3(1, 2, 3));
  EXPECT_FALSE(item->IsMine());
  const auto ask =
      NextRequest(EType::GetProperties, 0).Decode<MMO::Common::GetProperties::Request>();
  EXPECT_EQ(ask->m_itemId, 3);
  EXPECT_EQ(ask->m_revision, -1);
}

TEST_F(BattleEventsTest, RepeatedSubscriptionAsksAgainOnlyForAnotherRevision) {
  SendEvent(Subscribe(3, EItemType::Avatar, 0));
  auto item = Find(EItemType::Avatar, 3);
  SendEvent(Properties(3, 4, {}));
  // The first ask, made when the avatar was new, has to be in before the totals below are
  // compared.
  ASSERT_TRUE(Pump([&] { return Requests(EType::GetProperties).size() == 1; }));
  struct Case {
    int32_t revision;
    float x;
    size_t asks;
  };
  // The client holds revision 4. A subscription with 4 leaves the total at 1 ask; one with 6
  // raises it to 2. The position is taken over in both cases.
  for (const Case& c : {Case{4, 10, 1}, Case{6, 20, 2}}) {
    auto again = Subscribe(3, EItemType::Avatar, c.revision);
    again.m_positionX = c.x;
    // Equipment in a repeated subscription makes no inventory, as the last check shows; only the
    // one that creates the avatar does.
    again.m_equipment = Equip({});
    SendEvent(again);
    EXPECT_EQ(Find(EItemType::Avatar, 3), item) << "no new item";
    EXPECT_EQ(item->Position().x, c.x);
    // Waits for at least the expected number; the exact comparison after it then catches one ask
    // too many.
    ASSERT_TRUE(Pump([&] { return Requests(EType::GetProperties).size() >= c.asks; }));
    EXPECT_EQ(Requests(EType::GetProperties).size(), c.asks);
  }
  EXPECT_EQ(listener->Count("CreateInventory"), 0u) << "no equipment in the first subscription";
}

TEST_F(BattleEventsTest, SubscriptionOfTheLocalAvatarChangesNothing) {
  EnterWorld(kLocal, engine::Vector3(5, 0, 6), Equip({}));
  // Lets the ask that belongs to the world entry arrive first, or it would be counted as caused by
  // the subscription.
  NextRequest(EType::GetProperties, 0);
  const size_t requests = Requests().size();
  const auto calls = listener->calls;
  // Position (1, 2, 3) and revision 99 both differ from what the avatar has, so a subscription
  // that was applied would show as a move or as another ask.
  auto again = Subscribe(kLocal, EItemType::Avatar, 99);
  SendEvent(again);
  EXPECT_EQ(game->Avatar()->Position(), engine::Vector3(5, 0, 6));
  EXPECT_EQ(listener->calls, calls);
  EXPECT_EQ(Requests().size(), requests);
}

TEST_F(BattleEventsTest, WorldEntryTakesOverAnEarlierSubscriptionOfTheLocalAvatar) {
  // The subscription overtook the answer to EnterToWorld.
  auto early = Subscribe(kLocal, EItemType::Avatar);
  early.m_equipment = Equip({});
  SendEvent(early);
  auto foreign = Find(EItemType::Avatar, kLocal);
  // At this point the client cannot know that the id is its own, so the item is an ordinary
  // foreign avatar.
  ASSERT_NE(foreign, nullptr);
  EnterWorld(kLocal, engine::Vector3(5, 0, 6),
             Equip({{1, WeaponSlot(weaponRow->id->Value(), 3, 9)}}));

  auto avatar = game->Avatar();
  // The id now leads to the local avatar; the item made earlier is out of the table and marked
  // destroyed, so that whoever still holds it can tell.
  EXPECT_EQ(Find(EItemType::Avatar, kLocal), base::Ptr<Item>(avatar));
  EXPECT_TRUE(avatar->IsMine());
  ASSERT_NE(avatar->Inventory(), nullptr);
  EXPECT_NE(avatar->Inventory()->GetSlot(1), nullptr);
  EXPECT_EQ(avatar->Position(), engine::Vector3(5, 0, 6));
  EXPECT_TRUE(foreign->IsDestroyed());
  // The foreign avatar is removed before the local one is added, so the listener does not see two
  // items under one id at the same time.
  EXPECT_EQ(listener->calls,
            (std::vector<std::string>{"OnConnect", "OnItemAdded:Avatar:7", "CreateInventory:7",
                                      "OnItemRemoved:Avatar:7", "OnItemAdded:Avatar:7",
                                      "CreateInventory:7"}));
  EXPECT_TRUE(netLog->Texts(MMO::Network::testing::LogLevel::Error).empty());
}

TEST_F(BattleEventsTest, BulletOfTheLocalAvatarIsMineAndWeaponsNeedTheirRows) {
  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  auto shot = Subscribe(20, EItemType::Bullet);
  // The avatar id deliberately names someone else: that the bullet is mine follows from the caster
  // id alone.
  shot.m_avatarsItemId = 3;
  shot.m_replication->m_casterId = kLocal;
  // For a bullet, m_id is the id of its row in the static data.
  shot.m_replication->m_id = weaponRow->bullet_id->Value();
  SendEvent(shot);
  auto bullet = Find(EItemType::Bullet, 20);
  ASSERT_NE(bullet, nullptr);
  EXPECT_TRUE(bullet->IsMine());

  auto lying = Subscribe(21, EItemType::Weapon);
  // No weapon row has this id, so no item is made and an error is logged.
  lying.m_replication->m_weaponId = -1;
  SendEvent(lying);
  EXPECT_EQ(Find(EItemType::Weapon, 21), nullptr);
  EXPECT_FALSE(netLog->Texts(MMO::Network::testing::LogLevel::Error).empty());

  // A type value for which the client makes no item; the count of adds below stays at two.
  auto unknown = Subscribe(22, static_cast<EItemType>(3));
  SendEvent(unknown);
  EXPECT_EQ(listener->Count("OnItemAdded"), 2u) << "avatar and bullet only";
}

TEST_F(BattleEventsTest, DestroyedItemRaisesItsEventThenTheListenerThenIsMarked) {
  SendEvent(Subscribe(3, EItemType::Avatar));
  auto item = Find(EItemType::Avatar, 3);
  std::vector<std::string> order;
  item->OnDestroyed.Add(
      [&](Item& i) { order.push_back(i.IsDestroyed() ? "destroyed:yes" : "destroyed:no"); });
  listener->onItemRemoved = [&](NetGame&, const base::Ptr<Item>& i) {
    order.push_back(i->IsDestroyed() ? "removed:yes" : "removed:no");
  };
  // An id that was not subscribed: the event is dropped without any call.
  MMO::Common::ItemDestroyed never;
  never.m_itemId = 99;
  SendEvent(never);
  EXPECT_TRUE(order.empty());
  MMO::Common::ItemUnsubscribed gone;
  gone.m_itemId = 3;
  gone.m_itemType = static_cast<uint8_t>(EItemType::Avatar);
  SendEvent(gone);
  // Both calls see the item while it is not yet marked, with its own event first and the listener
  // second. Code in either of them can still use it as a live item.
  EXPECT_EQ(order, (std::vector<std::string>{"destroyed:no", "removed:no"}));
  EXPECT_TRUE(item->IsDestroyed());
  EXPECT_EQ(Find(EItemType::Avatar, 3), nullptr);
}

TEST_F(BattleEventsTest, ItemEventsReachTheirItems) {
  SendEvent(Subscribe(3, EItemType::Avatar));
  auto item = base::Cast<AvatarItem>(Find(EItemType::Avatar, 3));
  std::vector<std::string> seen;
  item->Moved.Add([&](Item&, const base::Ptr<MMO::Common::ItemMoved>& r) {
    // std::to_string prints a float with six decimals, hence "moved:0.500000" in the expected
    // list.
    seen.push_back("moved:" + std::to_string(r->m_dt));
  });
  item->LookingTo.Add(
      [&](Item&, const engine::Vector3& p) { seen.push_back("look:" + std::to_string(int(p.z))); });
  item->StateChanged.Add([&](MMO::Common::EItemStates n, MMO::Common::EItemStates o) {
    // New state first, then the old one: "Death<Idle" is a change from Idle to Death.
    seen.push_back("state:" + base::EnumName(n) + "<" + base::EnumName(o));
  });
  item->onJump.Add([&] { seen.push_back("jump"); });
  item->OnShowEmoji.Add(
      [&](const base::NullableString& tag) { seen.push_back("emoji:" + tag.Value()); });
  item->onAiChangeState.Add([&](const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& r) {
    seen.push_back("ai:" + std::to_string(r->messageId));
  });

  MMO::Common::ItemMoved moved;
  moved.m_itemId = 3;
  moved.m_position = base::New<Mathv::Vec3>(9.0f, 0.0f, 9.0f);
  moved.m_dt = 0.5f;
  SendEvent(moved);
  MMO::Common::ItemLookToPoint look;
  look.m_itemId = 3;
  look.m_fTargetZ = 4;
  SendEvent(look);
  MMO::Common::ItemChangeState state;
  state.m_itemId = 3;
  state.m_iNewState = 1;
  SendEvent(state);
  MMO::Common::ItemJump jump;  // its item type says Bullet; an avatar is looked for
  jump.m_itemId = 3;
  jump.m_itemType = static_cast<uint8_t>(EItemType::Bullet);
  SendEvent(jump);
  MMO::Common::Sv2Cl_ShowEmoji emoji;
  emoji.m_itemId = 3;
  emoji.m_emoji = "smile";
  SendEvent(emoji);
  MMO::Common::Sv2Cl_AiChangeState ai;
  ai.itemId = 3;
  ai.messageId = 12;
  SendEvent(ai);
  // The target's Y and Z are left at 0, so the avatar ends at (1, 0, 0). None of the handlers
  // above runs for a teleport: the expected list ends with the AI message.
  MMO::Common::ItemTeleport teleport;
  teleport.m_itemId = 3;
  teleport.m_fTargetX = 1;
  teleport.m_fRotation = 180;
  SendEvent(teleport);

  EXPECT_EQ(seen, (std::vector<std::string>{"moved:0.500000", "look:4", "state:Death<Idle", "jump",
                                            "emoji:smile", "ai:12"}));
  // The move went from (1, 2, 3) to (9, 0, 9) and set the previous position; the teleport after it
  // left that value alone.
  EXPECT_EQ(item->PreviousPosition(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(item->Position(), engine::Vector3(1, 0, 0));
  EXPECT_EQ(item->Rotation(), 180);
  EXPECT_EQ(item->State(), MMO::Common::EItemStates::Death);
}

TEST_F(BattleEventsTest, PropertyEventsForTheLocalAvatarNeedANewerRevision) {
  LoadMap();
  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  SendEvent(Properties(kLocal, 3, PropertyTable{{"kills", int32_t{1}}}));
  std::vector<std::string> changed;
  // Added after the first set, so only names from the two change events can be recorded.
  game->Avatar()->PropertyChanged.Add(
      [&](Item&, const std::string& name, const MMO::Common::PropertyValue&) {
        changed.push_back(name);
      });
  MMO::Common::ItemPropertiesChanged same;
  same.m_itemId = kLocal;
  // Equal to the revision held. The event is dropped as a whole although its value for "kills"
  // differs.
  same.m_revisionId = 3;
  same.m_newValues = Bag(PropertyTable{{"kills", int32_t{2}}});
  SendEvent(same);
  EXPECT_TRUE(changed.empty());
  auto newer = same;
  newer.m_revisionId = 4;
  newer.m_newValues = Bag(PropertyTable{{"kills", int32_t{2}}, {"deads", int32_t{1}}});
  SendEvent(newer);
  EXPECT_EQ(changed, (std::vector<std::string>{"kills", "deads"}));
  // A change event is compared with the revision but does not move it: after revision 4 the avatar
  // still holds 3, the number of the last full set.
  EXPECT_EQ(game->Avatar()->PropertyRevision(), 3);
  EXPECT_EQ(game->Avatar()->KillsStats(), 2);
}

TEST_F(BattleEventsTest, DamageReportsNameTheCasterOnlyWhenKnown) {
  SendEvent(Subscribe(3, EItemType::Avatar));
  // No caster, a known avatar and an id without an item. The report is passed on in all three
  // cases, and only the second one names a caster.
  for (int32_t caster : {-1, 3, 44}) {
    MMO::Common::Sv2Cl_DamageInfo damage;
    damage.casterItemId = caster;
    damage.damage = 17;
    SendEvent(damage);
  }
  std::vector<std::string> reports;
  // rfind() with position 0 can match only at the start, so this is a prefix test.
  for (const auto& call : listener->calls)
    if (call.rfind("OnPlayerDamageInfo", 0) == 0) reports.push_back(call);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"OnPlayerDamageInfo:none", "OnPlayerDamageInfo:Avatar:3",
                                      "OnPlayerDamageInfo:none"}));
  EXPECT_EQ(listener->lastDamage->damage, 17);

  MMO::Common::PlayerGameResult result;
  result.m_kills = 4;
  result.m_place = 2;
  SendEvent(result);
  ASSERT_NE(listener->lastResult, nullptr);
  EXPECT_EQ(listener->lastResult->m_kills, 4);
  EXPECT_EQ(listener->lastResult->m_place, 2);
}

TEST_F(BattleEventsTest, SceneEventsNeedAnActiveScene) {
  MMO::Common::SceneObjectReplication replication;
  replication.m_id = World::testing::FixtureMap::kBarrel;
  replication.m_properties = Bag(PropertyTable{{"hp", int32_t{40}}});
  SendEvent(replication);
  // The handler fails without a scene and the peer logs it. The connection goes on, and the same
  // event is sent again once the map is loaded.
  EXPECT_TRUE(NetLogHas(*netLog, "There is no active battle scene"));

  LoadMap();
  SendEvent(replication);
  EXPECT_EQ(map.twin->hp, 40) << "the object met last under the id";
  MMO::Common::SceneObjectEvent kill;
  kill.m_id = World::testing::FixtureMap::kRulesIds[0];
  kill.m_eventId = 0;
  // The victim is left out, which gives "none" in the notice: killer "a", no victim, weapon 5.
  kill.m_params = Bag(PropertyTable{{"killer", base::NullableString("a")}, {"wid", int32_t{5}}});
  SendEvent(kill);
  EXPECT_EQ(listener->Count("ShowKillInfo:a:none:5"), 1u);
  // The rule event is the last call, so it comes after the kill notice.
  EXPECT_EQ(listener->calls.back(), "OnGameRulerEvent:0");
}

TEST_F(BattleEventsTest, MatchEndNeedsTheLocalAvatarAndGivesOneRowPerKnownPlayer) {
  LoadMap();
  MMO::Common::GameEnd end;
  end.m_winnerTeamId = 1;
  end.m_results = MMO::Common::NewList<base::Ptr<MMO::Common::GameEndPlayerResult>>();
  // Accounts 100, 200 and 300 get 1, 2 and 3 kills, so a row can be recognised later by its kills.
  for (int32_t acc : {100, 200, 300}) {
    auto row = base::New<MMO::Common::GameEndPlayerResult>();
    row->m_accountId = acc;
    row->m_kills = acc / 100;
    end.m_results->push_back(row);
  }
  SendEvent(end);
  // Without a local avatar the handler fails before the listener hears of the end.
  EXPECT_EQ(listener->Count("OnGameEnd"), 0u);
  EXPECT_TRUE(NetLogHas(*netLog, "The match ended without a local avatar"));

  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  // The "accId" property links an avatar to its result row; the item id does not appear in the
  // results.
  SendEvent(Properties(kLocal, 1, PropertyTable{{"accId", int32_t{100}}, {"team", int32_t{1}}}));
  SendEvent(Subscribe(3, EItemType::Avatar));
  SendEvent(Properties(3, 1, PropertyTable{{"accId", int32_t{300}}, {"team", int32_t{2}}}));
  SendEvent(end);
  ASSERT_EQ(listener->Count("OnGameEnd:1:2"), 1u);
  // Three results, two rows: no avatar has account 200, so its result is left out.
  ASSERT_EQ(listener->lastPlayers.size(), 2u);
  EXPECT_EQ(listener->lastPlayers[0]->AvatarId(), kLocal);
  EXPECT_EQ(listener->lastPlayers[0]->Team(), 1);
  EXPECT_EQ(listener->lastPlayers[1]->AvatarId(), 3);
  // 3 kills belong to account 300, so the row was matched by account. Matched by position, the
  // second row would carry the 2 kills of account 200.
  EXPECT_EQ(listener->lastPlayers[1]->Kills(), 3);
  EXPECT_EQ(game->State(), GameState::Connected) << "the connection stays up";
}

// ---- Requests ----

TEST_F(BattleEventsTest, MovesCountUntilAnsweredAndTravelSequenced) {
  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  for (int i = 0; i < 10; ++i)
    game->Avatar()->RequestMove(0.03f, engine::Vector3(float(i), 0, 0), 2);
  // Each move sent without an answer adds one to the counter.
  EXPECT_EQ(game->LostMoveFrame, 10);
  ASSERT_TRUE(Pump([&] { return Requests(EType::Move).size() == 10; }));
  const auto last = Requests(EType::Move).back();
  const auto move = last.Decode<MMO::Common::Move::Request>();
  EXPECT_EQ(move->m_pos->x, 9);
  EXPECT_EQ(move->m_flags, 2);
  // Moves the engine time on, so that the success time can be told from zero.
  loop.Frame(0.25f);
  Respond(last, MMO::Common::Move::Response());
  // The one answer, to the last move, sets the counter from 10 back to 0; the other nine need
  // none.
  ASSERT_TRUE(Pump([&] { return game->LostMoveFrame == 0; }));
  EXPECT_EQ(game->MoveSuccessTime, engine::Time::time());
  EXPECT_GT(game->MoveSuccessTime, 0);

  game->Avatar()->RequestLookToPoint(engine::Vector3(1, 2, 3));
  Operations::Cl2Sv_Jump::SendRequest(*game);
  ASSERT_TRUE(Pump([&] { return Requests(EType::Cl2Sv_Jump).size() == 1; }));
  for (const auto& m : server.Messages()) {
    // Skips messages that are too short to hold a code or that begin with another byte; the second
    // byte is read as the operation code.
    if (m.bytes.size() < 2 || m.bytes[0] != 0x6F) continue;
    const auto code = static_cast<EType>(m.bytes[1]);
    // Only moves and look points go sequenced. The other requests seen here, such as the world
    // entry, the property ask and the jump, have to be reliable and ordered.
    const bool sequenced = code == EType::Move || code == EType::LookToPoint;
    EXPECT_EQ(m.method, sequenced ? DeliveryMethod::Sequenced : DeliveryMethod::ReliableOrdered)
        << base::EnumName(code);
  }
}

TEST_F(BattleEventsTest, RequestsCarryTheirValues) {
  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  auto avatar = game->Avatar();
  // The values are too large for their fields on purpose, to pin how they are cut: 70000 - 65536 =
  // 4464 for the weapon, 65537 - 65536 = 1 for the slot and 257 - 256 = 1 for the bullets.
  Operations::TryAttack::SendRequest(*game, *avatar, 70000, 65537, engine::Vector3(1, 2, 3),
                                     engine::Vector3(0, 0, 1), nullptr, 257);
  const auto attack = NextRequest(EType::TryAttack, 0).Decode<MMO::Common::TryAttack::Request>();
  EXPECT_EQ(attack->m_iWeaponId, 4464);
  EXPECT_EQ(attack->m_iSlotId, 1);
  EXPECT_EQ(attack->m_spendingBullets, 1);
  EXPECT_EQ(attack->m_itemId, kLocal);
  EXPECT_EQ(attack->m_fSpawnPosY, 2);
  EXPECT_EQ(attack->m_fSpawnDirZ, 1);

  const std::vector<engine::Vector3> path = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  using Ai = Operations::Cl2Sv_AiRequest;
  // A null path and a path of three points; the checks below keep "no path" apart from an empty
  // list.
  Ai::SendRequest(*game, *avatar, engine::Vector3(), Ai::EAiReqType::eSET_PATH, 1,
                  engine::Vector3(), 0, nullptr);
  Ai::SendRequest(*game, *avatar, engine::Vector3(), Ai::EAiReqType::eSET_PATH, 2,
                  engine::Vector3(), 0, &path);
  const auto none =
      NextRequest(EType::Cl2Sv_AiRequest, 0).Decode<MMO::Common::Cl2Sv_AiRequest::Request>();
  const auto three =
      NextRequest(EType::Cl2Sv_AiRequest, 1).Decode<MMO::Common::Cl2Sv_AiRequest::Request>();
  EXPECT_EQ(none->m_path, nullptr) << "absent, not empty";
  ASSERT_NE(three->m_path, nullptr);
  // The size is asserted before the loop, which reads three elements without a check of its own.
  ASSERT_EQ(three->m_path->size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*three->m_path)[i]->x, path[i].x);
}

TEST_F(BattleEventsTest, PickUpAndAttackCallbacksSeeTheServersVerdict) {
  EnterWorld(kLocal, engine::Vector3(), Equip({}));
  auto weaponEvent = Subscribe(30, EItemType::Weapon);
  weaponEvent.m_replication->m_weaponId = weaponRow->id->Value();
  SendEvent(weaponEvent);
  auto lying = Find(EItemType::Weapon, 30);
  std::vector<EOpRet> results;
  auto record = [&](const base::Ptr<MMO::Common::IOperationHandler>&, EOpRet r) {
    results.push_back(r);
  };
  for (int i = 0; i < 3; ++i)
    Operations::TryPickUp::SendRequest(*game, *game->Avatar(), *lying, 6, record);
  // The requests are equal in content, so each is fetched by its place, to be answered
  // differently.
  const auto first = NextRequest(EType::TryPickUp, 0);
  const auto second = NextRequest(EType::TryPickUp, 1);
  const auto third = NextRequest(EType::TryPickUp, 2);
  EXPECT_EQ(first.Decode<MMO::Common::TryPickUp::Request>()->m_weaponItemId, 30);
  // `no` keeps its default, which counts as not successful.
  MMO::Common::TryPickUp::Response no, yes;
  yes.m_bSuccess = true;
  Respond(first, no);
  Refuse(second, MMO::Common::ReturnCode::InvalidOperation);
  Respond(third, yes);
  ASSERT_TRUE(Pump([&] { return results.size() == 3; }));
  // An answer without success and a refused operation both reach the callback as FAULED, so a
  // caller cannot tell them apart. Each callback runs once, in the order of the answers.
  EXPECT_EQ(results, (std::vector<EOpRet>{EOpRet::FAULED, EOpRet::FAULED, EOpRet::SUCCESS}));
}

TEST_F(BattleEventsTest, WeaponAttackIsAnsweredIntoItsCounts) {
  const int32_t id = weaponRow->id->Value();
  // Slot 1 holds the weapon with the counts 3 and 9; the answer below brings 2 and 9.
  EnterWorld(kLocal, engine::Vector3(), Equip({{1, WeaponSlot(id, 3, 9)}}));
  auto avatar = game->Avatar();
  auto weapon = base::Cast<Items::InventorySlot>(avatar->Inventory()->GetSlot(1))->Weapon();
  int successes = 0;
  weapon->onAttackSuccess.Add([&] { ++successes; });
  // Goes through the avatar by slot number, and the weapon's own rules apply: the weapon is fresh
  // and has rounds, so the attack is allowed and a request is sent.
  ASSERT_TRUE(avatar->TryAttack(1, engine::Vector3(), engine::Vector3(0, 0, 1)));
  const auto request = NextRequest(EType::TryAttack, 0);
  // Holds only for ids below 65536, because the field keeps 16 bits.
  EXPECT_EQ(request.Decode<MMO::Common::TryAttack::Request>()->m_iWeaponId, id);
  MMO::Common::TryAttack::Response answer;
  answer.m_bSuccess = true;
  answer.m_bulletsCount = 2;
  answer.m_storateBulletsCount = 9;
  Respond(request, answer);
  // The success event marks that the answer was handled; the count is read after it.
  ASSERT_TRUE(Pump([&] { return successes == 1; }));
  EXPECT_EQ(weapon->CurrBulletsCount(), 2);
}

}  // namespace
}  // namespace client_test
