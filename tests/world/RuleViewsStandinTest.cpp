// The rule views against the battle stand-in on loopback (port 5140 of the test's own loopback
// address): in a team deathmatch scene the scores the stand-in sends after kills reach the HUD
// root in the local team's order; in a team battle royale scene the spawn-phase events it
// pushes show the spawn screen, fade it and hide it while the screen is covered.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/Rc.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/support/Loopback.h"
#include "tests/world/RuleViewsSupport.h"
#include "tools/standin/BattleScores.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"
#include "world/TeamBattleRoyale.h"
#include "world/TeamDeathmatch.h"

namespace worldtest {
namespace {

using MMO::Common::EGameRules;

class QuietHolder : public Reseption::IRcListener {
 public:
  void OnConnect() override {}
  void OnLogining(int32_t, const base::NullableString&) override {}
  void OnDisconnect(MMO::Network::StatusCode) override {}
};

// Runs onDelay once the screen is covered (inTime + delay after the call).
class TimedFade : public Rules::IFadeCanvas {
 public:
  BASE_DERIVED_MEMBERS(TimedFade, Rules::IFadeCanvas)
  int calls = 0;
  void CrossFade(float inTime, float delay, float, std::function<void()> onDelay) override {
    ++calls;
    Invoke("covered", std::move(onDelay), inTime + delay);
  }
};

class RuleViewsStandinTest : public RuleViewsTest {
 protected:
  RuleViewsStandinTest() {
    config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = netLog;
    config->m_connectionKey = key;
    MMO::Network::NetCore::InitLibriry(config);
  }
  ~RuleViewsStandinTest() override {
    if (auto game = Core::Game::Instance()->GetNetGame()) game->OnQuit();
    if (battle) battle->Stop();
    Reseption::Rc::SetInstance(nullptr);
    MMO::Network::NetCore::InitLibriry(nullptr);
  }

  // The stand-in for the mode's rule object of the fixture map, a ticket for our account, the
  // battle context connected to it and the map loaded; then `makeView` puts the rule view in.
  void Enter(EGameRules rules, int modeIndex, const std::function<void()>& makeView) {
    auto tickets = std::make_shared<standin::Tickets>();
    standin::BattleSettings b;
    b.connectionKey = key;
    b.logger = standinLog;
    b.tickets = tickets;
    b.data = data;
    b.dummies = 1;
    b.rulesObjectId = World::testing::FixtureMap::kRulesIds[modeIndex];
    battleAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
      b.address = address;
      battle = std::make_unique<standin::BattleStandin>(b);
      return battle->Start();
    });
    const auto kit = standin::ChooseStarterKit(*data);
    standin::Loadout loadout;
    loadout.userName = "Tester";
    loadout.vehicleId = kit.vehicleId;
    loadout.weapons = kit.weapons;
    rc = Reseption::Rc::Create(holder, base::New<NetSettings>());
    rc->AccountId = kAccount;
    rc->Token = base::NullableString(tickets->Issue(kAccount, loadout));

    auto game = Core::Game::Instance();
    std::vector<bool> connecting;
    game->OnConnectingResult.Add([&](bool up) { connecting.push_back(up); });
    auto settings = base::New<Core::GameSettings>();
    settings->SetServerAddress(base::NullableString(battleAddress));
    settings->SetApplicationName("MMO");
    settings->SetGameRules(rules);
    ASSERT_TRUE(game->Init(settings));
    ASSERT_TRUE(Pump([&] { return !connecting.empty(); }));
    ASSERT_EQ(connecting, std::vector<bool>{true});
    map.Register();
    engine::SceneManager::LoadScene("Map_5");
    loop.Frame();
    loop.Frame();
    makeView();
    loop.Frame();
    game->OnLoadingWorldComplite();
    ASSERT_TRUE(Pump([&] {
      auto rulesView = dynamic_cast<GameRules*>(game->Rules.get());
      const auto* avatars = Net()->Items().find(MMO::Common::EItemType::Avatar);
      return rulesView && rulesView->LocalPlayer && rulesView->LocalPlayer->Item() &&
             rulesView->LocalPlayer->Item()->Team() >= 0 && avatars && avatars->size() == 2;
    }));
  }

  bool Pump(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      Core::Game::Instance()->OnUpdate();
      loop.Frame(0.02f);
      return done();
    });
  }
  base::Ptr<NetGame> Net() const { return Core::Game::Instance()->GetNetGame(); }
  int32_t DummyId() const {
    for (const auto& [id, item] : *Net()->Items().find(MMO::Common::EItemType::Avatar))
      if (id != Net()->Avatar()->Id()) return id;
    return -1;
  }
  // A kill in the stand-in's match, as its hits make them.
  void Kill(int32_t caster, int32_t target) {
    auto& world = battle->World();
    auto lock = world.Lock();
    standin::BattleAvatar* victim = world.Avatar(target);
    ASSERT_TRUE(victim);
    world.Damage(caster, *victim, standin::BattleWorld::kMaxHp, 0, 0);
  }

  static constexpr int32_t kAccount = 4242;
  std::string key = MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath());
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> standinLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  std::shared_ptr<const StaticData::Data> data = standin::MakeStandinData();
  std::unique_ptr<standin::BattleStandin> battle;
  std::string battleAddress;
  base::Ptr<QuietHolder> holder = base::New<QuietHolder>();
  base::Ptr<Reseption::Rc> rc;
  World::testing::FixtureMap map;
};

TEST_F(RuleViewsStandinTest, KillsReachTheTeamScoresInTheLocalTeamsOrder) {
  engine::Ref<Rules::TeamDeathmatch> view;
  Enter(EGameRules::TEAM_DEATHMATCH, 0, [&] { view = MakeView<Rules::TeamDeathmatch>(); });
  if (HasFatalFailure()) return;
  const int32_t me = Net()->Avatar()->Id();
  const int32_t dummy = DummyId();
  ASSERT_NE(dummy, -1);
  // Our side kills twice, the other side once: my score 2, the enemy's 1, whichever team
  // number the stand-in gave us.
  trace.clear();
  Kill(me, dummy);
  Kill(dummy, me);
  Kill(me, dummy);
  ASSERT_TRUE(Pump([&] { return !trace.empty() && trace.back() == "SetTeamScores:2:1"; }))
      << (trace.empty() ? std::string("nothing") : trace.back());
  bool logged = false;
  for (const auto& line : standinLog->Lines())
    logged = logged || line.text.find("Team scores score1:") != std::string::npos;
  EXPECT_TRUE(logged) << "the stand-in logs what it pushes";
  // Every score the HUD got was in the local order: ours never shown below theirs by a swap.
  for (const std::string& call : trace)
    EXPECT_TRUE(call == "SetTeamScores:0:0" || call == "SetTeamScores:1:0" ||
                call == "SetTeamScores:1:1" || call == "SetTeamScores:2:1")
        << call;
}

TEST_F(RuleViewsStandinTest, PushedSpawnPhaseEventsShowFadeAndHideTheSpawnScreen) {
  engine::Ref<Rules::TeamBattleRoyale> view;
  engine::Ref<engine::GameObject> screen;
  engine::Ref<TimedFade> fade;
  Enter(EGameRules::TEAM_BATTLE_ROYALE, 4, [&] {
    view = MakeView<Rules::TeamBattleRoyale>();
    screen = engine::GameObject::Create("SelectSpawn");
    screen->SetActive(false);
    fade = engine::GameObject::Create("Fade")->AddComponent<TimedFade>();
    view->m_selectSpawnCanvas = screen;
    view->m_fade = engine::Ref<Rules::IFadeCanvas>(fade.get());
  });
  if (HasFatalFailure()) return;
  auto state = [](int32_t value) {
    MMO::Common::ItemCustomProperties params;
    params.SetInt("state", value);
    return params;
  };
  standin::PushRulesEvent(*battle, 6, state(1));
  ASSERT_TRUE(Pump([&] { return screen->activeSelf(); }));
  standin::PushRulesEvent(*battle, 6, state(2));
  ASSERT_TRUE(Pump([&] { return fade->calls == 1; }));
  EXPECT_TRUE(screen->activeSelf()) << "shown until the screen is covered";
  ASSERT_TRUE(Pump([&] { return !screen->activeSelf(); }));
  EXPECT_EQ(view->CurrentGameState(), 2);

  standin::PushRulesEvent(*battle, 6, state(1));
  ASSERT_TRUE(Pump([&] { return screen->activeSelf(); }));
  standin::PushRulesEvent(*battle, 6, state(3));
  ASSERT_TRUE(Pump([&] { return !screen->activeSelf(); }));
  EXPECT_EQ(fade->calls, 1);
}

}  // namespace
}  // namespace worldtest
