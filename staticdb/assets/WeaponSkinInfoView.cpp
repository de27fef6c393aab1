/*
 * Gives one shared material to each renderer still present in the list.
 */
#include "staticdb/assets/WeaponSkinInfoView.h"

namespace Core::Weapon {

void WeaponSkinInfoView::Init() {
  for (const engine::Ref<engine::Renderer>& renderer : m_skinComponents)
    if (renderer) renderer->SetMaterial(m_material);
}

}  // namespace Core::Weapon
