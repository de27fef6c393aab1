/*
 * Derives world placement from local values by walking the parent links; nothing is cached, so a
 * query costs one step per ancestor. The world setters run the chain backwards and store only
 * local values. Parent and child hold raw pointers to each other, so reparenting must update both
 * sides before the active state is refreshed and the parents are told. The order of the child list
 * is the sibling order.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Mathf.h"
#include "engine/detail/Messages.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

// A scale of 0 cannot be undone, so its inverse is taken as 0: converting to local space then
// gives 0 on that axis instead of infinity or NaN. A scale of 2 gives 0.5.
float SafeInverse(float v) {
  return v == 0.0f ? 0.0f : 1.0f / v;
}

Vector3 InverseScale(const Vector3& s) {
  return {SafeInverse(s.x), SafeInverse(s.y), SafeInverse(s.z)};
}

}  // namespace

Vector3 Transform::position() const {
  return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const Vector3& world) {
  m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation;
}

// Solves parent * local = world for local, so the inverse must stand on the left.
void Transform::SetRotation(const Quaternion& world) {
  m_localRotation = m_parent ? Quaternion::Inverse(m_parent->rotation()) * world : world;
}

Vector3 Transform::lossyScale() const {
  return m_parent ? Vector3::Scale(m_parent->lossyScale(), m_localScale) : m_localScale;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
  return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

// Applies scale, then rotation, then offset, and repeats this up to the root. With scale 2, no
// rotation and offset (1, 0, 0), the point (3, 0, 0) becomes (7, 0, 0) in the parent's space.
Vector3 Transform::TransformPoint(const Vector3& local) const {
  Vector3 v = m_localPosition + m_localRotation * Vector3::Scale(m_localScale, local);
  return m_parent ? m_parent->TransformPoint(v) : v;
}

// Undoes those steps in reverse: the ancestors first, then offset, rotation and scale.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  Vector3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
  return Vector3::Scale(InverseScale(m_localScale),
                        Quaternion::Inverse(m_localRotation) * (p - m_localPosition));
}

Vector3 Transform::TransformVector(const Vector3& local) const {
  Vector3 v = m_localRotation * Vector3::Scale(m_localScale, local);
  return m_parent ? m_parent->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
  Vector3 v = m_parent ? m_parent->InverseTransformVector(world) : world;
  return Vector3::Scale(InverseScale(m_localScale), Quaternion::Inverse(m_localRotation) * v);
}

// A Self translation is turned by the rotation but not scaled, so its length is in world units
// even under a scaled parent.
void Transform::Translate(const Vector3& translation, Space relativeTo) {
  if (relativeTo == Space::World)
    SetPosition(position() + translation);
  else
    SetPosition(position() + TransformDirection(translation));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  Quaternion turn = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    m_localRotation = m_localRotation * turn;
  } else {
    Quaternion world = rotation();
    // The bracket restates the world turn in this transform's own axes; the whole product reduces
    // to turn * world.
    SetRotation(world * (Quaternion::Inverse(world) * turn * world));
  }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
  Vector3 worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
  SetRotation(Quaternion::AngleAxis(angle, worldAxis) * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 direction = worldPosition - position();
  if (direction.sqrMagnitude() < Vector3::kEpsilonNormalSqrt) return;
  SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent) return;
  // Climbs from the new parent: meeting this transform there means the link would close a loop,
  // and the walks up the chain would never end.
  for (Transform* p = parent; p; p = p->m_parent) {
    if (p == this) {
      Debug::LogError("Cannot set the parent of '" + name() +
                      "' to itself or to one of its children.");
      return;
    }
  }
  // A destroyed parent counts as none, so the transform becomes a root.
  if (parent && (parent->IsDestroyed() || parent->gameObject().IsDestroyed())) parent = nullptr;
  // Read before relinking, since these walk the old parent chain.
  Vector3 worldPosition = position();
  Quaternion worldRotation = rotation();
  Vector3 worldScale = lossyScale();
  Transform* oldParent = m_parent;
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  m_parent = parent;
  if (parent) parent->m_children.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    // A world scale of 2 under a parent of scale 4 is stored as 0.5.
    m_localScale =
        parent ? Vector3::Scale(worldScale, InverseScale(parent->lossyScale())) : worldScale;
  }
  detail::Access::RefreshActive(gameObject());
  // Taken before the first notification, in case its handlers destroy the new parent; the Ref is
  // then empty and the second call is skipped.
  Ref<Transform> keepNew(parent);
  detail::Messages::ChildrenChanged(oldParent);
  if (keepNew) detail::Messages::ChildrenChanged(keepNew.get());
}

Transform& Transform::root() const {
  const Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return const_cast<Transform&>(*t);
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw base::IndexOutOfRange("Transform child out of bounds");
  return *m_children[static_cast<size_t>(index)];
}

Ref<Transform> Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (true) {
    size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->m_children) {
      // The first child with the name is followed and the others are not tried: with two children
      // called A, "A/B" finds nothing if only the second holds B.
      if (child->name() == segment) {
        next = child;
        break;
      }
    }
    if (!next) return Ref<Transform>();
    if (slash == std::string_view::npos) return Ref<Transform>(const_cast<Transform*>(next));
    current = next;
    path.remove_prefix(slash + 1);
  }
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& parent) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == &parent) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!m_parent) return 0;
  auto& siblings = m_parent->m_children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!m_parent) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // The list is one shorter here, so with three children the indices 2 and 3 both mean last.
  int clamped = Mathf::Clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + clamped, this);
}

void Transform::SetAsLastSibling() {
  if (!m_parent) return;
  SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

void Transform::DetachChildren() {
  // A copy, because SetParent erases each child from m_children during the loop.
  std::vector<Transform*> children = m_children;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

}  // namespace engine
