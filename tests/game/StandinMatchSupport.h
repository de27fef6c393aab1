#pragma once
// The battle stand-in on its own loopback address and the battle context playing a match on it:
// the network layer with the run's connection key, the client's and the stand-in's log lines
// captured, the local player's ticket, the map with ground under the spawn points, a main camera
// and a rule view that keeps the local player. Each test waits for what it needs after the world
// entry and drives its own frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/testing/SceneFixture.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "game/ForeignPlayer.h"
#include "game/Player.h"
#include "protocol/EType.h"
#include "protocol/NetCore.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/game/BattleViewsSupport.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace game_test {

// A rule view that keeps the local player, as the game modes' views do.
class KeepingRules : public RecordingRules {
 public:
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& player) override {
    LocalPlayer = player;
    RecordingRules::OnCreatePlayer(player);
  }
};

class StandinMatchTest : public BattleViewsTest {
 protected:
  static constexpr float kStep = 1.0f / 32.0f;

  StandinMatchTest();
  ~StandinMatchTest() override;

  // Services the battle connection (and what ServiceMore adds) until `done` holds (bounded).
  bool Pump(const std::function<bool()>& done);
  virtual void ServiceMore() {}
  // The stand-in's answered requests of one operation.
  size_t Answered(MMO::Common::EType code) const;

  // The stand-in with one dummy on the first free loopback address; `tune` adjusts its settings
  // before it starts. Then the local player's ticket (account 9000): the starter kit's vehicle
  // with `weapons`, or the kit's own weapons when none are given.
  void StartStandin(const std::function<void(standin::BattleSettings&)>& tune = {},
                    const std::vector<std::pair<uint8_t, int32_t>>* weapons = nullptr);
  // The battle context connected to the stand-in, the map loaded with ground under the spawn
  // points, the update queue, a main camera and the rule view; then the world entry.
  void ConnectAndEnter();

  // The stand-in's dummy as a remote avatar, none until it is shown.
  engine::Ref<LevelObjects::ForeignPlayer> DummyView() const;
  // No log line of the client, the stand-in or the engine holds the key or the ticket.
  void ExpectSecretsInNoLogLine();

  std::string key;
  std::string token;
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog;
  std::shared_ptr<MMO::Network::testing::CapturingLogger> standinLog;
  base::Ptr<MMO::Network::NetConfig> config;
  std::unique_ptr<standin::BattleStandin> battle;
  standin::StarterKit kit;
  std::string address;
  World::testing::FixtureMap map;
  engine::Ref<engine::BoxCollider> ground;
  engine::Ref<engine::Camera> camera;
  engine::Ref<KeepingRules> rules;
};

}  // namespace game_test
