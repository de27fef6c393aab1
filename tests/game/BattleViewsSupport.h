#pragma once
// A fresh engine with the asset catalogues and the battle assets registered, a battle client
// whose listener is the battle context, and a rule view that records what reaches it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/IGameRules.h"
#include "game/ItemView.h"

namespace game_test {

// Registers itself as the battle context's rule view when it starts and writes every call into
// `calls` ("OnGameEnd:<team>:<rows>", "OnGameRulerEvent:<id>", "OnPlayerGameResult",
// "OnPlayerDamageInfo:<caster id or none>").
class RecordingRules : public Core::IGameRules {
 public:
  std::vector<std::string>* calls = nullptr;

  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>&) override { Note("OnCreatePlayer"); }
  void OnRespawnItemView(LevelObjects::ItemView&) override { Note("OnRespawnItemView"); }
  void OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>&, int32_t team) override {
    Note("OnCangePlayerTeam:" + std::to_string(team));
  }
  void OnGameEnd(int32_t team, const PlayerInfoList& rows) override {
    Note("OnGameEnd:" + std::to_string(team) + ":" + std::to_string(rows.size()));
  }
  void OnGameRulerEvent(int32_t id, const MMO::Common::PropertyTable&) override {
    Note("OnGameRulerEvent:" + std::to_string(id));
  }
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>&) override {
    Note("OnPlayerGameResult");
  }
  void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {
    Note("OnPlayerDamageInfo:" + (caster ? std::to_string(caster->Id()) : std::string("none")));
  }
  void OnLocalHit(int32_t chunk, const engine::RaycastHit&, const engine::Vector3&) override {
    Note("OnLocalHit:" + std::to_string(chunk));
  }

 protected:
  void Start() override { Core::Game::Instance()->Rules = engine::Ref<Core::IGameRules>(this); }
  void OnDestroy() override {
    auto game = Core::Game::Instance();
    if (game->Rules == engine::Ref<Core::IGameRules>(this)) game->Rules.reset();
  }

 private:
  void Note(const std::string& call) {
    if (calls) calls->push_back(call);
  }
};

class BattleViewsTest : public ::testing::Test {
 protected:
  BattleViewsTest();
  ~BattleViewsTest() override;

  // A rule view in the scene, registered after the next frame.
  engine::Ref<RecordingRules> MakeRules();
  // An avatar of the battle client (not in its registry) shown by a base item view with the
  // vehicle model of `vehicleId`, stored in the item's user data as the battle context does.
  base::Ptr<AvatarItem> AvatarWithView(int32_t id, int32_t vehicleId);
  // The id of a vehicle row whose view_id satisfies `fits`; fails the test when none does.
  static int32_t VehicleWithView(const std::function<bool(int32_t)>& fits);

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<NetGame> net;
  std::vector<std::string> ruleCalls;
};

}  // namespace game_test
