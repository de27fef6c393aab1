/*
 * Drives a battle client and a scripted server in one test process and records what the client
 * reports. The recording listener turns callbacks into text lines that tests compare or count, and
 * keeps some payloads for closer checks. The battle fixture sets up process-wide network and
 * account state, connects the two ends, and moves both forward through Pump, so a wait makes
 * progress only while Pump runs. Requests are read back from the server by position, answered with
 * their own code and id, and events are confirmed through the client's error log. The remaining
 * helpers build equipment, choose weapons, and let a second player enter the world with raw
 * frames.
 */
#include "tests/client/BattleTestSupport.h"

#include "base/Enum.h"
#include "base/Format.h"
#include "platform/net/testing/Wait.h"
#include "protocol/EDataType.h"
#include "protocol/Frames.h"
#include "staticdb/StaticDb.h"
#include "tests/support/Loopback.h"
#include "tools/standin/StandinData.h"
#include "tools/standin/Tickets.h"

namespace client_test {

using MMO::Common::EDataType;
using MMO::Common::EType;

// ---- RecordingGameListener ----

size_t RecordingGameListener::Count(const std::string& prefix) const {
  size_t n = 0;
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  // "OnItemAdded" counts additions of every kind, while "OnItemAdded:Avatar:5" also counts an
  // avatar with id 57.
  for (const auto& call : calls) n += call.rfind(prefix, 0) == 0;
  return n;
}

std::string ItemName(const Item& item) {
  return base::EnumName(item.Type()) + ":" + std::to_string(item.Id());
}

void RecordingGameListener::LogDebug(NetGame&, const std::string& message) {
  debugLines.push_back(message);
}

void RecordingGameListener::LogError(NetGame&, const std::string& message) {
  errorLines.push_back(message);
}

void RecordingGameListener::OnConnect(NetGame&) {
  calls.push_back("OnConnect");
}

void RecordingGameListener::OnSpawnLocalPlayer(NetGame&, const base::Ptr<Item>& item,
                                               const std::string& strPrefabName,
                                               const engine::Vector3& pos) {
  calls.push_back("OnSpawnLocalPlayer:" + std::to_string(item->Id()) + ":" + strPrefabName + ":" +
                  base::Format("{0},{1},{2}", pos.x, pos.y, pos.z));
}

void RecordingGameListener::OnDisconnect(NetGame& game, MMO::Network::StatusCode returnCode) {
  calls.push_back("OnDisconnect:" + base::EnumName(returnCode));
  // An empty std::function throws when called, so the hook is tested first. The record is already
  // in `calls`, which lets a hook look at it.
  if (onDisconnect) onDisconnect(game, returnCode);
}

void RecordingGameListener::OnItemAdded(NetGame& game, const base::Ptr<Item>& item) {
  calls.push_back("OnItemAdded:" + ItemName(*item));
  if (onItemAdded) onItemAdded(game, item);
}

void RecordingGameListener::OnItemRemoved(NetGame& game, const base::Ptr<Item>& item) {
  calls.push_back("OnItemRemoved:" + ItemName(*item));
  if (onItemRemoved) onItemRemoved(game, item);
}

void RecordingGameListener::OnSceneObjectAdded(World::SceneObjectWrapper&) {
  calls.push_back("OnSceneObjectAdded");
}

void RecordingGameListener::ShowKillInfo(NetGame&, const base::NullableString& killer,
                                         const base::NullableString& target, int32_t weaponId) {
  // A null name is written as "none", so a null killer, target "Bob" and weapon 7 give
  // "ShowKillInfo:none:Bob:7".
  calls.push_back("ShowKillInfo:" + (killer.IsNull() ? "none" : killer.Value()) + ":" +
                  (target.IsNull() ? "none" : target.Value()) + ":" + std::to_string(weaponId));
}

void RecordingGameListener::OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) {
  calls.push_back("OnGameEnd:" + std::to_string(iWinnerTeam) + ":" +
                  std::to_string(arPlayersInfo.size()));
  lastPlayers = arPlayersInfo;
}

void RecordingGameListener::OnGameRulerEvent(NetGame&, int32_t iEvent,
                                             const MMO::Common::PropertyTable&) {
  calls.push_back("OnGameRulerEvent:" + std::to_string(iEvent));
}

void RecordingGameListener::OnGameRulesPropertyChanged(NetGame&, const std::string& name,
                                                       const std::any& value) {
  // Rule changes go to their own list with the value kept as std::any. They leave no entry in
  // `calls`, so Count does not see them.
  rulesProperties.emplace_back(name, value);
}

void RecordingGameListener::OnPlayerDamageInfo(
    const base::Ptr<Item>& caster, const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) {
  calls.push_back("OnPlayerDamageInfo:" + (caster ? ItemName(*caster) : std::string("none")));
  lastDamage = data;
}

void RecordingGameListener::OnPlayerGameResult(
    NetGame&, const base::Ptr<MMO::Common::PlayerGameResult>& data) {
  calls.push_back("OnPlayerGameResult");
  lastResult = data;
}

base::Ptr<Items::Inventory> RecordingGameListener::CreateInventory(AvatarItem& owner) {
  calls.push_back("CreateInventory:" + std::to_string(owner.Id()));
  // The inventory takes a shared pointer to its owner, but the callback gets a reference.
  // shared_from_this recovers the existing ownership, so the avatar must already be held by a
  // shared pointer here. The cast restores the avatar type.
  return base::New<Items::Inventory>(
      base::Ptr<AvatarItem>(std::static_pointer_cast<AvatarItem>(owner.shared_from_this())));
}

// ---- GameFixture ----

GameFixture::GameFixture() {
  game = NetGame::Create(listener, settings);
}

GameFixture::~GameFixture() {
  // Runs after a derived fixture's destructor. BattleFixture quits the game too and keeps its
  // pointer, so OnQuit is then called a second time on the same object.
  if (game) game->OnQuit();
}

// ---- BattleFixture ----

BattleFixture::BattleFixture() {
  config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  // The same key was given to the scripted server when the members were initialized. `key` must
  // stay declared before `server`, because members are built in declaration order.
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
  rc = Reseption::Rc::Create(rcHolder, base::New<NetSettings>());
  rc->AccountId = 4242;
  rc->Token = base::NullableString(token);
}

BattleFixture::~BattleFixture() {
  // The client quits while the server is still running, then the server stops. The shared account
  // instance and network configuration are cleared last, so the next test does not inherit them.
  if (game) game->OnQuit();
  server.Stop();
  Reseption::Rc::SetInstance(nullptr);
  MMO::Network::NetCore::InitLibriry(nullptr);
}

void BattleFixture::StartServer() {
  // The port is fixed, so the address is what varies between candidates. The chosen one must reach
  // the settings before the game's Init, which is why Connect calls this first.
  address = support::BindFirstFreeLoopback(
      [&](const std::string& candidate) { return server.Manager().Start(candidate, 5140); });
  settings->SetServerAddress(address);
}

void BattleFixture::Connect() {
  StartServer();
  peer = base::New<Peer>(game, false);
  ASSERT_TRUE(game->Init(peer));
  // Waits for both ends: the client may report Connected before the server lists it, and later
  // answers and events need server.Client(). A failed ASSERT returns from this helper only, so the
  // calling test carries on.
  ASSERT_TRUE(
      Pump([&] { return game->State() == GameState::Connected && !server.Clients().empty(); }));
}

bool BattleFixture::Pump(const std::function<bool()>& done) {
  // Each check polls the server, updates the client, and only then evaluates `done`. A request
  // sent during the update is therefore picked up by the server in a later round. With no game,
  // only the server is polled.
  return platform::net::testing::WaitUntil([&] {
    server.Poll();
    if (game) game->OnUpdate();
    return done();
  });
}

std::vector<Received> BattleFixture::Requests() const {
  return RequestsOf(server);
}

std::vector<Received> BattleFixture::Requests(EType code) const {
  std::vector<Received> out;
  // Requests() returns a fresh vector, so its elements can be moved out without touching the
  // server's own record.
  for (auto& r : Requests())
    if (r.code == code) out.push_back(std::move(r));
  return out;
}

Received BattleFixture::NextRequest(size_t seen) {
  // `seen` is both the count already handled and the index of the wanted request: with 2 seen, it
  // waits for a third and returns element 2. On timeout the test is marked failed but continues
  // with a default Received.
  EXPECT_TRUE(Pump([&] { return Requests().size() > seen; })) << "no request after " << seen;
  auto all = Requests();
  return all.size() > seen ? all[seen] : Received{};
}

Received BattleFixture::NextRequest(EType code, size_t seen) {
  // Here `seen` counts requests of this code alone, so requests of other codes in between do not
  // shift the index.
  EXPECT_TRUE(Pump([&] { return Requests(code).size() > seen; }))
      << "no " << base::EnumName(code) << " request after " << seen;
  auto all = Requests(code);
  return all.size() > seen ? all[seen] : Received{};
}

void BattleFixture::Respond(const Received& request, const MMO::Common::OperationData& response) {
  // The request's code and id are echoed so that the client can match the answer to what it asked.
  server.SendResponse(server.Client(), MMO::Common::ReturnCode::Ok, request.code, request.id,
                      response.To());
}

void BattleFixture::Refuse(const Received& request, MMO::Common::ReturnCode code) {
  server.SendResponse(server.Client(), code, request.code, request.id);
}

void BattleFixture::SendEvent(const MMO::Common::Data& record) {
  const std::string marker = "NET: Invalid reading event data! Event:NewObjectInVisibleArea";
  auto markers = [&] {
    size_t n = 0;
    for (const auto& line : listener->errorLines) n += line == marker;
    return n;
  };
  // Earlier calls leave their own marker lines, so the wait is for growth, not presence: with 2
  // lines before, it ends at 3. The comparison is exact, so a change to the client's wording would
  // make this time out. Each call also adds a line to errorLines, which matters to tests that
  // count them.
  const size_t before = markers();
  server.SendEvent(server.Client(), record.EventDataId(), record.To());
  server.SendEvent(server.Client(), static_cast<uint8_t>(EDataType::NewObjectInVisibleArea),
                   MMO::Common::NewObjectInVisibleArea().To());
  ASSERT_TRUE(Pump([&] { return markers() > before; }));
}

void BattleFixture::EnterWorld(
    int32_t avatarId, const engine::Vector3& pos,
    const MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>& equip) {
  // Counted before the client asks, so a repeated entry answers the new request and not an earlier
  // one.
  const size_t seen = Requests(EType::EnterToWorld).size();
  game->EnterToWorld();
  const Received request = NextRequest(EType::EnterToWorld, seen);
  MMO::Common::EnterToWorld::Response response;
  response.m_itemId = avatarId;
  response.m_fPositionX = pos.x;
  response.m_fPositionY = pos.y;
  response.m_fPositionZ = pos.z;
  response.m_rotate = 90;
  response.m_strWorldName = "Map_5";
  // The corners span -50 to 50 and -40 to 40, an area 100 by 80 around the origin.
  response.m_fTopLeftX = -50;
  response.m_fTopLeftY = -40;
  response.m_fBottomRightX = 50;
  response.m_fBottomRightY = 40;
  response.m_fTileDimensionsX = 1;
  response.m_fTileDimensionsY = 1;
  response.m_fTileDimensionsZ = 1;
  response.m_equip = equip;
  Respond(request, response);
  ASSERT_TRUE(Pump([&] { return game->Avatar() != nullptr; }));
}

void BattleFixture::ExpectSecretsInNoLogLine() {
  auto check = [&](const std::string& text) {
    // EXPECT keeps going after a mismatch, so one run reports every offending line from all four
    // logs.
    EXPECT_EQ(text.find(key), std::string::npos) << text;
    EXPECT_EQ(text.find(token), std::string::npos) << text;
  };
  for (const auto& line : netLog->Lines()) check(line.text);
  for (const auto& entry : engineLog.Entries()) check(entry.message);
  for (const auto& line : listener->debugLines) check(line);
  for (const auto& line : listener->errorLines) check(line);
}

// ---- Values ----

base::Ptr<MMO::Common::ItemEquipmentSlotInfo> WeaponSlot(int32_t weaponId, int32_t armed,
                                                         int32_t stored) {
  auto slot = base::New<MMO::Common::ItemEquipmentSlotInfo>();
  slot->m_weaponId = weaponId;
  slot->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
  slot->m_params->m_armoredBullets = armed;
  slot->m_params->m_storageBullets = stored;
  slot->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
  return slot;
}

MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>> Equip(
    std::initializer_list<std::pair<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>>
        slots) {
  auto map = MMO::Common::NewMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>();
  for (const auto& [id, slot] : slots) map->Add(id, slot);
  return map;
}

base::Ptr<StaticData::weapon> FindWeapon(
    const std::function<bool(const StaticData::weapon&)>& fits) {
  const auto& db = StaticDb::Instance();
  for (const auto& [id, row] : *db.weapon) {
    // Rows whose bullet is absent from the bullet table are skipped before `fits` runs, so a
    // predicate may look up the bullet of any row it is given.
    if (!db.bullet->ContainsKey(row->bullet_id->Value())) continue;
    if (fits(*row)) return row;
  }
  // This failure does not stop the test, so callers must check for null before using the row.
  ADD_FAILURE() << "no compiled weapon row fits";
  return nullptr;
}

base::Ptr<MMO::Common::ItemCustomProperties> Bag(const MMO::Common::PropertyTable& table) {
  return base::New<MMO::Common::ItemCustomProperties>(table);
}

SlotWeapons WeaponsOf(AvatarItem& avatar) {
  SlotWeapons weapons;
  // Slots without a weapon are left out, and the map's key is kept because the position in the
  // result differs: weapons in slots 1 and 5 with slot 3 empty give ids 1 and 5 at positions 0 and
  // 1.
  for (const auto& [slotId, slot] : avatar.Inventory()->Slots())
    if (auto w = base::Cast<Items::InventorySlot>(slot)->Weapon()) weapons.emplace_back(slotId, w);
  return weapons;
}

std::pair<int32_t, base::Ptr<Weapon::BaseWeapon>> SingleShotWeapon(const SlotWeapons& weapons) {
  for (const auto& [slotId, w] : weapons) {
    // A weapon with capacity 30, one bullet per attack and 12 loaded qualifies. With 0 loaded, or
    // 8 bullets per attack, the search moves on.
    if (w->MaxBulletsCount() > 0 && w->Record()->bullets_per_attack->Value() == 1 &&
        w->CurrBulletsCount() > 0)
      return {slotId, w};
  }
  return {-1, nullptr};
}

base::Ptr<std::vector<base::Ptr<MMO::Common::TryAttack::HitInfo>>> HitsOn(int32_t itemId) {
  auto hits = MMO::Common::NewList<base::Ptr<MMO::Common::TryAttack::HitInfo>>();
  auto hit = base::New<MMO::Common::TryAttack::HitInfo>();
  hit->m_itemId = itemId;
  hits->push_back(hit);
  return hits;
}

RawPlayer::Entry RawPlayer::EnterWithStarterKit(standin::Tickets& tickets,
                                                const StaticData::Data& data, int32_t accountId,
                                                const std::string& userName) {
  const auto kit = standin::ChooseStarterKit(data);
  standin::Loadout loadout;
  loadout.userName = userName;
  loadout.vehicleId = kit.vehicleId;
  loadout.weapons = kit.weapons;
  MMO::Common::EnterToWorld::Request enter;
  enter.m_iAccountId = accountId;
  // The ticket is issued for the same account id that the request carries. Sending does not wait
  // for the answer: the returned request id is what EnteredWorld later looks up.
  enter.m_strToken = tickets.Issue(accountId, loadout);
  Entry entry;
  entry.token = enter.m_strToken.ValueOrEmpty();
  entry.requestId = Send(EType::EnterToWorld, enter);
  return entry;
}

base::Ptr<MMO::Common::EnterToWorld::Response> RawPlayer::EnteredWorld(int32_t requestId) const {
  const Answer* answer = AnswerOf(requestId);
  if (answer == nullptr) throw base::KeyNotFound("no answer to the world entry");
  // The stored body was already cut at the packet's data offset, so reading starts at 0: an offset
  // of 3 in 10 bytes leaves a body of 7.
  return MMO::Common::OperationData::From<MMO::Common::EnterToWorld::Response>(answer->body, 0);
}

}  // namespace client_test
