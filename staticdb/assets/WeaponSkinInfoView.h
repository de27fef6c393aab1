#pragma once
// The view of a weapon look, the component at the root of a look's view template: the renderers
// that wear the look's material, the material itself and the field of view of the look preview's
// camera.

#include <vector>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"

namespace Core::Weapon {

class WeaponSkinInfoView : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<engine::Renderer>> m_skinComponents;
  engine::Ref<engine::Material> m_material;
  float m_cameraFov = 30.0f;

  BASE_DERIVED_MEMBERS(WeaponSkinInfoView, engine::MonoBehaviour, m_skinComponents, m_material,
                       m_cameraFov)

  // Puts m_material on every renderer of m_skinComponents (renderers that are gone are passed
  // over).
  void Init();
};

}  // namespace Core::Weapon
