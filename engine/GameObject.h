/*
 * Implements the component templates declared on GameObject and Component. Lookups walk the
 * object's component list in order, skip destroyed entries and match by dynamic_cast, so asking
 * for a base class or an interface also finds the types derived from it. The child searches share
 * one recursive collector, the parent search climbs the transforms, and the Component versions
 * forward to the component's game object.
 */
#pragma once
// Game objects and their components: include this header (or Transform.h) to use them.

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

template <class T>
Ref<T> GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
  static_assert(!std::is_same_v<T, Transform>, "every game object already has its Transform");
  auto component = std::make_shared<T>();
  // Taken before the move, which leaves `component` empty once Attach has the ownership.
  T* raw = component.get();
  Attach(std::move(component));
  return Ref<T>(raw);
}

template <class T>
Ref<T> GameObject::GetComponent() const {
  for (const auto& c : m_components) {
    if (c->IsDestroyed()) continue;
    if (T* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
  }
  return Ref<T>();
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponents() const {
  std::vector<Ref<T>> out;
  for (const auto& c : m_components) {
    if (c->IsDestroyed()) continue;
    if (T* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
  }
  return out;
}

// Goes depth first: the object's own components, then each child's subtree in sibling order. An
// inactive object ends the search for its whole subtree unless inactive ones are included. With
// `firstOnly`, `out` must come in empty, because a non-empty `out` is the sign to stop.
template <class T>
void GameObject::Collect(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !m_activeInHierarchy) return;
  for (const auto& c : m_components) {
    if (c->IsDestroyed()) continue;
    if (T* t = dynamic_cast<T*>(c.get())) {
      out.emplace_back(t);
      if (firstOnly) return;
    }
  }
  for (int i = 0; i < m_transform->childCount(); ++i) {
    m_transform->GetChild(i).gameObject().Collect(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<Ref<T>> out;
  Collect(out, includeInactive, true);
  return out.empty() ? Ref<T>() : out.front();
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<Ref<T>> out;
  Collect(out, includeInactive, false);
  return out;
}

// Starts at the object itself. An inactive object is passed over without ending the climb, since
// its parent may still be active.
template <class T>
Ref<T> GameObject::GetComponentInParent() const {
  for (const Transform* t = m_transform; t; t = t->parentRaw()) {
    if (!t->gameObject().activeInHierarchy()) continue;
    if (auto found = t->gameObject().GetComponent<T>()) return found;
  }
  return Ref<T>();
}

template <class T>
Ref<T> Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}
template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
  return gameObject().GetComponents<T>();
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject().GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject().GetComponentsInChildren<T>(includeInactive);
}
template <class T>
Ref<T> Component::GetComponentInParent() const {
  return gameObject().GetComponentInParent<T>();
}

}  // namespace engine
