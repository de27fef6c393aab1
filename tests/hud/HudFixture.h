#pragma once
// The battle HUD as "Map_5" builds it, on a rule view with the local player's view attached to
// an avatar of a battle client that is not connected; recorded analytics, preferences, share
// sheet and achievement signals, the scenes the HUD leaves for, and a manual local clock.

#include <memory>
#include <string>
#include <vector>

#include "client/Item.h"
#include "client/NetGame.h"
#include "content/BattleHud.h"
#include "engine/Clock.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/UiDriver.h"
#include "foundation/Achievements.h"
#include "game/Player.h"
#include "hud/BattleUi.h"
#include "platform/share/testing/FakeShare.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/support/EntryTestSupport.h"
#include "tests/support/TempDir.h"
#include "world/GameRules.h"

namespace hud_test {

// Notes every achievement signal.
class SignalLog : public Achievements::IAchievement {
 public:
  explicit SignalLog(std::vector<Achievements::ESignal>* log) : m_log(log) {}
  void Init() override {}
  void OnSignal(Achievements::ESignal signal,
                const base::Ptr<Achievements::SignalParams>&) override {
    m_log->push_back(signal);
  }

 private:
  std::vector<Achievements::ESignal>* m_log;
};

class HudFixture : public support::EntryFixture {
 protected:
  static constexpr float kStep = 0.125f;  // 8 frames a second
  static constexpr const char* kHudScene = "Hud";
  static constexpr int kHudSceneIndex = 40;

  HudFixture();
  ~HudFixture() override;

  // The rule view with the HUD, started (and the local player attached when `withPlayer`).
  void Build(bool withPlayer = true);
  void Frames(int count) { loop.RunFrames(count, kStep); }
  // The battle context's battle client, connecting to a server that is not there.
  void StartBattleClient();
  // Frames until `seconds` of game time have passed.
  void Seconds(float seconds);
  engine::Ref<engine::GameObject> Find(const std::string& path) const;
  bool Shown(const std::string& path) const;
  int Reported(const std::string& name) const;

  support::TempDir dir;
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  engine::testing::InputScope input;
  engine::testing::UiDriver ui{[this] { loop.Frame(kStep); }};
  std::shared_ptr<engine::ManualClock> clock;
  std::shared_ptr<platform::share::testing::FakeShare> share =
      std::make_shared<platform::share::testing::FakeShare>();
  std::vector<Achievements::ESignal> signals;
  base::Ptr<NetGame> net;
  base::Ptr<MyItem> item;
  engine::Ref<GameRules> rules;
  engine::Ref<UI::Battle::BattleUi> hud;
  engine::Ref<LevelObjects::Player> player;
};

}  // namespace hud_test
