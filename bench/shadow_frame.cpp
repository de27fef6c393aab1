// One frame of a battle-like scene (a ground, 16 shadow casters in a ring, a directional light)
// seen by a view camera that keeps turning, at 1, 3 and 6 degrees per frame in turn: with the
// custom shadows at four cascades (each on its own re-render schedule, switching schedules as
// the turn speeds up) and both blur passes, against the same frame with the camera's
// CameraShadows component disabled. Each iteration is one Loop::Frame, timed alone; the
// counters give the median and 99th percentile frame times of each, and for the custom shadows
// their ratio to those of the frames without (the median over that benchmark's runs). Every
// repetition also checks that the engine's count of created render textures stays where it was
// after the first frames: shadow maps and temporaries are reused, nothing piles up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/FrameStats.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/Loop.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/testing/ManualLoop.h"
#include "world/CameraShadows.h"
#include "world/ShadowCollector.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using Game::Shadows::CameraShadows;
using Game::Shadows::ShadowCollector;

constexpr int kCasterLayer = 8;
constexpr int kReceiverLayer = 9;
constexpr int kCasters = 16;
constexpr int kWarmUpFrames = 8;
constexpr int kFrames = 20000;
constexpr float kStep = 1.0f / 60.0f;

ShadowCollector::LOD FourCascadesWithBlur() {
  ShadowCollector::LOD lod;
  lod.shadowRange0 = 10;
  lod.shadowRange1 = 25;
  lod.shadowRange2 = 50;
  lod.shadowRange3 = 100;
  // Four schedules that differ: four textures, one per cascade.
  lod.cascadeRegularSkipParams = {1, 2, 3, 0, 1};
  lod.cascadeFastSkipParams = {2, 3, 4, 1, 2};
  lod.cascadeUltraFastSkipParams = {3, 4, 5, 1, 2};
  lod.fastCameraRotationSpeed = 2;
  lod.ultraFastCameraRotationSpeed = 5;
  lod.shadowVolumeCorrection0 = {-1, 1, -1, 1, -20, 1};
  lod.shadowVolumeCorrection1 = {-1, 1, -1, 1, -20, 1};
  lod.shadowVolumeCorrection2 = {-2, 2, -2, 2, -20, 2};
  lod.shadowVolumeCorrection3 = {-2, 2, -2, 2, -20, 2};
  lod.shadowMapCascadeWidth = 1024;
  lod.shadowMapCascadeHeight = 1024;
  lod.shadowMapShader = engine::Shader::Register("Shadows/ShadowMap");
  lod.shadowMapShaderReplacementTag = "RenderType";
  lod.shadowBias = 0.002f;
  lod.shadowCastersLayerMask = 1 << kCasterLayer;
  lod.shadowRecieversLayerMask = 1 << kReceiverLayer;
  lod.screenShadowShader = engine::Shader::Register("Shadows/ScreenShadow");
  lod.screenShadowShaderReplacementTag = "RenderType";
  lod.screenShadowHorizDownScale = 1;
  lod.screenShadowVertDownScale = 1;
  lod.screenShadowBlurShader = engine::Shader::Register("Shadows/Blur");
  lod.screenShadowBlurPassIndex0 = 0;
  lod.screenShadowBlurHorizDownScale0 = 1;
  lod.screenShadowBlurVertDownScale0 = 1;
  lod.screenShadowBlurParams0 = engine::Vector4(1, 0, 0, 0);
  lod.screenShadowBlurPassIndex1 = 1;
  lod.screenShadowBlurParams1 = engine::Vector4(0, 1, 0, 0);
  lod.pcfMode = Game::Shadows::PCFMode::PCF4;
  lod.shadowColor = engine::Color(0, 0, 0, 0.6f);
  return lod;
}

// The scene in a fresh headless engine, one frame run.
class ShadowScene {
 public:
  explicit ShadowScene(bool customShadows) {
    Ref<GameObject> ground = GameObject::Create("Ground");
    ground->SetLayer(kReceiverLayer);
    ground->AddComponent<engine::MeshRenderer>()->SetBounds(
        engine::Bounds(Vector3(0, -0.5f, 0), Vector3(80, 1, 80)));
    for (int i = 0; i < kCasters; ++i) {
      Ref<GameObject> caster = GameObject::Create("Caster" + std::to_string(i));
      caster->SetLayer(kCasterLayer);
      const float a = static_cast<float>(i) * (6.2831853f / kCasters);
      caster->transform().SetPosition(Vector3(12.0f * std::cos(a), 1.5f, 12.0f * std::sin(a)));
      caster->AddComponent<engine::MeshRenderer>()->SetBounds(
          engine::Bounds(caster->transform().position(), Vector3(2, 3, 2)));
    }

    Ref<GameObject> sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles(Vector3(50, 30, 0));
    Ref<engine::Light> light = sun->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    light->shadows = engine::LightShadows::Soft;
    Ref<ShadowCollector> collector = sun->AddComponent<ShadowCollector>();
    collector->_lods = {FourCascadesWithBlur()};
    collector->_sceneBoundsMin = Vector3(-40, -1, -40);
    collector->_sceneBoundsMax = Vector3(40, 10, 40);

    Ref<GameObject> eye = GameObject::Create("View");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition(Vector3(0, 6, 0));
    m_view = eye->AddComponent<Camera>();
    m_view->SetFieldOfView(60);
    m_view->SetNearClipPlane(0.3f);
    m_view->SetFarClipPlane(300);
    m_shadows = eye->AddComponent<CameraShadows>();
    m_shadows->defaultShadowCollector = collector;
    // Disabled before its start, the component never sets anything up.
    if (!customShadows) m_shadows->SetEnabled(false);
    Frame();
  }

  bool ShadowsActive() const {
    return m_shadows->shadowController() && m_shadows->shadowController()->currentLODIndex() == 0;
  }

  // Turns the view a little (1, 3 or 6 degrees, 40 frames each) and runs one frame; gives its
  // time in seconds, the turn left out.
  double Frame() {
    static constexpr float kTurns[] = {1, 3, 6};
    m_yaw += kTurns[(m_frame++ / 40) % 3];
    if (m_yaw >= 360.0f) m_yaw -= 360.0f;
    m_view->transform().SetEulerAngles(Vector3(15, m_yaw, 0));
    const auto start = std::chrono::steady_clock::now();
    engine::Loop::Frame(kStep);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
  }

 private:
  engine::testing::ManualLoop m_loop;
  Ref<Camera> m_view;
  Ref<CameraShadows> m_shadows;
  float m_yaw = 0.0f;
  int m_frame = 0;
};

// Every run of the frames so far, for the measured runs' ratios.
frame_stats::BaselineRatios g_ratios;

void RunFrames(benchmark::State& state, bool customShadows) {
  ShadowScene scene(customShadows);
  for (int i = 0; i < kWarmUpFrames; ++i) scene.Frame();
  if (scene.ShadowsActive() != customShadows) {
    state.SkipWithError("the custom shadows are not in the state asked for");
    return;
  }
  const int created = engine::RenderTexture::createdCount();
  std::vector<double> samples;
  samples.reserve(kFrames);
  for (auto _ : state) {
    const double seconds = scene.Frame();
    state.SetIterationTime(seconds);
    samples.push_back(seconds);
  }
  const int grown = engine::RenderTexture::createdCount() - created;
  if (grown != 0 || engine::RenderTexture::temporaryInUseCount() != 0) {
    state.SkipWithError("render textures pile up over the run");
    return;
  }
  g_ratios.Report(state, samples, !customShadows);
  state.counters["render_textures"] = engine::RenderTexture::createdCount();
}

void BM_Frame_ShadowsDisabled(benchmark::State& state) {
  RunFrames(state, false);
}

void BM_Frame_CustomShadows(benchmark::State& state) {
  RunFrames(state, true);
}

// The baseline first, so that each run of the custom shadows has one to compare with.
BENCHMARK(BM_Frame_ShadowsDisabled)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_Frame_CustomShadows)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace
