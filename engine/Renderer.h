#pragma once
// Renderers as recorded data: a component that shows its object with a list of material slots.
// Nothing is drawn; the materials, the enabled flag and the shadow settings can be read back.
//
// Each slot holds a material that may be shared with other renderers. Reading `material` (or
// `materials`) gives the renderer's own instance of a slot: the first read of a shared slot makes
// a copy named "<name> (Instance)", owned by the renderer, and puts it in the slot, so changes to
// it show on this renderer only; later reads give the same instance. A material assigned through
// `SetMaterial` (or `SetMaterials`) counts as the renderer's own and is not copied; one assigned
// through `SetSharedMaterial` (or `SetSharedMaterials`) is shared.

#include <memory>
#include <vector>

#include <optional>

#include "engine/Bounds.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Vector4.h"

namespace engine {

class Renderer : public Component {
 public:
  BASE_DERIVED_MEMBERS(Renderer, Component)

  // A disabled renderer shows nothing; switching it takes no callbacks.
  bool enabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  bool castShadows() const { return m_castShadows; }
  void SetCastShadows(bool value) { m_castShadows = value; }
  bool receiveShadows() const { return m_receiveShadows; }
  void SetReceiveShadows(bool value) { m_receiveShadows = value; }

  // The lightmap it reads (-1: none) and its scale and offset in it.
  int lightmapIndex() const { return m_lightmapIndex; }
  void SetLightmapIndex(int index) { m_lightmapIndex = index; }
  Vector4 lightmapScaleOffset() const { return m_lightmapScaleOffset; }
  void SetLightmapScaleOffset(const Vector4& v) { m_lightmapScaleOffset = v; }
  // Seen by a camera: enabled on an active object, unless a test sets it.
  bool isVisible() const;
  void SetIsVisibleForTest(std::optional<bool> visible) { m_visibleOverride = visible; }
  // The world box: set by the scene or a test, else a point at the object's position.
  Bounds bounds() const;
  void SetBounds(const Bounds& b) { m_bounds = b; }
  int sortingOrder() const { return m_sortingOrder; }
  void SetSortingOrder(int order) { m_sortingOrder = order; }

  // The material of the first slot (an empty Ref when there is none), as it is.
  Ref<Material> sharedMaterial() const;
  // Puts the material in the first slot (making one when there is none), shared.
  void SetSharedMaterial(const Ref<Material>& material);
  std::vector<Ref<Material>> sharedMaterials() const;
  void SetSharedMaterials(const std::vector<Ref<Material>>& materials);

  // The renderer's own instance of the first slot; an empty Ref when the slot holds none.
  Ref<Material> material();
  // Puts the material in the first slot (making one when there is none) as the renderer's own.
  void SetMaterial(const Ref<Material>& material);
  std::vector<Ref<Material>> materials();
  void SetMaterials(const std::vector<Ref<Material>>& materials);

 protected:
  Renderer();
  bool ReceivesFrameCalls() const override { return false; }

 private:
  struct Slot {
    Ref<Material> material;
    bool own = false;  // the renderer's own: an instance it made or a material set as its own
  };
  Ref<Material> Own(Slot& slot);

  std::vector<Slot> m_slots;
  // The instances this renderer made; they live as long as the renderer's memory (until the end
  // of the frame in which it is destroyed).
  std::vector<std::shared_ptr<Material>> m_instances;
  bool m_enabled = true;
  int m_lightmapIndex = -1;
  Vector4 m_lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
  std::optional<bool> m_visibleOverride;
  std::optional<Bounds> m_bounds;
  int m_sortingOrder = 0;
  bool m_castShadows = true;
  bool m_receiveShadows = true;
};

class MeshRenderer final : public Renderer {
 public:
  BASE_DERIVED_MEMBERS(MeshRenderer, Renderer)
  MeshRenderer() = default;
};

class SkinnedMeshRenderer final : public Renderer {
 public:
  BASE_DERIVED_MEMBERS(SkinnedMeshRenderer, Renderer)
  SkinnedMeshRenderer() = default;
};

}  // namespace engine
