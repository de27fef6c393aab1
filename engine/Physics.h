#pragma once
// Physics queries against the colliders of the scene (Collider.h): layers, layer masks and ray
// casts. Results are deterministic: hits come nearest first, and hits at the same distance come
// in the order the colliders were made.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Enum.h"
#include "engine/Mathf.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

class Collider;
class Transform;

// Layer numbers 0..31 by name. The named layers are the engine's built-in ones ("Default" 0,
// "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5) and the game's "Static" (10) and
// "other player" (20).
class LayerMask {
 public:
  LayerMask() = default;
  LayerMask(int32_t mask) : m_mask(mask) {}
  int32_t value() const { return m_mask; }
  operator int32_t() const { return m_mask; }

  // The layer of that name, or -1.
  static int NameToLayer(std::string_view layerName);
  // The name of a layer, or "" for an unnamed layer or a number outside 0..31.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static int32_t GetMask(std::initializer_list<std::string_view> layerNames);

 private:
  int32_t m_mask = 0;
};

// Whether a query sees trigger colliders.
BASE_ENUM(QueryTriggerInteraction, int32_t, UseGlobal = 0, Ignore = 1, Collide = 2)

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Ref<Collider> collider;

  // The transform of the collider that was hit (empty without a hit).
  Ref<Transform> transform() const;
  // Where the hit lies in the lightmap of what was hit. There are no lightmaps: the hit
  // point's x and z stand in.
  Vector2 lightmapCoord() const { return Vector2(point.x, point.z); }
};

class Physics {
 public:
  static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
  static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int32_t AllLayers = ~0;

  // Casts a ray from `origin` along `direction` (normalised here; a zero direction hits
  // nothing), at most `maxDistance` long, against the colliders on the layers of `layerMask`.
  // A collider that contains the origin is not hit. With UseGlobal the ray hits trigger
  // colliders, as the engine's default.
  static bool Raycast(
      const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
      int32_t layerMask = DefaultRaycastLayers,
      QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
  // The same, filling `hitInfo` with the nearest hit (left as it was without a hit).
  static bool Raycast(
      const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
      float maxDistance = Mathf::Infinity, int32_t layerMask = DefaultRaycastLayers,
      QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
  // Every hit of the ray, nearest first (one per collider).
  static std::vector<RaycastHit> RaycastAll(
      const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
      int32_t layerMask = DefaultRaycastLayers,
      QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

  // The colliders that touch or overlap the sphere, in creation order. With UseGlobal triggers
  // are included, as for ray casts.
  static std::vector<Ref<Collider>> OverlapSphere(
      const Vector3& position, float radius, int32_t layerMask = AllLayers,
      QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
  // The same into `results` (never past its end); gives how many were written.
  static int OverlapSphereNonAlloc(
      const Vector3& position, float radius, std::span<Ref<Collider>> results,
      int32_t layerMask = AllLayers,
      QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

  // The acceleration of bodies that use gravity; (0, -9.81, 0) at start.
  static Vector3 gravity();
  static void SetGravity(const Vector3& value);

 private:
  template <class F>
  static void ForEachOverlap(const Vector3& position, float radius, int32_t layerMask,
                             QueryTriggerInteraction q, F&& f);
  static std::vector<RaycastHit> CastAll(const Vector3& origin, const Vector3& direction,
                                         float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction queryTriggerInteraction);
};

}  // namespace engine
