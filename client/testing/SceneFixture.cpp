/*
 * Supplies scene tests with a small battle map and with objects that write down the calls they
 * receive. FixtureMap::Register stores a builder under a scene name; when the scene loads, the
 * builder creates the objects through Node and WithId and fills the map's references.
 * FixtureObject, FakeSceneHost and SceneListener append to plain vectors, so a test can check both
 * the arguments and the order of calls afterwards. The records are not cleared here and grow for
 * as long as the object lives.
 */
#include "client/testing/SceneFixture.h"

#include "client/ClientInventory.h"
#include "client/Item.h"
#include "client/UniqueId.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace World::testing {

void FixtureObject::OnSpawnLocalPlayer(const base::Ptr<MyItem>&) {
  calls.push_back("spawn");
}

void FixtureObject::HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) {
  calls.push_back("event:" + std::to_string(eventId));
  // Keeps just the latest table; earlier events remain only as "event:<id>" entries in calls.
  lastEventParams = params;
}

void FixtureObject::OnPropertyChangedWhithValue(const std::string& name, const std::any&) {
  calls.push_back("value:" + name);
}

void FixtureObject::OnPropertyChanged(const std::string& name) {
  calls.push_back("changed:" + name);
  // Sampled inside the hook, because the flag may differ once the change is over. Entry n belongs
  // to the nth "changed:" entry, not to the nth entry of calls.
  replicationAtChange.push_back(InReplication());
}

base::Ptr<FakeSceneHost> FakeSceneHost::Install(MMO::Common::EGameRules rules) {
  auto host = base::New<FakeSceneHost>();
  host->rules = rules;
  // The host is registered through a WPtr, which does not own it, so the test has to keep the
  // returned Ptr for as long as the host is needed.
  ISceneHost::SetInstance(base::WPtr<ISceneHost>(base::Ptr<ISceneHost>(host)));
  return host;
}

void FakeSceneHost::SetActiveScene(const engine::Ref<Scene>& scene) {
  activeScene = scene;
  // Counted separately, so that setting the same scene twice can be told from setting it once.
  ++activeSceneCalls;
}

void FakeSceneHost::OnSceneObjectAdded(SceneObjectWrapper& so) {
  added.emplace_back(&so);
}

void FakeSceneHost::ShowKillInfo(const base::NullableString& killer,
                                 const base::NullableString& target, int32_t weaponId) {
  kills.push_back({killer, target, weaponId});
  // The shared calls list shows how kills and ruler events interleave, which their separate lists
  // cannot.
  calls.push_back("kill");
}

void FakeSceneHost::OnGameRulerEvent(int32_t eventId, const MMO::Common::PropertyTable& params) {
  rulerEvents.emplace_back(eventId, params);
  calls.push_back("ruler:" + std::to_string(eventId));
}

void FakeSceneHost::OnGameRulesPropertyChanged(const std::string& name, const std::any& value) {
  // Leaves no entry in calls, unlike the SceneListener method of the same name.
  rulesProperties.emplace_back(name, value);
}

void FakeSceneHost::OnGameEnd(int32_t winnerTeam,
                              const std::vector<base::Ptr<PlayerInfo>>& playersInfo) {
  ends.push_back({winnerTeam, playersInfo});
}

std::optional<ISceneHost::AvatarInfo> FakeSceneHost::FindAvatarByAccId(int32_t accountId) const {
  // A linear search in which the first match wins, so a second entry for the same account is never
  // returned.
  for (const auto& [acc, info] : avatars)
    if (acc == accountId) return info;
  return std::nullopt;
}

void SceneListener::OnSceneObjectAdded(SceneObjectWrapper& so) {
  calls.push_back("OnSceneObjectAdded");
  added.emplace_back(&so);
}

void SceneListener::ShowKillInfo(NetGame&, const base::NullableString& killer,
                                 const base::NullableString& target, int32_t weaponId) {
  calls.push_back("ShowKillInfo");
  kills.push_back({killer, target, weaponId});
}

void SceneListener::OnGameEnd(int32_t iWinnerTeam, const PlayerInfoList& arPlayersInfo) {
  calls.push_back("OnGameEnd");
  ends.push_back({iWinnerTeam, arPlayersInfo});
}

void SceneListener::OnGameRulerEvent(NetGame&, int32_t iEvent,
                                     const MMO::Common::PropertyTable& param) {
  calls.push_back("OnGameRulerEvent");
  rulerEvents.emplace_back(iEvent, param);
}

void SceneListener::OnGameRulesPropertyChanged(NetGame&, const std::string& name,
                                               const std::any& value) {
  calls.push_back("OnGameRulesPropertyChanged");
  rulesProperties.emplace_back(name, value);
}

base::Ptr<Items::Inventory> SceneListener::CreateInventory(AvatarItem& owner) {
  calls.push_back("CreateInventory");
  // shared_from_this needs an owner already held by a shared pointer; one on the stack would fail
  // here. The cast restores the AvatarItem type.
  return base::New<Items::Inventory>(
      base::Ptr<AvatarItem>(std::static_pointer_cast<AvatarItem>(owner.shared_from_this())));
}

namespace {

// A null parent leaves the new object as a root, as the map's own top node needs.
engine::Ref<engine::GameObject> Node(const std::string& name, engine::GameObject* parent) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
  if (parent) go->transform().SetParent(&parent->transform(), false);
  return go;
}

template <class T>
engine::Ref<T> WithId(engine::GameObject& go, int32_t id, MMO::Common::EGameRules rulesId) {
  engine::Ref<T> so = go.AddComponent<T>();
  // An object gets at most one UniqueId from here: if it already has one, that id and mode stay
  // and the arguments are ignored.
  if (!go.GetComponent<UniqueId>()) {
    engine::Ref<UniqueId> uid = go.AddComponent<UniqueId>();
    uid->id = id;
    uid->rulesId = rulesId;
  }
  return so;
}

}  // namespace

void FixtureMap::Register(const std::string& name, int buildIndex) {
  // The lambda captures this and runs at load time, not now. Another load overwrites the
  // references with those of the new objects.
  engine::SceneManager::Register(name, buildIndex, [this] {
    using MMO::Common::EGameRules;
    engine::Ref<engine::GameObject> root = Node("Map", nullptr);
    scene = root->AddComponent<Scene>();
    const EGameRules modes[5] = {EGameRules::TEAM_DEATHMATCH, EGameRules::CTF,
                                 EGameRules::DEATHMATCH, EGameRules::DOMINATION,
                                 EGameRules::TEAM_BATTLE_ROYALE};
    const char* names[5] = {"TeamDeathmatch", "CTF", "Deathmatch", "Domination",
                            "TeamBattleRoyale"};
    for (int i = 0; i < 5; ++i) {
      engine::Ref<engine::GameObject> go = Node(names[i], root.get());
      // The component type is a template argument and must be known at compile time, hence a case
      // per mode. The names, modes and kRulesIds share the index: i = 1 gives "CTF" with id 2.
      switch (i) {
        case 0:
          rules[i] = WithId<RuleObjects::TeamDeathmatch>(*go, kRulesIds[i], modes[i]);
          tdmFlag = WithId<FixtureObject>(*Node("TdmFlag", go.get()), kTdmFlag, modes[i]);
          break;
        case 1:
          rules[i] = WithId<RuleObjects::CTF>(*go, kRulesIds[i], modes[i]);
          ctfFlag = WithId<FixtureObject>(*Node("CtfFlag", go.get()), kCtfFlag, modes[i]);
          break;
        case 2:
          rules[i] = WithId<RuleObjects::Deathmatch>(*go, kRulesIds[i], modes[i]);
          break;
        case 3:
          rules[i] = WithId<RuleObjects::Domination>(*go, kRulesIds[i], modes[i]);
          break;
        default:
          rules[i] = WithId<RuleObjects::TeamBattleRoyale>(*go, kRulesIds[i], modes[i]);
          break;
      }
      // Pushed in loop order, so m_rules and the rules array list the modes alike.
      scene->m_rules.push_back(rules[i]);
    }
    engine::Ref<engine::GameObject> props = Node("Props", root.get());
    engine::Ref<engine::GameObject> barrelGo = Node("Barrel", props.get());
    // Three different coordinates and a turn about a single axis, so swapped components would show
    // up in a comparison.
    barrelGo->transform().SetLocalPosition(engine::Vector3(1.0f, 2.0f, 3.0f));
    barrelGo->transform().SetLocalEulerAngles(engine::Vector3(0.0f, 90.0f, 0.0f));
    barrel = WithId<FixtureObject>(*barrelGo, kBarrel, EGameRules::UNDEFINED);
    // Added without WithId, so it brings no id of its own and shares the game object that carries
    // id 20.
    barrel2 = barrelGo->AddComponent<FixtureObject>();
    barrelTop = WithId<FixtureObject>(*Node("BarrelTop", barrelGo.get()), kBarrelTop,
                                      EGameRules::UNDEFINED);
    engine::Ref<engine::GameObject> hiddenGo = Node("Hidden", props.get());
    hidden = WithId<FixtureObject>(*hiddenGo, kHidden, EGameRules::UNDEFINED);
    hiddenGo->SetActive(false);
    engine::Ref<engine::GameObject> rockGo = Node("StaticRock", props.get());
    rockGo->SetIsStatic(true);
    staticRock = WithId<FixtureObject>(*rockGo, kStaticRock, EGameRules::UNDEFINED);
    // Reuses kBarrel on purpose, on a separate object created after the barrel, to give the scene
    // a duplicate id.
    twin = WithId<FixtureObject>(*Node("Twin", props.get()), kBarrel, EGameRules::UNDEFINED);
    // The object does carry a UniqueId component; it is the value -1 that marks it as having no
    // id.
    noId = WithId<FixtureObject>(*Node("NoId", props.get()), -1, EGameRules::UNDEFINED);
  });
}

MMO::Common::PropertyTable Props(
    std::initializer_list<std::pair<std::string, MMO::Common::PropertyValue>> entries) {
  MMO::Common::PropertyTable table;
  // A name listed twice reaches Set twice, in list order; an empty list gives an empty table.
  for (const auto& [name, value] : entries) table.Set(name, value);
  return table;
}

}  // namespace World::testing
