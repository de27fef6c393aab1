/*
 * Checks the record behind a Template: the object tree its builder makes once, which can be read
 * and edited but does not act as part of the scene. Reads hand out references into that tree,
 * Write changes it in place, and Instantiate copies its current state. The journal must show
 * callbacks from copies only, and the record must last until its template is unloaded.
 */
#include <gtest/gtest.h>

#include "base/Failure.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "tests/engine/Recorder.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Template;
using Strings = std::vector<std::string>;

class TemplateRecord : public EngineTest {
 protected:
  // A root with a Recorder (updates = 7) and a child "Muzzle" with a Recorder and a sphere.
  Ref<Template> MakeGun() {
    return Template::Create("Gun", [](GameObject& root) {
      // A non-default value, so a copy or read that lost the record's state would show 0.
      root.AddComponent<Recorder>()->updates = 7;
      auto muzzle = GameObject::Create("Muzzle");
      muzzle->transform().SetParent(&root.transform(), false);
      muzzle->AddComponent<Recorder>()->label = "muzzle";
      muzzle->AddComponent<engine::SphereCollider>();
    });
  }
};

TEST_F(TemplateRecord, ReadingTakesNoCallbacksAndNoQuerySeesTheRecord) {
  Ref<Template> gun = MakeGun();
  Ref<Recorder> root = gun->GetComponent<Recorder>();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->updates, 7);
  EXPECT_EQ(gun->GetComponentInChildren<engine::SphereCollider>()->gameObject().name(), "Muzzle");
  EXPECT_FALSE(root->gameObject().activeInHierarchy());

  root->gameObject().SetActive(false);
  // On a scene object this toggle would call OnDisable and OnEnable. The record takes the flag
  // silently and still reports itself inactive in the hierarchy.
  root->gameObject().SetActive(true);
  loop.RunFrames(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(root->starts, 0);
  EXPECT_FALSE(root->gameObject().activeInHierarchy());

  EXPECT_TRUE(engine::FindObjectsOfType<Recorder>(true).empty());
  // The ray runs from z = -5 through the origin, where the muzzle's sphere would sit if the record
  // took part in physics.
  EXPECT_FALSE(engine::Physics::Raycast(engine::Vector3(0, 0, -5), engine::Vector3(0, 0, 1)));
  EXPECT_TRUE(engine::Physics::OverlapSphere(engine::Vector3(), 2).empty());
  // The same record on every read.
  EXPECT_EQ(gun->GetComponent<Recorder>(), root);
}

TEST_F(TemplateRecord, AWriteShowsInTheRecordAndInEveryLaterCopyBeforeAwake) {
  Ref<Template> gun = MakeGun();
  auto before = engine::Instantiate<Recorder>(gun);
  Take();

  // Reached through the sphere because only Muzzle has one, while both objects carry a Recorder.
  auto muzzle =
      gun->GetComponentInChildren<engine::SphereCollider>()->gameObject().GetComponent<Recorder>();
  gun->Write<Recorder>(muzzle, [](Recorder& r) { r.updates = 40; });
  // Writes build on each other: 40 + 2 = 42.
  gun->Write<Recorder>(muzzle, [](Recorder& r) { r.updates += 2; });
  EXPECT_EQ(muzzle->updates, 42);

  int seenInAwake = -1;
  gun->Write<Recorder>(gun->GetComponent<Recorder>(), [&seenInAwake](Recorder& r) {
    // The hook is copied along with the values, so it runs in the copy's Awake; seeing 9 there
    // proves the values were in place first.
    r.onAwake = [&seenInAwake](Recorder& self) { seenInAwake = self.updates; };
    r.updates = 9;
  });
  auto after = engine::Instantiate<Recorder>(gun);
  EXPECT_EQ(seenInAwake, 9);
  auto copyMuzzle = after->transform().GetChild(0).gameObject().GetComponent<Recorder>();
  EXPECT_EQ(copyMuzzle->updates, 42);
  EXPECT_EQ(Take(), (Strings{"Gun(Clone).Awake", "Gun(Clone).OnEnable", "muzzle.Awake",
                             "muzzle.OnEnable"}));

  // The copy made before the writes keeps its values.
  EXPECT_EQ(before->updates, 7);
  EXPECT_EQ(before->transform().GetChild(0).gameObject().GetComponent<Recorder>()->updates, 0);
}

TEST_F(TemplateRecord, AComponentOfAnotherTreeIsRefused) {
  Ref<Template> gun = MakeGun();
  auto live = engine::Instantiate<Recorder>(gun);
  // A copy is not part of the record it came from, so it cannot be written through the template.
  EXPECT_THROW(gun->Write<Recorder>(live, [](Recorder& r) { r.updates = 1; }), base::ArgumentError);
  Ref<Template> other = MakeGun();
  // Nor is a record from the same builder accepted: what counts is the tree, not its shape.
  EXPECT_THROW(gun->Write<Recorder>(other->GetComponent<Recorder>(), [](Recorder&) {}),
               base::ArgumentError);
}

TEST_F(TemplateRecord, TheRecordOutlivesSceneLoadsAndEndsWithItsTemplate) {
  engine::SceneManager::Register("Empty", 0, [] {});
  engine::Resources::Register("Guns/Gun", [] {
    return Template::Make("Gun", [](GameObject& root) { root.AddComponent<Recorder>(); });
  });
  Ref<Template> gun = engine::Resources::Load<Template>("Guns/Gun");
  Ref<Recorder> record = gun->GetComponent<Recorder>();
  gun->Write<Recorder>(record, [](Recorder& r) { r.updates = 5; });
  engine::SceneManager::LoadScene("Empty");
  loop.Frame();
  // The load clears the scene's objects, but the record belongs to its template and keeps the
  // written 5.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->updates, 5);
  EXPECT_EQ(engine::Instantiate<Recorder>(gun)->updates, 5);

  engine::Resources::UnloadAsset(gun);
  EXPECT_FALSE(record);
  Ref<Template> fresh = engine::Resources::Load<Template>("Guns/Gun");
  // Loading again runs the builder anew, so the earlier write is gone.
  EXPECT_EQ(fresh->GetComponent<Recorder>()->updates, 0);
  // One pair, from the single copy; building two records and unloading one noted nothing.
  EXPECT_EQ(Take(), (Strings{"Gun(Clone).Awake", "Gun(Clone).OnEnable"}));
}

}  // namespace
}  // namespace enginetest
