#include "engine/Physics.h"

#include <algorithm>
#include <array>

#include "engine/Collider.h"
#include "engine/Transform.h"
#include "engine/detail/Colliders.h"

namespace engine {

namespace {

constexpr int kStaticLayer = 10;

const std::array<std::string_view, 32>& LayerNames() {
  static const std::array<std::string_view, 32> names = [] {
    std::array<std::string_view, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[kStaticLayer] = "Static";
    return n;
  }();
  return names;
}

bool SeesTriggers(QueryTriggerInteraction q) {
  return q != QueryTriggerInteraction::Ignore;  // UseGlobal: ray casts hit triggers
}

bool OnMask(int layer, int32_t mask) {
  return ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view layerName) {
  const auto& names = LayerNames();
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
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int32_t>(mask);
}

Ref<Transform> RaycastHit::transform() const {
  if (!collider) return {};
  return Ref<Transform>(collider->transform());
}

std::vector<RaycastHit> Physics::CastAll(const Vector3& origin, const Vector3& direction,
                                         float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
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
  std::vector<RaycastHit> hits =
      CastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
  if (hits.empty()) return false;
  hitInfo = std::move(hits.front());
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int32_t layerMask,
                                            QueryTriggerInteraction queryTriggerInteraction) {
  return CastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

}  // namespace engine
