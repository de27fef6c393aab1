/*
 * Passes a lightmap texture and position to the hat's own material, looking the renderer up once
 * and remembering even a failed lookup.
 */
#include "game/HatView.h"

#include "engine/Material.h"

void HatView::SetLightMapColor(const engine::Ref<engine::Texture>& texture, float u, float v) {
  if (!m_rendererTaken) {
    m_renderer = GetComponent<engine::Renderer>();
    m_rendererTaken = true;
  }
  if (!m_renderer) return;
  engine::Ref<engine::Material> material = m_renderer->material();
  if (!material) return;
  material->SetTexture("_LightmapSample", texture);
  material->SetVector("_LightmapUV", engine::Vector4(u, v, 0, 0));
}
