/*
 * Walks a scene subtree to record, set or restore layers, and builds a ray cast on those three
 * steps. Cast records and moves each ignored subtree in turn, casts, then restores from the
 * records on both the normal and the failing path. Records are keyed by transform address, so the
 * objects must stay alive and keep their children until the restore is done.
 */
#include "foundation/Layers.h"

#include "base/Failure.h"

void Layers::CollectLayersInfo(const engine::GameObject& obj, LayersInfo& layersInfo) {
  const engine::Transform& t = obj.transform();
  layersInfo[&t] = obj.layer();
  for (int i = 0; i < t.childCount(); ++i)
    CollectLayersInfo(t.GetChild(i).gameObject(), layersInfo);
}

void Layers::SetLayerReqursive(engine::GameObject& obj, int32_t iLayerId) {
  obj.SetLayer(iLayerId);
  engine::Transform& t = obj.transform();
  for (int i = 0; i < t.childCount(); ++i) SetLayerReqursive(t.GetChild(i).gameObject(), iLayerId);
}

void Layers::SetLayerReqursive(engine::GameObject& obj, const LayersInfo& layersInfo) {
  engine::Transform& t = obj.transform();
  auto it = layersInfo.find(&t);
  // Parents are set before their children, so objects visited before the throw already have their
  // recorded layer. A child added after the recording ends up here.
  if (it == layersInfo.end()) throw base::KeyNotFound("No layer was recorded for " + obj.name());
  obj.SetLayer(it->second);
  for (int i = 0; i < t.childCount(); ++i)
    SetLayerReqursive(t.GetChild(i).gameObject(), layersInfo);
}

bool Raycast::Cast(const engine::Vector3& vFrom, const engine::Vector3& vTo,
                   engine::RaycastHit& hitInfo, engine::GameObject& ignoreObject) {
  return Cast(vFrom, vTo, hitInfo, std::vector<engine::GameObject*>{&ignoreObject});
}

bool Raycast::Cast(const engine::Vector3& vFrom, const engine::Vector3& vTo,
                   engine::RaycastHit& hitInfo,
                   const std::vector<engine::GameObject*>& ignoreObjects) {
  for (const engine::GameObject* obj : ignoreObjects)
    if (!obj) throw base::NullReference();
  std::vector<LayersInfo> records(ignoreObjects.size());
  size_t moved = 0;
  // Put back in reverse order: a subtree inside an earlier one recorded layer 31 for the shared
  // part, which the earlier record then corrects.
  auto restore = [&] {
    // If A on layer 5 holds B, also on 5, and both are listed, B's record says 31. B is set to 31
    // first, then A's record puts both on 5.
    for (size_t i = moved; i-- > 0;) Layers::SetLayerReqursive(*ignoreObjects[i], records[i]);
  };
  bool hit = false;
  try {
    for (size_t i = 0; i < ignoreObjects.size(); ++i) {
      Layers::CollectLayersInfo(*ignoreObjects[i], records[i]);
      Layers::SetLayerReqursive(*ignoreObjects[i], IgnoredLayerId);
      // Counted only once its record is complete, since restoring from a partly filled record
      // would throw.
      moved = i + 1;
    }
    engine::Vector3 delta = vTo - vFrom;
    hit = engine::Physics::Raycast(vFrom, delta.normalized(), hitInfo, delta.magnitude(),
                                   IgnoredMask);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return hit;
}
