/*
 * Runs one battle at a time by tying the battle client to the scene. Init builds the client and
 * its peer, and the client's callbacks then drive the rest. An arriving item gets a view whose
 * transform is kept in the item's user data, which is how removal finds that view again. An
 * avatar's first property set announces it and drains the queue WaitPlayerConnected fills. Rule
 * and result callbacks go on to the rule view, when there is one, and to event subscribers.
 * EndGame drops what Init made, after which the per-frame and quit calls do nothing.
 */
#include "game/Game.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "client/ObjectsPool.h"
#include "engine/Debug.h"
#include "game/BonusViews.h"
#include "game/Factory.h"
#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/ItemView.h"
#include "staticdb/StaticDb.h"

namespace Core {

namespace {

engine::Ref<Game> s_game;

std::string TwoDigits(int32_t v) {
  // The width is a minimum: 7 gives "07" and 100 gives "100". The longest int32_t takes 11
  // characters and a terminator, so 16 bytes suffice.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

engine::Quaternion Yaw(const Item& item) {
  return engine::Quaternion::Euler(0.0f, item.Rotation(), 0.0f);
}

}  // namespace

Game::Game() = default;
Game::~Game() = default;

engine::Ref<Game> Game::Instance() {
  if (!s_game) {
    s_game = engine::Resources::Load<Game>("Game");
    if (!s_game) s_game = engine::ScriptableObject::CreateInstance<Game>();
  }
  return s_game;
}

bool Game::Exists() {
  return s_game.alive();
}

base::Ptr<IGameListener> Game::AsListener() {
  // The aliasing constructor shares the asset's reference count while pointing at its listener
  // base. A fresh shared_ptr made from `this` would start a second count and delete the object
  // twice.
  return base::Ptr<IGameListener>(std::shared_ptr<IGameListener>(shared_from_this(), this));
}

// ---- Life cycle ----

bool Game::Init(const base::Ptr<GameSettings>& settings) {
  m_settings = settings;
  m_netProxy = ::NetGame::Create(AsListener(), settings);
  if (m_peer) m_peer->Stop();
  // The peer is built on the new client, so the client has to exist first.
  m_peer = base::New<Peer>(m_netProxy, false);
  engine::Ref<LevelObjects::Factory> factory = LevelObjects::Factory::Instance();
  m_netProxy->PoolObjectsFactory = base::Ptr<World::IPoolObjectsFactory>(
      std::shared_ptr<World::IPoolObjectsFactory>(factory->shared_from_this(), factory.get()));
  return m_netProxy->Init(m_peer);
}

void Game::EndGame() {
  // The local copy keeps the client alive through the call, even if a handler of the disconnect
  // event clears m_netProxy.
  if (base::Ptr<::NetGame> net = m_netProxy)
    net->SetDisconnected(MMO::Network::StatusCode::Disconnect);
  if (m_peer) m_peer->Stop();
  m_settings.reset();
  m_netProxy.reset();
  m_peer.reset();
  if (m_poolInstance) engine::Object::DestroyImmediate(m_poolInstance);
  // With the reference cleared, the next DestructibleEnvPool call builds a new pool instead of
  // returning the destroyed one.
  m_poolInstance.reset();
}

void Game::OnUpdate() {
  // A callback inside this update may end the match and drop m_netProxy; the copy holds the client
  // until the call returns.
  if (base::Ptr<::NetGame> net = m_netProxy) net->OnUpdate();
}

void Game::OnQuit() {
  if (base::Ptr<::NetGame> net = m_netProxy) net->OnQuit();
}

void Game::OnLoadingWorldComplite() {
  if (base::Ptr<::NetGame> net = m_netProxy) net->EnterToWorld();
}

// ---- Match helpers ----

void Game::OnDeathLocalPlayer() {
  OnLocalPlayerDeath.Raise();
}

void Game::WaitPlayerConnected(WaitCallback doSome) {
  // A local player's view can outlive its battle client (the connection lost in battle): the
  // work then waits for the next avatar instead of reading a client that is gone.
  const base::Ptr<::NetGame> net = ::NetGame::Instance();
  if (Rules && Rules->LocalPlayer.object() && net) {
    doSome(base::Ptr<Item>(net->Avatar()));
    return;
  }
  m_waitSpawnLocalPlayer.push_back(std::move(doSome));
}

engine::Vector3 Game::LocalPlayerPos() const {
  if (!Rules) return engine::Vector3::zero();
  // The rule view knows the player by another type, so the cast reaches its engine component. It
  // also yields null for a missing player, which gives the zero position.
  auto* player = dynamic_cast<engine::Component*>(Rules->LocalPlayer.object());
  if (!player) return engine::Vector3::zero();
  return player->transform().position();
}

GameState Game::State() const {
  return m_netProxy->State();
}

engine::Ref<engine::GameObject> Game::DestructibleEnvPool() {
  if (!m_poolInstance && m_destructablePoolPerf)
    m_poolInstance = engine::Instantiate(m_destructablePoolPerf);
  return m_poolInstance;
}

// ---- Static helpers ----

std::string Game::Time2Str(int32_t seconds) {
  int32_t s = seconds < 0 ? 0 : seconds;
  int32_t days = 0, hours = 0, minutes = 0;
  // 90061 seconds leave 3661 after 1 day, then 61 after 1 hour, then 1 after 1 minute: "1d
  // 1:01:01".
  if (s > 86399) {
    days = s / 86400;
    s %= 86400;
  }
  if (s >= 3600) {
    hours = s / 3600;
    s %= 3600;
  }
  if (s >= 60) {
    minutes = s / 60;
    s %= 60;
  }
  std::string text;
  if (days > 0) text += std::to_string(days) + "d ";
  if (hours > 0) text += std::to_string(hours) + ":";
  // Minutes are shown even when zero, but padded only behind an hour: 5 gives "0:05", 65 gives
  // "1:05" and 3605 gives "1:00:05".
  text += (hours > 0 && minutes < 10 ? "0" : "") + std::to_string(minutes) + ":";
  text += (s < 10 ? "0" : "") + std::to_string(s);
  return text;
}

std::string Game::Time2StrShort(int32_t seconds) {
  const int32_t s = seconds < 0 ? 0 : seconds;
  const int32_t days = s / 86400;
  // The remainders drop what the larger unit already shows: 93720 seconds are 26 hours, so 1 day
  // and 2 hours, and the text is "01d 02h 02min".
  const int32_t hours = s / 3600 % 24;
  const int32_t minutes = s / 60 % 60;
  std::string text;
  if (days > 0) text += TwoDigits(days) + "d ";
  if (hours > 0) text += TwoDigits(hours) + "h ";
  if (minutes > 0) text += TwoDigits(minutes) + "min";
  // From one minute up the seconds are dropped, so 119 gives "01min". Zero units are left out, and
  // 3600 gives "01h " with its trailing space.
  if (days > 0 || hours > 0 || minutes > 0) return text;
  return TwoDigits(s % 60) + "sec";
}

namespace {

const base::Ptr<StaticData::levelup>& LevelRow(int32_t xp) {
  const auto& table = *StaticDb::Instance().levelup;
  int64_t key = 1;
  // The scan does not stop at the first larger threshold, so stored order decides. With rows 1, 2
  // and 3 at 0, 100 and 250, both 100 and 120 xp select row 2.
  for (const auto& [id, row] : table)
    if (row->xp->Value() <= xp) key = id;
  return table.at(key);
}

}  // namespace

int32_t Game::Xp2LevelId(int32_t xp) {
  return LevelRow(xp)->id->Value();
}

std::string Game::Xp2LevelName(int32_t xp) {
  return LevelRow(xp)->name->Value().ValueOrEmpty();
}

// ---- IGameListener ----

void Game::LogDebug(::NetGame&, const std::string& message) {
  engine::Debug::Log("NET_DEBUG:" + message);
}

void Game::LogError(::NetGame&, const std::string& message) {
  engine::Debug::LogError("NET_ERROR:" + message);
}

void Game::OnConnect(::NetGame&) {
  // Cleared before the event, so its subscribers already see a running match.
  IsEnd = false;
  engine::Debug::Log("Connecting: SUCCESS");
  OnConnectingResult.Raise(true);
}

void Game::OnDisconnect(::NetGame&, MMO::Network::StatusCode) {
  engine::Debug::Log("Disconnect");
  OnConnectingResult.Raise(false);
}

void Game::OnItemAdded(::NetGame&, const base::Ptr<Item>& item) {
  using EItemType = MMO::Common::EItemType;
  std::string name;
  // The bot test comes first, so a bot gets the bot template even if the item also counts as the
  // local player's own. Bullets and weapons below don't use this name to pick their view.
  if (item->AiType() == MMO::Common::EAiType::SimplePlayer)
    name = "AiForeignPlayer";
  else if (item->IsMine())
    name = "Player_Module";
  else
    name = "ForeignPlayer";

  engine::Ref<LevelObjects::Factory> factory = LevelObjects::Factory::Instance();
  engine::Ref<engine::Transform> view;
  switch (item->Type()) {
    case EItemType::Bullet: {
      auto bullet = base::As<Items::Bullet>(item);
      if (!bullet) throw base::InvalidCast("A projectile item is not a bullet");
      view = factory->InstanceBullet(bullet->DbRecord()->id->Value(), item->Position());
      break;
    }
    case EItemType::Weapon: {
      engine::Ref<engine::GameObject> copy =
          engine::Instantiate(factory->m_weaponInLevelView, item->Position(), Yaw(*item));
      view = engine::Ref<engine::Transform>(copy->transform());
      break;
    }
    default:
      view = factory->InstanceObject(name, item->Position(), Yaw(*item));
      break;
  }
  // Stored before the component check, so a view without an ItemView can still be found and
  // released when the item goes.
  item->SetUserData(ItemUserData{view});

  engine::Ref<LevelObjects::ItemView> itemView = view->GetComponent<LevelObjects::ItemView>();
  if (!itemView) {
    engine::Debug::LogError("OMG: " + name);
    factory->DumpPoolInfo();
    return;
  }
  itemView->AttachTo(item);

  if (item->Type() == EItemType::Avatar) {
    // The handler must remove itself, but its token exists only once Add returns. The shared
    // holder lets the lambda read the value filled in afterwards.
    auto token = std::make_shared<base::Event<Item&>::Token>(0);
    // The item's own event stores this lambda, so a strong pointer here would make the item keep
    // itself alive.
    base::WPtr<Item> weak(item);
    *token = item->SetProperty.Add(Life(), [this, token, weak](Item&) {
      base::Ptr<Item> self = weak.Obj();
      if (!self) return;
      // Removed before the work starts, so a further property set raised during it cannot run it
      // again.
      self->SetProperty.Remove(*token);
      OnServerSetPlayerProperty(self);
    });
  }
}

void Game::OnServerSetPlayerProperty(const base::Ptr<Item>& item) {
  // Raised before the queue is taken, so work that a subscriber queues here still runs in this
  // batch.
  OnConnectPlayer.Raise(item);
  // Work queued by the callbacks themselves waits for the next avatar.
  std::vector<WaitCallback> waiting;
  waiting.swap(m_waitSpawnLocalPlayer);
  for (const WaitCallback& callback : waiting) {
    // A callback that throws a standard exception is logged, and those behind it still run.
    try {
      callback(item);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
}

void Game::OnItemRemoved(::NetGame&, const base::Ptr<Item>& item) {
  const ItemUserData* data = ItemUserData::From(item->UserData());
  if (data && data->transform) {
    engine::GameObject& go = data->transform->gameObject();
    engine::Ref<World::ObjectInPool> pooled = go.GetComponent<World::ObjectInPool>();
    engine::Ref<LevelObjects::ItemView> view = go.GetComponent<LevelObjects::ItemView>();
    float delay = 0.0f;
    if (view) {
      // Detached before release, because the object may stay in the scene for the delay and, if
      // pooled, serve another item later.
      view->AttachTo(nullptr);
      delay = view->DestroyDelay();
    }
    if (pooled)
      pooled->SetNoUse(delay);
    else
      engine::Object::Destroy(go, delay);
  }
  // Done even when the view is already gone, so the item keeps no reference to a released
  // transform.
  item->SetUserData(std::any());
}

void Game::OnSceneObjectAdded(World::SceneObjectWrapper& so) {
  if (so.Type() != "BonusGenerator") return;
  if (auto* generator = dynamic_cast<MMO::Server::World::Objects::BonusGenerator*>(&so))
    BonusViews::Follow(*generator, Life());
}

void Game::ShowKillInfo(::NetGame&, const base::NullableString& killer,
                        const base::NullableString& target, int32_t weaponId) {
  GameRules_OnKill.Raise(killer, target, weaponId);
}

void Game::OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) {
  // Set before anyone is told, so handlers reading IsEnd see the match as over. Subscribers hear
  // the result before the rule view does.
  IsEnd = true;
  OnGameEndResult.Raise(iWinnerTeam, arPlayersInfo);
  if (Rules) Rules->OnGameEnd(iWinnerTeam, arPlayersInfo);
}

void Game::OnGameRulerEvent(::NetGame&, int32_t iEvent, const MMO::Common::PropertyTable& param) {
  // Here the rule view goes first, so subscribers run after it has handled the event.
  if (Rules) Rules->OnGameRulerEvent(iEvent, param);
  OnGameRulesEvent.Raise(iEvent, param);
}

void Game::OnGameRulesPropertyChanged(::NetGame&, const std::string& name, const std::any& value) {
  onGameRulesPropertyChanged.Raise(name, value);
}

void Game::OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                              const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) {
  if (Rules) Rules->OnPlayerDamageInfo(caster, data);
}

void Game::OnPlayerGameResult(::NetGame&, const base::Ptr<MMO::Common::PlayerGameResult>& data) {
  if (Rules) Rules->OnPlayerGameResult(data);
  onPlayerGameResult.Raise(data);
}

base::Ptr<Items::Inventory> Game::CreateInventory(AvatarItem& owner) {
  // The cast pointer shares the owner's existing count. The avatar must therefore already be held
  // by a shared pointer, which rules out calling this from its constructor.
  auto avatar = std::dynamic_pointer_cast<AvatarItem>(owner.shared_from_this());
  return base::New<Inventory::GsInventory>(base::Ptr<AvatarItem>(avatar));
}

}  // namespace Core
