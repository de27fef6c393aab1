// The protocol road over a bad network: both stand-ins sit behind loopback relays that lose a
// quarter of the datagrams, duplicate a quarter, reorder some and hold each back 150 ms ± 50 ms
// each way. The road is that of the battle end-to-end test (login, server list, join, world
// entry, moves and attacks, match end with results, disconnect); on it every reliable message
// reaches its application once and in order, sequenced moves may drop, the client reports only
// the match results it got, nothing outlives the road, and no log line holds a secret.
//
// FERROWIND_ROAD_SEED picks the relays' seed (20 by default) and FERROWIND_ROAD_MATCH_SECONDS
// how long both players move and shoot before the match ends (2 by default); scripts/soak.sh
// sets both.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/BattleOperations.h"
#include "client/Login.h"
#include "client/ops/MatchOperations.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "platform/net/testing/UdpRelay.h"
#include "platform/net/testing/Wait.h"
#include "protocol/EventDataReader.h"
#include "protocol/NetKey.h"
#include "protocol/OperationData.h"
#include "protocol/events/Events.h"
#include "tests/client/BattleTestSupport.h"
#include "tests/client/StandinRoad.h"
#include "tests/support/Loopback.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace client_test {
namespace {

using MMO::Common::EDataType;
using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Common::EType;
using MMO::Network::StatusCode;
using platform::net::testing::Impairment;
using platform::net::testing::UdpRelay;

// A wait on the bad route: a round trip may take several resends.
constexpr std::chrono::milliseconds kRoadBound{90000};

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtoull(text, nullptr, 10);
}

Impairment BadRoute() {
  Impairment bad;
  bad.loss = 0.25;
  bad.duplicate = 0.25;
  bad.reorder = 0.05;
  bad.latency = std::chrono::milliseconds(150);
  bad.jitter = std::chrono::milliseconds(50);
  return bad;
}

// Sits between a client's peer and the client and records what reached the client: each
// response's code and id, each event's code, and the revisions of every item's property
// changes, in arrival order.
class Tap : public MMO::Network::IClietNetworkListener {
 public:
  explicit Tap(base::Ptr<MMO::Network::IClietNetworkListener> to) : m_to(std::move(to)) {}

  void SetDisconnected(StatusCode code) override {
    ++disconnects;
    m_to->SetDisconnected(code);
  }
  void OnEvent(const MMO::Network::Packets::EventData& e) override {
    events.push_back(static_cast<EDataType>(e.Code()));
    if (static_cast<EDataType>(e.Code()) == EDataType::ItemPropertiesChanged) {
      const auto record = MMO::Common::EventDataReader::From(MMO::Network::BytesOf(e.Parameters()),
                                                             e.Code(), e.DataOffset());
      const auto& changed = dynamic_cast<const MMO::Common::ItemPropertiesChanged&>(*record);
      revisions[changed.m_itemId].push_back(changed.m_revisionId);
    }
    m_to->OnEvent(e);
  }
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override {
    responses.emplace_back(r.OperationCode(), r.UniqId());
    m_to->OnOperationResponse(r);
  }
  void OnStatusChanged(StatusCode s) override { m_to->OnStatusChanged(s); }

  size_t EventCount(EDataType code) const {
    return static_cast<size_t>(std::count(events.begin(), events.end(), code));
  }

  std::vector<std::pair<EType, int32_t>> responses;
  std::vector<EDataType> events;
  std::map<int32_t, std::vector<int32_t>> revisions;
  int disconnects = 0;

 private:
  base::Ptr<MMO::Network::IClietNetworkListener> m_to;
};

class LossyRoadTest : public StandinRoadFixture {
 protected:
  ~LossyRoadTest() override {
    // The clients go first, then the relays, then (in the base) the stand-ins.
    if (rawPlayer && rawPlayer->peer) rawPlayer->peer->Stop();
    if (game) game->OnQuit();
    if (battlePeer) battlePeer->Stop();
    if (rcPeer) rcPeer->Stop();
    battleRelay.reset();
    accountRelay.reset();
  }

  // The battle stand-in on 5140 of one loopback address, its relay on 5140 of another (the
  // address the join event names), the account stand-in and its relay on free ports.
  void StartStandinsBehindRelays(const Impairment& route) {
    auto tickets = std::make_shared<standin::Tickets>();
    auto b = BattleSettingsWith(tickets);
    // The road ends the match itself, however slow a loaded machine makes it.
    b.matchSeconds = 24 * 3600;
    StartBattle(b);
    relayAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
      try {
        battleRelay = std::make_unique<UdpRelay>(battleAddress, NetGame::kBattlePort, address,
                                                 NetGame::kBattlePort, seed);
        return true;
      } catch (const std::runtime_error&) {
        return false;
      }
    });
    account = std::make_unique<standin::AccountStandin>(AccountSettingsWith(tickets, relayAddress));
    ASSERT_TRUE(account->Start());
    accountRelay =
        std::make_unique<UdpRelay>("127.0.0.1", account->Port(), "127.0.0.1", 0, seed + 1);
    battleRelay->SetImpairment(route, route);
    accountRelay->SetImpairment(route, route);
  }

  // A failed round of the soak leaves the connection's story behind.
  void TearDown() override {
    if (!HasFailure()) return;
    auto tail = [](const char* name, const std::vector<std::string>& lines) {
      std::cerr << "---- last lines of the " << name << " log\n";
      for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
        std::cerr << lines[i] << "\n";
    };
    std::vector<std::string> net;
    for (const auto& l : netLog->Lines()) net.push_back(l.text);
    std::vector<std::string> standins;
    for (const auto& l : standinLog->Lines()) standins.push_back(l.text);
    tail("network", net);
    tail("stand-in", standins);
    tail("game listener's error", listener->errorLines);
    for (const auto* relay : {battleRelay.get(), accountRelay.get()}) {
      if (!relay) continue;
      const auto to = relay->ToTarget();
      const auto from = relay->FromTarget();
      std::cerr << (relay == battleRelay.get() ? "battle" : "account") << " relay: to "
                << to.received << " in, " << to.dropped << " dropped; from " << from.received
                << " in, " << from.dropped << " dropped\n";
    }
  }

  // Updates both clients and the second player until `done` holds, within the road's bound.
  bool Pump(const std::function<bool()>& done) {
    return StandinRoadFixture::Pump(done, kRoadBound);
  }

  // The stand-in's log lines of answered requests ("<name>: <operation> id:<n> -> <result>").
  std::vector<std::pair<std::string, int32_t>> Answered(const std::string& server) const {
    std::vector<std::pair<std::string, int32_t>> out;
    const std::string prefix = server + ": ";
    for (const auto& line : standinLog->Lines()) {
      const auto& text = line.text;
      if (text.rfind(prefix, 0) != 0) continue;
      const auto id = text.find(" id:");
      const auto arrow = text.find(" -> ");
      if (id == std::string::npos || arrow == std::string::npos || arrow < id) continue;
      out.emplace_back(text.substr(prefix.size(), id - prefix.size()),
                       std::stoi(text.substr(id + 4, arrow - id - 4)));
    }
    return out;
  }

  const uint64_t seed = EnvNumber("FERROWIND_ROAD_SEED", 20);
  const uint64_t matchSeconds = EnvNumber("FERROWIND_ROAD_MATCH_SECONDS", 2);
  std::unique_ptr<UdpRelay> battleRelay;
  std::unique_ptr<UdpRelay> accountRelay;
  std::string relayAddress;
  base::Ptr<Tap> rcTap;
  base::Ptr<Tap> battleTap;
};

TEST_F(LossyRoadTest, TheWholeRoadOverABadNetwork) {
  SCOPED_TRACE("relay seed " + std::to_string(seed));
  StartStandinsBehindRelays(BadRoute());
  if (HasFatalFailure()) return;
  const std::string accessToken = "access-" + MakeKey();
  std::vector<EOpRet> results;
  auto collect = [&](const auto&, EOpRet r) { results.push_back(r); };
  auto waitFor = [&](size_t count) { return Pump([&] { return results.size() >= count; }); };

  // ---- The account road ----
  auto rcSettings = base::New<NetSettings>();
  rcSettings->SetServerAddress("127.0.0.1");
  rcSettings->SetServerPort(accountRelay->Port());
  rc = Reseption::Rc::Create(rcHolder, rcSettings);
  rcTap = base::New<Tap>(rc);
  rcPeer = base::New<Peer>(rcTap, true);
  ASSERT_TRUE(rc->Init(rcPeer));
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == Reseption::ERcConnectState::CONNECT; }));

  Reseption::Operations::Login::SendRequest(*rc, accessToken, "", MMO::Common::Platform::ANDROID,
                                            collect);
  ASSERT_TRUE(waitFor(1));
  ASSERT_EQ(results.back(), EOpRet::SUCCESS);
  const auto standinAccount = account->State().AccountOf(accessToken);
  EXPECT_EQ(rc->AccountId, standinAccount->id);
  ASSERT_TRUE(rc->Items);
  EXPECT_EQ(rc->Items->size(), standinAccount->items.size());

  Reseption::Operations::Cl2Rc_GetGameServersList::SendRequest(*rc, collect);
  ASSERT_TRUE(waitFor(2));
  ASSERT_EQ(rc->GameServers().size(), 1u);
  const auto serverName = rc->GameServers()[0]->name.ValueOrEmpty();
  auto pings = MMO::Common::NewMap<std::string, int32_t>();
  pings->Add(serverName, 23);
  Reseption::Operations::Cl2Rc_UpdateGameServersInfo::SendRequest(*rc, pings, collect);
  ASSERT_TRUE(waitFor(3));

  std::vector<std::string> joins;
  base::NullableString joinHost;
  MMO::Common::EGameRules joinRules = MMO::Common::EGameRules::UNDEFINED;
  rc->OnRequestJoinGame.Add([&](const base::NullableString& host, const base::NullableString& level,
                                MMO::Common::EGameRules rules) {
    joins.push_back(level.ValueOrEmpty());
    joinHost = host;
    joinRules = rules;
  });
  Reseption::Operations::GameRequest::SendRequest(
      *rc, rc->SelectedVechicleId, MMO::Common::EGameRules::TEAM_DEATHMATCH, false, collect);
  ASSERT_TRUE(Pump([&] { return joins.size() == 1 && results.size() == 4; }));
  EXPECT_EQ(joinHost, base::NullableString(relayAddress)) << "the join names the relay";
  for (EOpRet r : results) EXPECT_EQ(r, EOpRet::SUCCESS);

  // ---- The battle connect, through the battle relay ----
  settings->SetServerAddress(joinHost);
  settings->SetGameRules(joinRules);
  game = NetGame::Create(listener, settings);
  battleTap = base::New<Tap>(game);
  battlePeer = base::New<Peer>(battleTap, false);
  ASSERT_TRUE(game->Init(battlePeer));
  ASSERT_TRUE(Pump([&] { return game->State() == GameState::Connected; }));

  map.Register();
  engine::SceneManager::LoadScene("Map_5");
  loop.Frame();
  loop.Frame();
  ASSERT_TRUE(game->Scene().alive());

  game->EnterToWorld();
  ASSERT_TRUE(Pump([&] { return listener->Count("OnSpawnLocalPlayer") == 1; }));
  auto me = game->Avatar();
  ASSERT_NE(me, nullptr);
  ASSERT_NE(me->Inventory(), nullptr);
  SlotWeapons weapons = WeaponsOf(*me);
  EXPECT_EQ(weapons.size(), standinAccount->equip.size());
  ASSERT_TRUE(Pump([&] {
    const auto* avatars = game->Items().find(EItemType::Avatar);
    return avatars && avatars->size() == 2;
  }));

  // ---- A second player, also behind the battle relay ----
  rawPlayer = base::New<RawPlayer>();
  rawPlayer->nextId = 1000000;  // its ids stand apart from ours in the stand-in's log
  rawPlayer->peer = base::New<MMO::Network::ServerPeer>(rawPlayer);
  ASSERT_TRUE(rawPlayer->peer->Connect(relayAddress, NetGame::kBattlePort, key));
  ASSERT_TRUE(Pump([&] { return rawPlayer->connected; }));
  const auto entry = rawPlayer->EnterWithStarterKit(*battle->TicketBook(), *data, 9001, "Second");
  const std::string& secondToken = entry.token;
  ASSERT_TRUE(Pump([&] { return rawPlayer->AnswerOf(entry.requestId) != nullptr; }));
  const auto otherWorld = rawPlayer->EnteredWorld(entry.requestId);
  const int32_t otherId = otherWorld->m_itemId;
  base::Ptr<Item> other;
  ASSERT_TRUE(Pump([&] { return game->TryGetItem(EItemType::Avatar, otherId, other); }));
  ASSERT_TRUE(Pump([&] { return other->Name() == base::NullableString("Second"); }));

  // ---- The match: both move, we shoot at the other ----
  const auto shooter = SingleShotWeapon(weapons);
  const int32_t gunSlot = shooter.first;
  base::Ptr<Weapon::BaseWeapon> gun = shooter.second;
  ASSERT_NE(gun, nullptr) << "the kit has a weapon with a magazine";
  int answered = 0;
  gun->onAttackSuccess.Add([&] { ++answered; });
  auto hitOther = [&] { return HitsOn(otherId); };
  int movesSent = 0;
  int movesAnswered = 0;
  int shots = 0;
  const int32_t magazine = gun->CurrBulletsCount();
  const auto matchEnd = std::chrono::steady_clock::now() + std::chrono::seconds(matchSeconds);
  float x = 0;
  do {
    x += 0.1f;
    Operations::Move::SendRequest(*game, 0.05f, engine::Vector3(x, 0, 1), 0,
                                  [&](const auto&, EOpRet) { ++movesAnswered; });
    ++movesSent;
    MMO::Common::Move::Request move;
    move.m_pos = base::New<Mathv::Vec3>(x, 0.0f, 7.0f);
    move.m_dt = 0.05f;
    rawPlayer->Send(EType::Move, move, false);
    // One shot in flight at a time: the stand-in may answer two of one client's requests in
    // either order, and each answer carries the magazine as it was after that shot.
    if (shots < magazine && answered == shots && gun->IsCanAttack()) {
      ASSERT_TRUE(
          gun->TryAttack(me->Position(), engine::Vector3(0, 0, 1), gunSlot, true, hitOther(), 1));
      ++shots;
    }
    loop.Frame(0.05f);
    Pump([] { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < matchEnd || shots == 0);
  // Every shot is answered once; the moves are sequenced and may drop.
  ASSERT_TRUE(Pump([&] { return answered == shots; }));
  EXPECT_EQ(gun->CurrBulletsCount(), magazine - shots);
  ASSERT_TRUE(Pump([&] {
    return listener->Count("OnPlayerDamageInfo:Avatar:" + std::to_string(me->Id())) ==
           static_cast<size_t>(shots);
  })) << "one damage report per answered shot";
  EXPECT_LE(movesAnswered, movesSent);
  // The other's last move lands in the end (sent again until it does, since moves may drop).
  const engine::Vector3 last(x + 1, 0, 7);
  ASSERT_TRUE(Pump([&] {
    MMO::Common::Move::Request move;
    move.m_pos = base::New<Mathv::Vec3>(last.x, last.y, last.z);
    move.m_dt = 0.05f;
    rawPlayer->Send(EType::Move, move, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return other->Position() == last;
  }));

  // ---- The second player kills us ----
  base::Ptr<MMO::Common::ItemEquipmentSlotInfo> otherGun;
  int32_t otherSlot = -1;
  for (const auto& [slotId, slot] : *otherWorld->m_equip) {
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
  // In bursts: a burst's attacks travel together and are answered in any order.
  constexpr int kBurst = 5;
  int attacks = 0;
  while (attacks < otherGun->m_params->m_armoredBullets && !listener->Count(killLine)) {
    std::vector<int32_t> ids;
    for (int i = 0; i < kBurst && attacks < otherGun->m_params->m_armoredBullets; ++i, ++attacks) {
      MMO::Common::TryAttack::Request attack;
      attack.m_itemId = otherId;
      attack.m_iWeaponId = static_cast<uint16_t>(otherGun->m_weaponId);
      attack.m_iSlotId = static_cast<uint16_t>(otherSlot);
      attack.m_spendingBullets = 1;
      attack.m_hits = MMO::Common::NewList<base::Ptr<MMO::Common::TryAttack::HitInfo>>();
      auto hit = base::New<MMO::Common::TryAttack::HitInfo>();
      hit->m_itemId = me->Id();
      attack.m_hits->push_back(hit);
      ids.push_back(rawPlayer->Send(EType::TryAttack, attack));
    }
    ASSERT_TRUE(Pump([&] {
      return std::all_of(ids.begin(), ids.end(),
                         [&](int32_t id) { return rawPlayer->AnswerOf(id) != nullptr; });
    }));
    ASSERT_TRUE(Pump([&] {
      return listener->Count("OnPlayerDamageInfo:Avatar:" + std::to_string(otherId)) >=
                 static_cast<size_t>(attacks) ||
             listener->Count(killLine) == 1;
    }));
  }
  ASSERT_TRUE(Pump([&] { return listener->Count(killLine) == 1; })) << killLine;
  ASSERT_TRUE(Pump(
      [&] { return me->DeathStats() == 1 && base::Cast<AvatarItem>(other)->KillsStats() == 1; }));

  // ---- The match end ----
  EXPECT_EQ(listener->Count("OnGameEnd"), 0u) << "no match end before the server sent it";
  EXPECT_EQ(listener->Count("OnPlayerGameResult"), 0u);
  EXPECT_EQ(battleTap->EventCount(EDataType::GameEnd), 0u);
  battle->EndMatch();
  ASSERT_TRUE(Pump([&] {
    return listener->Count("OnGameEnd") == 1 && listener->Count("OnPlayerGameResult") == 1;
  }));
  std::vector<int32_t> rowIds;
  for (const auto& row : listener->lastPlayers) {
    rowIds.push_back(row->AvatarId());
    if (row->AvatarId() == me->Id()) {
      EXPECT_EQ(row->Deads(), 1);
    }
    if (row->AvatarId() == otherId) {
      EXPECT_EQ(row->Kills(), 1);
    }
  }
  std::sort(rowIds.begin(), rowIds.end());
  std::vector<int32_t> players = {me->Id(), otherId};
  std::sort(players.begin(), players.end());
  for (int32_t id : players)
    EXPECT_EQ(std::count(rowIds.begin(), rowIds.end(), id), 1) << "one row for player " << id;
  EXPECT_EQ(game->State(), GameState::Connected);

  // ---- What reached each application ----
  // The client reported exactly the match results that arrived.
  EXPECT_EQ(battleTap->EventCount(EDataType::GameEnd), 1u);
  EXPECT_EQ(battleTap->EventCount(EDataType::PlayerGameResult), 1u);
  // No response reached a client twice, and every item's property changes came in order.
  for (const auto* tap : {rcTap.get(), battleTap.get()}) {
    std::set<std::pair<EType, int32_t>> seen;
    for (const auto& r : tap->responses)
      EXPECT_TRUE(seen.insert(r).second)
          << base::EnumName(r.first) << " id:" << r.second << " twice";
    for (const auto& [item, revisions] : tap->revisions)
      EXPECT_TRUE(std::adjacent_find(revisions.begin(), revisions.end(),
                                     std::greater_equal<int32_t>()) == revisions.end())
          << "property changes of item " << item << " out of order";
  }
  EXPECT_FALSE(battleTap->revisions[otherId].empty()) << "our hits changed the other's health";
  // No request reached a stand-in twice.
  for (const std::string server : {"ACCOUNT", "BATTLE"}) {
    std::set<std::pair<std::string, int32_t>> seen;
    for (const auto& a : Answered(server))
      EXPECT_TRUE(seen.insert(a).second) << server << ": " << a.first << " id:" << a.second;
  }
  EXPECT_GT(battleRelay->ToTarget().dropped + battleRelay->FromTarget().dropped, 0u);
  EXPECT_GT(battleRelay->ToTarget().duplicated + battleRelay->FromTarget().duplicated, 0u);
  EXPECT_GT(accountRelay->ToTarget().dropped + accountRelay->FromTarget().dropped, 0u);

  // ---- Disconnect ----
  const std::string connectionToken = rc->Token.ValueOrEmpty();
  game->Disconnect();
  EXPECT_EQ(game->State(), GameState::Disconnected);
  rawPlayer->peer->Disconnect();
  rcPeer->Disconnect();
  ASSERT_TRUE(Pump([&] {
    const auto lock = battle->World().Lock();
    return battle->World().Avatars().size() == 1;
  })) << "the stand-in let both players' avatars go; the dummy stays";
  EXPECT_TRUE(std::all_of(listener->errorLines.begin(), listener->errorLines.end(),
                          [](const std::string& l) {
                            return l.find("Unexpected") == 0 || l.find("NET: Invalid") == 0;
                          }));
  ExpectSecretsInNoLogLine({key, accessToken, connectionToken, secondToken});

  // Nothing of the road outlives it once its owners let go.
  base::WPtr<Peer> weakBattlePeer(battlePeer);
  base::WPtr<Peer> weakRcPeer(rcPeer);
  base::WPtr<NetGame> weakGame(game);
  base::WPtr<MMO::Network::ServerPeer> weakRawPeer(rawPlayer->peer);
  base::WPtr<Reseption::Rc> weakRc(rc);
  game->OnQuit();
  Reseption::Rc::SetInstance(nullptr);
  rc = nullptr;
  game = nullptr;
  battlePeer = nullptr;
  battleTap = nullptr;
  rcPeer = nullptr;
  rcTap = nullptr;
  rawPlayer = nullptr;
  me = nullptr;
  other = nullptr;
  gun = nullptr;
  weapons.clear();
  EXPECT_FALSE(weakBattlePeer.Alive());
  EXPECT_FALSE(weakRcPeer.Alive());
  EXPECT_FALSE(weakRawPeer.Alive());
  EXPECT_FALSE(weakGame.Alive());
  EXPECT_FALSE(weakRc.Alive());
}

// Both servers go silent at once (their relays drop everything): each client reports the loss
// once the configured time-out has passed, not before, and is left disconnected with nothing
// more to report; its peer is gone once its owner lets go.
TEST_F(LossyRoadTest, ClientsOfSilentServersReportTheLossAfterTheTimeOut) {
  constexpr int kTimeOutMs = 2000;
  config->m_disconnectTimeoutMs = kTimeOutMs;
  StartStandinsBehindRelays(Impairment{});
  if (HasFatalFailure()) return;
  auto rcSettings = base::New<NetSettings>();
  rcSettings->SetServerAddress("127.0.0.1");
  rcSettings->SetServerPort(accountRelay->Port());
  rc = Reseption::Rc::Create(rcHolder, rcSettings);
  rcPeer = base::New<Peer>(rc, true);
  ASSERT_TRUE(rc->Init(rcPeer));
  settings->SetServerAddress(base::NullableString(relayAddress));
  game = NetGame::Create(listener, settings);
  battlePeer = base::New<Peer>(game, false);
  ASSERT_TRUE(game->Init(battlePeer));
  ASSERT_TRUE(Pump([&] {
    return rc->ConnectState() == Reseption::ERcConnectState::CONNECT &&
           game->State() == GameState::Connected;
  }));

  battleRelay->SetDropping(true);
  accountRelay->SetDropping(true);
  const auto silentSince = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration rcLost{};
  std::chrono::steady_clock::duration gameLost{};
  ASSERT_TRUE(Pump([&] {
    const auto now = std::chrono::steady_clock::now() - silentSince;
    if (rcLost == std::chrono::steady_clock::duration{} &&
        rc->ConnectState() == Reseption::ERcConnectState::DISCONNECT)
      rcLost = now;
    if (gameLost == std::chrono::steady_clock::duration{} && listener->Count("OnDisconnect"))
      gameLost = now;
    return rcLost.count() > 0 && gameLost.count() > 0;
  }));
  // The clock starts with the oldest unanswered command, which may have left shortly before the
  // silence (longer on a loaded machine, where its answer may still have been on its way).
  const auto least = std::chrono::milliseconds(kTimeOutMs - 800);
  EXPECT_GE(rcLost, least);
  EXPECT_GE(gameLost, least);

  // Reported once each; later updates have nothing more to tell.
  for (int i = 0; i < 20; ++i) {
    rc->Update();
    game->OnUpdate();
  }
  EXPECT_EQ(*rcTrace, (std::vector<std::string>{"OnConnect", "OnDisconnect:Disconnect"}));
  EXPECT_EQ(listener->Count("OnDisconnect"), 1u);
  EXPECT_EQ(listener->Count("OnDisconnect:Disconnect"), 1u);
  EXPECT_EQ(game->State(), GameState::Disconnected);
  EXPECT_TRUE(battlePeer->IsDisconnected());
  EXPECT_TRUE(rcPeer->IsDisconnected());
  EXPECT_FALSE(netLog->LinesWith("Result:Timeout").empty());

  // The servers let go of their clients by the same time-out.
  ASSERT_TRUE(
      Pump([&] { return battle->ConnectedClients() == 0 && account->ConnectedClients() == 0; }));
  base::WPtr<Peer> weakBattlePeer(battlePeer);
  base::WPtr<Peer> weakRcPeer(rcPeer);
  game->OnQuit();
  game = nullptr;
  battlePeer = nullptr;
  Reseption::Rc::SetInstance(nullptr);
  rc = nullptr;
  rcPeer = nullptr;
  EXPECT_FALSE(weakBattlePeer.Alive());
  EXPECT_FALSE(weakRcPeer.Alive());
  ExpectSecretsInNoLogLine({key});
}

}  // namespace
}  // namespace client_test
