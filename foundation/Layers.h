#pragma once
// Layer changes of a scene object's subtree, and a ray cast that ignores given subtrees by moving
// them to layer 31 for the cast. Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Vector3.h"

// The layer of each transform of a subtree.
class LayersInfo : public std::unordered_map<const engine::Transform*, int32_t> {};

class Layers {
 public:
  // Records the layer of `obj` and, depth first in child order, of every object below it
  // (overwriting earlier entries).
  static void CollectLayersInfo(const engine::GameObject& obj, LayersInfo& layersInfo);
  // Puts `obj` and every object below it on the layer.
  static void SetLayerReqursive(engine::GameObject& obj, int32_t iLayerId);
  // Puts each of them back on its recorded layer; throws base::KeyNotFound at an object without
  // an entry.
  static void SetLayerReqursive(engine::GameObject& obj, const LayersInfo& layersInfo);
};

class Raycast {
 public:
  static constexpr int32_t IgnoredLayerId = 31;
  static constexpr int32_t IgnoredMask = 2147483647;  // every layer but 31

  // A ray from vFrom toward vTo, as long as their distance, against every layer but 31 (trigger
  // colliders as the engine's default), with the subtrees of the ignored objects moved to layer
  // 31 for the cast and put back afterwards (also when the cast fails). Throws
  // base::NullReference, before anything moves, for an absent ignored object.
  static bool Cast(const engine::Vector3& vFrom, const engine::Vector3& vTo,
                   engine::RaycastHit& hitInfo, engine::GameObject& ignoreObject);
  static bool Cast(const engine::Vector3& vFrom, const engine::Vector3& vTo,
                   engine::RaycastHit& hitInfo,
                   const std::vector<engine::GameObject*>& ignoreObjects);
};
