/*
 * Casts rays at colliders placed in a scene and compares what comes back: the distance, point,
 * normal, collider and order of hits. A table-driven test puts one shape at a time in front of a
 * ray, and fixture tests then combine several spheres to cover ordering, layer masks, triggers,
 * range and lifetime. Queries run straight after the scene is changed, without a frame in between,
 * so the tests also pin down that position, layer and enabled state are read when the query is
 * made. The last test needs no scene and checks how layer names, indices and masks convert.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::PlaneCollider;
using engine::Quaternion;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Ref;
using engine::SphereCollider;
using engine::Vector3;

class PhysicsTest : public ::testing::Test {
 protected:
  // Returns the collider, through which a test can reach the object, its transform and its name.
  // The caller may drop the result: the sphere stays in the scene without it, as the max distance
  // test relies on. Position is the sphere's centre, so a ray along +Z from the origin meets a
  // sphere of radius 1 at z = 5 after 4 units.
  Ref<SphereCollider> Sphere(const std::string& name, Vector3 at, float radius = 1.0f,
                             int layer = 0) {
    auto go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->SetLayer(layer);
    auto c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    return c;
  }

  // Built before each test body and destroyed after it. Only the destruction test steps it,
  // because the other queries must see their changes without a frame passing.
  engine::testing::ManualLoop loop;
};

// One ray against one shape. For a row with hits = false, distance and normal are fillers: the
// test returns before it reads them.
struct ShapeCase {
  const char* name;
  std::function<void(GameObject&)> build;  // adds and places one collider
  Vector3 origin;
  // Need not have unit length. The expected distance is in world units, not in multiples of this
  // vector.
  Vector3 direction;
  bool hits;
  float distance;
  Vector3 normal;
};

class ShapeRay : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

// Every row gets a fresh fixture, and its build function must add exactly one collider, because
// the final checks look the collider up on the object by its base type.
TEST_P(ShapeRay, HitsTheFirstSurfaceWithItsNormal) {
  const ShapeCase& c = GetParam();
  auto go = GameObject::Create("Shape");
  c.build(*go);
  RaycastHit hit;
  // A value no query would return, so a miss that wrote to the hit would show up below.
  hit.distance = -7.0f;
  bool hitSomething = Physics::Raycast(c.origin, c.direction, hit);
  // Stops the test on a mismatch, so the checks below never read a hit that was not filled in.
  ASSERT_EQ(hitSomething, c.hits);
  if (!c.hits) {
    EXPECT_EQ(hit.distance, -7.0f) << "a miss leaves the hit as it was";
    EXPECT_FALSE(hit.collider);
    return;
  }
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
  // Normalising first matters for rows with a long direction: for {0, 0, 25} and distance 4 the
  // point is z = 4, not z = 100.
  Vector3 expectedPoint = c.origin + c.direction.normalized() * c.distance;
  EXPECT_NEAR(hit.point.x, expectedPoint.x, 1e-4f);
  EXPECT_NEAR(hit.point.y, expectedPoint.y, 1e-4f);
  EXPECT_NEAR(hit.point.z, expectedPoint.z, 1e-4f);
  // The lookup by the base class Collider finds whichever shape the row added, so one check serves
  // spheres, boxes, capsules and planes.
  EXPECT_EQ(hit.collider.object(), go->GetComponent<Collider>().object());
  EXPECT_EQ(hit.transform().get(), &go->transform());
}

void PlaceAt(GameObject& go, Vector3 at) {
  go.transform().SetPosition(at);
}

// The rows share some rules: a ray that starts inside a closed shape misses it, height and size
// cover the full extent of the shape, and the normal faces back toward the side the ray came from.
// Rows that leave out a radius or size depend on the collider's default.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRay,
    ::testing::Values(
        ShapeCase{"SphereFront",
                  [](GameObject& go) {
                    // The centre is 5 away and the radius is 1, so the front surface is at 4.
                    PlaceAt(go, {0, 0, 5});
                    go.AddComponent<SphereCollider>()->SetRadius(1.0f);
                  },
                  {0, 0, 0}, {0, 0, 1}, true, 4.0f, {0, 0, -1}},
        ShapeCase{"SphereLongDirectionIsNormalised",
                  [](GameObject& go) {
                    // Same sphere as above, but the direction is 25 long. The distance must still
                    // be 4, not 4 / 25.
                    PlaceAt(go, {0, 0, 5});
                    go.AddComponent<SphereCollider>()->SetRadius(1.0f);
                  },
                  {0, 0, 0}, {0, 0, 25}, true, 4.0f, {0, 0, -1}},
        ShapeCase{"SphereRadiusTakesTheLargestScale",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    // The largest scale counts by magnitude: |-3| makes the radius 3, so the
                    // surface is at 5 - 3 = 2. Taking the signed maximum would give radius 1 and
                    // distance 4.
                    go.transform().SetLocalScale({1, -3, 1});
                    go.AddComponent<SphereCollider>()->SetRadius(1.0f);
                  },
                  {0, 0, 0}, {0, 0, 1}, true, 2.0f, {0, 0, -1}},
        ShapeCase{"SphereCenterIsLocal",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    go.transform().SetRotation(Quaternion::Euler(0, 90, 0));
                    // The radius is left at its default of 0.5. The centre ends up at (-2, 0, 5),
                    // straight ahead of a ray starting at x = -2, which gives 5 - 0.5 = 4.5.
                    auto s = go.AddComponent<SphereCollider>();
                    s->SetCenter({0, 0, -2});  // turned to world -X
                  },
                  {-2, 0, 0}, {0, 0, 1}, true, 4.5f, {0, 0, -1}},
        ShapeCase{"SphereBehindTheOrigin",
                  [](GameObject& go) {
                    // The line through the ray does cross this sphere, but at negative distances,
                    // which must not count.
                    PlaceAt(go, {0, 0, -5});
                    go.AddComponent<SphereCollider>();
                  },
                  {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        ShapeCase{"SphereHoldingTheOrigin",
                  [](GameObject& go) { go.AddComponent<SphereCollider>()->SetRadius(2.0f); },
                  {0.5f, 0, 0}, {0, 0, 1}, false, 0, {}},
        ShapeCase{"SphereMissedBeside",
                  [](GameObject& go) {
                    // The ray passes 1.01 from the centre, just outside the radius of 1.
                    PlaceAt(go, {1.01f, 0, 5});
                    go.AddComponent<SphereCollider>()->SetRadius(1.0f);
                  },
                  {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        ShapeCase{"BoxFront",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    go.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
                  },
                  {0, 0, 0}, {0, 0, 1}, true, 4.0f, {0, 0, -1}},
        ShapeCase{"BoxTurnedLongSideTowardTheRay",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    // The turn lays the 4-unit X side along world Z, so the near face is 2 in
                    // front of the centre: 5 - 2 = 3. Without the rotation the half depth would be
                    // 0.5 and the distance 4.5.
                    go.transform().SetRotation(Quaternion::Euler(0, 90, 0));
                    go.AddComponent<BoxCollider>()->SetSize({4, 1, 1});
                  },
                  {0, 0, 0}, {0, 0, 1}, true, 3.0f, {0, 0, -1}},
        ShapeCase{"BoxScaledAndEnteredFromAbove",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 0});
                    go.transform().SetLocalScale({1, 4, 1});
                    // Scale applies to both the centre and the default size of 1. The box is 4
                    // tall around y = 2, its top is at y = 4, and a ray from y = 10 travels 6.
                    auto b = go.AddComponent<BoxCollider>();
                    b->SetCenter({0, 0.5f, 0});  // scaled to 2 above the position
                  },
                  {0.2f, 10, 0.2f}, {0, -1, 0}, true, 6.0f, {0, 1, 0}},
        ShapeCase{"BoxHoldingTheOrigin",
                  [](GameObject& go) { go.AddComponent<BoxCollider>()->SetSize({4, 4, 4}); },
                  {0, 0, 0}, {1, 0, 0}, false, 0, {}},
        ShapeCase{"BoxParallelRayOutsideASlab",
                  [](GameObject& go) {
                    // The default box reaches x = 0.5 and the ray runs at x = 0.6. Its X and Y
                    // directions are zero, so it never enters the X slab, and the test has to
                    // handle that axis without relying on a division by the direction.
                    PlaceAt(go, {0, 0, 5});
                    go.AddComponent<BoxCollider>();
                  },
                  {0.6f, 0, 0}, {0, 0, 1}, false, 0, {}},
        ShapeCase{"CapsuleSide",
                  [](GameObject& go) {
                    // The ray meets the straight part, where only the radius counts: 5 - 0.5 =
                    // 4.5.
                    PlaceAt(go, {0, 0, 5});
                    auto c = go.AddComponent<CapsuleCollider>();
                    c->SetHeight(4.0f);
                    c->SetRadius(0.5f);
                  },
                  {0, 0, 0}, {0, 0, 1}, true, 4.5f, {0, 0, -1}},
        ShapeCase{"CapsuleTopEnd",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    auto c = go.AddComponent<CapsuleCollider>();
                    // Height includes both round ends, so the top is at y = 2 and the distance is
                    // 10 - 2 = 8. Adding the radius on top of the height would give 7.5.
                    c->SetHeight(4.0f);
                    c->SetRadius(0.5f);
                  },
                  {0, 10, 5}, {0, -1, 0}, true, 8.0f, {0, 1, 0}},
        ShapeCase{"CapsuleBottomEndOffAxis",
                  [](GameObject& go) {
                    // The lower end is a half sphere centred at y = -(2 - 0.5) = -1.5. At x offset
                    // 0.3 its surface lies sqrt(0.25 - 0.09) = 0.4 below that, at y = -1.9, so the
                    // distance is 8.1. The normal is (0.3, -0.4) / 0.5 = (0.6, -0.8).
                    PlaceAt(go, {0, 0, 5});
                    auto c = go.AddComponent<CapsuleCollider>();
                    c->SetHeight(4.0f);
                    c->SetRadius(0.5f);
                  },
                  {0.3f, -10, 5}, {0, 1, 0}, true, 8.1f, {0.6f, -0.8f, 0}},
        ShapeCase{"CapsuleAlongZ",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    auto c = go.AddComponent<CapsuleCollider>();
                    // Direction 2 lays the long axis along Z, so the ray meets a round end at 5 -
                    // 2 = 3.
                    c->SetDirection(2);
                    c->SetHeight(4.0f);
                    c->SetRadius(0.5f);
                  },
                  {0, 0, 0}, {0, 0, 1}, true, 3.0f, {0, 0, -1}},
        ShapeCase{"CapsuleShorterThanItsWidthIsASphere",
                  [](GameObject& go) {
                    PlaceAt(go, {0, 0, 5});
                    auto c = go.AddComponent<CapsuleCollider>();
                    // The height is less than twice the radius, so no straight part is left and
                    // the radius wins: the top is at y = 1, not 0.1.
                    c->SetHeight(0.2f);
                    c->SetRadius(1.0f);
                  },
                  {0, 10, 5}, {0, -1, 0}, true, 9.0f, {0, 1, 0}},
        ShapeCase{"CapsuleHoldingTheOrigin",
                  [](GameObject& go) {
                    auto c = go.AddComponent<CapsuleCollider>();
                    // The start lies on the axis at y = 1.6, below the top at y = 2, so it is
                    // inside whatever the default radius is.
                    c->SetHeight(4.0f);
                  },
                  {0, 1.6f, 0}, {1, 0, 0}, false, 0, {}},
        ShapeCase{"PlaneFromAbove",
                  [](GameObject& go) {
                    // The start is off to the side at x = 3, z = -4. Only the height above the
                    // plane matters: 6 - 1 = 5.
                    PlaceAt(go, {0, 1, 0});
                    go.AddComponent<PlaneCollider>();
                  },
                  {3, 6, -4}, {0, -1, 0}, true, 5.0f, {0, 1, 0}},
        ShapeCase{"PlaneAtASlant",
                  [](GameObject& go) {
                    // Dropping 3 units at 45 degrees takes 3 * sqrt(2) = 4.2426405 along the ray.
                    go.AddComponent<PlaneCollider>();
                  },
                  {0, 3, 0}, {0, -1, 1}, true, 4.2426405f, {0, 1, 0}},
        ShapeCase{"PlaneFromBelowIsOneSided",
                  [](GameObject& go) { go.AddComponent<PlaneCollider>(); },
                  {0, -3, 0}, {0, 1, 0}, false, 0, {}},
        ShapeCase{"PlaneTurnedToFaceX",
                  [](GameObject& go) {
                    // Turning -90 degrees about Z carries the plane's local up axis to world +X,
                    // which becomes both the facing side and the normal.
                    go.transform().SetRotation(Quaternion::Euler(0, 0, -90));
                    go.AddComponent<PlaneCollider>();
                  },
                  {4, 0, 0}, {-1, 0, 0}, true, 4.0f, {1, 0, 0}},
        ShapeCase{"PlaneParallelRay",
                  [](GameObject& go) { go.AddComponent<PlaneCollider>(); },
                  {0, 1, 0}, {1, 0, 0}, false, 0, {}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, NearestHitComesFirstAndEqualDistancesKeepCreationOrder) {
  // The farthest sphere is created first and the nearest third, so neither creation order nor its
  // reverse gives the expected list. The hit distances are 8, 4, 2 and 4.
  auto far = Sphere("Far", {0, 0, 9});
  auto tieA = Sphere("TieA", {0, 0, 5});
  auto near = Sphere("Near", {0, 0, 3});
  auto tieB = Sphere("TieB", {0, 0, 5});

  std::vector<RaycastHit> hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  std::vector<std::string> names;
  for (const auto& h : hits) names.push_back(h.collider->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "TieA", "TieB", "Far"}));

  // With the nearest sphere gone, the two at distance 4 compete for the single-hit query, which
  // must settle the tie in the same way as RaycastAll.
  near->SetEnabled(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "TieA") << "ties go to the collider made first";
}

TEST_F(PhysicsTest, OnlyCollidersOnTheMaskedLayersAreHit) {
  // The three spheres stand in a row along the ray, so expected names are listed by distance and a
  // masked sphere does not shield the ones behind it.
  auto onFive = Sphere("Five", {0, 0, 3}, 1.0f, 5);
  auto onThirtyOne = Sphere("ThirtyOne", {0, 0, 6}, 1.0f, 31);
  auto ignoreRaycast = Sphere("IgnoreRaycast", {0, 0, 9}, 1.0f, 2);

  struct Case {
    int32_t mask;
    std::vector<std::string> hits;
  };
  // Masks are signed, so layer 31 is the sign bit. 0x7FFFFFFF holds bits 0 to 30 and leaves out
  // only ThirtyOne, while 1u << 31 is negative as int32_t and must still match. The default mask
  // leaves out layer 2, and mask 0 matches nothing.
  const Case cases[] = {
      {Physics::DefaultRaycastLayers, {"Five", "ThirtyOne"}},
      {Physics::AllLayers, {"Five", "ThirtyOne", "IgnoreRaycast"}},
      {1 << 5, {"Five"}},
      {0x7FFFFFFF, {"Five", "IgnoreRaycast"}},
      {static_cast<int32_t>(1u << 31), {"ThirtyOne"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const auto& h : Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, engine::Mathf::Infinity, c.mask))
      names.push_back(h.collider->name());
    EXPECT_EQ(names, c.hits) << "mask " << c.mask;
  }
  // The layer is read at query time.
  onFive->gameObject().SetLayer(6);
  // No sphere is left on layer 5, so a hit here would mean the old layer was remembered.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, engine::Mathf::Infinity, 1 << 5));
}

TEST_F(PhysicsTest, TriggersAreHitUnlessTheQueryIgnoresThem) {
  // The trigger stands in front of the solid sphere, so the name of the first hit tells whether
  // the query saw it.
  auto trigger = Sphere("Trigger", {0, 0, 3});
  trigger->SetIsTrigger(true);
  auto solid = Sphere("Solid", {0, 0, 6});

  struct Case {
    QueryTriggerInteraction q;
    const char* first;
  };
  // UseGlobal acts like Collide here, since the test leaves the global setting alone.
  const Case cases[] = {
      {QueryTriggerInteraction::UseGlobal, "Trigger"},
      {QueryTriggerInteraction::Collide, "Trigger"},
      {QueryTriggerInteraction::Ignore, "Solid"},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, engine::Mathf::Infinity,
                                 Physics::DefaultRaycastLayers, c.q));
    EXPECT_EQ(hit.collider->name(), c.first) << base::EnumName(c.q);
  }
}

TEST_F(PhysicsTest, MaxDistanceIncludesAHitExactlyAtIt) {
  Sphere("S", {0, 0, 5});
  // The surface is at 5 - 1 = 4. A range of 3.99 falls short and 4.0 just reaches it. A negative
  // range matches nothing rather than meaning no limit.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.99f));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, -1.0f));
}

TEST_F(PhysicsTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
  auto s = Sphere("S", {0, 0, 5});
  // Shows that the ray does hit at first, so each later miss comes from the change just made.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

  s->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  s->SetEnabled(true);

  auto parent = GameObject::Create("Parent");
  s->transform().SetParent(&parent->transform());
  // The collider itself stays enabled. Being under an inactive parent is enough to hide it, and
  // the hit after reactivation shows that reparenting did not move it off the ray.
  parent->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  parent->SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

  // Destroying the collider must take it out of queries at once, before its memory is released.
  // The check after the frame covers the time when that memory is gone.
  engine::Object::DestroyImmediate(s);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  loop.Frame();  // the memory goes at the end of the frame
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, AZeroDirectionHitsNothing) {
  // The sphere spans z = 0.4 to 0.6, near the origin but not around it, so the miss is due to the
  // direction and not to the start being inside.
  Sphere("S", {0, 0, 0.5f}, 0.1f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
  EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}).empty());
}

TEST_F(PhysicsTest, CollidersFollowTheirTransformAtQueryTime) {
  auto s = Sphere("S", {0, 0, 5});
  // Moved after creation with no frame in between. The old position would give 4 instead of 20 - 1
  // = 19.
  s->transform().SetPosition({0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 19.0f, 1e-4f);
}

TEST(LayerMaskTest, NamedLayersAndMasks) {
  struct Case {
    const char* name;
    int layer;
  };
  // Lookup is case-sensitive, so "default" is unknown. Unknown and empty names give -1.
  const Case cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                        {"UI", 5},      {"Static", 10},       {"default", -1},       {"", -1},
                        {"Nope", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    // A row with -1 has no layer to turn back into a name.
    if (c.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
  }
  // An index without a name and indices outside 0 to 31 both give an empty string instead of
  // failing.
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
  // Bits 0, 4 and 10 give 1 + 16 + 1024 = 1041, whatever the order of the names. An unknown name
  // adds no bit, so a mask of only unknown names is 0.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Static", "Water"}), 1 | (1 << 4) | (1 << 10));
  EXPECT_EQ(LayerMask::GetMask({"Nope"}), 0);
}

}  // namespace
}  // namespace enginetest
