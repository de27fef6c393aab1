#pragma once
// The position, rotation and scale of a game object and its place in the hierarchy. World
// values are derived from the chain of parents when asked for.

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

enum class Space { World = 0, Self = 1 };

class Transform final : public Component {
 public:
  BASE_DERIVED_MEMBERS(Transform, Component)

  Vector3 localPosition() const { return m_localPosition; }
  void SetLocalPosition(const Vector3& v) { m_localPosition = v; }
  Quaternion localRotation() const { return m_localRotation; }
  void SetLocalRotation(const Quaternion& q) { m_localRotation = q; }
  Vector3 localScale() const { return m_localScale; }
  void SetLocalScale(const Vector3& v) { m_localScale = v; }
  Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { m_localRotation = Quaternion::Euler(e); }

  Vector3 position() const;
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  // The product of the scales up the chain (exact only without rotated non-uniform scales).
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(const Vector3& v) { SetRotation(Quaternion::LookRotation(v)); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(rotation()) * world;
  }
  Vector3 TransformVector(const Vector3& local) const;
  Vector3 InverseTransformVector(const Vector3& world) const;

  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
    LookAt(target.position(), worldUp);
  }

  // Hierarchy. The parent is empty at the root.
  Ref<Transform> parent() const { return Ref<Transform>(m_parent); }
  Transform* parentRaw() const { return m_parent; }
  // With worldPositionStays the world position, rotation and scale are kept; otherwise the
  // local values are. A parent below this transform is refused (logged).
  void SetParent(Transform* parent, bool worldPositionStays = true);
  void SetParent(const Ref<Transform>& parent, bool worldPositionStays = true) {
    SetParent(parent.get(), worldPositionStays);
  }
  Transform& root() const;
  int childCount() const { return static_cast<int>(m_children.size()); }
  // Throws base::IndexOutOfRange for a bad index.
  Transform& GetChild(int index) const;
  // A child by name, or a descendant by a path of names separated by '/'; empty when none.
  Ref<Transform> Find(std::string_view path) const;
  bool IsChildOf(const Transform& parent) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

 protected:
  bool ReceivesFrameCalls() const override { return false; }

 private:
  friend struct detail::Access;

  Vector3 m_localPosition;
  Quaternion m_localRotation;
  Vector3 m_localScale = Vector3::one();
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
};

}  // namespace engine

#include "engine/GameObject.h"  // the member templates of components and game objects
