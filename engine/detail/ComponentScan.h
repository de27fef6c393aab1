#pragma once
// The engine's own per-frame searches for the components of one type over every active object
// (cameras, canvases, layout groups, content fitters, event systems): the same components in the
// same order as FindObjectsOfType<T>(), with the cast of each component class to T decided once
// and then looked up. A cast that fails walks the class hierarchy comparing type names, and these
// searches meet every component of the scene every frame.

#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/detail/World.h"

namespace engine::detail {

template <class T>
std::vector<Ref<T>> FindActiveComponents() {
  // By the component's own class: whether it is a T.
  thread_local std::unordered_map<const std::type_info*, bool> castable;
  std::vector<Ref<T>> out;
  for (GameObject* go : AllGameObjects()) {
    if (!go->activeInHierarchy()) continue;
    for (const auto& c : Access::ComponentList(*go)) {
      if (c->IsDestroyed()) continue;
      const Component& component = *c;
      const auto [it, added] = castable.try_emplace(&typeid(component), false);
      if (added) it->second = dynamic_cast<T*>(c.get()) != nullptr;
      if (it->second) out.emplace_back(dynamic_cast<T*>(c.get()));
    }
  }
  return out;
}

}  // namespace engine::detail
