#pragma once
// Scene-wide searches: components by type, game objects by tag.

#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

namespace detail {
// Every live game object, in creation order.
std::vector<GameObject*> AllGameObjects();
}  // namespace detail

// The live components of type T on objects active in the hierarchy (inactive ones too when
// asked), by object creation order, then component order.
template <class T>
std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) {
  std::vector<Ref<T>> out;
  for (GameObject* go : detail::AllGameObjects()) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (Ref<T>& c : go->GetComponents<T>()) out.push_back(std::move(c));
  }
  return out;
}

template <class T>
Ref<T> FindObjectOfType(bool includeInactive = false) {
  for (GameObject* go : detail::AllGameObjects()) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (Ref<T> c = go->GetComponent<T>()) return c;
  }
  return Ref<T>();
}

// The first active game object with the tag, or null.
Ref<GameObject> FindWithTag(std::string_view tag);
std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

}  // namespace engine
