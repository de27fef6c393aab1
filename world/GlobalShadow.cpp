/*
 * Computes a world-to-texture matrix once per shadow render and carries it, with the texture, into
 * the materials of objects inside shadow zones. A zone's trigger callbacks notify the receivers;
 * the receiver base keeps its zones in order of entry and hands the current one's values to
 * SetShadow, and each derived class decides which materials are written. Values are fetched from
 * the zone only on entering or leaving, so a texture swapped in between reaches a receiver at its
 * next such event.
 */
#include "world/GlobalShadow.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"

namespace {

constexpr const char* kShadowMap = "_GlobalShadowMap";
constexpr const char* kShadowMtx = "_GlobalShadowMtx";

}  // namespace

engine::Matrix4x4 GlobalShadowRender::CalculateUVProjectionMatrix(const engine::Camera& camera) {
  const float size = camera.orthographicSize();
  const float depth = camera.farClipPlane() - camera.nearClipPlane();
  engine::Matrix4x4 projection = engine::Matrix4x4::identity();
  // Both axes use the same size, so the map covers a square. With size 10, a camera-space x of 5
  // becomes 0.5 here and 0.5 * 0.5 + 0.5 = 0.75 in the texture.
  projection.m00 = 1.0f / size;
  projection.m11 = 1.0f / size;
  projection.m22 = -2.0f / depth;
  const engine::Matrix4x4 toTexture =
      engine::Matrix4x4::TRS(engine::Vector3(0.5f, 0.5f, 0.5f), engine::Quaternion::identity(),
                             engine::Vector3(0.5f, 0.5f, 0.5f));
  return toTexture * projection;
}

engine::Matrix4x4 GlobalShadowRender::CalcShadowMatrix() const {
  const engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>();
  // Applied right to left: world to camera first, then camera to texture. The camera must sit on
  // this same object.
  return CalculateUVProjectionMatrix(*camera) * camera->worldToCameraMatrix();
}

void GlobalShadowRender::Awake() {
  // Freezes the camera's position at this moment into the matrix; moving the camera later does not
  // update it.
  m_shadowMatrix = CalcShadowMatrix();
}

engine::Matrix4x4 GlobalShadowTrigger::GetShadowMatrix() const {
  if (!m_shadowRender) return engine::Matrix4x4::identity();
  return m_shadowRender->shadowMatrix();
}

engine::Ref<engine::Texture> GlobalShadowTrigger::GetShadowTexture() const {
  if (!m_shadowRender) return {};
  return m_shadowRender->shadowTexture();
}

void GlobalShadowTrigger::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& root = other.transform().root().gameObject();
  for (const auto& receiver : root.GetComponents<IGlobalShadowReceiver>())
    if (receiver) receiver->OnShadowTriggerEnter(*this);
}

void GlobalShadowTrigger::OnTriggerExit(engine::Collider& other) {
  engine::GameObject& root = other.transform().root().gameObject();
  for (const auto& receiver : root.GetComponents<IGlobalShadowReceiver>())
    if (receiver) receiver->OnShadowTriggerExit(*this);
}

void GlobalShadowReceiverBase::Awake() {
  ReadPropertyIds();
}

void GlobalShadowReceiverBase::ReadPropertyIds() {
  m_globalShadowMapPropID = engine::Shader::PropertyToID(kShadowMap);
  m_globalShadowMtxPropID = engine::Shader::PropertyToID(kShadowMtx);
}

void GlobalShadowReceiverBase::DropDestroyedZones() {
  // A zone destroyed while the object was inside it sends no exit.
  std::erase_if(m_shadowTriggers, [](const engine::Ref<GlobalShadowTrigger>& z) { return !z; });
}

void GlobalShadowReceiverBase::OnShadowTriggerEnter(GlobalShadowTrigger& zone) {
  DropDestroyedZones();
  // A zone may be listed more than once, when several colliders of one object enter it; each exit
  // then takes out one entry.
  m_shadowTriggers.emplace_back(zone);
  Apply(m_shadowTriggers.back());
}

void GlobalShadowReceiverBase::OnShadowTriggerExit(GlobalShadowTrigger& zone) {
  DropDestroyedZones();
  const auto listed = std::find(m_shadowTriggers.begin(), m_shadowTriggers.end(), &zone);
  // An exit without a recorded entry changes nothing.
  if (listed == m_shadowTriggers.end()) return;
  // With zones [A, B], leaving B applies index 2 - 2 = 0, which is A, and then pops B. Leaving A
  // only erases it, since the materials already hold B's values.
  if (m_shadowTriggers.back() == &zone) {
    const size_t count = m_shadowTriggers.size();
    Apply(count > 1 ? m_shadowTriggers[count - 2] : engine::Ref<GlobalShadowTrigger>());
    m_shadowTriggers.pop_back();
  } else {
    m_shadowTriggers.erase(listed);
  }
}

void GlobalShadowReceiverBase::Apply(const engine::Ref<GlobalShadowTrigger>& zone) {
  if (zone)
    SetShadow(zone->GetShadowMatrix(), zone->GetShadowTexture());
  else
    SetShadow(engine::Matrix4x4::identity(), {});
}

void GlobalShadowReceiverBase::Write(engine::Material& material, const engine::Matrix4x4& matrix,
                                     const engine::Ref<engine::Texture>& texture) {
  // -1 marks ids not read yet, so a write that comes before Awake still gets them.
  if (m_globalShadowMapPropID == -1 || m_globalShadowMtxPropID == -1) ReadPropertyIds();
  material.SetMatrix(m_globalShadowMtxPropID, matrix);
  material.SetTexture(m_globalShadowMapPropID, texture);
}

void GlobalShadowReceiver::CollectMaterials() {
  m_materials.clear();
  // These are shared materials: a write shows on everything that uses the same one. A material
  // used by two renderers is listed twice and simply written twice.
  for (const auto& renderer : GetComponentsInChildren<engine::Renderer>(true))
    for (const engine::Ref<engine::Material>& material : renderer->sharedMaterials())
      if (material && material->HasProperty(kShadowMap)) m_materials.push_back(material);
  // Set even when nothing matched, so the hierarchy is not searched again at each zone change.
  // Renderers added later need another CollectMaterials call.
  m_materialsCollected = true;
}

void GlobalShadowReceiver::SetShadow(const engine::Matrix4x4& matrix,
                                     const engine::Ref<engine::Texture>& texture) {
  if (!m_materialsCollected) CollectMaterials();
  for (const engine::Ref<engine::Material>& material : m_materials)
    if (material) Write(*material, matrix, texture);
}

void GlobalShadowProjectorReceiver::SetShadow(const engine::Matrix4x4& matrix,
                                              const engine::Ref<engine::Texture>& texture) {
  if (!m_material) {
    const engine::Ref<engine::Projector> projector =
        GetComponentInChildren<engine::Projector>(true);
    // Nothing is remembered here, so the next zone change tries again.
    if (!projector || !projector->material()) return;
    std::shared_ptr<engine::Material> copy = engine::Material::Copy(*projector->material());
    // Taken before the move below, which leaves `copy` empty.
    m_material = engine::Ref<engine::Material>(copy.get());
    projector->SetMaterial(std::move(copy));
  }
  Write(*m_material, matrix, texture);
}
