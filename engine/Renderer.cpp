/*
 * Keeps a renderer's material slots and answers queries on visibility, bounds and materials. The
 * shared getters return the slots as they stand, so once material() has swapped in a copy,
 * sharedMaterial() returns that copy too. The instance getters go through Own, where the flag
 * written by the setters decides whether to copy.
 */
#include "engine/Renderer.h"

namespace engine {

Renderer::Renderer() = default;

bool Renderer::isVisible() const {
  if (m_visibleOverride) return *m_visibleOverride;
  return m_enabled && gameObject().activeInHierarchy();
}

Bounds Renderer::bounds() const {
  if (m_bounds) return *m_bounds;
  return Bounds(transform().position(), Vector3::zero());
}

Ref<Material> Renderer::sharedMaterial() const {
  return m_slots.empty() ? Ref<Material>() : m_slots.front().material;
}

void Renderer::SetSharedMaterial(const Ref<Material>& material) {
  if (m_slots.empty()) m_slots.emplace_back();
  m_slots.front() = Slot{material, false};
}

std::vector<Ref<Material>> Renderer::sharedMaterials() const {
  std::vector<Ref<Material>> out;
  out.reserve(m_slots.size());
  for (const Slot& slot : m_slots) out.push_back(slot.material);
  return out;
}

void Renderer::SetSharedMaterials(const std::vector<Ref<Material>>& materials) {
  m_slots.clear();
  for (const Ref<Material>& m : materials) m_slots.push_back(Slot{m, false});
}

// The null test comes first, so an empty slot marked as own still gives an empty Ref. A shared
// "Wood" becomes "Wood (Instance)".
Ref<Material> Renderer::Own(Slot& slot) {
  Material* shared = slot.material.get();
  if (!shared) return Ref<Material>();
  if (slot.own) return slot.material;
  auto instance = Material::Copy(*shared);
  instance->SetName(shared->name() + " (Instance)");
  // The slot's Ref is made from a raw pointer, so this list owns the copy, even after another
  // material replaces it in the slot.
  m_instances.push_back(instance);
  slot = Slot{Ref<Material>(instance.get()), true};
  return slot.material;
}

Ref<Material> Renderer::material() {
  return m_slots.empty() ? Ref<Material>() : Own(m_slots.front());
}

void Renderer::SetMaterial(const Ref<Material>& material) {
  if (m_slots.empty()) m_slots.emplace_back();
  m_slots.front() = Slot{material, true};
}

std::vector<Ref<Material>> Renderer::materials() {
  std::vector<Ref<Material>> out;
  out.reserve(m_slots.size());
  for (Slot& slot : m_slots) out.push_back(Own(slot));
  return out;
}

void Renderer::SetMaterials(const std::vector<Ref<Material>>& materials) {
  m_slots.clear();
  for (const Ref<Material>& m : materials) m_slots.push_back(Slot{m, true});
}

}  // namespace engine
