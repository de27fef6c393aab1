#pragma once
// A battle map built in code for tests: a Scene with one rule object per game mode, scene
// objects of a recording kind (FixtureObject) with a field of every replicated type, and a
// battle client stand-in (FakeSceneHost) that records what the scene and its rule object report.
//
//   Scene "Map"                      [Scene; m_rules = the five rule objects in mode order]
//     "TeamDeathmatch" id 1          [RuleObjects::TeamDeathmatch]
//       "TdmFlag" id 11              [FixtureObject]
//     "CTF" id 2, "Deathmatch" id 3, "Domination" id 4, "TeamBattleRoyale" id 5
//       "CtfFlag" id 12 below "CTF"  [FixtureObject]
//     "Props"                        (no scene object)
//       "Barrel" id 20               [FixtureObject, then a second FixtureObject "Barrel2" on the
//                                     same object, which is not registered]
//         "BarrelTop" id 21          [FixtureObject]
//       "Hidden" id 22               [FixtureObject, inactive]
//       "StaticRock" id 23           [FixtureObject, marked static]
//       "Twin" id 20                 [FixtureObject: the same id as Barrel, met later]
//       "NoId" id -1                 [FixtureObject, not registered]

#include <any>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "client/IGameListener.h"
#include "client/PlayerInfo.h"
#include "client/RuleObjects.h"
#include "client/Scene.h"
#include "client/SceneHost.h"
#include "client/SceneObjectWrapper.h"
#include "protocol/Mathv.h"

namespace World::testing {

class FixtureObject : public SceneObjectWrapper {
 public:
  int32_t hp = 0;
  float radius = 0.0f;
  bool isDead = false;
  uint8_t level = 0;
  base::NullableString title;
  base::Ptr<Mathv::Vec3> bound;
  base::Ptr<Mathv::Vec4> tint;
  int32_t m_editorValue = 0;  // public but not replicated

  // Every call of the base's hooks, in order: "value:<name>", "changed:<name>", "enabled",
  // "start", "objEnable", "objDisable", "event:<id>", "spawn".
  std::vector<std::string> calls;
  // InReplication as each property change saw it.
  std::vector<bool> replicationAtChange;
  MMO::Common::PropertyTable lastEventParams;

  BASE_DERIVED_MEMBER_LIST(FixtureObject, SceneObjectWrapper,
                           BASE_MARKED_FIELD(hp, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(isDead, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(level, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(title, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(bound, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(tint, SynchPropertyAttribute),
                           BASE_FIELD(m_editorValue))

  void OnSpawnLocalPlayer(const base::Ptr<MyItem>& avatar) override;
  void HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override;

 protected:
  void OnObjEnable() override { calls.push_back("objEnable"); }
  void OnObjDisable() override { calls.push_back("objDisable"); }
  void OnStart() override { calls.push_back("start"); }
  void OnPropertyChangedWhithValue(const std::string& name, const std::any& value) override;
  void OnPropertyChanged(const std::string& name) override;
  void OnEnabledChanged() override { calls.push_back("enabled"); }
};

// Records the scene's and the rule object's reports; plays the mode `rules`.
class FakeSceneHost : public ISceneHost {
 public:
  struct Kill {
    base::NullableString killer;
    base::NullableString target;
    int32_t weaponId;
  };
  struct End {
    int32_t winnerTeam;
    std::vector<base::Ptr<PlayerInfo>> players;
  };

  MMO::Common::EGameRules rules = MMO::Common::EGameRules::TEAM_DEATHMATCH;
  engine::Ref<Scene> activeScene;
  int activeSceneCalls = 0;
  std::vector<engine::Ref<SceneObjectWrapper>> added;
  std::vector<Kill> kills;
  std::vector<std::pair<int32_t, MMO::Common::PropertyTable>> rulerEvents;
  std::vector<std::pair<std::string, std::any>> rulesProperties;
  std::vector<End> ends;
  // "kill" and "ruler:<id>" in the order they came.
  std::vector<std::string> calls;
  // Avatars by account id, in registry order.
  std::vector<std::pair<int32_t, AvatarInfo>> avatars;

  // A new host made the battle client of the match.
  static base::Ptr<FakeSceneHost> Install(
      MMO::Common::EGameRules rules = MMO::Common::EGameRules::TEAM_DEATHMATCH);

  MMO::Common::EGameRules GameRules() const override { return rules; }
  void SetActiveScene(const engine::Ref<Scene>& scene) override;
  void OnSceneObjectAdded(SceneObjectWrapper& so) override;
  void ShowKillInfo(const base::NullableString& killer, const base::NullableString& target,
                    int32_t weaponId) override;
  void OnGameRulerEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override;
  void OnGameRulesPropertyChanged(const std::string& name, const std::any& value) override;
  void OnGameEnd(int32_t winnerTeam,
                 const std::vector<base::Ptr<PlayerInfo>>& playersInfo) override;
  std::optional<AvatarInfo> FindAvatarByAccId(int32_t accountId) const override;
};

// The battle context as the scene tests see it: records what reaches the listener from the
// scene and its rule object (through a real NetGame); the other calls are recorded by name.
class SceneListener : public IGameListener {
 public:
  std::vector<std::string> calls;  // every call, by operation name
  std::vector<engine::Ref<SceneObjectWrapper>> added;
  std::vector<FakeSceneHost::Kill> kills;
  std::vector<std::pair<int32_t, MMO::Common::PropertyTable>> rulerEvents;
  std::vector<std::pair<std::string, std::any>> rulesProperties;
  std::vector<FakeSceneHost::End> ends;

  bool IsDebugLogEnabled() const override { return false; }
  void LogDebug(NetGame&, const std::string&) override { calls.push_back("LogDebug"); }
  void LogError(NetGame&, const std::string&) override { calls.push_back("LogError"); }
  void OnConnect(NetGame&) override { calls.push_back("OnConnect"); }
  void OnSpawnLocalPlayer(NetGame&, const base::Ptr<Item>&, const std::string&,
                          const engine::Vector3&) override {
    calls.push_back("OnSpawnLocalPlayer");
  }
  void OnDisconnect(NetGame&, MMO::Network::StatusCode) override {
    calls.push_back("OnDisconnect");
  }
  void OnItemAdded(NetGame&, const base::Ptr<Item>&) override { calls.push_back("OnItemAdded"); }
  void OnItemRemoved(NetGame&, const base::Ptr<Item>&) override {
    calls.push_back("OnItemRemoved");
  }
  void OnSceneObjectAdded(SceneObjectWrapper& so) override;
  void ShowKillInfo(NetGame&, const base::NullableString& killer,
                    const base::NullableString& target, int32_t weaponId) override;
  void OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) override;
  void OnGameRulerEvent(NetGame&, int32_t iEvent, const MMO::Common::PropertyTable& param) override;
  void OnGameRulesPropertyChanged(NetGame&, const std::string& name,
                                  const std::any& value) override;
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {
    calls.push_back("OnPlayerDamageInfo");
  }
  void OnPlayerGameResult(NetGame&, const base::Ptr<MMO::Common::PlayerGameResult>&) override {
    calls.push_back("OnPlayerGameResult");
  }
  base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) override;
};

// The map of the header comment. Register() adds it as a scene; loading that scene fills the
// references below.
struct FixtureMap {
  static constexpr int32_t kRulesIds[5] = {1, 2, 3, 4, 5};
  static constexpr int32_t kTdmFlag = 11, kCtfFlag = 12, kBarrel = 20, kBarrelTop = 21,
                           kHidden = 22, kStaticRock = 23;

  engine::Ref<Scene> scene;
  std::array<engine::Ref<SceneRules>, 5> rules;
  engine::Ref<FixtureObject> tdmFlag, ctfFlag, barrel, barrel2, barrelTop, hidden, staticRock, twin,
      noId;

  // Registers the map as scene `name` with `buildIndex`; this struct must outlive the loads.
  void Register(const std::string& name = "Map_5", int buildIndex = 1);
};

// A table of properties, built in order.
MMO::Common::PropertyTable Props(
    std::initializer_list<std::pair<std::string, MMO::Common::PropertyValue>> entries);

}  // namespace World::testing
