/*
 * Implements the projector's two ways of taking a material and holds the scene-wide render
 * settings. The settings are static, shared by the whole process until set again or reset.
 */
#include "engine/Lighting.h"

namespace engine {

void Projector::SetMaterial(const Ref<Material>& material) {
  m_material = material;
  // Setting the owned material again keeps ownership; any other material, or none, releases it.
  if (m_own && material.get() != m_own.get()) m_own.reset();
}

// m_own keeps the material alive while m_material refers to it; a null pointer clears both.
void Projector::SetMaterial(std::shared_ptr<Material> own) {
  m_own = std::move(own);
  m_material = m_own ? Ref<Material>(m_own.get()) : Ref<Material>();
}

bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1.0f};
FogMode RenderSettings::fogMode = FogMode::ExponentialSquared;
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0.0f;
float RenderSettings::fogEndDistance = 300.0f;
Color RenderSettings::ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
float RenderSettings::ambientIntensity = 1.0f;
Color RenderSettings::ambientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
Ref<Material> RenderSettings::skybox;

// Repeats the initial values above, so a changed default must be changed in both places. Lightmap
// settings are reset here too.
void RenderSettings::Reset() {
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
  fogMode = FogMode::ExponentialSquared;
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
  ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
  ambientIntensity = 1.0f;
  ambientGroundColor = {0.047f, 0.043f, 0.035f, 1.0f};
  skybox.reset();
  LightmapSettings::lightmaps.clear();
  LightmapSettings::lightmapsMode = LightmapsMode::NonDirectional;
}

std::vector<LightmapData> LightmapSettings::lightmaps;
LightmapsMode LightmapSettings::lightmapsMode = LightmapsMode::NonDirectional;

}  // namespace engine
