/*
 * Moves a capsule through the scene's colliders in short steps, pushing it out of overlaps after
 * each one. Move checks the controller and the motion, splits the motion and calls Resolve per
 * step, which shifts the transform and gathers the blocked sides and the hits. Flags and velocity
 * are stored before the hits are delivered, so callbacks already see the result of this move.
 */
#include "engine/CharacterController.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/detail/Colliders.h"
#include "engine/detail/Messages.h"
#include "engine/detail/Space.h"

namespace engine {

namespace {

// Rounds of pushing out per sub-step; each round pushes out of every overlapped collider.
constexpr int kResolveRounds = 4;
// Bounds the work of one Move. At radius 0.5 a step is at most 0.25 for motions up to 16 units;
// longer motions get longer steps.
constexpr int kMaxSubSteps = 64;

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Ref<GameObject> ControllerColliderHit::gameObject() const {
  Collider* c = collider.get();
  return c ? Ref<GameObject>(c->gameObject()) : Ref<GameObject>();
}

Ref<Transform> ControllerColliderHit::transform() const {
  Collider* c = collider.get();
  return c ? Ref<Transform>(c->transform()) : Ref<Transform>();
}

CharacterController::CharacterController() {
  // The base constructor has already entered this object in the list of all colliders, so the
  // controller stands in both lists and Ignores has to skip itself.
  detail::Controllers().Add(this);
}

CharacterController::~CharacterController() {
  detail::Controllers().Remove(this);
}

detail::Shape CharacterController::WorldShape() const {
  return detail::CapsuleShape(transform(), m_center, m_radius, m_height, 1);
}

bool CharacterController::IntersectRay(const Vector3& origin, const Vector3& direction,
                                       float& distance, Vector3& normal) const {
  return detail::RayCapsule(origin, direction, WorldShape(), distance, normal);
}

// IsQueryable filters out destroyed colliders before their transform is read. The walk up from the
// other collider finds those on this object and on its descendants.
bool CharacterController::Ignores(const Collider& other) const {
  if (&other == this || other.isTrigger() || !other.IsQueryable()) return true;
  const Transform* mine = &transform();
  for (const Transform* t = &other.transform(); t; t = t->parentRaw())
    if (t == mine) return true;
  return false;
}

void CharacterController::Resolve(const Vector3& moveDirection, float moveLength,
                                  CollisionFlags& flags) {
  Transform& tr = transform();
  for (int round = 0; round < kResolveRounds; ++round) {
    bool pushed = false;
    for (Collider* other : detail::AllColliders()) {
      if (Ignores(*other)) continue;
      // Taken anew for each collider, because an earlier push in the same round may have moved the
      // capsule.
      detail::Shape mine = WorldShape();
      detail::Shape shape = other->WorldShape();
      // A plane is endless and has no bounding sphere, so it goes straight to the exact test.
      if (shape.kind != detail::Shape::Kind::Plane) {
        float reach = mine.BoundRadius() + shape.BoundRadius();
        if ((mine.BoundCenter() - shape.BoundCenter()).sqrMagnitude() > reach * reach) continue;
      }
      Vector3 normal, point;
      float sep = detail::Separation(mine, shape, normal, point);
      if (!(sep < 0.0f)) continue;
      // A separation of -0.1 moves the capsule 0.1 along the normal. Only the part of the motion
      // into the surface is undone, and the rest remains as sliding.
      tr.SetPosition(tr.position() + normal * -sep);
      pushed = true;
      // The ends of the segment are the centres of the capsule's round ends. With the default
      // size, upright at the origin, they lie at y -0.5 and 0.5: a contact at -0.9 is Below, one
      // at 0 is Sides.
      if (point.y < mine.a.y)
        flags = flags | CollisionFlags::Below;
      else if (point.y > mine.b.y)
        flags = flags | CollisionFlags::Above;
      else
        flags = flags | CollisionFlags::Sides;
      // One hit per collider for the whole Move, across rounds and sub-steps; the first contact is
      // the one reported.
      bool known = false;
      for (const ControllerColliderHit& h : m_hits)
        if (h.collider.rawTarget() == other) known = true;
      if (!known) {
        ControllerColliderHit hit;
        hit.controller = Ref<CharacterController>(this);
        hit.collider = Ref<Collider>(other);
        hit.point = point;
        hit.normal = normal;
        hit.moveDirection = moveDirection;
        hit.moveLength = moveLength;
        m_hits.push_back(std::move(hit));
      }
    }
    if (!pushed) break;
  }
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
  if (IsDestroyed() || !enabled() || !gameObject().activeInHierarchy()) {
    Debug::LogWarning("CharacterController.Move called on inactive controller");
    return CollisionFlags::None;
  }
  if (!Finite(motion)) {
    Debug::LogWarning("CharacterController.Move: the motion is not finite; the controller stays");
    return CollisionFlags::None;
  }
  Transform& tr = transform();
  Vector3 start = tr.position();
  float length = motion.magnitude();
  Vector3 direction = length > 0.0f ? motion / length : Vector3();
  // Sub-steps no longer than half the radius, so a thin collider cannot be passed through.
  float stepLength = Mathf::Max(WorldShape().radius * 0.5f, 1e-3f);
  int steps = static_cast<int>(std::ceil(length / stepLength));
  // A zero motion still takes one step, so calling Move with it pushes the capsule out of anything
  // it overlaps.
  if (steps < 1) steps = 1;
  if (steps > kMaxSubSteps) steps = kMaxSubSteps;
  Vector3 part = motion / static_cast<float>(steps);

  m_hits.clear();
  CollisionFlags flags = CollisionFlags::None;
  for (int i = 0; i < steps; ++i) {
    tr.SetPosition(tr.position() + part);
    Resolve(direction, length, flags);
  }
  m_flags = flags;
  float dt = Time::deltaTime();
  // Measured from the real displacement, so pushes count and a blocked capsule reports less than
  // the requested motion.
  m_velocity = dt > 0.0f ? (tr.position() - start) / dt : Vector3();

  if (!m_hits.empty()) {
    // The callbacks may move this controller again: deliver a copy.
    std::vector<ControllerColliderHit> hits;
    hits.swap(m_hits);
    for (const ControllerColliderHit& hit : hits) {
      // A callback may destroy the controller; the remaining hits are then dropped.
      if (IsDestroyed()) break;
      detail::Messages::ControllerHit(gameObject(), hit);
    }
    if (m_hits.empty()) {
      hits.clear();
      m_hits.swap(hits);  // keep the buffer
    }
  }
  // The local value, since a nested Move from a callback may have replaced m_flags.
  return flags;
}

}  // namespace engine
