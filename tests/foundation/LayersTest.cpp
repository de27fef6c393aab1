/*
 * Checks that the layers of an object tree can be recorded, overwritten and restored, and that a
 * raycast can ignore whole trees without leaving a trace. The record is a map from transform to
 * layer, so it must be collected before the layers change and must cover each object it is later
 * applied to. The cast tests line up unit boxes along z and tell from the name and distance of the
 * hit which ones were ignored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/Layers.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

class LayersTest : public ::testing::Test {
 protected:
  // The layer is set on this object alone, so parent and child can start on different layers,
  // which the restore checks need.
  Ref<GameObject> Make(const std::string& name, int layer, Ref<GameObject> parent = {}) {
    auto go = GameObject::Create(name);
    go->SetLayer(layer);
    if (parent) go->transform().SetParent(&parent->transform());
    return go;
  }
  // A box of size 1 at `at` on `layer`, below `parent` when given.
  Ref<GameObject> Wall(const std::string& name, Vector3 at, int layer,
                       Ref<GameObject> parent = {}) {
    auto go = Make(name, layer, parent);
    // Set after parenting and in world space, so `at` is the box centre whatever the parent. The
    // near face is half a unit closer: a wall at z 8 is hit at 7.5.
    go->transform().SetPosition(at);
    go->AddComponent<engine::BoxCollider>();
    return go;
  }
  // Keeps the order of the list, so results can be compared with literal lists.
  static std::vector<int> LayersOf(const std::vector<Ref<GameObject>>& objects) {
    std::vector<int> out;
    for (const auto& o : objects) out.push_back(o->layer());
    return out;
  }

  engine::testing::ManualLoop loop;
};

// Four objects on four different layers make a mix-up between them visible. The overload with a
// number flattens the tree to 12, and the overload with the record brings back 0, 5, 9 and 3.
TEST_F(LayersTest, CollectRecordsTheWholeSubtreeAndSetPutsItBack) {
  auto root = Make("Root", 0);
  auto a = Make("A", 5, root);
  auto a1 = Make("A1", 9, a);
  auto b = Make("B", 3, root);
  std::vector<Ref<GameObject>> all{root, a, a1, b};

  LayersInfo info;
  info[&a->transform()] = 30;  // an earlier entry is overwritten
  Layers::CollectLayersInfo(*root, info);
  EXPECT_EQ(info.size(), 4u);
  for (const auto& o : all) EXPECT_EQ(info.at(&o->transform()), o->layer()) << o->name();

  Layers::SetLayerReqursive(*root, 12);
  EXPECT_EQ(LayersOf(all), (std::vector<int>{12, 12, 12, 12}));
  Layers::SetLayerReqursive(*root, info);
  EXPECT_EQ(LayersOf(all), (std::vector<int>{0, 5, 9, 3}));

  // Only the subtree of the object given.
  Layers::SetLayerReqursive(*a, 20);
  EXPECT_EQ(LayersOf(all), (std::vector<int>{0, 20, 20, 3}));
}

// "Late" joins the tree after the collection, so it has no entry, and restoring throws rather than
// skipping it. Layer numbers run from 0 to 31, which makes 32 the first one refused.
TEST_F(LayersTest, RestoringAnObjectWithoutARecordIsAKeyError) {
  auto root = Make("Root", 4);
  LayersInfo info;
  Layers::CollectLayersInfo(*root, info);
  auto late = Make("Late", 6, root);
  EXPECT_THROW(Layers::SetLayerReqursive(*root, info), base::KeyNotFound);
  EXPECT_THROW(Layers::SetLayerReqursive(*root, 32), base::ArgumentOutOfRange);
}

// Shooter, barrel and shield have different layers, so putting one common layer back on the tree
// would be noticed.
TEST_F(LayersTest, CastIgnoresTheGivenSubtreesAndPutsTheirLayersBack) {
  auto shooter = Make("Shooter", 11);
  auto barrel = Wall("Barrel", {0, 0, 2}, 9, shooter);
  auto shield = Wall("Shield", {0, 0, 4}, 18, shooter);
  auto wall = Wall("Wall", {0, 0, 8}, 0);
  std::vector<Ref<GameObject>> own{shooter, barrel, shield};

  struct Case {
    const char* name;
    bool ignoreShooter;
    Vector3 to;
    const char* hit;  // "" for none
    float distance;
  };
  // With the shooter's tree ignored, the first face is the wall's at 7.5. A ray of length 7 misses
  // it, one of exactly 7.5 still counts as a hit, and one of length 0 hits nothing.
  const Case cases[] = {
      {"WithoutIgnoring", false, {0, 0, 20}, "Barrel", 1.5f},
      {"IgnoringTheShooter", true, {0, 0, 20}, "Wall", 7.5f},
      {"TooShortForTheWall", true, {0, 0, 7}, "", 0},
      {"JustReachesTheWall", true, {0, 0, 7.5f}, "Wall", 7.5f},
      {"NoLength", true, {0, 0, 0}, "", 0},
  };
  for (const Case& c : cases) {
    engine::RaycastHit hit;
    bool any = c.ignoreShooter ? Raycast::Cast({0, 0, 0}, c.to, hit, *shooter)
                               : Raycast::Cast({0, 0, 0}, c.to, hit, std::vector<GameObject*>{});
    EXPECT_EQ(any, std::string(c.hit) != "") << c.name;
    if (any) {
      EXPECT_EQ(hit.collider->name(), c.hit) << c.name;
      EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
    }
    EXPECT_EQ(LayersOf(own), (std::vector<int>{11, 9, 18})) << c.name << ": layers put back";
  }
}

// The hidden box is nearer, with its face at 2.5 against 5.5 for the trigger, so hitting the
// trigger shows that layer 31 is skipped even when nothing is passed to be ignored.
TEST_F(LayersTest, CastNeverHitsLayer31AndSeesTriggers) {
  auto hidden = Wall("Hidden", {0, 0, 3}, Raycast::IgnoredLayerId);
  auto trigger = Wall("Trigger", {0, 0, 6}, 0);
  trigger->GetComponent<engine::Collider>()->SetIsTrigger(true);
  engine::RaycastHit hit;
  ASSERT_TRUE(Raycast::Cast({0, 0, 0}, {0, 0, 20}, hit, std::vector<GameObject*>{}));
  EXPECT_EQ(hit.collider->name(), "Trigger");
}

// The child is listed after its parent, whose subtree already contains it. If its layer were
// recorded only after the parent's tree had been moved, the child would get the temporary layer
// back instead of 19.
TEST_F(LayersTest, OverlappingIgnoredSubtreesGetTheirOwnLayersBack) {
  auto parent = Wall("Parent", {0, 0, 2}, 8);
  auto child = Wall("Child", {0, 0, 4}, 19, parent);
  auto other = Wall("Other", {0, 0, 6}, 1);
  auto wall = Wall("Wall", {0, 0, 9}, 0);
  engine::RaycastHit hit;
  ASSERT_TRUE(Raycast::Cast({0, 0, 0}, {0, 0, 20}, hit, {parent.get(), other.get(), child.get()}));
  EXPECT_EQ(hit.collider->name(), "Wall");
  EXPECT_EQ(LayersOf({parent, child, other, wall}), (std::vector<int>{8, 19, 1, 0}));
}

// The valid object comes before the null one, so a cast that moved objects while walking the list
// would already have changed A from 7.
TEST_F(LayersTest, AnAbsentIgnoredObjectFailsBeforeAnythingMoves) {
  auto a = Wall("A", {0, 0, 2}, 7);
  engine::RaycastHit hit;
  EXPECT_THROW(Raycast::Cast({0, 0, 0}, {0, 0, 5}, hit, {a.get(), nullptr}), base::NullReference);
  EXPECT_EQ(a->layer(), 7);
}

}  // namespace
