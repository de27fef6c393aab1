/*
 * Runs one battle connection by passing the peer's input to the current state object and the
 * results to the battle context's listener. Init stores the peer and dials; after that OnUpdate
 * services the peer, whose callbacks reach the state through OnEvent, OnOperationResponse and
 * OnStatusChanged. Entering the world creates the local avatar, and the item registry then holds
 * it beside the other replicated items. Methods that call out first take local strong references,
 * because a callback may replace the state or release the client.
 */
#include "client/NetGame.h"

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "client/GameStates.h"
#include "client/Item.h"
#include "client/Rc.h"
#include "client/Scene.h"
#include "client/SceneRules.h"
#include "engine/Debug.h"
#include "protocol/NetCore.h"
#include "protocol/WorldRules.h"
#include "staticdb/StaticDb.h"

using MMO::Network::StatusCode;

// Being weak, this gives access to the client without extending its life.
base::WPtr<NetGame> NetGame::s_instance;

// The first state is set here and not in the constructor, because the state needs a shared
// reference to the client, which exists only once construction is over. That state is activated
// before Instance() and the two World interfaces point to the new client.
base::Ptr<NetGame> NetGame::Create(const base::Ptr<IGameListener>& listener,
                                   base::Ptr<NetSettings> settings) {
  auto game = base::New<NetGame>(listener, std::move(settings));
  game->SetCurrState(GameStates::Disconnected::Create(game));
  s_instance = game;
  World::ISceneHost::SetInstance(base::WPtr<World::ISceneHost>(base::Ptr<World::ISceneHost>(game)));
  World::ISceneObjectServices::SetInstance(
      base::WPtr<World::ISceneObjectServices>(base::Ptr<World::ISceneObjectServices>(game)));
  return game;
}

// Leaves the state null; State() and the peer callbacks rely on the one that Create sets.
NetGame::NetGame(const base::Ptr<IGameListener>& listener, base::Ptr<NetSettings> settings)
    : m_listener(listener), m_settings(std::move(settings)) {}

NetGame::~NetGame() = default;

// Both log methods go through here too, so they also throw once the listener has gone.
base::Ptr<IGameListener> NetGame::GameListener() const {
  auto listener = m_listener.Obj();
  if (!listener) throw base::NullReference("The battle client's listener has gone");
  return listener;
}

void NetGame::LogDebug(const std::string& message) {
  GameListener()->LogDebug(*this, message);
}

void NetGame::LogError(const std::string& message) {
  GameListener()->LogError(*this, message);
}

void NetGame::SetCurrState(base::Ptr<IGameState> state) {
  // The old state stays alive until its OnDeactivate has returned, even when it is the caller.
  base::Ptr<IGameState> old = m_state;
  // During OnDeactivate, CurrState() still returns the old state; the new one is stored only
  // afterwards.
  if (old) old->OnDeactivate();
  m_state = std::move(state);
  // The local copy keeps the new state alive if its own OnActivate switches to another state.
  base::Ptr<IGameState> current = m_state;
  if (current) current->OnActivate();
}

GameState NetGame::State() const {
  return m_state->State();
}

const base::NullableString& NetGame::LastServer() const {
  return m_settings->ServerAddress();
}

MMO::Common::EGameRules NetGame::GameRules() const {
  return m_settings->GameRules();
}

StaticData::Data& NetGame::Db() const {
  return StaticDb::Instance();
}

int NetGame::PingTime() const {
  return m_peer ? m_peer->Ping() : MMO::Network::PeerBase::kNoPing;
}

MMO::Network::Operations::ClientOperationsManager& NetGame::OpManager() const {
  if (!m_peer) throw base::NullReference("The battle client has no peer");
  return m_peer->OpManager();
}

// ---- Connection ----

bool NetGame::Init(const base::Ptr<Peer>& peer) {
  // The peer and the waiting state are in place before Connect is called, so a status the peer
  // reports meets a state that expects it. The in-process PeerLocalServer, for example, only
  // schedules its Connect status and reports it in the next Service.
  auto self = shared_from_this();
  m_peer = peer;
  SetCurrState(GameStates::WaitingForConnect::Create(self));
  const auto& address = m_settings->ServerAddress();
  engine::Debug::Log("Connect to game server: " + address.ValueOrEmpty());
  const auto config = MMO::Network::NetCore::Config();
  const std::string key = config ? config->m_connectionKey : std::string();
  if (m_peer->Connect(address.ValueOrEmpty(), kBattlePort, key)) return true;
  // A connect that cannot start would otherwise leave the caller waiting for ever.
  SetDisconnected(StatusCode::Disconnect);
  return false;
}

void NetGame::OnUpdate() {
  if (!m_peer) return;
  // The listener may drop this client and its peer inside the servicing.
  auto self = shared_from_this();
  base::Ptr<Peer> peer = m_peer;
  peer->Service();
  // The state is read after Service because servicing may have replaced it; the update goes to the
  // state that is current now.
  base::Ptr<IGameState> state = m_state;
  if (state) state->OnUpdate();
}

void NetGame::Disconnect() {
  auto self = shared_from_this();
  LogDebug("Disconnect");
  if (base::Ptr<Peer> peer = m_peer) peer->Disconnect();
  SetCurrState(GameStates::Disconnected::Create(self));
}

// The state changes before OnDisconnect, so a listener that asks for the state there already sees
// the new one. Disconnect() takes the same steps but leaves out this last call.
void NetGame::SetDisconnected(StatusCode statusCode) {
  auto self = shared_from_this();
  LogDebug("Disconnected");
  if (base::Ptr<Peer> peer = m_peer) peer->Disconnect();
  SetCurrState(GameStates::Disconnected::Create(self));
  GameListener()->OnDisconnect(*this, statusCode);
}

// Leaves the state as it is and does not call the listener.
void NetGame::OnQuit() {
  if (base::Ptr<Peer> peer = m_peer) peer->Stop();
}

// The new state's OnActivate has already run when the listener hears of the connection.
void NetGame::SetConnected() {
  auto self = shared_from_this();
  SetCurrState(GameStates::Connected::Create(self));
  GameListener()->OnConnect(*this);
  LogDebug("Logining...");
}

// ---- Listener calls of the peer ----

void NetGame::OnEvent(const MMO::Network::Packets::EventData& e) {
  auto self = shared_from_this();
  // The copy keeps the state alive while it handles the event, and makes the error line name the
  // state that refused the event, even if another has replaced it since. The two methods below do
  // the same.
  base::Ptr<IGameState> state = m_state;
  if (!state->OnEventReceive(e))
    LogError("Unexpected event! State:" + base::EnumName(state->State()) + " EVENT:EventData");
}

void NetGame::OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) {
  auto self = shared_from_this();
  base::Ptr<IGameState> state = m_state;
  if (!state->OnOperationResponse(r))
    LogError("Unexpected OperationResponse! State:" + base::EnumName(state->State()) +
             " OP:OperationResponse");
}

void NetGame::OnStatusChanged(StatusCode s) {
  auto self = shared_from_this();
  base::Ptr<IGameState> state = m_state;
  if (!state->OnStatusChanged(s))
    LogError("Unexpected StatusChanged! State:" + base::EnumName(state->State()) +
             " STATUS:" + base::EnumName(s));
}

// ---- Requests ----

bool NetGame::RequestOperation(MMO::Common::EType eType,
                               const base::Ptr<MMO::Common::IOperationHandler>& handler,
                               FinishCallback finishCallback, bool bReliable) {
  // Having no peer returns false without a log line; only a code the manager refuses is logged.
  base::Ptr<Peer> peer = m_peer;
  if (!peer) return false;
  if (!peer->OpManager().RequestOperation(eType, handler, std::move(finishCallback), bReliable)) {
    LogDebug("Invalid operation request! " + base::EnumName(eType));
    return false;
  }
  return true;
}

// The id and token are those a normal login answer stored in the account client, so that login has
// to come first.
void NetGame::EnterToWorld() {
  auto rc = Reseption::Rc::Instance();
  if (!rc) throw base::NullReference("There is no account client to enter the world with");
  Operations::EnterToWorld::SendRequest(*this, rc->AccountId, rc->Token);
}

void NetGame::OnEnterToWorld(int32_t itemId, const engine::Vector3& vPos, float rotate,
                             const EquipMap& equip) {
  auto self = shared_from_this();
  // The server may push the avatar's subscription before this answer (they travel on different
  // channels): the local avatar takes over the item registered under its id.
  base::Ptr<Item> early;
  // Without this removal AddItem below would throw, as the id would already be registered under
  // Avatar. RemoveItem returns true for the item just found, and that result marks it as
  // destroyed.
  if (TryGetItem(EItemType::Avatar, itemId, early)) early->SetIsDestroyed(RemoveItem(early));
  m_avatar = base::New<MyItem>(itemId, EItemType::Avatar, self);
  base::Ptr<MyItem> avatar = m_avatar;
  Operations::GetProperties::SendRequest(*this, *avatar);
  // The avatar is owned by this client, so a strong capture in its callback would form a cycle and
  // neither would be released.
  base::WPtr<NetGame> weak(self);
  m_localLoadedToken = avatar->SetProperty.Add([weak](Item& item) {
    if (auto game = weak.Obj()) game->OnLocalPlayerLoadedProperties(item);
  });
  // The position is set before AddItem because that call already shows the avatar to the listener.
  avatar->Teleport(vPos, rotate);
  AddItem(avatar);
  avatar->InitEquip(*this, equip);
  avatar->Teleport(vPos, rotate);
}

// Runs once for each avatar: it removes its own subscription first, so later property changes do
// not spawn the player again. The listener is told before the scene, and therefore also when
// ActiveScene() then throws because no scene is active.
void NetGame::OnLocalPlayerLoadedProperties(Item& item) {
  item.SetProperty.Remove(m_localLoadedToken);
  base::Ptr<MyItem> avatar = m_avatar;
  GameListener()->OnSpawnLocalPlayer(*this, avatar, "", avatar->Position());
  ActiveScene().OnSpawnLocalPlayer(avatar);
}

// ---- Item registry ----

bool NetGame::TryGetItem(EItemType itemType, int32_t itemid, base::Ptr<Item>& item) const {
  // Cleared first, so a miss on either the type or the id leaves the caller with null and not an
  // earlier item.
  item = nullptr;
  const ItemMap* items = m_itemCache.find(itemType);
  if (!items) return false;
  const base::Ptr<Item>* found = items->find(itemid);
  if (!found) return false;
  item = *found;
  return true;
}

bool NetGame::TryGetItemByAccId(int32_t accountId, base::Ptr<Item>& item) const {
  item = nullptr;
  const ItemMap* avatars = m_itemCache.find(EItemType::Avatar);
  if (!avatars) return false;
  // The registry is keyed by item id, not account id, so this has to walk the avatars and compare
  // a property.
  for (const auto& [id, avatar] : *avatars) {
    if (avatar->IntProperty(World::Rules::Base::Property_AccountId) == accountId) {
      item = avatar;
      return true;
    }
  }
  return false;
}

void NetGame::AddItem(const base::Ptr<Item>& item) {
  ItemMap* items = m_itemCache.find(item->Type());
  // The map for a type is created with its first item; RemoveItem drops it again with the last.
  if (!items) items = &m_itemCache.Add(item->Type(), ItemMap());
  items->Add(item->Id(), item);
  // The item is already stored, so the listener can look it up from inside this call.
  GameListener()->OnItemAdded(*this, item);
}

bool NetGame::RemoveItem(const base::Ptr<Item>& item) {
  ItemMap* items = m_itemCache.find(item->Type());
  if (!items || !items->ContainsKey(item->Id())) return false;
  // Keeps the item alive through its own callbacks.
  base::Ptr<Item> removed = item;
  // The entry goes before Destroy and the listener call, so callbacks no longer find the item in
  // the registry.
  items->Remove(item->Id());
  // The inner map is gone after this, so `items` must not be used below.
  if (items->empty()) m_itemCache.Remove(item->Type());
  removed->Destroy();
  GameListener()->OnItemRemoved(*this, removed);
  return true;
}

// ---- Calls of the connected state ----

void NetGame::OnGameEnd(const base::Ptr<MMO::Common::GameEnd>& data) {
  auto rc = Reseption::Rc::Instance();
  if (!rc) throw base::NullReference("There is no account client at the end of the match");
  if (!m_avatar) throw base::NullReference("The match ended without a local avatar");
  // The account client is told before the scene and its rule object are checked, so a throw from
  // those checks comes after this hook has run.
  rc->OnGameEnd(data, m_avatar->Id());
  engine::Ref<World::SceneRules> rules = ActiveScene().RulesImpl();
  if (!rules.alive()) throw base::NullReference("The scene has no rule object for this mode");
  rules->OnGameEnd(*data);
}

void NetGame::OnPlayerDamageInfo(const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) {
  base::Ptr<Item> caster;
  // A negative id means there is no caster to look up. Zero is a valid id: the local battle server
  // uses it for its foreign avatar. A negative id and one that is not registered both give the
  // listener a null caster.
  if (data->casterItemId >= 0) TryGetItem(EItemType::Avatar, data->casterItemId, caster);
  GameListener()->OnPlayerDamageInfo(caster, data);
}

void NetGame::OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data) {
  GameListener()->OnPlayerGameResult(*this, data);
}

// ---- Scene ----

World::Scene& NetGame::ActiveScene() const {
  // The reference is tested for a live scene because it can outlast the scene it points to.
  if (!m_scene.alive()) throw base::NullReference("There is no active battle scene");
  return *m_scene.get();
}

// This and the similar calls below carry what the scene and its rules report on to the listener,
// without changing anything here.
void NetGame::OnSceneObjectAdded(World::SceneObjectWrapper& so) {
  GameListener()->OnSceneObjectAdded(so);
}

void NetGame::ShowKillInfo(const base::NullableString& killer, const base::NullableString& target,
                           int32_t weaponId) {
  GameListener()->ShowKillInfo(*this, killer, target, weaponId);
}

void NetGame::OnGameRulerEvent(int32_t eventId, const MMO::Common::PropertyTable& params) {
  GameListener()->OnGameRulerEvent(*this, eventId, params);
}

void NetGame::OnGameRulesPropertyChanged(const std::string& name, const std::any& value) {
  GameListener()->OnGameRulesPropertyChanged(*this, name, value);
}

// This overload takes the outcome from the scene's side to the listener; the one taking a GameEnd
// message works the other way, from the network to the rules.
void NetGame::OnGameEnd(int32_t winnerTeam,
                        const std::vector<base::Ptr<World::PlayerInfo>>& playersInfo) {
  GameListener()->OnGameEnd(winnerTeam, playersInfo);
}

std::optional<World::ISceneHost::AvatarInfo> NetGame::FindAvatarByAccId(int32_t accountId) const {
  base::Ptr<Item> item;
  if (!TryGetItemByAccId(accountId, item)) return std::nullopt;
  // The caller gets a copy of the values as they are now, not a link to the item. An avatar
  // without a name property gives a default NullableString.
  AvatarInfo info;
  info.id = item->Id();
  info.name =
      item->TextProperty(MMO::Common::ItemPropertiesName::Name).value_or(base::NullableString());
  info.team = item->Team();
  return info;
}

base::Ptr<Item> NetGame::TryGetAvatar(int32_t itemId) const {
  base::Ptr<Item> item;
  // The result can be ignored because TryGetItem leaves the pointer null on a miss.
  TryGetItem(EItemType::Avatar, itemId, item);
  return item;
}

std::optional<int32_t> NetGame::LocalAvatarTeam() const {
  // No value means there is no local avatar yet, which keeps that case apart from every real team
  // number.
  if (!m_avatar) return std::nullopt;
  return m_avatar->Team();
}

void NetGame::SpawnEffect(const engine::Ref<engine::Template>& effect,
                          const engine::Vector3& position, const engine::Quaternion& rotation,
                          float seconds) {
  PoolObjectsFactory->SpawnEffect(effect, position, rotation, seconds);
}
