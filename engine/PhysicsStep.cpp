// The physics part of a fixed step: bodies move, then contacts and triggers are delivered.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "engine/detail/Colliders.h"
#include "engine/detail/Messages.h"
#include "engine/detail/Space.h"
#include "engine/detail/World.h"

namespace engine {

// Gives the step direct access to a body's private motion state. Except for Sleeping, each
// accessor returns a reference, so Integrate writes the body's own fields rather than copies.
struct PhysicsStepAccess {
  static Vector3& Velocity(Rigidbody& b) { return b.m_velocity; }
  static Vector3& AngularVelocity(Rigidbody& b) { return b.m_angularVelocity; }
  static Vector3& Force(Rigidbody& b) { return b.m_force; }
  static Vector3& Impulse(Rigidbody& b) { return b.m_impulse; }
  static Vector3& Torque(Rigidbody& b) { return b.m_torque; }
  static Vector3& AngularImpulse(Rigidbody& b) { return b.m_angularImpulse; }
  static bool Sleeping(const Rigidbody& b) { return b.m_sleeping; }
};

namespace detail {

Registry<Rigidbody>& Bodies() {
  static Registry<Rigidbody> r;
  return r;
}
Registry<CharacterController>& Controllers() {
  static Registry<CharacterController> r;
  return r;
}

namespace {

// Two shapes closer than this touch.
constexpr float kContactOffset = 0.01f;
// Caps the loop in TimeOfImpact. On a slanting approach each step covers only part of the gap
// left, so the steps shrink and could go on for long without meeting the touch threshold.
constexpr int kAdvanceRounds = 32;

// One queryable collider as the current step sees it. `body` is null for a collider without one,
// which counts as static. The raw pointers are used only while moving and pairing; delivery goes
// through the Refs in Pair, because callbacks may destroy colliders.
struct Entry {
  Collider* collider;
  Rigidbody* body;
  bool controller;
  Shape shape;
  Vector3 boundCenter;
  float boundRadius;
};

// Two colliders keyed by creation order, so the same two give the same key whichever was found
// first. That lets Diff match pairs between steps without looking at addresses.
struct Pair {
  uint64_t a, b;  // creation orders, a < b
  Ref<Collider> first, second;
  Vector3 point, normal;  // contacts: on `second`, from `second` toward `first`

  bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool SameAs(const Pair& o) const { return a == o.a && b == o.b; }
};

// `contacts` and `triggers` carry the last step's pairs into the next one, where Diff compares
// against them. The other lists are refilled in each step and are members only so that their
// storage is reused.
struct StepState {
  std::vector<Entry> entries;
  std::vector<Pair> triggers, nextTriggers;
  std::vector<Pair> contacts, nextContacts;
  std::vector<Pair> enters, exits, contactEnters;
};

StepState& State() {
  static StepState s;
  return s;
}

// Has to run again after the collider's transform changes; otherwise MayMeet and the exact tests
// work on the old place.
void Refresh(Entry& e) {
  e.shape = e.collider->WorldShape();
  e.boundCenter = e.shape.BoundCenter();
  e.boundRadius = e.shape.BoundRadius();
}

// Cheap bounding-sphere test before the exact one, with squares compared to avoid a root. Radii 1
// and 2 with slack 0.01 reach 3.01, so centres 3 apart pass (9 <= 9.06). An infinite radius passes
// at once, leaving the decision to the exact test.
bool MayMeet(const Entry& a, const Entry& b, float slack) {
  if (std::isinf(a.boundRadius) || std::isinf(b.boundRadius)) return true;
  float reach = a.boundRadius + b.boundRadius + slack;
  return (a.boundCenter - b.boundCenter).sqrMagnitude() <= reach * reach;
}

// How far along `disp` (0..1) the shape of `mover` can go before it touches `other`; 1 when
// nothing is in the way. Conservative advancement: the separation bounds the free travel.
float TimeOfImpact(const Entry& mover, const Entry& other, const Vector3& disp) {
  float length = disp.magnitude();
  // Also keeps the division by `length` below from dividing by zero.
  if (length <= 0.0f) return 1.0f;
  if (!MayMeet(mover, other, length)) return 1.0f;
  float t = 0.0f;
  for (int i = 0; i < kAdvanceRounds; ++i) {
    Vector3 n, p;
    // Here `n` points from `other` toward `mover`, so a negative dot product with `disp` means
    // approach. With a gap of 2 and a head-on `disp` of length 4, the first round gives t = 0.5,
    // and the second finds the shapes touching and returns 0.5.
    float sep = Separation(mover.shape.Moved(disp * t), other.shape, n, p);
    if (sep <= 1e-4f) {
      // Touching: only motion toward the other shape is blocked.
      return Vector3::Dot(disp, n) < 0.0f ? t : 1.0f;
    }
    t += sep / length;
    if (t >= 1.0f) return 1.0f;
  }
  // Out of rounds: no step was longer than the gap it measured, so this t still stops short of
  // passing through.
  return t;
}

// Velocity is updated first and the move uses the new value: from rest, with gravity -9.81 and dt
// 0.02, v.y becomes -0.1962 and the body drops 0.003924. Force and torque are scaled by dt, while
// impulses are added whole.
void Integrate(Rigidbody& body, float dt, std::vector<Entry>& entries) {
  Vector3& v = PhysicsStepAccess::Velocity(body);
  Vector3& w = PhysicsStepAccess::AngularVelocity(body);
  Vector3& force = PhysicsStepAccess::Force(body);
  Vector3& impulse = PhysicsStepAccess::Impulse(body);
  Vector3& torque = PhysicsStepAccess::Torque(body);
  Vector3& angularImpulse = PhysicsStepAccess::AngularImpulse(body);
  if (body.useGravity()) v = v + Physics::gravity() * dt;
  v = v + force * dt + impulse;
  w = w + torque * dt + angularImpulse;
  // What was accumulated acts for one step only; left in place it would be applied again in the
  // next.
  force = impulse = torque = angularImpulse = Vector3();

  Vector3 disp = v * dt;
  float toi = 1.0f;
  // The body moves as one piece, so the smallest free fraction over all its solid colliders limits
  // the whole move. Triggers neither block nor are blocked.
  for (const Entry& own : entries) {
    if (own.body != &body || own.collider->isTrigger()) continue;
    for (const Entry& other : entries) {
      if (other.body == &body || other.collider->isTrigger()) continue;
      float t = TimeOfImpact(own, other, disp);
      if (t < toi) toi = t;
    }
  }
  Transform& tr = body.transform();
  // A blocked body stops at the touching point and loses both velocities, and its turn for this
  // step is dropped. `disp` was computed beforehand, so clearing `v` does not affect the move.
  if (toi < 1.0f) {
    tr.SetPosition(tr.position() + disp * toi);
    v = w = Vector3();
  } else {
    tr.SetPosition(tr.position() + disp);
    // `w` is in radians per second, its direction being the axis: a speed of 3.14159 over 0.02 s
    // turns 3.6 degrees. Multiplying on the left turns about world axes. The sweep above covers
    // the translation only, not this turn.
    float speed = w.magnitude();
    if (speed > 0.0f)
      tr.SetRotation(Quaternion::AngleAxis(speed * dt * Mathf::Rad2Deg, w / speed) * tr.rotation());
  }
  // Bodies integrated later, and the pair searches, must see this body where it now stands. Its
  // triggers are refreshed too.
  for (Entry& e : entries)
    if (e.body == &body) Refresh(e);
}

// Fills in the key and the Refs only; a contact's point and normal are left to the caller.
void MakePair(const Entry& x, const Entry& y, Pair& p) {
  const Entry& first = x.collider->CreationOrder() < y.collider->CreationOrder() ? x : y;
  const Entry& second = &first == &x ? y : x;
  p.a = first.collider->CreationOrder();
  p.b = second.collider->CreationOrder();
  p.first = Ref<Collider>(first.collider);
  p.second = Ref<Collider>(second.collider);
}

// The pairs of `next` missing from `prev` go to `added`, those of `prev` missing from `next` to
// `removed`; both lists are sorted.
void Diff(const std::vector<Pair>& prev, const std::vector<Pair>& next, std::vector<Pair>& added,
          std::vector<Pair>* removed) {
  // Walks both lists together, which is why they must be sorted. With prev {(1,2), (3,4)} and next
  // {(1,2), (2,5)}, (1,2) is skipped, (2,5) is added and (3,4) is removed.
  size_t i = 0, j = 0;
  while (i < prev.size() || j < next.size()) {
    if (j == next.size() || (i < prev.size() && prev[i] < next[j])) {
      if (removed) removed->push_back(prev[i]);
      ++i;
    } else if (i == prev.size() || next[j] < prev[i]) {
      added.push_back(next[j]);
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
}

// Two moving bodies in contact find each other once from each side, giving two pairs with one key.
// Sorting makes them neighbours for std::unique and also gives the order that Diff needs.
void Dedupe(std::vector<Pair>& pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
              pairs.end());
}

// Describes the contact as `self` sees it, so the caller passes a normal pointing toward `self`. A
// side without a body counts as velocity zero. Velocities are read after integration, so a body
// halted in this step normally reports zero.
Collision MakeCollision(Collider& self, Collider& other, const Vector3& point,
                        const Vector3& normal) {
  Collision c;
  c.collider = Ref<Collider>(other);
  c.rigidbody = Ref<Rigidbody>(other.AttachedBodyRaw());
  Rigidbody* mine = self.AttachedBodyRaw();
  Vector3 v1 = mine ? mine->velocity() : Vector3();
  Vector3 v2 = c.rigidbody ? c.rigidbody->velocity() : Vector3();
  c.relativeVelocity = v1 - v2;
  ContactPoint cp;
  cp.point = point;
  cp.normal = normal;
  cp.thisCollider = Ref<Collider>(self);
  cp.otherCollider = Ref<Collider>(other);
  c.AddContact(cp);
  return c;
}

}  // namespace

// The phases depend on their order: gather the shapes, move the bodies, find pairs at the final
// positions, compare them with the last step's, then send messages. Callbacks run last, so they
// cannot disturb the gathering or the pair searches.
void RunPhysicsStep(float dt) {
  StepState& s = State();
  Bodies().Compact();

  s.entries.clear();
  for (Collider* c : AllColliders()) {
    if (!c->IsQueryable()) continue;
    Entry e{c, c->AttachedBodyRaw(), dynamic_cast<CharacterController*>(c) != nullptr, {}, {}, 0};
    Refresh(e);
    s.entries.push_back(e);
  }

  // Bodies move, in creation order.
  for (size_t i = 0; i < Bodies().size(); ++i) {
    Rigidbody* body = Bodies()[i];
    if (!body || !body->IsSimulated() || body->isKinematic() || PhysicsStepAccess::Sleeping(*body))
      continue;
    Integrate(*body, dt, s.entries);
  }

  // Contacts: a body's non-trigger collider touching another body's or a static one.
  s.nextContacts.clear();
  // kContactOffset is wider than the 1e-4 at which TimeOfImpact stops a body, so a body halted
  // there still counts as touching. Kinematic bodies start no pair here but can be the other side
  // of one.
  for (const Entry& own : s.entries) {
    if (!own.body || own.body->isKinematic() || own.collider->isTrigger()) continue;
    for (const Entry& other : s.entries) {
      if (other.body == own.body || other.collider->isTrigger() || other.controller) continue;
      if (!MayMeet(own, other, kContactOffset)) continue;
      Vector3 n, p;
      if (Separation(own.shape, other.shape, n, p) > kContactOffset) continue;
      Pair pair;
      MakePair(own, other, pair);
      // `n` points from `other` toward `own`, but the stored normal must point from second to
      // first. If `own` has order 7 and `other` 3, `other` becomes first and the normal is
      // flipped.
      bool ownFirst = pair.first.get() == own.collider;
      pair.point = p;
      pair.normal = ownFirst ? n : -n;
      s.nextContacts.push_back(std::move(pair));
    }
  }
  Dedupe(s.nextContacts);

  // Triggers: a trigger and another collider overlap, with a body or a controller on one side.
  s.nextTriggers.clear();
  // Starting at i + 1 visits each couple once, so sorting is enough here and Dedupe is not needed.
  for (size_t i = 0; i < s.entries.size(); ++i) {
    const Entry& x = s.entries[i];
    for (size_t j = i + 1; j < s.entries.size(); ++j) {
      const Entry& y = s.entries[j];
      if (!x.collider->isTrigger() && !y.collider->isTrigger()) continue;
      if (!x.body && !y.body && !x.controller && !y.controller) continue;
      // The null check matters: a controller and a static trigger may both have no body, and
      // comparing the pointers alone would drop their pair.
      if (x.body && x.body == y.body) continue;
      if (&x.collider->gameObject() == &y.collider->gameObject()) continue;
      if (!MayMeet(x, y, 0.0f) || !Overlaps(x.shape, y.shape)) continue;
      Pair pair;
      MakePair(x, y, pair);
      s.nextTriggers.push_back(std::move(pair));
    }
  }
  std::sort(s.nextTriggers.begin(), s.nextTriggers.end());

  s.contactEnters.clear();
  // No message is sent when a contact ends, so the removed pairs are not collected.
  Diff(s.contacts, s.nextContacts, s.contactEnters, nullptr);
  s.enters.clear();
  s.exits.clear();
  Diff(s.triggers, s.nextTriggers, s.enters, &s.exits);
  // Done before delivery, so the pairs kept for the next step's comparison are already this step's
  // when callbacks run.
  std::swap(s.contacts, s.nextContacts);
  std::swap(s.triggers, s.nextTriggers);

  // Delivery, after every body has moved: contacts, trigger exits, trigger enters. A pair whose
  // collider was disabled, deactivated or destroyed ends without an exit.
  for (const Pair& p : s.contactEnters) {
    Collider* a = p.first.get();
    Collider* b = p.second.get();
    if (!a || !b) continue;
    // Both views are built before the first message, so a callback that changes a velocity or
    // destroys a collider does not alter what the second one is told.
    Collision toA = MakeCollision(*a, *b, p.point, p.normal);
    Collision toB = MakeCollision(*b, *a, p.point, -p.normal);
    Messages::CollisionEnter(*a, toA);
    if (p.second.get()) Messages::CollisionEnter(*b, toB);
  }
  for (const Pair& p : s.exits) {
    Collider* a = p.first.get();
    Collider* b = p.second.get();
    if (!a || !b || !a->IsQueryable() || !b->IsQueryable()) continue;
    Messages::TriggerExit(*a, *b);
    // The first callback may have destroyed either collider, and the call takes both by reference,
    // so both Refs are read again.
    if (p.first.get() && p.second.get()) Messages::TriggerExit(*b, *a);
  }
  for (const Pair& p : s.enters) {
    Collider* a = p.first.get();
    Collider* b = p.second.get();
    if (!a || !b) continue;
    Messages::TriggerEnter(*a, *b);
    if (p.first.get() && p.second.get()) Messages::TriggerEnter(*b, *a);
  }
  s.contactEnters.clear();
  s.enters.clear();
  s.exits.clear();
}

// Forgets which pairs were touching, so any still in contact are reported as new enters on the
// next step. Gravity returns to its default as well.
void ResetPhysics() {
  StepState& s = State();
  s.entries.clear();
  s.triggers.clear();
  s.nextTriggers.clear();
  s.contacts.clear();
  s.nextContacts.clear();
  Physics::SetGravity(Vector3(0.0f, -9.81f, 0.0f));
}

}  // namespace detail
}  // namespace engine
