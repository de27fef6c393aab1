// The whole protocol road on loopback against both stand-ins, without screens: login, the
// account model, the battle-server list, the ping report, the game request and its join event,
// the battle connect, the world entry into the fixture map, the local avatar with its weapons,
// other avatars appearing and moving, attacks within the weapon rules, a projectile item made
// and destroyed, damage reports, a kill reaching the kill feed, the match end turned into one
// result row per player, and the disconnect. Every log line is checked for the secrets.

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/BattleOperations.h"
#include "client/Login.h"
#include "client/ops/MatchOperations.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetKey.h"
#include "protocol/OperationData.h"
#include "protocol/events/Events.h"
#include "staticdb/StaticDb.h"
#include "staticdb/WeaponEnums.h"
#include "tests/client/BattleTestSupport.h"
#include "tests/client/StandinRoad.h"
#include "tests/support/Loopback.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace client_test {
namespace {

using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Network::StatusCode;

class BattleEndToEndTest : public StandinRoadFixture {
 protected:
  void StartStandins() {
    auto tickets = std::make_shared<standin::Tickets>();
    StartBattle(BattleSettingsWith(tickets));
    account =
        std::make_unique<standin::AccountStandin>(AccountSettingsWith(tickets, battleAddress));
    // A fatal assertion leaves only this helper, so the caller has to ask HasFatalFailure() before
    // it goes on.
    ASSERT_TRUE(account->Start());
  }

  template <class T>
  bool WaitFor(const std::vector<T>& results, size_t count) {
    // `count` is a running total, since the lists are not cleared between stages. At-least is
    // enough here; a caller that needs an exact number checks it afterwards.
    return Pump([&] { return results.size() >= count; });
  }
};

TEST_F(BattleEndToEndTest, TheWholeRoadFromLoginToTheMatchEnd) {
  StartStandins();
  if (HasFatalFailure()) return;
  const std::string accessToken = "access-" + MakeKey();
  std::vector<EOpRet> results;
  // One callback serves login, server list, ping report and game request, so the totals waited for
  // below are 1, 2 and 3. The game request is awaited through its join event instead.
  auto collect = [&](const auto&, EOpRet r) { results.push_back(r); };

  // ---- The account road ----
  auto rcSettings = base::New<NetSettings>();
  rcSettings->SetServerAddress("127.0.0.1");
  rcSettings->SetServerPort(account->Port());
  rc = Reseption::Rc::Create(rcHolder, rcSettings);
  rcPeer = base::New<Peer>(rc, true);
  ASSERT_TRUE(rc->Init(rcPeer));
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == Reseption::ERcConnectState::CONNECT; }));

  Reseption::Operations::Login::SendRequest(*rc, accessToken, "", MMO::Common::Platform::ANDROID,
                                            collect);
  ASSERT_TRUE(WaitFor(results, 1));
  ASSERT_EQ(results.back(), EOpRet::SUCCESS);
  const auto standinAccount = account->State().AccountOf(accessToken);
  EXPECT_EQ(rc->AccountId, standinAccount->id);
  ASSERT_TRUE(rc->Items);
  EXPECT_EQ(rc->Items->size(), standinAccount->items.size());
  EXPECT_FALSE(rc->Token.IsNullOrEmpty());

  Reseption::Operations::Cl2Rc_GetGameServersList::SendRequest(*rc, collect);
  ASSERT_TRUE(WaitFor(results, 2));
  ASSERT_EQ(rc->GameServers().size(), 1u);
  const auto serverName = rc->GameServers()[0]->name.ValueOrEmpty();
  auto pings = MMO::Common::NewMap<std::string, int32_t>();
  pings->Add(serverName, 23);
  Reseption::Operations::Cl2Rc_UpdateGameServersInfo::SendRequest(*rc, pings, collect);
  ASSERT_TRUE(WaitFor(results, 3));
  ASSERT_TRUE(Pump([&] {
    return account->State().WithAccount(*standinAccount, [&](standin::StandinAccount& acc) {
      return acc.serverPings.count(serverName) == 1;
    });
  }));

  std::vector<std::string> joins;
  base::NullableString joinHost;
  MMO::Common::EGameRules joinRules = MMO::Common::EGameRules::UNDEFINED;
  // Added before the request goes out, so the join event cannot arrive unheard. Host and rules are
  // kept because the battle connection is set up from them.
  rc->OnRequestJoinGame.Add([&](const base::NullableString& host, const base::NullableString& level,
                                MMO::Common::EGameRules rules) {
    joins.push_back(level.ValueOrEmpty());
    joinHost = host;
    joinRules = rules;
  });
  Reseption::Operations::GameRequest::SendRequest(
      *rc, rc->SelectedVechicleId, MMO::Common::EGameRules::TEAM_DEATHMATCH, false, collect);
  ASSERT_TRUE(WaitFor(joins, 1));
  EXPECT_EQ(joinHost, base::NullableString(battleAddress));
  EXPECT_EQ(joins[0], "Map_5");

  // ---- The battle connect ----
  settings->SetServerAddress(joinHost);
  // Address and rules come from the join event and not from the test's own values, so a wrong host
  // in the event would show as a failed battle connect.
  settings->SetGameRules(joinRules);
  game = NetGame::Create(listener, settings);
  battlePeer = base::New<Peer>(game, false);
  ASSERT_TRUE(game->Init(battlePeer));
  ASSERT_TRUE(Pump([&] { return game->State() == GameState::Connected; }));

  // The map has to be registered before it is loaded by name, and the scene has to be alive before
  // the world is entered: the local spawn fails without an active scene.
  map.Register();
  engine::SceneManager::LoadScene("Map_5");
  loop.Frame();
  loop.Frame();
  ASSERT_TRUE(game->Scene().alive());

  game->EnterToWorld();
  // The spawn comes with the first accepted property set, after the answer to the world entry.
  // Once it is seen, the avatar, the world data and the inventory can be read.
  ASSERT_TRUE(Pump([&] { return listener->Count("OnSpawnLocalPlayer") == 1; }));
  auto me = game->Avatar();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(game->WorldData().Name(), base::NullableString("Map_5"));
  ASSERT_NE(me->Inventory(), nullptr);
  const SlotWeapons weapons = WeaponsOf(*me);
  ASSERT_FALSE(weapons.empty());
  EXPECT_EQ(weapons.size(), standinAccount->equip.size());

  // The dummy is there already; a second player comes and moves.
  ASSERT_TRUE(Pump([&] {
    // find() gives null while no avatar is known. Two means the local avatar and the dummy.
    const auto* avatars = game->Items().find(EItemType::Avatar);
    return avatars && avatars->size() == 2;
  }));
  // The second player has no NetGame of its own: it sends bare requests through its peer, and the
  // test reads the answers by request id.
  rawPlayer = base::New<RawPlayer>();
  rawPlayer->peer = base::New<MMO::Network::ServerPeer>(rawPlayer);
  ASSERT_TRUE(rawPlayer->peer->Connect(battleAddress, NetGame::kBattlePort, key));
  ASSERT_TRUE(Pump([&] { return rawPlayer->connected; }));
  const auto entry = rawPlayer->EnterWithStarterKit(*battle->TicketBook(), *data, 9001, "Second");
  const std::string& secondToken = entry.token;
  ASSERT_TRUE(Pump([&] { return rawPlayer->AnswerOf(entry.requestId) != nullptr; }));
  const auto otherWorld = rawPlayer->EnteredWorld(entry.requestId);
  const int32_t otherId = otherWorld->m_itemId;
  base::Ptr<Item> other;
  // The id comes from the second player's own entry answer. Our client knows it only after the
  // subscription has arrived, hence the wait.
  ASSERT_TRUE(Pump([&] { return game->TryGetItem(EItemType::Avatar, otherId, other); }));
  EXPECT_EQ(listener->Count("OnItemAdded:Avatar:" + std::to_string(otherId)), 1u);
  MMO::Common::Move::Request move;
  move.m_pos = base::New<Mathv::Vec3>(6.0f, 0.0f, 7.0f);
  move.m_dt = 0.03f;
  rawPlayer->Send(EType::Move, move, false);
  ASSERT_TRUE(Pump([&] { return other->Position() == engine::Vector3(6, 0, 7); }));
  // The name is a property and can arrive later than the avatar itself, so it gets its own wait.
  ASSERT_TRUE(Pump([&] { return other->Name() == base::NullableString("Second"); }));

  // ---- Our attacks within the weapon rules ----
  const auto& db = StaticDb::Instance();
  // The weapon row does not say how it fires: its bullet_id leads to the bullet row, whose type is
  // compared with RAY.
  auto isRayWeapon = [&](int32_t weaponId) {
    const auto& bulletRow = db.bullet->at(db.weapon->at(weaponId)->bullet_id->Value());
    return bulletRow->bullet_type_id->Value() ==
           static_cast<int32_t>(MMO::DbProxy::StaticData::EBulletType::RAY);
  };
  const auto shooter = SingleShotWeapon(weapons);
  const int32_t gunSlot = shooter.first;
  const base::Ptr<Weapon::BaseWeapon> gun = shooter.second;
  ASSERT_NE(gun, nullptr) << "the kit has a weapon with a magazine";
  int answered = 0;
  gun->onAttackSuccess.Add([&] { ++answered; });
  // Builds a new hit list for each attempt, so no two attempts share one.
  auto hitOther = [&] { return HitsOn(otherId); };
  // Read once before the first shot, because the count falls with each answer. Compared with the
  // live count, a magazine of 6 would end the loop after 3 shots.
  const int32_t magazine = gun->CurrBulletsCount();
  for (int shot = 0; shot < magazine; ++shot) {
    while (!gun->IsCanAttack()) loop.Frame(0.05f);
    ASSERT_TRUE(
        gun->TryAttack(me->Position(), engine::Vector3(0, 0, 1), gunSlot, true, hitOther(), 1));
    // No frame runs between the two calls, so no game time has passed and the second one must be
    // refused.
    EXPECT_FALSE(
        gun->TryAttack(me->Position(), engine::Vector3(0, 0, 1), gunSlot, true, hitOther(), 1))
        << "within the cooldown";
    // The count is checked after the answer. With a magazine of 5 it reads 4 after the first shot
    // and 0 after the last.
    ASSERT_TRUE(Pump([&] { return answered == shot + 1; }));
    EXPECT_EQ(gun->CurrBulletsCount(), magazine - shot - 1);
  }
  // Runs at most 5 s (50 frames of 0.1 s) to let the cooldown end, so that the refusal below is
  // due to the empty magazine and not to the cooldown.
  for (int i = 0; i < 50 && gun->CooldownProgress() < 1.0f; ++i) loop.Frame(0.1f);
  EXPECT_FALSE(gun->IsCanAttack()) << "the magazine is empty";
  EXPECT_FALSE(
      gun->TryAttack(me->Position(), engine::Vector3(0, 0, 1), gunSlot, true, hitOther(), 1));
  ASSERT_TRUE(Pump([&] {
    return listener->Count("OnPlayerDamageInfo:Avatar:" + std::to_string(me->Id())) ==
           static_cast<size_t>(magazine);
  })) << "one damage report per answered shot, with us as the caster";
  EXPECT_EQ(answered, magazine);

  // ---- A projectile ----
  base::Ptr<Weapon::BaseWeapon> launcher;
  int32_t launcherSlot = -1;
  for (const auto& [slotId, w] : weapons) {
    // Takes the first weapon that is not a ray weapon and has enough rounds for one whole attack;
    // with fewer it could not fire.
    if (!isRayWeapon(w->Id()) &&
        w->CurrBulletsCount() >= w->Record()->bullets_per_attack->Value()) {
      launcher = w;
      launcherSlot = slotId;
      break;
    }
  }
  ASSERT_NE(launcher, nullptr) << "the kit has a weapon that fires projectiles";
  while (!launcher->IsCanAttack()) loop.Frame(0.05f);
  // No hits are passed: what a projectile strikes is not known when it is fired. The explosion is
  // reported separately below.
  ASSERT_TRUE(launcher->TryAttack(me->Position(), engine::Vector3(0, 0, 1), launcherSlot, true,
                                  nullptr, 1));
  base::Ptr<Item> projectile;
  ASSERT_TRUE(Pump([&] {
    const auto* bullets = game->Items().find(EItemType::Bullet);
    // The table can be missing or empty until the bullet's subscription arrives. The checks that
    // follow tie the item found to this shot by caster, bullet row and weapon.
    if (!bullets || bullets->empty()) return false;
    projectile = bullets->begin()->second;
    return true;
  }));
  auto bullet = base::Cast<Items::Bullet>(projectile);
  EXPECT_TRUE(bullet->IsMine());
  EXPECT_EQ(bullet->Caster(), base::Ptr<Item>(me));
  EXPECT_EQ(bullet->DbRecord()->id->Value(), launcher->BulletId());
  EXPECT_EQ(bullet->WeaponDbId, launcher->Id());
  me->TryCreateExplosion(engine::Vector3(0, 0, 3), bullet->Id(), -1, launcher->Id());
  // The item is marked destroyed after the listener was told, so the removal call can be counted
  // right away.
  ASSERT_TRUE(Pump([&] { return bullet->IsDestroyed(); }));
  EXPECT_EQ(listener->Count("OnItemRemoved:Bullet:" + std::to_string(bullet->Id())), 1u);

  // ---- The second player kills us ----
  base::Ptr<MMO::Common::ItemEquipmentSlotInfo> otherGun;
  int32_t otherSlot = -1;
  for (const auto& [slotId, slot] : *otherWorld->m_equip) {
    // The automatic slot first: its magazine holds enough hits for a kill.
    if (slot && slot->m_params && slot->m_params->m_armoredBullets > 0 && slotId == 0) {
      otherGun = slot;
      otherSlot = slotId;
      break;
    }
  }
  ASSERT_NE(otherGun, nullptr);
  const std::string myName = me->Name().ValueOrEmpty();
  const std::string killLine =
      "ShowKillInfo:Second:" + myName + ":" + std::to_string(otherGun->m_weaponId);
  // Ends with the kill notice or with the last round. In the second case the wait after the loop
  // reports the missing kill.
  for (int shot = 0; shot < otherGun->m_params->m_armoredBullets && !listener->Count(killLine);
       ++shot) {
    MMO::Common::TryAttack::Request attack;
    attack.m_itemId = otherId;
    attack.m_iWeaponId = static_cast<uint16_t>(otherGun->m_weaponId);
    attack.m_iSlotId = static_cast<uint16_t>(otherSlot);
    attack.m_spendingBullets = 1;
    attack.m_hits = MMO::Common::NewList<base::Ptr<MMO::Common::TryAttack::HitInfo>>();
    auto hit = base::New<MMO::Common::TryAttack::HitInfo>();
    hit->m_itemId = me->Id();
    attack.m_hits->push_back(hit);
    const int32_t id = rawPlayer->Send(EType::TryAttack, attack);
    ASSERT_TRUE(Pump([&] { return rawPlayer->AnswerOf(id) != nullptr; }));
    // The answer goes to the second player and the damage report to our client, over separate
    // connections, so each is awaited before the next shot.
    ASSERT_TRUE(Pump([&] {
      return listener->Count("OnPlayerDamageInfo:Avatar:" + std::to_string(otherId)) >=
             static_cast<size_t>(shot + 1);
    }));
  }
  ASSERT_TRUE(Pump([&] { return listener->Count(killLine) == 1; })) << killLine;
  // The kill's rule event follows its notice, and the team scores follow the kill.
  const auto notice =
      static_cast<size_t>(std::find(listener->calls.begin(), listener->calls.end(), killLine) -
                          listener->calls.begin());
  // Guards the read of the next call, and also fails if the kill line was not found, as `notice`
  // is then the size of the list. An index is kept because an iterator could be invalidated while
  // calls are appended.
  ASSERT_LT(notice + 1, listener->calls.size());
  EXPECT_EQ(listener->calls[notice + 1], "OnGameRulerEvent:0");
  ASSERT_TRUE(Pump([&] {
    // Other calls may come in between, so the list is searched from behind the notice. An event 4
    // from before the kill does not count.
    return std::find(listener->calls.begin() + static_cast<std::ptrdiff_t>(notice + 1),
                     listener->calls.end(), "OnGameRulerEvent:4") != listener->calls.end();
  }));
  // The statistics reach the two avatars separately from the notice, so they are awaited too.
  ASSERT_TRUE(Pump(
      [&] { return me->DeathStats() == 1 && base::Cast<AvatarItem>(other)->KillsStats() == 1; }));

  // ---- The match end ----
  battle->EndMatch();
  ASSERT_TRUE(Pump([&] { return listener->Count("OnGameEnd") == 1; }));
  ASSERT_TRUE(Pump([&] { return listener->Count("OnPlayerGameResult") == 1; }));
  std::vector<int32_t> rowIds;
  for (const auto& row : listener->lastPlayers) {
    rowIds.push_back(row->AvatarId());
    base::Ptr<Item> avatar;
    ASSERT_TRUE(game->TryGetItem(EItemType::Avatar, row->AvatarId(), avatar));
    EXPECT_EQ(row->Team(), avatar->Team());
    EXPECT_EQ(row->Name(), avatar->Name());
  }
  std::sort(rowIds.begin(), rowIds.end());
  std::vector<int32_t> players = {me->Id(), otherId};
  std::sort(players.begin(), players.end());
  // Looks for one row per player by id and does not fix the total, so a row for the dummy is
  // allowed.
  for (int32_t id : players)
    EXPECT_EQ(std::count(rowIds.begin(), rowIds.end(), id), 1) << "one row for player " << id;
  for (const auto& row : listener->lastPlayers) {
    if (row->AvatarId() == me->Id()) {
      EXPECT_EQ(row->Deads(), 1);
    }
    if (row->AvatarId() == otherId) {
      EXPECT_EQ(row->Kills(), 1);
    }
  }
  EXPECT_EQ(game->State(), GameState::Connected);

  // ---- Disconnect ----
  game->SetDisconnected(StatusCode::Disconnect);
  EXPECT_EQ(game->State(), GameState::Disconnected);
  EXPECT_EQ(listener->Count("OnDisconnect"), 1u);
  // Only lines that begin with one of these two texts are tolerated; find() == 0 makes it a prefix
  // test.
  EXPECT_TRUE(listener->errorLines.empty() ||
              std::all_of(listener->errorLines.begin(), listener->errorLines.end(),
                          [](const std::string& l) {
                            return l.find("Unexpected") == 0 || l.find("NET: Invalid") == 0;
                          }));
  // Checked last, so that the lines of every stage are covered: connection key, access token,
  // account token and the second player's ticket.
  ExpectSecretsInNoLogLine({key, accessToken, rc->Token.ValueOrEmpty(), secondToken});
}

}  // namespace
}  // namespace client_test
