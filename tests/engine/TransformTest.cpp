/*
 * Checks transform arithmetic and hierarchy rules on a parent that is moved, turned and scaled at
 * once, so an error in how the three combine shows in the results. Tests attach the child in
 * different ways, then compare world and local values within a small tolerance. No frame is run:
 * these operations take effect immediately.
 */
#include <gtest/gtest.h>

#include "base/Failure.h"
#include "engine/GameObject.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

// Compares each component with an absolute tolerance, as rotations leave rounding errors. Both
// vectors are printed in full on failure.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.y, b.y, tol) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.z, b.z, tol) << a.ToString() << " vs " << b.ToString();
}

class Transforms : public ::testing::Test {
 protected:
  // Declared first so that it exists before the objects below are created and is destroyed after
  // them.
  engine::testing::ManualLoop loop;
  Ref<GameObject> parent = GameObject::Create("Parent");
  Ref<GameObject> child = GameObject::Create("Child");
  Transform& p = parent->transform();
  Transform& c = child->transform();

  Transforms() {
    p.SetPosition({10, 0, 0});
    // A quarter turn about y maps local forward to world right and local right to world back.
    p.SetRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
  }
};

TEST_F(Transforms, WorldValuesFollowTheParentChain) {
  c.SetParent(&p, false);
  c.SetLocalPosition({0, 0, 1});
  ExpectNear(c.position(), {12, 0, 0});  // forward of a parent turned right, scaled twice
  ExpectNear(c.forward(), Vector3::right());
  ExpectNear(p.TransformPoint({0, 1, 0}), {10, 2, 0});
  ExpectNear(p.InverseTransformPoint(p.TransformPoint({3, -1, 2})), {3, -1, 2});
  ExpectNear(c.localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()), c.position());
  ExpectNear(c.worldToLocalMatrix().MultiplyPoint3x4(c.position()), Vector3::zero());
  ExpectNear(c.lossyScale(), {2, 2, 2});
  c.SetPosition({10, 0, -4});
  // The world offset from the parent is (0, 0, -4). World back is the parent's local right, and
  // scale 2 halves 4 to 2, giving (2, 0, 0).
  ExpectNear(c.localPosition(), {2, 0, 0});
}

TEST_F(Transforms, SetParentKeepsWorldOrLocalValues) {
  c.SetPosition({1, 2, 3});
  c.SetParent(&p, true);
  ExpectNear(c.position(), {1, 2, 3});
  // Keeping the world size under a parent scaled by 2 means the local scale has to become one
  // half.
  ExpectNear(c.lossyScale(), {1, 1, 1});
  c.SetParent(nullptr, true);
  ExpectNear(c.position(), {1, 2, 3});
  c.SetParent(&p, false);
  // With false the numbers stay and the place changes: what was the world position is now read as
  // local to the parent.
  ExpectNear(c.localPosition(), {1, 2, 3});
  EXPECT_EQ(c.parent(), Ref<Transform>(p));
  EXPECT_EQ(&c.root(), &p);
  EXPECT_TRUE(c.IsChildOf(p));
}

TEST_F(Transforms, HierarchyQueries) {
  auto second = GameObject::Create("Second");
  auto deep = GameObject::Create("Deep");
  c.SetParent(&p);
  second->transform().SetParent(&p);
  // The tree is now Parent with Child and Second, and Deep under Second.
  deep->transform().SetParent(&second->transform());
  EXPECT_EQ(p.childCount(), 2);
  EXPECT_EQ(&p.GetChild(1), &second->transform());
  EXPECT_THROW(p.GetChild(2), base::IndexOutOfRange);
  EXPECT_EQ(p.Find("Second/Deep"), Ref<Transform>(deep->transform()));
  EXPECT_TRUE(p.Find("Second/Nope") == nullptr);
  second->transform().SetAsFirstSibling();
  EXPECT_EQ(second->transform().GetSiblingIndex(), 0);
  // Moving Second to the front shifts Child from 0 to 1.
  EXPECT_EQ(c.GetSiblingIndex(), 1);
  engine::testing::LogCapture log;
  p.SetParent(&deep->transform());  // a cycle: refused
  EXPECT_TRUE(p.parent() == nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  engine::Object::DestroyImmediate(second);
  EXPECT_EQ(p.childCount(), 1);
  // Destroying Second takes its whole subtree at once, so Deep is gone with no frame run.
  EXPECT_FALSE(deep.alive());
  p.DetachChildren();
  EXPECT_EQ(p.childCount(), 0);
  // Layers run from 0 to 31, so 32 is the first value refused.
  EXPECT_THROW(parent->SetLayer(32), base::ArgumentOutOfRange);
}

TEST_F(Transforms, TranslateRotateAndLookAt) {
  p.Translate({0, 0, 1});  // along its own forward (world right); scale does not count
  ExpectNear(p.position(), {11, 0, 0});
  p.Translate({0, 0, 1}, engine::Space::World);
  ExpectNear(p.position(), {11, 0, 1});
  c.LookAt(Vector3(0, 0, 5));
  ExpectNear(c.forward(), Vector3::forward());
  c.Rotate({0, 90, 0});
  ExpectNear(c.forward(), Vector3::right());
  // Turning back by 90 degrees about the world's up axis undoes the rotation about the child's own
  // axis.
  c.Rotate(Vector3::up(), -90.0f, engine::Space::World);
  ExpectNear(c.forward(), Vector3::forward());
  c.SetLocalEulerAngles({0, 450, 0});
  // Angles are brought back into one turn: 450 - 360 = 90.
  EXPECT_NEAR(c.localEulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace
