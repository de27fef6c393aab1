/*
 * Drives the engine loop by hand and compares the callback journal with exact lists to check scene
 * loading, registered assets, templates and shutdown. The fixtures register builders up front, and
 * a builder's side effects (notes, counters, values) show when it ran. Scene loads and Destroy
 * take effect at loop.Frame, so tests make a request, run a frame and then look, while UnloadAsset
 * acts at once. Take returns the notes gathered so far and empties the journal, so each list
 * covers only what happened since the previous Take.
 */
#include <gtest/gtest.h>

#include "engine/Loop.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Template.h"
#include "engine/testing/LogCapture.h"
#include "tests/engine/Recorder.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Resources;
using engine::SceneManager;
using Strings = std::vector<std::string>;

// Registers Scene0 to Scene2 at indices 0 to 2. Each builder notes its own run before spawning one
// object, so the journal shows where the build falls among the callbacks.
class Scenes : public EngineTest {
 protected:
  Scenes() {
    for (int i = 0; i < 3; ++i) {
      std::string name = "Scene" + std::to_string(i);
      // The name is captured by value because the builder runs in a later frame, when this loop's
      // local string is gone.
      SceneManager::Register(name, i, [name] {
        Note("build " + name);
        Spawn(name + ".obj", [](Recorder& r) { r.recordFrames = false; });
      });
    }
  }
};

TEST_F(Scenes, LoadIsDeferredAndTheLastRequestWins) {
  SceneManager::LoadScene(0);
  EXPECT_TRUE(Take().empty());
  loop.Frame();
  EXPECT_EQ(Take(), (Strings{"build Scene0", "Scene0.obj.Awake", "Scene0.obj.OnEnable"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), (engine::Scene{"Scene0", 0}));

  SceneManager::LoadScene("Scene1");
  SceneManager::LoadScene(2);
  EXPECT_TRUE(SceneManager::IsLoadPending());
  loop.Frame();
  // Start comes a frame after Awake, just ahead of the switch. The old scene is torn down before
  // the new builder runs, and Scene1 is never built because the request for index 2 replaced it.
  EXPECT_EQ(Take(), (Strings{"Scene0.obj.Start", "Scene0.obj.OnDisable", "Scene0.obj.OnDestroy",
                             "build Scene2", "Scene2.obj.Awake", "Scene2.obj.OnEnable"}));
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Scene2");
  EXPECT_FALSE(SceneManager::IsLoadPending());
}

TEST_F(Scenes, DontDestroyOnLoadKeepsRootObjectsOnly) {
  engine::testing::LogCapture log;
  auto kept = Spawn("Kept");
  auto child = Spawn("Child", {}, Ref<engine::Transform>(Spawn("Parent")->transform()));
  engine::Object::DontDestroyOnLoad(kept);  // through a component: its game object
  // Child sits under Parent, so this call only logs, and Child goes with its scene at the next
  // load.
  engine::Object::DontDestroyOnLoad(child->gameObject());
  EXPECT_TRUE(log.Contains("only works for root GameObjects"));
  SceneManager::LoadScene(1);
  loop.Frame();
  SceneManager::LoadScene(0);
  loop.Frame();
  EXPECT_TRUE(kept.alive());
  EXPECT_FALSE(child.alive());
  // Two loads have passed, yet a kept object does not get Start again.
  EXPECT_EQ(kept->starts, 1);
}

TEST_F(Scenes, UnknownScenesAreLoggedAndKeepTheValidRequest) {
  engine::testing::LogCapture log;
  SceneManager::LoadScene(1);
  SceneManager::LoadScene("Nowhere");
  SceneManager::LoadScene(7);
  // One error for the unknown name and one for index 7; neither clears the pending request for
  // Scene1.
  EXPECT_EQ(log.Count(engine::LogType::Error), 2);
  loop.Frame();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Scene1");
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
}

TEST_F(Scenes, ALoadRequestedDuringTheLoadWaitsForTheNextFrame) {
  SceneManager::Register("Chain", 5, [] {
    Note("build Chain");
    // Requested while Chain itself is being loaded: it must neither displace Chain in this frame
    // nor be dropped when that load ends.
    SceneManager::LoadScene(1);
  });
  SceneManager::LoadScene("Chain");
  loop.Frame();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Chain");
  loop.Frame();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Scene1");
}

// ---- Resources -------------------------------------------------------------------------------

class DataAsset : public engine::ScriptableObject {
 public:
  // Naming value here is what lets the type lookup further down find the field by its name.
  BASE_DERIVED_MEMBERS(DataAsset, engine::ScriptableObject, value)
  int value = 0;
  // Static, so the counts can still be read after the instances are destroyed.
  static int awakes;
  static int destroys;

 protected:
  void Awake() override { ++awakes; }
  void OnDestroy() override { ++destroys; }
};
int DataAsset::awakes = 0;
int DataAsset::destroys = 0;

class Assets : public EngineTest {
 protected:
  Assets() {
    // Statics outlive a test, so without this reset the counts would carry over from one test to
    // the next.
    DataAsset::awakes = DataAsset::destroys = 0;
    Resources::RegisterAsset<DataAsset>("Export/Data", [](DataAsset& d) { d.value = 7; });
  }
};

TEST_F(Assets, LoadKeepsOneInstanceUntilUnloaded) {
  auto a = Resources::Load<DataAsset>("Export/Data");
  auto b = Resources::Load<DataAsset>("Export\\Data");  // either separator
  ASSERT_TRUE(a.alive());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->value, 7);
  EXPECT_EQ(a->name(), "Data");
  EXPECT_EQ(DataAsset::awakes, 1);
  // Marks this instance: a later 7 can only come from the builder running again.
  a->value = 99;

  Resources::UnloadAsset(a);
  EXPECT_TRUE(a == nullptr);
  // Both references name the one instance, so unloading through a empties b as well, with no frame
  // in between.
  EXPECT_TRUE(b == nullptr);
  EXPECT_EQ(DataAsset::destroys, 1);
  auto c = Resources::Load<DataAsset>("Export/Data");
  EXPECT_EQ(c->value, 7);  // made afresh
  EXPECT_EQ(DataAsset::awakes, 2);
  loop.Frame();
  // The old reference stays null even though the same path now holds a new asset.
  EXPECT_TRUE(a == nullptr);
}

TEST_F(Assets, MissingPathsAndWrongTypesGiveNull) {
  EXPECT_TRUE(Resources::Load("Nothing") == nullptr);
  // The path is registered but builds a DataAsset, so asking for another type gives null rather
  // than a miscast object.
  EXPECT_TRUE(Resources::Load<engine::Template>("Export/Data") == nullptr);
  EXPECT_TRUE(Resources::IsRegistered("Export\\Data"));
  auto walkable = base::TypeOf<DataAsset>().Find("value");
  ASSERT_NE(walkable, nullptr);
  auto d = Resources::Load<DataAsset>("Export/Data");
  EXPECT_EQ(walkable->Get<int>(d.get()), 7);
  EXPECT_EQ(&d->GetType(), &base::TypeOf<DataAsset>());
}

TEST_F(Assets, CreateInstanceAndDestroy) {
  auto d = engine::ScriptableObject::CreateInstance<DataAsset>();
  EXPECT_EQ(DataAsset::awakes, 1);
  engine::Object::Destroy(d);
  // Destroy is deferred: the object lives until the frame runs, and OnDestroy is counted by then.
  EXPECT_TRUE(d.alive());
  loop.Frame();
  EXPECT_FALSE(d.alive());
  EXPECT_EQ(DataAsset::destroys, 1);
  engine::testing::LogCapture log;
  auto go = GameObject::Create("G");
  // A game object is not an asset, so it is left alive and one error is logged.
  Resources::UnloadAsset(go);
  EXPECT_TRUE(go.alive());
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(Assets, TemplatesMakeClonesWhereAsked) {
  Resources::Register("Prefabs/Turret", [] {
    return engine::Template::Make("Turret", [](GameObject& root) {
      root.transform().SetLocalPosition({1, 2, 3});
      auto barrel = GameObject::Create("Barrel");
      barrel->transform().SetParent(&root.transform(), false);
      barrel->AddComponent<Recorder>()->label = "Barrel";
    });
  });
  auto tpl = Resources::Load<engine::Template>("Prefabs/Turret");
  ASSERT_TRUE(tpl.alive());
  auto free = engine::Instantiate(tpl);
  EXPECT_EQ(free->name(), "Turret(Clone)");
  // Only the copy's callbacks are noted. The label set in the builder is already in place when the
  // copy's Awake runs, or the note would carry another name.
  EXPECT_EQ(Take(), (Strings{"Barrel.Awake", "Barrel.OnEnable"}));
  EXPECT_EQ(free->transform().Find("Barrel")->name(), "Barrel");

  auto holder = GameObject::Create("Holder");
  holder->transform().SetPosition({10, 0, 0});
  Ref<engine::Transform> ht(holder->transform());
  auto local = engine::Instantiate(tpl, ht, false);
  auto world = engine::Instantiate(tpl, ht, true);
  auto placed =
      engine::Instantiate(tpl, engine::Vector3(0, 5, 0), engine::Quaternion::identity(), ht);
  // With false the template's (1,2,3) is local to the holder at (10,0,0), giving (11,2,3). With
  // true it stays the world position, and the explicit position is a world one too, despite the
  // parent.
  EXPECT_EQ(local->transform().position(), engine::Vector3(11, 2, 3));
  EXPECT_EQ(world->transform().position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(placed->transform().position(), engine::Vector3(0, 5, 0));
  EXPECT_EQ(placed->transform().parent(), ht);
  auto typed = engine::Instantiate<Recorder>(tpl);
  EXPECT_EQ(typed, Ref<Recorder>());  // the Recorder is on a child
  EXPECT_THROW(engine::Instantiate(Ref<engine::Template>()), base::ArgumentError);
}

// ---- Pause, focus, quit ------------------------------------------------------------------------

TEST_F(Scenes, ShutdownSendsQuitThenDestroysEverything) {
  auto a = Spawn("A", [](Recorder& r) { r.recordFrames = false; });
  auto off = Spawn("Off", [](Recorder& r) { r.SetEnabled(false); });
  loop.Frame();
  Take();
  engine::Loop::Shutdown();
  // Quit goes out before anything is destroyed. The disabled component gets neither Quit nor
  // OnDisable, only OnDestroy.
  EXPECT_EQ(Take(), (Strings{"A.Quit", "A.OnDisable", "A.OnDestroy", "Off.OnDestroy"}));
  EXPECT_FALSE(a.alive());
}

}  // namespace
}  // namespace enginetest
