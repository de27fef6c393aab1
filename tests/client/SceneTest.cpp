#include "client/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/RuleObjects.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using MMO::Common::EGameRules;
using MMO::Common::PropertyTable;
using MMO::Common::SceneObjectEvent;
using MMO::Common::SceneObjectReplication;
using World::testing::FakeSceneHost;
using World::testing::FixtureMap;
using World::testing::FixtureObject;
using World::testing::Props;

std::vector<std::string> Strings(std::initializer_list<const char*> items) {
  return std::vector<std::string>(items.begin(), items.end());
}

base::Ptr<Mathv::Vec3> V3(float x, float y, float z) {
  return base::New<Mathv::Vec3>(x, y, z);
}

SceneObjectReplication Replication(int32_t id, const PropertyTable& table) {
  SceneObjectReplication r;
  r.m_id = id;
  r.m_properties = base::New<MMO::Common::ItemCustomProperties>(table);
  return r;
}

SceneObjectEvent Event(int32_t id, int32_t eventId, const PropertyTable& table) {
  SceneObjectEvent e;
  e.m_id = id;
  e.m_eventId = eventId;
  e.m_params = base::New<MMO::Common::ItemCustomProperties>(table);
  return e;
}

class SceneTest : public ::testing::Test {
 protected:
  // Loads the fixture map playing `rules`; the scene starts in the load frame and its objects in
  // the next one.
  void Load(EGameRules rules = EGameRules::TEAM_DEATHMATCH) {
    host = FakeSceneHost::Install(rules);
    map.Register();
    engine::SceneManager::LoadScene("Map_5");
    loop.Frame();
    loop.Frame();
    ASSERT_TRUE(map.scene);
  }
  World::Scene& scene() { return *map.scene; }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  base::Ptr<FakeSceneHost> host;
  FixtureMap map;
};

TEST_F(SceneTest, StartKeepsThePlayedRuleObjectAndRegistersEveryIdForEachMode) {
  const EGameRules modes[] = {EGameRules::TEAM_DEATHMATCH, EGameRules::CTF, EGameRules::DEATHMATCH,
                              EGameRules::DOMINATION, EGameRules::TEAM_BATTLE_ROYALE};
  for (EGameRules mode : modes) {
    SCOPED_TRACE(static_cast<int>(mode));
    engine::testing::ResetEngine();
    map = FixtureMap();
    Load(mode);
    EXPECT_EQ(host->activeSceneCalls, 1);
    EXPECT_TRUE(host->activeScene == map.scene);
    ASSERT_TRUE(scene().RulesImpl());
    EXPECT_EQ(scene().RulesImpl()->GameRules(), mode);
    EXPECT_EQ(scene().Rules(), static_cast<World::ISceneRules*>(scene().RulesImpl().get()));
    for (int i = 0; i < 5; ++i) {
      // Every rule object stays registered; only the played one still exists.
      EXPECT_EQ(static_cast<bool>(scene().Find(FixtureMap::kRulesIds[i])),
                i == static_cast<int>(mode));
      EXPECT_EQ(static_cast<bool>(map.rules[i]), i == static_cast<int>(mode));
    }
    // The flags below a destroyed rule object go with it and never start.
    EXPECT_EQ(static_cast<bool>(map.tdmFlag), mode == EGameRules::TEAM_DEATHMATCH);
    EXPECT_EQ(static_cast<bool>(map.ctfFlag), mode == EGameRules::CTF);
    for (const auto& so : host->added) EXPECT_TRUE(so) << "a destroyed object was reported";
  }
}

TEST_F(SceneTest, RegistrationRules) {
  Load();
  // Two objects with one id: the one met later in the walk wins.
  EXPECT_TRUE(scene().Find(FixtureMap::kBarrel) == map.twin);
  // Inactive objects are registered; objects without an id are not; a second scene object on
  // the same game object is not registered.
  EXPECT_TRUE(scene().Find(FixtureMap::kHidden) == map.hidden);
  EXPECT_EQ(map.noId->Id(), -1);
  EXPECT_FALSE(scene().Find(-1));
  scene().OnSceneObjectEvent(Event(FixtureMap::kBarrel, 7, {}));
  EXPECT_EQ(map.twin->calls.back(), "event:7");
  EXPECT_TRUE(map.barrel2->calls == Strings({"start"}));

  // Every started object was reported once, in start order; the inactive one has not started.
  std::vector<World::SceneObjectWrapper*> added;
  for (const auto& so : host->added) added.push_back(so.get());
  const std::vector<World::SceneObjectWrapper*> expected = {
      map.rules[0].get(),  map.tdmFlag.get(),    map.barrel.get(), map.barrel2.get(),
      map.barrelTop.get(), map.staticRock.get(), map.twin.get(),   map.noId.get()};
  EXPECT_EQ(added, expected);
  EXPECT_TRUE(map.hidden->calls.empty());
}

TEST_F(SceneTest, ObjectDescription) {
  Load();
  EXPECT_EQ(map.barrel->Type(), "FixtureObject");
  EXPECT_EQ(map.rules[0]->Type(), "TeamDeathmatch");
  EXPECT_EQ(map.barrel->Pos(), Mathv::Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_NEAR(map.barrel->RotEuler().y, 90.0f, 1e-3f);
  EXPECT_EQ(map.barrelTop->Parent(), static_cast<World::ISceneObject*>(map.barrel.get()));
  EXPECT_EQ(map.barrel->Parent(), nullptr);  // "Props" and the scene carry no scene object
  EXPECT_EQ(map.tdmFlag->Parent(), static_cast<World::ISceneObject*>(map.rules[0].get()));
  EXPECT_TRUE(map.barrel->Updatable());
  EXPECT_FALSE(map.staticRock->Updatable());
  EXPECT_EQ(map.tdmFlag->RulesType(), EGameRules::TEAM_DEATHMATCH);
  EXPECT_EQ(map.rules[0]->RulesType(), EGameRules::TEAM_DEATHMATCH);
  EXPECT_EQ(scene().Name(), "Map_5");
  EXPECT_TRUE(scene().Objects().empty());
  EXPECT_THROW(scene().Load("x.xml", EGameRules::CTF), base::NotImplemented);
  EXPECT_THROW(map.barrel->FromSerialize(World::SceneObjectSerializeWrapper()),
               base::NotImplemented);
}

TEST_F(SceneTest, SetPropertyWritesDeclaredFieldsOfTheirOwnTypeOnly) {
  Load();
  FixtureObject& obj = *map.barrel;
  auto bound = V3(1, 2, 3);
  auto tint = base::New<Mathv::Vec4>(1.0f, 0.0f, 0.0f, 1.0f);
  struct Case {
    const char* name;
    std::any value;
  };
  const Case good[] = {{"hp", int32_t{7}},
                       {"radius", 2.5f},
                       {"isDead", true},
                       {"level", uint8_t{3}},
                       {"title", base::NullableString("north")},
                       {"bound", bound},
                       {"tint", tint},
                       {"m_editorValue", int32_t{9}},
                       {"m_id", int32_t{20}}};
  for (const Case& c : good) {
    SCOPED_TRACE(c.name);
    obj.calls.clear();
    EXPECT_TRUE(obj.SetProperty(c.name, c.value));
    EXPECT_EQ(obj.calls, Strings({("value:" + std::string(c.name)).c_str(),
                                  ("changed:" + std::string(c.name)).c_str()}));
    EXPECT_TRUE(obj.IsHaveProperty(c.name));
  }
  EXPECT_EQ(obj.hp, 7);
  EXPECT_EQ(obj.radius, 2.5f);
  EXPECT_TRUE(obj.isDead);
  EXPECT_EQ(obj.level, 3);
  EXPECT_EQ(obj.title, base::NullableString("north"));
  EXPECT_EQ(obj.bound.get(), bound.get());
  EXPECT_EQ(obj.tint.get(), tint.get());
  EXPECT_EQ(obj.m_editorValue, 9);
  EXPECT_EQ(std::any_cast<int32_t>(obj.GetProperty("hp")), 7);
  EXPECT_EQ(std::any_cast<float>(obj.GetProperty("radius")), 2.5f);

  // The same value again still notifies.
  obj.calls.clear();
  EXPECT_TRUE(obj.SetProperty("hp", int32_t{7}));
  EXPECT_EQ(obj.calls.size(), 2u);

  // A value of another kind fails and changes nothing; no widening between number kinds.
  const Case bad[] = {{"hp", 7.0f},           {"hp", uint8_t{7}},    {"radius", int32_t{2}},
                      {"isDead", int32_t{1}}, {"level", int32_t{3}}, {"title", std::string("x")},
                      {"bound", tint},        {"hp", std::any()},    {"$enabled", int32_t{1}}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    obj.calls.clear();
    EXPECT_THROW(obj.SetProperty(c.name, c.value), base::InvalidCast);
    EXPECT_TRUE(obj.calls.empty());
  }
  EXPECT_EQ(obj.hp, 7);
  EXPECT_EQ(obj.radius, 2.5f);
  EXPECT_EQ(obj.level, 3);
  EXPECT_TRUE(obj.Enabled());

  // An unknown name: false, no notification, no log line.
  log.Clear();
  obj.calls.clear();
  for (const char* name : {"score1", "InReplication", "calls_", ""}) {
    EXPECT_FALSE(obj.SetProperty(name, int32_t{1})) << name;
    EXPECT_FALSE(obj.IsHaveProperty(name)) << name;
    EXPECT_FALSE(obj.GetProperty(name).has_value()) << name;
  }
  EXPECT_TRUE(obj.calls.empty());
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SceneTest, ReplicationAppliesKeysInOrderAndAFailureKeepsTheEarlierOnes) {
  Load();
  FixtureObject& obj = *map.twin;  // registered under the barrel's id
  scene().OnReplicationEvent(Replication(FixtureMap::kBarrel, Props({{"hp", int32_t{5}}})));
  EXPECT_EQ(obj.hp, 5);

  // The bag flattens floats first, then ints, texts and bools; the text fails for a float field
  // after hp was applied, and isDead (a bool, flattened later) is never reached.
  obj.calls.clear();
  const PropertyTable table =
      Props({{"hp", int32_t{9}}, {"radius", base::NullableString("wide")}, {"isDead", true}});
  EXPECT_THROW(scene().OnReplicationEvent(Replication(FixtureMap::kBarrel, table)),
               base::InvalidCast);
  EXPECT_EQ(obj.hp, 9);
  EXPECT_FALSE(obj.isDead);
  EXPECT_EQ(obj.calls, Strings({"value:hp", "changed:hp"}));
  EXPECT_FALSE(obj.InReplication());  // reset on the way out of the failure too

  // Unknown names are skipped without stopping the event; unknown ids are ignored silently.
  log.Clear();
  scene().OnReplicationEvent(
      Replication(FixtureMap::kBarrel, Props({{"score1", int32_t{3}}, {"level", uint8_t{4}}})));
  EXPECT_EQ(obj.level, 4);
  scene().OnReplicationEvent(Replication(999, Props({{"hp", int32_t{1}}})));
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SceneTest, InitialReplicationWindowIsTheFirstFiveSeconds) {
  Load();
  FixtureObject& obj = *map.twin;
  const float start = scene().SceneStartTime();
  struct Case {
    float at;  // seconds after the scene's start
    bool initial;
  };
  for (Case c : {Case{1.0f, true}, Case{4.9f, true}, Case{5.0f, false}, Case{6.0f, false}}) {
    SCOPED_TRACE(c.at);
    while (engine::Time::time() - start < c.at) {
      const float left = c.at - (engine::Time::time() - start);
      loop.Frame(left < 0.1f ? left : 0.1f);
    }
    ASSERT_FLOAT_EQ(engine::Time::time() - start, c.at);
    obj.replicationAtChange.clear();
    scene().OnReplicationEvent(Replication(FixtureMap::kBarrel, Props({{"hp", int32_t{1}}})));
    EXPECT_EQ(obj.replicationAtChange, std::vector<bool>{c.initial});
    EXPECT_FALSE(obj.InReplication());
  }
}

TEST_F(SceneTest, EnabledPseudoProperty) {
  Load();
  FixtureObject& obj = *map.twin;
  obj.calls.clear();
  scene().OnReplicationEvent(Replication(FixtureMap::kBarrel, Props({{"$enabled", false}})));
  EXPECT_FALSE(obj.Enabled());
  EXPECT_EQ(obj.calls, Strings({"objDisable", "enabled"}));  // no property notification
  obj.calls.clear();
  scene().OnReplicationEvent(Replication(FixtureMap::kBarrel, Props({{"$enabled", false}})));
  EXPECT_TRUE(obj.calls.empty());
  scene().OnReplicationEvent(Replication(FixtureMap::kBarrel, Props({{"$enabled", true}})));
  EXPECT_TRUE(obj.Enabled());
  EXPECT_EQ(obj.calls, Strings({"objEnable", "enabled"}));

  // A child of an inactive object asked to become inactive: nothing happens.
  map.barrel->gameObject().SetActive(false);
  map.barrelTop->calls.clear();
  EXPECT_TRUE(map.barrelTop->SetProperty("$enabled", false));
  EXPECT_TRUE(map.barrelTop->calls.empty());
  EXPECT_TRUE(map.barrelTop->gameObject().activeSelf());

  // An inactive object's first activation starts it: OnStart, not OnObjEnable.
  EXPECT_TRUE(map.hidden->SetProperty("$enabled", true));
  loop.Frame();
  EXPECT_EQ(map.hidden->calls, Strings({"enabled", "start"}));
  EXPECT_TRUE(host->added.back() == map.hidden);
}

TEST_F(SceneTest, CompoundReplication) {
  Load();
  SceneObjectReplication empty;
  empty.m_id = -1;
  empty.m_properties = base::New<MMO::Common::ItemCustomProperties>(Props({{"hp", int32_t{3}}}));
  scene().OnReplicationEvent(empty);
  EXPECT_EQ(map.twin->hp, 0);  // m_properties is not used for a compound

  SceneObjectReplication filled;
  filled.m_id = -1;
  filled.m_compaund->SetInt("20", 3);
  EXPECT_THROW(scene().OnReplicationEvent(filled), base::InvalidCast);
  EXPECT_EQ(map.twin->hp, 0);
}

TEST_F(SceneTest, EventsReachTheirObjectAndDestroyedObjectsAreSkippedWithALogLine) {
  Load();
  scene().OnSceneObjectEvent(
      Event(FixtureMap::kStaticRock, 4, Props({{"pos", V3(1, 0, 2)}, {"itemid", int32_t{-1}}})));
  EXPECT_EQ(map.staticRock->calls.back(), "event:4");
  EXPECT_EQ(World::EventParam<int32_t>(map.staticRock->lastEventParams, "itemid"), -1);
  EXPECT_THROW(World::EventParam<float>(map.staticRock->lastEventParams, "itemid"),
               base::InvalidCast);
  EXPECT_THROW(World::EventParam<int32_t>(map.staticRock->lastEventParams, "none"),
               base::KeyNotFound);

  log.Clear();
  scene().OnSceneObjectEvent(Event(777, 0, {}));  // not an object of the map
  EXPECT_TRUE(log.Entries().empty());

  // The CTF rule object was destroyed at the start: writes and events to it are ignored.
  scene().OnReplicationEvent(Replication(2, Props({{"state", int32_t{1}}})));
  scene().OnSceneObjectEvent(Event(2, 0, Props({{"wid", int32_t{3}}})));
  EXPECT_TRUE(host->rulesProperties.empty());
  EXPECT_TRUE(host->kills.empty());
  EXPECT_TRUE(host->rulerEvents.empty());
  EXPECT_EQ(log.Messages(engine::LogType::Warning),
            Strings({"Scene object id=2 is destroyed, replication ignored",
                     "Scene object id=2 is destroyed, event ignored"}));
}

TEST_F(SceneTest, LocalPlayerSpawnReachesEveryLiveObjectOnce) {
  Load();
  scene().OnSpawnLocalPlayer(nullptr);
  for (const auto& obj : {map.tdmFlag, map.twin, map.barrelTop, map.hidden, map.staticRock}) {
    SCOPED_TRACE(obj->gameObject().name());
    int spawns = 0;
    for (const auto& c : obj->calls) spawns += c == "spawn";
    EXPECT_EQ(spawns, 1);
  }
  // Not registered: the replaced twin and the second component.
  for (const auto& obj : {map.barrel, map.barrel2, map.noId})
    for (const auto& c : obj->calls) EXPECT_NE(c, "spawn");
}

TEST(SceneNullCases, WithoutABattleClientTheSceneAndItsObjectsFailLoudly) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  World::ISceneHost::SetInstance({});
  EXPECT_THROW(World::ISceneHost::Instance(), base::NullReference);
  FixtureMap map;
  map.Register();
  engine::SceneManager::LoadScene("Map_5");
  loop.Frame();
  loop.Frame();
  // The scene's start and every object's start fail and are logged by the engine.
  EXPECT_GE(log.Count(engine::LogType::Exception), 2);
  EXPECT_THROW(map.scene->RulesImpl(), base::NullReference);

  auto host = FakeSceneHost::Install(EGameRules::UNDEFINED);
  EXPECT_THROW(map.scene->RulesImpl(), base::IndexOutOfRange);
}

}  // namespace
