#pragma once
// A fresh engine with a small shadow scene: a view camera, and a directional light turned
// toward +x with the shadow collector on its node.

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/RenderTexture.h"
#include "engine/testing/ManualLoop.h"
#include "world/CameraShadows.h"
#include "world/ShadowCollector.h"
#include "world/ShadowController.h"

namespace worldtest {

using LOD = Game::Shadows::ShadowCollector::LOD;
using Skip = Game::Shadows::ShadowCollector::CascadeSkipParams;

inline const std::vector<std::string>& AllShadowKeywords() {
  static const std::vector<std::string> all = {
      "CUSTOM_SHADOWS_SCREEN",     "CUSTOM_SHADOWS_CASCADES_2", "CUSTOM_SHADOWS_CASCADES_3",
      "CUSTOM_SHADOWS_CASCADES_4", "CUSTOM_SHADOW_MAPS_2_0",    "CUSTOM_SHADOW_MAPS_2_01",
      "CUSTOM_SHADOW_MAPS_2_012",  "CUSTOM_SHADOW_MAPS_3",      "CUSTOM_SHADOW_MAPS_3_01",
      "CUSTOM_SHADOW_MAPS_3_12",   "CUSTOM_SHADOW_MAPS_4",      "CUSTOM_SHADOWS_PCF4",
      "CUSTOM_SHADOWS_PCF4_FAR"};
  return all;
}

// The shadow keywords that are on, in the order of AllShadowKeywords.
inline std::vector<std::string> EnabledShadowKeywords() {
  std::vector<std::string> on;
  for (const std::string& k : AllShadowKeywords())
    if (engine::Shader::IsKeywordEnabled(k)) on.push_back(k);
  return on;
}

// The camera on a node of that name, active or not (empty when none).
inline engine::Ref<engine::Camera> CameraNamed(const std::string& name) {
  for (const auto& c : engine::FindObjectsOfType<engine::Camera>(true))
    if (c->gameObject().name() == name) return c;
  return nullptr;
}

class ShadowFixture {
 public:
  ShadowFixture() {
    view = engine::GameObject::Create("View")->AddComponent<engine::Camera>();
    engine::Ref<engine::GameObject> node = engine::GameObject::Create("Sun");
    node->transform().SetEulerAngles(engine::Vector3(0, 90, 0));
    light = node->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    light->shadows = engine::LightShadows::Soft;
    collector = node->AddComponent<Game::Shadows::ShadowCollector>();
    collector->_sceneBoundsMin = engine::Vector3(-10, -5, -20);
    collector->_sceneBoundsMax = engine::Vector3(10, 5, 20);
  }

  static LOD MakeLOD(float r0, float r1, float r2, float r3, int width = 64, int height = 32) {
    LOD lod;
    lod.shadowRange0 = r0;
    lod.shadowRange1 = r1;
    lod.shadowRange2 = r2;
    lod.shadowRange3 = r3;
    lod.shadowMapCascadeWidth = width;
    lod.shadowMapCascadeHeight = height;
    return lod;
  }
  static LOD FourCascades(const Skip& regular = {}) {
    LOD lod = MakeLOD(10, 20, 40, 80);
    lod.cascadeRegularSkipParams = regular;
    return lod;
  }

  // Puts the camera component on the view camera; it activates at the next frame's Start.
  engine::Ref<Game::Shadows::CameraShadows> AddCameraShadows() {
    auto c = view->gameObject().AddComponent<Game::Shadows::CameraShadows>();
    c->defaultShadowCollector = collector;
    loop.Frame();
    return c;
  }

  engine::testing::ManualLoop loop;
  engine::Ref<engine::Camera> view;
  engine::Ref<engine::Light> light;
  engine::Ref<Game::Shadows::ShadowCollector> collector;
};

}  // namespace worldtest
