/*
 * Filters the world's object list by tag; both tag searches go through AllGameObjects, so they
 * skip destroyed objects and keep the list's order.
 */
#include "engine/Find.h"

#include "engine/detail/World.h"

namespace engine {

// The pointers own nothing, so wrap one in a Ref before holding on to it.
std::vector<GameObject*> detail::AllGameObjects() {
  std::vector<GameObject*> out;
  for (const auto& go : TheWorld().objects)
    if (!go->IsDestroyed()) out.push_back(go.get());
  return out;
}

Ref<GameObject> FindWithTag(std::string_view tag) {
  for (GameObject* go : detail::AllGameObjects())
    if (go->activeInHierarchy() && go->CompareTag(tag)) return Ref<GameObject>(go);
  return Ref<GameObject>();
}

std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Ref<GameObject>> out;
  for (GameObject* go : detail::AllGameObjects())
    if (go->activeInHierarchy() && go->CompareTag(tag)) out.emplace_back(go);
  return out;
}

}  // namespace engine
