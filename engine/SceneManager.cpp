/*
 * Keeps the registry of scenes and carries out deferred loads. LoadScene only stores a build index
 * as the pending request, replacing an earlier one. RunSceneLoad later takes that request,
 * destroys the root objects that are not kept, makes the new scene active and runs its builder.
 * All of this works on one shared state object.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/Debug.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

struct SceneEntry {
  std::string name;
  SceneManager::Builder builder;
};

struct SceneState {
  std::map<int, SceneEntry> registry;
  Scene active;
  std::optional<int> pending;
};

// Built on first use, so scenes can be registered during static initialisation.
SceneState& State() {
  static SceneState state;
  return state;
}

}  // namespace

void SceneManager::Register(std::string name, int buildIndex, Builder builder) {
  if (buildIndex < 0) throw base::ArgumentOutOfRange("A build index is 0 or more", "buildIndex");
  auto& reg = State().registry;
  // Drops the name's earlier entries, so registering a scene at 0 and then at 2 leaves it only at
  // 2; the assignment below then replaces whatever held that index.
  for (auto it = reg.begin(); it != reg.end();) {
    if (it->second.name == name)
      it = reg.erase(it);
    else
      ++it;
  }
  reg[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

void SceneManager::ClearRegistry() {
  State().registry.clear();
  State().pending.reset();
  State().active = Scene{};
}

int SceneManager::sceneCountInBuildSettings() {
  return static_cast<int>(State().registry.size());
}

void SceneManager::LoadScene(const std::string& name) {
  for (const auto& [index, entry] : State().registry) {
    if (entry.name == name) {
      State().pending = index;
      return;
    }
  }
  // A failed request leaves an earlier pending one in place.
  Debug::LogError("Scene '" + name +
                  "' couldn't be loaded because it has not been added to the build settings.");
}

void SceneManager::LoadScene(int buildIndex) {
  if (!State().registry.count(buildIndex)) {
    Debug::LogError("Cannot load scene: Invalid scene with build index: " +
                    std::to_string(buildIndex));
    return;
  }
  State().pending = buildIndex;
}

Scene SceneManager::GetActiveScene() {
  return State().active;
}

bool SceneManager::IsLoadPending() {
  return State().pending.has_value();
}

namespace detail {

void RunSceneLoad() {
  SceneState& s = State();
  if (!s.pending) return;
  int index = *s.pending;
  // Cleared before any callback runs, so a LoadScene made by a callback or the builder stays
  // pending for the next run.
  s.pending.reset();
  auto it = s.registry.find(index);
  // The scene may have been unregistered or moved to another index since the request.
  if (it == s.registry.end()) return;
  // Copied, because callbacks during destruction may change the registry and invalidate the
  // iterator.
  SceneManager::Builder builder = it->second.builder;
  Scene target{it->second.name, index};

  World& w = TheWorld();
  // Gathered first, since destroying objects can alter the world's list; the shared pointers keep
  // them alive meanwhile.
  std::vector<std::shared_ptr<GameObject>> leaving;
  for (const auto& go : w.objects)
    if (!go->transform().parentRaw() && !Access::DontDestroyFlag(*go)) leaving.push_back(go);
  for (const auto& go : leaving) Access::DestroyGameObject(*go);

  // Set after the old objects are gone and before the builder, which therefore sees the new scene
  // as active.
  s.active = target;
  ConstructionScope scope;
  if (builder) Guard(builder);
}

// Unlike ClearRegistry, this keeps the registered scenes.
void ResetScenes() {
  State().active = Scene{};
  State().pending.reset();
}

}  // namespace detail

}  // namespace engine
