/*
 * Answers ray and sphere queries by walking the whole collider registry, with no spatial index.
 * Each walk drops colliders by the cheap tests first (queryable, trigger, layer) and only then
 * does the geometry. Order among equals rests on the registry being in creation order: CastAll
 * sorts stably, Raycast keeps the earlier of two equal hits, and the sphere queries report in
 * walking order. The layer names are a fixed table, while gravity is one changeable value for the
 * whole program.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <array>

#include "engine/Collider.h"
#include "engine/Transform.h"
#include "engine/detail/Colliders.h"

namespace engine {

namespace {

constexpr int kStaticLayer = 10;
constexpr int kOtherPlayerLayer = 20;

// Only stored and handed out here; no query reads it.
Vector3 g_gravity(0.0f, -9.81f, 0.0f);

const std::array<std::string_view, 32>& LayerNames() {
  // Built once, on the first call. Slots not set below stay empty, which marks a layer without a
  // name.
  static const std::array<std::string_view, 32> names = [] {
    std::array<std::string_view, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[kStaticLayer] = "Static";
    n[kOtherPlayerLayer] = "other player";
    return n;
  }();
  return names;
}

bool SeesTriggers(QueryTriggerInteraction q) {
  return q != QueryTriggerInteraction::Ignore;  // UseGlobal: ray casts hit triggers
}

// `layer` must be in 0..31, as a larger shift is undefined. The mask is shifted as unsigned, so
// layer 31, the sign bit, works like the others. For DefaultRaycastLayers, layer 2 gives 0 and
// layer 0 gives 1.
bool OnMask(int layer, int32_t mask) {
  return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view layerName) {
  const auto& names = LayerNames();
  // Without the empty test, an empty name would match the first unnamed slot, 3, instead of giving
  // -1.
  for (int i = 0; i < 32; ++i)
    if (!names[i].empty() && names[i] == layerName) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  return std::string(LayerNames()[layer]);
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
  uint32_t mask = 0;
  for (std::string_view name : layerNames) {
    int layer = NameToLayer(name);
    // Skipping -1 also avoids a shift by a negative number. "Water" and "UI" give 16 + 32 = 48.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int32_t>(mask);
}

Ref<Transform> RaycastHit::transform() const {
  // Also true when the collider was destroyed after the hit, so an old hit gives an empty Ref
  // where `collider->` would throw.
  if (!collider) return {};
  return Ref<Transform>(collider->transform());
}

std::vector<RaycastHit> Physics::CastAll(const Vector3& origin, const Vector3& direction,
                                         float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  // Unit length makes `distance` a world distance that can be compared with `maxDistance`; (0, 0,
  // 2) becomes (0, 0, 1).
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0.0f) return hits;
  bool triggers = SeesTriggers(q);
  for (Collider* c : detail::AllColliders()) {
    if (!c->IsQueryable()) continue;
    if (c->isTrigger() && !triggers) continue;
    if (!OnMask(c->gameObject().layer(), layerMask)) continue;
    float distance = 0.0f;
    Vector3 normal;
    if (!c->IntersectRay(origin, d, distance, normal)) continue;
    // A hit at exactly `maxDistance` counts, and the default of infinity lets every distance
    // through.
    if (distance > maxDistance) continue;
    RaycastHit hit;
    hit.point = origin + d * distance;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = Ref<Collider>(c);
    hits.push_back(std::move(hit));
  }
  // The registry is in creation order, so equal distances keep that order.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                      float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction) {
  // The nearest hit without collecting the others; the first made wins a tie.
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0.0f) return false;
  bool triggers = SeesTriggers(queryTriggerInteraction);
  Collider* best = nullptr;
  float bestDistance = 0.0f;
  Vector3 bestNormal;
  for (Collider* c : detail::AllColliders()) {
    if (!c->IsQueryable()) continue;
    if (c->isTrigger() && !triggers) continue;
    if (!OnMask(c->gameObject().layer(), layerMask)) continue;
    float distance = 0.0f;
    Vector3 normal;
    if (!c->IntersectRay(origin, d, distance, normal)) continue;
    if (distance > maxDistance) continue;
    // Strictly nearer replaces, so of two hits at 3.0 the first stays, the same one that
    // RaycastAll puts first. `bestDistance` has no meaning until `best` is set, hence the check on
    // `best`.
    if (best && !(distance < bestDistance)) continue;
    best = c;
    bestDistance = distance;
    bestNormal = normal;
  }
  if (!best) return false;
  // Written only after the walk, so a miss leaves the caller's `hitInfo` untouched and a Ref is
  // made for the winner alone.
  hitInfo.point = origin + d * bestDistance;
  hitInfo.normal = bestNormal;
  hitInfo.distance = bestDistance;
  hitInfo.collider = Ref<Collider>(best);
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction queryTriggerInteraction) {
  return CastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

// Calls `f` for each match until it returns false. `f` runs in the middle of the registry walk, so
// it should only record the collider, not create or destroy any.
template <class F>
void Physics::ForEachOverlap(const Vector3& position, float radius, int32_t layerMask,
                             QueryTriggerInteraction q, F&& f) {
  detail::Shape probe;
  // The sphere is a point with a radius; a negative radius counts as 0, which leaves just the
  // point.
  probe.kind = detail::Shape::Kind::Point;
  probe.a = position;
  probe.radius = Mathf::Max(radius, 0.0f);
  bool triggers = SeesTriggers(q);
  for (Collider* c : detail::AllColliders()) {
    if (!c->IsQueryable()) continue;
    if (c->isTrigger() && !triggers) continue;
    if (!OnMask(c->gameObject().layer(), layerMask)) continue;
    if (!detail::Overlaps(probe, c->WorldShape())) continue;
    if (!f(c)) return;
  }
}

std::vector<Ref<Collider>> Physics::OverlapSphere(const Vector3& position, float radius,
                                                  int32_t layerMask,
                                                  QueryTriggerInteraction queryTriggerInteraction) {
  std::vector<Ref<Collider>> out;
  ForEachOverlap(position, radius, layerMask, queryTriggerInteraction, [&](Collider* c) {
    out.emplace_back(c);
    // Never stops the walk, so all matches are collected.
    return true;
  });
  return out;
}

int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius,
                                   std::span<Ref<Collider>> results, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction) {
  size_t count = 0;
  // The callback writes before it checks for room, so an empty span must not reach it. With room
  // for 2 and three matches, the second write returns false and ends the walk. Entries past the
  // returned count keep their old values.
  if (results.empty()) return 0;
  ForEachOverlap(position, radius, layerMask, queryTriggerInteraction, [&](Collider* c) {
    results[count++] = Ref<Collider>(c);
    return count < results.size();
  });
  return static_cast<int>(count);
}

Vector3 Physics::gravity() {
  return g_gravity;
}

// Takes effect for whoever calls gravity() next; values read earlier are copies and do not change.
void Physics::SetGravity(const Vector3& value) {
  g_gravity = value;
}

}  // namespace engine
