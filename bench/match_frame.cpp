// One full match frame: 16 avatars (the local player and 15 others) moving, each in turn firing
// a rocket, with 100 projectiles in flight, shown by their views (the avatar views replaying the
// moves, the projectile views flying, testing hits by ray and exploding), against the same frame
// with the views detached: the same items, moves and projectiles in the battle client's
// registry, and no views. Each iteration is one frame, timed alone: the item changes of the
// frame and Loop::Frame. The counters give the median and 99th percentile frame times of each,
// and for the full frame their ratio to those of the frames without views (the median over
// that benchmark's runs). The engine runs on the calling thread only; run the benchmark pinned
// to one core (taskset -c 0) for the one-core figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "bench/FrameStats.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "client/testing/ScriptedPeer.h"
#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/UpdateQueue.h"
#include "game/Bullet.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/IGameRules.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "staticdb/StaticDb.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using MMO::Common::EItemType;

constexpr int kAvatars = 16;
constexpr int kProjectiles = 100;
constexpr int kWarmUpFrames = 240;
constexpr int kFrames = 20000;
constexpr float kStep = 1.0f / 60.0f;
constexpr int32_t kLocalId = 1;
constexpr int32_t kRocketRow = 60;  // a straight rocket: speed 50, 2 s of life
constexpr int32_t kVehicle = 18;

// A rule view that holds the local player and ignores the match's reports.
class QuietRules : public Core::IGameRules {
 public:
  void OnCreatePlayer(const Ref<LevelObjects::Player>& player) override { LocalPlayer = player; }
  void OnRespawnItemView(LevelObjects::ItemView&) override {}
  void OnCangePlayerTeam(const Ref<LevelObjects::Player>&, int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(int32_t, const MMO::Common::PropertyTable&) override {}
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnLocalHit(int32_t, const engine::RaycastHit&, const Vector3&) override {}

 protected:
  void Start() override { Core::Game::Instance()->Rules = Ref<Core::IGameRules>(this); }
};

// The battle context without views: items come and go, nothing shows them.
class ViewlessGame : public Core::Game {
 public:
  BASE_DERIVED_MEMBERS(ViewlessGame, Core::Game)
  void OnItemAdded(::NetGame&, const base::Ptr<Item>&) override {}
  void OnItemRemoved(::NetGame&, const base::Ptr<Item>&) override {}
};

MMO::Common::PropertyTable Props(int32_t team) {
  MMO::Common::PropertyTable t;
  t.Add("vehicleId", kVehicle);
  t.Add("team", team);
  t.Add("hp", 100);
  t.Add("hp.max", 100);
  return t;
}

// The match in a fresh headless engine: ground, the update queue, the rule view, the local
// player and 15 others spread on a ring of radius 20.
class MatchScene {
 public:
  explicit MatchScene(bool views) {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
    content::RegisterAvatarViews();
    if (views) {
      m_listener = Core::Game::Instance()->AsListener();
    } else {
      m_viewless = engine::ScriptableObject::CreateInstance<ViewlessGame>();
      m_listener = m_viewless->AsListener();
    }
    m_net = NetGame::Create(m_listener, base::New<Core::GameSettings>());
    m_peer = base::New<client::testing::ScriptedPeer>(m_net, false);
    m_net->Init(m_peer);
    m_net->OnUpdate();

    Ref<GameObject> ground = GameObject::Create("Ground");
    ground->transform().SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vector3(400, 1, 400));
    GameObject::Create("UpdateQueue")->AddComponent<UpdateQueue>();
    GameObject::Create("Rules")->AddComponent<QuietRules>();
    engine::Loop::Frame(kStep);

    m_net->OnEnterToWorld(kLocalId, Vector3(0, 0, 0), 0.0f, NetGame::EquipMap());
    MMO::Common::PropertyTable team;
    team.Add("team", 1);
    m_net->Avatar()->OnChangePropertiesFromSv(team, 1);
    m_avatars.push_back(m_net->Avatar());
    for (int i = 1; i < kAvatars; ++i) {
      auto item =
          base::New<ForeignItem>(kLocalId + i, EItemType::Avatar, MMO::Common::EAiType::None, m_net,
                                 kLocalId + i, base::New<MMO::Common::ItemReplicationSnapshot>());
      item->Teleport(Ring(i, 0.0f), 0.0f);
      m_net->AddItem(item);
      item->OnSetPropertiesFromSv(Props(i % 2), 1);
      m_avatars.push_back(item);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }

  // Whether every projectile in flight is shown by a flying projectile view.
  bool ProjectilesShown() const {
    for (const auto& bullet : m_bullets) {
      const Core::ItemUserData* data = Core::ItemUserData::From(bullet->UserData());
      if (!data || !data->transform || !data->transform->GetComponent<LevelObjects::Bullet>())
        return false;
    }
    return true;
  }
  size_t InFlight() const { return m_bullets.size(); }

  // The others step along their ring, one avatar fires, the oldest projectile beyond 100 goes;
  // then one engine frame. Gives its time in seconds.
  double Frame() {
    const auto start = std::chrono::steady_clock::now();
    const float t = static_cast<float>(m_frame) * kStep;
    for (int i = 1; i < kAvatars; ++i) {
      auto moved = base::New<MMO::Common::ItemMoved>();
      const Vector3 to = Ring(i, t);
      moved->m_position = base::New<Mathv::Vec3>(to.x, to.y, to.z);
      moved->m_dt = kStep;
      m_avatars[static_cast<size_t>(i)]->Move(moved);
    }
    Fire(m_frame % kAvatars);
    if (m_bullets.size() > static_cast<size_t>(kProjectiles)) {
      m_net->RemoveItem(m_bullets.front());
      m_bullets.pop_front();
    }
    engine::Loop::Frame(kStep);
    ++m_frame;
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
  }

 private:
  static Vector3 Ring(int i, float t) {
    const float a = static_cast<float>(i) * (6.2831853f / kAvatars) + 0.2f * t;
    return Vector3(20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a));
  }

  // A rocket from avatar `i`, outward from the ring's centre at chest height.
  void Fire(int i) {
    const base::Ptr<AvatarItem>& caster = m_avatars[static_cast<size_t>(i)];
    const Vector3 at = caster->Position() + Vector3(0, 1.2f, 0);
    Vector3 out = Vector3(at.x, 0, at.z).normalized();
    if (out.magnitude() < 0.5f) out = Vector3(0, 0, 1);
    auto snapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
    snapshot->m_id = kRocketRow;
    snapshot->m_casterId = caster->Id();
    snapshot->m_targetId = -1;
    snapshot->m_weaponId = 66;
    snapshot->m_forward = base::New<Mathv::Vec3>(out.x, out.y, out.z);
    auto bullet =
        base::New<Items::Bullet>(m_nextId++, EItemType::Bullet, m_net, caster->Id(), snapshot);
    bullet->Teleport(at, 0.0f);
    m_net->AddItem(bullet);
    m_bullets.push_back(bullet);
  }

  engine::testing::ManualLoop m_loop;
  Ref<ViewlessGame> m_viewless;
  base::Ptr<IGameListener> m_listener;
  base::Ptr<NetGame> m_net;
  base::Ptr<client::testing::ScriptedPeer> m_peer;
  std::vector<base::Ptr<AvatarItem>> m_avatars;
  std::deque<base::Ptr<Items::Bullet>> m_bullets;
  int32_t m_nextId = 1000;
  int m_frame = 0;
};

// Every run of the frames so far, for the measured runs' ratios.
frame_stats::BaselineRatios g_ratios;

void RunFrames(benchmark::State& state, bool views) {
  MatchScene scene(views);
  if (scene.InFlight() < static_cast<size_t>(kProjectiles) || scene.ProjectilesShown() != views) {
    state.SkipWithError("the match is not in the state asked for");
    return;
  }
  std::vector<double> samples;
  samples.reserve(kFrames);
  for (auto _ : state) {
    const double seconds = scene.Frame();
    state.SetIterationTime(seconds);
    samples.push_back(seconds);
  }
  g_ratios.Report(state, samples, !views);
  state.counters["projectiles"] = static_cast<double>(scene.InFlight());
}

void BM_MatchFrame_NoViews(benchmark::State& state) {
  RunFrames(state, false);
}

void BM_MatchFrame_Full(benchmark::State& state) {
  RunFrames(state, true);
}

// The baseline first, so that each run of the full frame has one to compare with.
BENCHMARK(BM_MatchFrame_NoViews)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_MatchFrame_Full)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace
