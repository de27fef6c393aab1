#pragma once
// A fresh engine with a battle context whose culling grid template carries the grid, a rule
// view registered by hand, the local player's view that the grid follows, a seeded random
// source with queued draws, and scenery objects made with their editor values set before they
// switch on.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/Game.h"
#include "game/IGameRules.h"
#include "game/Player.h"
#include "world/DestructibleEnv.h"
#include "world/DestructibleEnvPoolObj.h"

namespace worldtest {

// A rule view that does nothing but hold the local player.
class QuietRules : public Core::IGameRules {
 public:
  BASE_DERIVED_MEMBERS(QuietRules, Core::IGameRules)
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& player) override {
    LocalPlayer = player;
  }
  void OnRespawnItemView(LevelObjects::ItemView&) override {}
  void OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>&, int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(int32_t, const MMO::Common::PropertyTable&) override {}
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnLocalHit(int32_t, const engine::RaycastHit&, const engine::Vector3&) override {}
};

// Counts the switch-ons of its object.
class EnableCounter : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EnableCounter, engine::MonoBehaviour)
  int enables = 0;

 protected:
  void OnEnable() override { ++enables; }
};

struct SceneryWorld {
  using MoveMode = LevelObjects::DestructibleEnv::MoveMode;

  SceneryWorld() {
    engine::Random::Install(random);
    game = Core::Game::Instance();
    game->m_destructablePoolPerf = engine::Template::Create(
        "Grid", [](engine::GameObject& root) { root.AddComponent<DestructibleEnvPoolObj>(); });
    rules = engine::GameObject::Create("Rules")->AddComponent<QuietRules>();
    game->Rules = engine::Ref<Core::IGameRules>(rules.get());
    player = engine::GameObject::Create("LocalPlayer")->AddComponent<LevelObjects::Player>();
    rules->LocalPlayer = player;
  }

  // A scenery object at `at`, its values set while it is still off, then switched on.
  engine::Ref<LevelObjects::DestructibleEnv> Env(
      const engine::Vector3& at, MoveMode mode,
      const engine::Ref<engine::Template>& deathEffect = {}) {
    auto object = engine::GameObject::Create("Env" + std::to_string(++made));
    object->SetActive(false);
    object->transform().SetPosition(at);
    auto env = object->AddComponent<LevelObjects::DestructibleEnv>();
    env->m_eMoveMode = mode;
    env->m_deathEffect = deathEffect;
    object->AddComponent<EnableCounter>();
    object->SetActive(true);
    return env;
  }

  void PlacePlayer(const engine::Vector3& at) { player->transform().SetPosition(at); }

  engine::Ref<DestructibleEnvPoolObj> Grid() {
    if (game->DestructibleEnvPoolObjReleased()) return {};
    return game->DestructibleEnvPool()->GetComponent<DestructibleEnvPoolObj>();
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<engine::testing::ScriptedRandom> random =
      std::make_shared<engine::testing::ScriptedRandom>(7);
  engine::Ref<Core::Game> game;
  engine::Ref<QuietRules> rules;
  engine::Ref<LevelObjects::Player> player;
  int made = 0;
};

}  // namespace worldtest
