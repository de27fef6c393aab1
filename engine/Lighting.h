#pragma once
// Lights, projectors, fog and ambient settings, and lightmaps, as recorded data.

#include <memory>
#include <vector>

#include "base/Enum.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Texture.h"
#include "engine/Vector4.h"

namespace engine {

BASE_ENUM(LightType, int32_t, Spot = 0, Directional = 1, Point = 2, Area = 3)
BASE_ENUM(LightShadows, int32_t, None = 0, Hard = 1, Soft = 2)
BASE_ENUM(LightRenderMode, int32_t, Auto = 0, ForcePixel = 1, ForceVertex = 2)

class Light final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Light, Behaviour)

  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1.0f;
  float shadowBias = 0.05f;
  int32_t cullingMask = ~0;
  LightRenderMode renderMode = LightRenderMode::Auto;
  Ref<Texture> cookie;
};

class Projector final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Projector, Behaviour)

  Ref<Material> material() const { return m_material; }
  void SetMaterial(const Ref<Material>& material);
  // Sets a material the projector owns (a copy made for it).
  void SetMaterial(std::shared_ptr<Material> own);
  float nearClipPlane = 0.1f;
  float farClipPlane = 100.0f;
  float fieldOfView = 60.0f;
  float aspectRatio = 1.0f;
  bool orthographic = false;
  float orthographicSize = 10.0f;
  int32_t ignoreLayers = 0;

 private:
  Ref<Material> m_material;
  std::shared_ptr<Material> m_own;
};

BASE_ENUM(FogMode, int32_t, Linear = 1, Exponential = 2, ExponentialSquared = 3)

// Scene-wide render settings (back to their defaults when the engine is reset).
class RenderSettings {
 public:
  static bool fog;
  static Color fogColor;
  static FogMode fogMode;
  static float fogDensity;
  static float fogStartDistance;
  static float fogEndDistance;
  static Color ambientLight;
  static float ambientIntensity;
  // The ambient light from below (the ground colour of a gradient ambient).
  static Color ambientGroundColor;
  static Ref<Material> skybox;
  static void Reset();
};

struct LightmapData {
  Ref<Texture2D> lightmapColor;
  Ref<Texture2D> lightmapDir;
};

BASE_ENUM(LightmapsMode, int32_t, NonDirectional = 0, CombinedDirectional = 1)

class LightmapSettings {
 public:
  static std::vector<LightmapData> lightmaps;
  static LightmapsMode lightmapsMode;
};

}  // namespace engine
