#pragma once
// A hat or mask model worn on a vehicle model's head slot.

#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

class HatView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(HatView, engine::MonoBehaviour)

  bool m_isHat = false;
  bool m_isMask = false;
  engine::Ref<engine::Sprite> m_icon;

  // Takes (and keeps) the object's renderer on first use; when there is one, its material gets
  // the texture "_LightmapSample" and the vector "_LightmapUV" = (u, v, 0, 0).
  void SetLightMapColor(const engine::Ref<engine::Texture>& texture, float u, float v);

 private:
  bool m_rendererTaken = false;
  engine::Ref<engine::Renderer> m_renderer;
};
