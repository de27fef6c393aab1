/*
 * Checks that a character controller's moves stop at, slide along and report the boxes in their
 * way. The fixture puts up boxes and one walker; the tests then mostly alternate a frame with a
 * Move and look at position, grounded state, returned flags and logged hits. MakeWalker must run
 * before Walk or Where, which use the references it fills. Gravity comes from the vertical speed
 * that a test keeps and passes in with the motion.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::BoxCollider;
using engine::CharacterController;
using engine::CollisionFlags;
using engine::ControllerColliderHit;
using engine::GameObject;
using engine::Physics;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr float kGravity = -9.81f;

class HitLog : public engine::MonoBehaviour {
 public:
  std::vector<ControllerColliderHit> hits;

 protected:
  void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }
};

class Controllers : public ::testing::Test {
 protected:
  Ref<BoxCollider> Box(const std::string& name, Vector3 at, Vector3 size, int layer = 0) {
    auto go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->SetLayer(layer);
    auto c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    return c;
  }
  // A capsule 2 high with radius 0.5, its centre at `at`.
  void MakeWalker(Vector3 at) {
    walker = GameObject::Create("walker");
    walker->transform().SetPosition(at);
    cc = walker->AddComponent<CharacterController>();
    hits = walker->AddComponent<HitLog>();
    loop.Frame(kDt);  // the hit log starts
  }
  // One frame, then a move.
  CollisionFlags Walk(const Vector3& motion) {
    loop.Frame(kDt);
    return cc->Move(motion);
  }
  Vector3 Where() const { return walker->transform().position(); }

  engine::testing::ManualLoop loop;
  Ref<GameObject> walker;
  Ref<CharacterController> cc;
  Ref<HitLog> hits;
};

TEST_F(Controllers, SlidesAlongAWallAndNeverEntersIt) {
  Box("wall", Vector3(2, 0, 0), Vector3(1, 4, 20));  // its face at x 1.5
  MakeWalker(Vector3());
  // The wall's face at 1.5 less the radius 0.5 holds the centre at x = 1, reached after about 10
  // of the 30 moves. The 30 steps of 0.1 along z still add up to 3.
  for (int i = 0; i < 30; ++i) {
    CollisionFlags flags = Walk(Vector3(0.1f, 0, 0.1f));
    ASSERT_LE(Where().x, 1.0f + 1e-4f) << "frame " << i;
    if (Where().x > 0.99f) {
      EXPECT_TRUE(engine::HasFlag(flags, CollisionFlags::Sides));
    }
  }
  EXPECT_NEAR(Where().x, 1.0f, 1e-3f);
  EXPECT_NEAR(Where().z, 3.0f, 1e-3f);  // the motion along the wall is kept whole
  EXPECT_FALSE(cc->isGrounded());
  // Velocity tells the motion achieved, not the one asked for: 0.1 / 0.02 = 5 along z, and 0 along
  // x, where the wall stops it.
  EXPECT_NEAR(cc->velocity().z, 0.1f / kDt, 1e-2f);
  EXPECT_NEAR(cc->velocity().x, 0.0f, 1e-2f);
  // One quick move into the wall cannot pass it either.
  cc->Move(Vector3(10, 0, 0));
  // Unhindered, the move would end at x = 11, beyond the wall, which reaches from 1.5 to 2.5;
  // looking at the end position alone would miss it.
  EXPECT_LE(Where().x, 1.0f + 1e-4f);
}

TEST_F(Controllers, StaysGroundedOnASlopeAndFallsOffAnEdge) {
  // A 20 degree ramp rising toward +x, and a flat floor ending at x = 5.
  auto ramp = Box("ramp", Vector3(0, 0, 10), Vector3(10, 1, 4));
  ramp->transform().SetRotation(Quaternion::Euler(0, 0, 20));
  Box("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 4));

  MakeWalker(Vector3(-2, 1.5f, 10));
  float vy = 0.0f;
  int grounded = 0;
  for (int i = 0; i < 60; ++i) {
    // On the ground the speed restarts at one frame's gravity, about -0.196, instead of growing.
    // That slight downward push keeps the capsule in contact; in the air the speed adds up.
    vy = cc->isGrounded() ? kGravity * kDt : vy + kGravity * kDt;
    Walk(Vector3(0.05f, vy * kDt, 0));
    // The first 30 frames let the walker drop onto the ramp from its start above it; the other 30
    // are counted.
    if (i >= 30) {
      EXPECT_TRUE(cc->isGrounded()) << "frame " << i;
      grounded += cc->isGrounded();
    }
  }
  EXPECT_EQ(grounded, 30);
  EXPECT_GT(Where().x, 0.0f);

  // On the floor, walking off its end at x 5.
  walker->transform().SetPosition(Vector3(3, 1.0f, 0));  // standing on it
  vy = 0.0f;
  bool fell = false;
  float lastY = Where().y;
  for (int i = 0; i < 80; ++i) {
    vy = cc->isGrounded() ? kGravity * kDt : vy + kGravity * kDt;
    Walk(Vector3(0.1f, vy * kDt, 0));
    if (Where().x < 5.0f - 0.1f) {
      EXPECT_TRUE(cc->isGrounded()) << "frame " << i;
      EXPECT_NEAR(Where().y, 1.0f, 1e-3f);
    }
    // Past 5 + 0.5 the capsule has no floor under it. Between 4.9 and 5.6 nothing is asserted,
    // since the rounded bottom can still rest on the edge.
    if (Where().x > 5.6f) {
      EXPECT_FALSE(cc->isGrounded());
      EXPECT_LT(Where().y, lastY);
      fell = true;
    }
    lastY = Where().y;
  }
  EXPECT_TRUE(fell);
  EXPECT_LT(Where().y, 0.0f);
}

TEST_F(Controllers, ReportsTheStairsBoxItHitsDuringTheMove) {
  Box("stairs", Vector3(2, -0.5f, 0), Vector3(1, 1, 4), 8);
  Box("far", Vector3(50, 0, 0), Vector3::one());
  MakeWalker(Vector3(0, 0, 0));
  Walk(Vector3(2, 0, 0));  // the lower half-sphere meets the box's corner
  ASSERT_EQ(hits->hits.size(), 1u);
  const ControllerColliderHit& hit = hits->hits[0];
  EXPECT_EQ(hit.collider->gameObject().layer(), 8);
  EXPECT_EQ(hit.gameObject()->name(), "stairs");
  EXPECT_EQ(hit.controller, cc);
  // The point lies on the box's surface, the normal leads from it toward the capsule.
  Vector3 local = hit.point - Vector3(2, -0.5f, 0);
  // Zero means that the larger of the two offsets lies on a face while the other stays within it.
  EXPECT_NEAR(std::max({std::abs(local.x) - 0.5f, std::abs(local.y) - 0.5f}), 0.0f, 1e-3f);
  EXPECT_LT(hit.normal.x, 0.0f);
  // Length and direction are those requested: 2, although the box stops the walker after about 1.
  EXPECT_NEAR(hit.moveLength, 2.0f, 1e-6f);
  EXPECT_EQ(hit.moveDirection, Vector3::right());

  // Triggers, and its own object's colliders, do not block.
  hits->hits.clear();
  // The reference hit points into the list just cleared and must not be read from here on.
  walker->transform().SetPosition(Vector3(0, 5, 0));
  Box("zone", Vector3(1, 5, 0), Vector3::one())->SetIsTrigger(true);
  walker->AddComponent<BoxCollider>()->SetSize(Vector3(3, 3, 3));
  // The way crosses the trigger, which spans x 0.5 to 1.5, and begins inside the walker's own box,
  // 3 wide; the whole 2 must still be covered.
  Walk(Vector3(2, 0, 0));
  EXPECT_TRUE(hits->hits.empty());
  EXPECT_NEAR(Where().x, 2.0f, 1e-5f);
}

TEST_F(Controllers, RefusesToMoveWhenOffOrGivenNoNumber) {
  MakeWalker(Vector3());
  engine::testing::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (Vector3 bad : {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, -inf)}) {
    EXPECT_EQ(cc->Move(bad), CollisionFlags::None);
    EXPECT_EQ(Where(), Vector3());
  }
  cc->SetEnabled(false);
  cc->Move(Vector3(1, 0, 0));
  // Enabled again so that the next refusal comes from the inactive object alone.
  cc->SetEnabled(true);
  walker->SetActive(false);
  cc->Move(Vector3(1, 0, 0));
  EXPECT_EQ(Where(), Vector3());
  // Three bad vectors, one disabled controller and one inactive object give one warning each.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 5);
}

TEST_F(Controllers, TheCapsuleIsACollider) {
  MakeWalker(Vector3(5, 0, 0));
  engine::RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(), Vector3::right(), hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  // The top of the capsule is at y 1.
  EXPECT_EQ(Physics::OverlapSphere(Vector3(5, 1.15f, 0), 0.2f).size(), 1u);
  // The sphere before reaches down to 0.95 and overlaps the top at 1; this one ends at 1.05 and
  // misses it.
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(5, 1.25f, 0), 0.2f).empty());
}

}  // namespace
}  // namespace enginetest
