// The shadows' work in each frame: cascade cameras fitted around their slices of the view, the
// skip schedule and its modes, shadow-map targets cleared once per frame, the screen-shadow
// texture with its blur passes, and every temporary handed back.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Renderer.h"
#include "tests/world/ShadowFixture.h"

namespace {

using engine::Camera;
using engine::GL;
using engine::Graphics;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Rect;
using engine::Ref;
using engine::RenderTexture;
using engine::RenderTextureFormat;
using engine::Shader;
using engine::Vector3;
using engine::Vector4;
using Game::Shadows::CameraShadows;
using Game::Shadows::CascadeSkipMode;
using Game::Shadows::ShadowController;
using Game::Shadows::ShadowMapsVariant;
using worldtest::LOD;
using worldtest::Skip;
using ShadowVolume = Game::Shadows::ShadowCollector::ShadowVolume;

constexpr int kCasterLayer = 8;
constexpr int kReceiverLayer = 9;
const char* const kWorld2Shadow[] = {"_World2CustomShadow0", "_World2CustomShadow1",
                                     "_World2CustomShadow2", "_World2CustomShadow3"};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class ShadowFrame : public ::testing::Test, public worldtest::ShadowFixture {
 protected:
  ShadowFrame() {
    view->SetFieldOfView(90);
    view->SetAspect(1);
    view->SetNearClipPlane(1);
    // A ground that receives and a few boxes that cast; nothing is drawn, they only make the
    // scene what the shadows are for.
    auto ground = engine::GameObject::Create("Ground");
    ground->SetLayer(kReceiverLayer);
    ground->AddComponent<engine::MeshRenderer>()->SetBounds(
        engine::Bounds(Vector3(0, -0.5f, 0), Vector3(20, 1, 40)));
    for (int i = 0; i < 3; ++i) {
      auto box = engine::GameObject::Create("Caster" + std::to_string(i));
      box->SetLayer(kCasterLayer);
      box->transform().SetPosition(Vector3(static_cast<float>(2 * i - 2), 1, 5));
      box->AddComponent<engine::MeshRenderer>();
    }
  }

  static LOD FrameLOD(const Skip& regular = {}) {
    LOD lod = FourCascades(regular);
    lod.shadowCastersLayerMask = 1 << kCasterLayer;
    lod.shadowRecieversLayerMask = 1 << kReceiverLayer;
    lod.shadowMapShader = Shader::Register("ShadowMap");
    lod.screenShadowShader = Shader::Register("ScreenShadow");
    lod.screenShadowShaderReplacementTag = "Receiver";
    lod.screenShadowBlurShader = Shader::Register("Blur");
    lod.screenShadowHorizDownScale = 1;
    lod.screenShadowVertDownScale = 2;
    lod.screenShadowBlurPassIndex0 = -2;
    lod.screenShadowBlurPassIndex1 = -2;
    return lod;
  }

  // One pass of the engine's camera step: every enabled camera by depth, with its hooks.
  static void RenderCameras() { Camera::RenderAll(); }
};

// ---------------------------------------------------------------------------------------------
// Fitting

struct FitCase {
  const char* what;
  Vector3 lightEuler;
  Vector3 viewPosition;
  Vector3 viewEuler;
  Vector3 boundsMin;
  Vector3 boundsMax;
  ShadowVolume correction;
  ShadowVolume box;  // light space, worked by hand
  Vector3 position;
  float far;
  float size;
  float aspect;
};

TEST_F(ShadowFrame, FitsCascadeZeroAroundItsSliceOfTheView) {
  // One cascade from the near plane 1 to 2 of a 90-degree square view. Looking down +z from the
  // origin its corners are (+-1, +-1, 1) and (+-2, +-2, 2). The light looking down +x has
  // light space x = -z, y = y, z = x - 1, so the slice spans x -2..-1, y -2..2, z -3..1; the
  // default scene box spans x -20..20, y -5..5, z -11..9. The camera sits at
  // right * (left + hw) + up * (bottom + hh) + forward * near with right (0, 0, -1), up
  // (0, 1, 0), forward (1, 0, 0).
  const Vector3 sideways(0, 90, 0);
  const Vector3 down(90, 0, 0);
  const Vector3 o(0, 0, 0);
  const Vector3 wideMin(-10, -5, -20), wideMax(10, 5, 20);
  const FitCase cases[] = {
      {"the slice as it is",
       sideways,
       o,
       o,
       wideMin,
       wideMax,
       {0, 0, 0, 0, 0, 0},
       {-2, -1, -2, 2, -3, 1},
       {-3, 0, 1.5f},
       4,
       2,
       0.25f},
      {"corrections widen every side",
       sideways,
       o,
       o,
       wideMin,
       wideMax,
       {-1, 2, -0.5f, 0.5f, -1, 3},
       {-3, 1, -2.5f, 2.5f, -4, 4},
       {-4, 0, 1},
       8,
       2.5f,
       0.8f},
      // Scene x -1.75..5, y -1.5..10, z -2..9: the larger value wins on the left, bottom and
      // near sides, even against corrections that push further out.
      {"the scene clamps left, bottom and near",
       sideways,
       o,
       o,
       Vector3(-1, -1.5f, -5),
       Vector3(10, 10, 1.75f),
       {-5, 0, -5, 0, -5, 0},
       {-1.75f, -1, -1.5f, 2, -2, 1},
       {-2, 0.25f, 1.375f},
       3,
       1.75f,
       0.375f / 1.75f},
      // Scene x -10..-1.25, y -10..1, z -11..0.5: the smaller value wins on the other sides.
      {"the scene clamps right, top and far",
       sideways,
       o,
       o,
       Vector3(-10, -10, 1.25f),
       Vector3(1.5f, 1, 10),
       {0, 5, 0, 5, 0, 5},
       {-2, -1.25f, -2, 1, -3, 0.5f},
       {-3, -0.5f, 1.625f},
       3.5f,
       1.5f,
       0.25f},
      // From (0, 0, 3) looking down +x the corners are (1, +-1, 2..4) and (2, +-2, 1..5).
      {"a view turned toward the light",
       sideways,
       Vector3(0, 0, 3),
       Vector3(0, 90, 0),
       wideMin,
       wideMax,
       {0, 0, 0, 0, 0, 0},
       {-5, -1, -2, 2, 0, 1},
       {0, 0, 3},
       1,
       2,
       1},
      // Looking straight down: right (1, 0, 0), up (0, 0, 1), forward (0, -1, 0); light space
      // x = x, y = z, z = -y - 1.
      {"a light from above",
       down,
       o,
       o,
       wideMin,
       wideMax,
       {0, 0, 0, 0, 0, 0},
       {-2, 2, 1, 2, -3, 1},
       {0, 3, 1.5f},
       4,
       0.5f,
       4},
  };
  for (const FitCase& fc : cases) {
    SCOPED_TRACE(fc.what);
    light->transform().SetEulerAngles(fc.lightEuler);
    view->transform().SetPositionAndRotation(fc.viewPosition, Quaternion::Euler(fc.viewEuler));
    collector->_sceneBoundsMin = fc.boundsMin;
    collector->_sceneBoundsMax = fc.boundsMax;
    LOD lod = MakeLOD(2, 2, 2, 2);
    lod.shadowVolumeCorrection0 = fc.correction;
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    Ref<Camera> camera = c.shadowMapCamera(0);
    camera->Render();

    ExpectNear(camera->transform().position(), fc.position);
    EXPECT_NEAR(camera->farClipPlane(), fc.far, 1e-4f);
    EXPECT_NEAR(camera->orthographicSize(), fc.size, 1e-4f);
    EXPECT_NEAR(camera->aspect(), fc.aspect, 1e-4f);
    EXPECT_EQ(camera->nearClipPlane(), 0.0f);
    // The fitted box's corners reach the corners of the cascade's place in its texture (the
    // whole texture here), depth 0 to 1.
    const Matrix4x4 toShadow = Shader::GetGlobalMatrix("_World2CustomShadow0");
    const Vector3 r = c.lightRight(), u = c.lightUp(), f = c.lightForward();
    const ShadowVolume& b = fc.box;
    ExpectNear(toShadow.MultiplyPoint(r * b.left + u * b.bottom + f * b.near), Vector3(0, 0, 0));
    ExpectNear(toShadow.MultiplyPoint(r * b.right + u * b.top + f * b.far), Vector3(1, 1, 1));
    c.Destroy();
  }
}

TEST_F(ShadowFrame, FitsEachCascadeWithItsOwnSliceCorrectionAndPlace) {
  // Two cascades sharing one 2W x H texture: cascade 0 from 1 to 2 in the left half, cascade 1
  // from 2 to 4 in the right half. Cascade 1's corners (+-2, +-2, 2) and (+-4, +-4, 4) span
  // light space x -4..-2, y -4..4, z -5..3; its own correction gives x -3.5..-1.5, z -4..2, and
  // the scene keeps y within -5..5.
  LOD lod = MakeLOD(2, 4, 4, 4);
  lod.shadowVolumeCorrection0 = {0, 0, 0, 0, 0, 0};
  lod.shadowVolumeCorrection1 = {0.5f, 0.5f, 0, 0, 1, -1};
  collector->_lods = {lod};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  ASSERT_EQ(c.lods()[0].shadowMapsVariant, ShadowMapsVariant::One);
  c.shadowMapCamera(0)->Render();

  Ref<Camera> second = c.shadowMapCamera(1);
  ExpectNear(second->transform().position(), Vector3(-4, 0, 2.5f));
  EXPECT_NEAR(second->farClipPlane(), 6.0f, 1e-4f);
  EXPECT_NEAR(second->orthographicSize(), 4.0f, 1e-4f);
  EXPECT_NEAR(second->aspect(), 0.25f, 1e-4f);
  const Matrix4x4 toShadow1 = Shader::GetGlobalMatrix("_World2CustomShadow1");
  ExpectNear(toShadow1.MultiplyPoint(Vector3(-4, -4, 3.5f)), Vector3(0.5f, 0, 0));
  ExpectNear(toShadow1.MultiplyPoint(Vector3(2, 4, 1.5f)), Vector3(1, 1, 1));
  // Cascade 0 as in the plain case, in the left half.
  const Matrix4x4 toShadow0 = Shader::GetGlobalMatrix("_World2CustomShadow0");
  ExpectNear(toShadow0.MultiplyPoint(Vector3(-3, -2, 2)), Vector3(0, 0, 0));
  ExpectNear(toShadow0.MultiplyPoint(Vector3(1, 2, 1)), Vector3(0.5f, 1, 1));
  c.Destroy();
}

// ---------------------------------------------------------------------------------------------
// The skip schedule

struct ScheduleCase {
  const char* what;
  float ranges[4];
  Skip regular;
  // Per cascade 1, 2, 3 in use, at each pre-cull of camera 0: 'F' fitted, '-' switched off.
  std::vector<std::string> cascades;
};

TEST_F(ShadowFrame, ScheduleOfCascadesOneToThree) {
  const ScheduleCase cases[] = {
      // Counter 1 at 0 with count 2: fitted (counter 2), off twice (1, then 0), fitted again.
      {"counts 2", {10, 20, 40, 80}, {2, 2, 2, 0, 0}, {"F--F--F", "F--F--F", "F--F--F"}},
      {"counts 1, 2, 3", {10, 20, 40, 80}, {1, 2, 3, 0, 0}, {"F-F-F-F", "F--F--F", "F---F--"}},
      // Entering the schedule puts counter 1 at -(1 + 2) = -3, counter 2 at -3 + 1 and counter
      // 3 at -3 + 2: each is fitted until its counter passes 0.
      {"offsets", {10, 20, 40, 80}, {2, 2, 2, 1, 2}, {"FF-F--F", "FF--F--", "F-F--F-"}},
      // Offset 2 of -4 puts counter 1 at 4 and counter 2 at 0; counter 3 at 4 passes count 3
      // and drops to 1.
      {"offsets wrap", {10, 20, 40, 80}, {1, 2, 3, -4, 0}, {"----F-F", "F--F--F", "-F---F-"}},
      // Offset 3 moves counter 1 (and so counter 2) even when cascade 3 is not in use.
      {"three cascades", {10, 20, 40, 40}, {1, 1, 5, 0, 3}, {"FFFF-F-", "FFFF-F-"}},
      {"two cascades, count 0", {10, 20, 20, 20}, {0, 5, 5, 0, 0}, {"FFFFFFF"}},
      {"one cascade schedules nothing", {10, 10, 20, 40}, {2, 2, 2, 1, 1}, {}},
  };
  for (const ScheduleCase& sc : cases) {
    SCOPED_TRACE(sc.what);
    LOD lod = MakeLOD(sc.ranges[0], sc.ranges[1], sc.ranges[2], sc.ranges[3]);
    lod.cascadeRegularSkipParams = sc.regular;
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    const int inUse = static_cast<int>(sc.cascades.size());
    ASSERT_EQ(c.lods()[0].cascadeCount, inUse + 1);
    for (int k = inUse + 1; k < 4; ++k) EXPECT_FALSE(c.shadowMapCamera(k)) << k;
    const int counters[] = {c.cascadeSkipCounter(1), c.cascadeSkipCounter(2),
                            c.cascadeSkipCounter(3)};

    std::vector<std::string> seen(static_cast<size_t>(inUse));
    const size_t steps = inUse > 0 ? sc.cascades[0].size() : 4;
    for (size_t step = 0; step < steps; ++step) {
      for (const char* name : kWorld2Shadow) Shader::SetGlobalMatrix(name, Matrix4x4::zero());
      c.shadowMapCamera(0)->Render();
      EXPECT_NE(Shader::GetGlobalMatrix("_World2CustomShadow0"), Matrix4x4::zero());
      for (int k = 1; k <= inUse; ++k) {
        const bool fitted = Shader::GetGlobalMatrix(kWorld2Shadow[k]) != Matrix4x4::zero();
        const bool on = c.shadowMapCamera(k)->enabled();
        seen[k - 1] += fitted && on ? 'F' : (!fitted && !on ? '-' : '?');
      }
      // The screen-shadow pass switches the skipped cameras on again for the next frame.
      c.screenShadowCamera()->Render();
      for (int k = 1; k <= inUse; ++k) EXPECT_TRUE(c.shadowMapCamera(k)->enabled()) << k;
    }
    EXPECT_EQ(seen, sc.cascades);
    if (inUse == 0) {
      EXPECT_EQ(c.cascadeSkipCounter(1), counters[0]);
      EXPECT_EQ(c.cascadeSkipCounter(2), counters[1]);
      EXPECT_EQ(c.cascadeSkipCounter(3), counters[2]);
      // A whole frame renders camera 0, the screen-shadow camera and the view, nothing else.
      const int before0 = c.shadowMapCamera(0)->renderCount();
      const int beforeScreen = c.screenShadowCamera()->renderCount();
      RenderCameras();
      EXPECT_EQ(c.shadowMapCamera(0)->renderCount(), before0 + 1);
      EXPECT_EQ(c.screenShadowCamera()->renderCount(), beforeScreen + 1);
      std::vector<Ref<Camera>> expected = {c.shadowMapCamera(0), c.screenShadowCamera(), view};
      EXPECT_EQ(Camera::allCameras(), expected);
    }
    c.Destroy();
    loop.Frame();  // the camera nodes go at the end of the frame
  }
}

// ---------------------------------------------------------------------------------------------
// Skip modes

LOD ModeLOD(float fast, float ultraFast) {
  LOD lod = worldtest::ShadowFixture::FourCascades({1, 1, 1, 0, 0});
  lod.fastCameraRotationSpeed = fast;
  lod.ultraFastCameraRotationSpeed = ultraFast;
  lod.cascadeFastSkipParams = {2, 2, 2, 0, 0};
  lod.cascadeUltraFastSkipParams = {3, 3, 3, 0, 0};
  return lod;
}

struct ModeCase {
  const char* what;
  float fast;             // degrees per frame; 0 switches the modes off
  Vector3 turn;           // the view's turn before the last pre-cull, Euler degrees
  CascadeSkipMode first;  // after the first pre-cull, from no stored direction (dot product 0)
  CascadeSkipMode mode;   // after the turn
  int count1;             // count 1 of that mode's schedule
};

TEST_F(ShadowFrame, ModeByTheViewsTurnBetweenPreCulls) {
  // Thresholds 30 and 60 degrees, kept as their cosines. A dot product not below cos 30 keeps
  // the Regular schedule; below cos 60 the Fast one, between the two the UltraFast one.
  using M = CascadeSkipMode;
  const ModeCase cases[] = {
      {"a still view", 30, {0, 0, 0}, M::Fast, M::Regular, 1},
      {"29 degrees", 30, {0, 29, 0}, M::Fast, M::Regular, 1},
      {"31 degrees", 30, {0, 31, 0}, M::Fast, M::UltraFast, 3},
      {"59 degrees", 30, {0, 59, 0}, M::Fast, M::UltraFast, 3},
      {"61 degrees", 30, {0, 61, 0}, M::Fast, M::Fast, 2},
      {"a half turn", 30, {0, 180, 0}, M::Fast, M::Fast, 2},
      {"45 degrees up", 30, {-45, 0, 0}, M::Fast, M::UltraFast, 3},
      {"a roll is no turn", 30, {0, 0, 90}, M::Fast, M::Regular, 1},
      {"thresholds off", 0, {0, 180, 0}, M::Regular, M::Regular, 1},
  };
  for (const ModeCase& mc : cases) {
    SCOPED_TRACE(mc.what);
    view->transform().SetPositionAndRotation(Vector3(0, 1, 0), Quaternion::identity());
    collector->_lods = {ModeLOD(mc.fast, 60)};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    Ref<Camera> first = c.shadowMapCamera(0);
    first->Render();
    EXPECT_EQ(c.currentCascadeSkipMode(), mc.first);
    first->Render();  // unchanged: dot product 1
    EXPECT_EQ(c.currentCascadeSkipMode(), M::Regular);
    view->transform().SetRotation(Quaternion::Euler(mc.turn));
    first->Render();
    EXPECT_EQ(c.currentCascadeSkipMode(), mc.mode);
    EXPECT_EQ(c.cascadeSkipCount(1), mc.count1);
    c.Destroy();
  }
}

TEST_F(ShadowFrame, EnteringAModeRephasesCascadesTwoAndThree) {
  // Regular (2, 2, 2, 0, 0), Fast (3, 2, 2, 1, 3). Each step: the mode after the pre-cull, the
  // counters after its schedule, and the cascades fitted.
  LOD lod = ModeLOD(30, 60);
  lod.cascadeRegularSkipParams = {2, 2, 2, 0, 0};
  lod.cascadeFastSkipParams = {3, 2, 2, 1, 3};
  collector->_lods = {lod};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  ASSERT_EQ(c.cascadeSkipCounter(1), 0);
  struct Step {
    const char* what;
    CascadeSkipMode mode;
    int counters[3];
    const char* fitted;
  } steps[] = {
      // No stored direction: Fast. Counter 2 = 0 + 1; counter 3 = 0 + 3, over count 2, so 1.
      // Then cascade 1 is fitted (0 + 3), cascades 2 and 3 skipped.
      {"into Fast", CascadeSkipMode::Fast, {3, 0, 0}, "F--"},
      // Still: Regular again. Counters 2 and 3 = 3 + 0, over count 2, so 1; all skipped.
      {"back to Regular", CascadeSkipMode::Regular, {2, 0, 0}, "---"},
      // Regular stays: nothing is re-entered, the counters only step.
      {"Regular kept", CascadeSkipMode::Regular, {1, 2, 2}, "-FF"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (const char* name : kWorld2Shadow) Shader::SetGlobalMatrix(name, Matrix4x4::zero());
    c.shadowMapCamera(0)->Render();
    EXPECT_EQ(c.currentCascadeSkipMode(), s.mode);
    EXPECT_EQ(c.cascadeSkipCounter(1), s.counters[0]);
    EXPECT_EQ(c.cascadeSkipCounter(2), s.counters[1]);
    EXPECT_EQ(c.cascadeSkipCounter(3), s.counters[2]);
    std::string fitted;
    for (int k = 1; k < 4; ++k)
      fitted += Shader::GetGlobalMatrix(kWorld2Shadow[k]) != Matrix4x4::zero() ? 'F' : '-';
    EXPECT_EQ(fitted, s.fitted);
    c.screenShadowCamera()->Render();
  }
  c.Destroy();
}

// ---------------------------------------------------------------------------------------------
// Targets and clears

// What each shadow-map camera found as it began to render: the target current after its
// pre-cull ("T<n>", the n-th distinct texture) and whether that pre-cull cleared it ("c"),
// over the whole texture.
class TargetRecorder {
 public:
  explicit TargetRecorder(const ShadowController& c) : m_c(c), m_clears(GL::clearCount()) {
    m_token = Camera::onPreCull().Add([this](Camera& camera) { Seen(camera); });
  }
  ~TargetRecorder() { Camera::onPreCull().Remove(m_token); }
  TargetRecorder(const TargetRecorder&) = delete;
  TargetRecorder& operator=(const TargetRecorder&) = delete;

  std::string TakeFrame() { return std::exchange(m_frame, std::string()); }

 private:
  void Seen(Camera& camera) {
    for (int k = 0; k < 4; ++k) {
      if (!(m_c.shadowMapCamera(k) == &camera)) continue;
      std::vector<Ref<RenderTexture>> distinct;
      for (int j = 0; j < 4; ++j) {
        Ref<RenderTexture> t = m_c.shadowMapTexture(j);
        if (t && std::find(distinct.begin(), distinct.end(), t) == distinct.end())
          distinct.push_back(t);
      }
      const Ref<RenderTexture> active = RenderTexture::active();
      const auto at = std::find(distinct.begin(), distinct.end(), active);
      const bool cleared = GL::clearCount() != m_clears;
      m_clears = GL::clearCount();
      if (!m_frame.empty()) m_frame += ' ';
      m_frame += std::to_string(k) + ":T" +
                 (at == distinct.end() ? std::string("?") : std::to_string(at - distinct.begin()));
      if (cleared) {
        m_frame += 'c';
        EXPECT_EQ(GL::viewport(), Rect(0, 0, static_cast<float>(active->width()),
                                       static_cast<float>(active->height())));
      }
    }
  }

  const ShadowController& m_c;
  int m_clears;
  std::string m_frame;
  base::Event<Camera&>::Token m_token = 0;
};

struct ClearCase {
  const char* what;
  Skip regular;
  ShadowMapsVariant variant;
  std::vector<std::string> frames;
};

TEST_F(ShadowFrame, SharedTexturesAreClearedOncePerFrame) {
  using V = ShadowMapsVariant;
  const ClearCase cases[] = {
      // T0 holds every cascade: cleared by camera 0 alone.
      {"one texture", {0, 0, 0, 0, 0}, V::One, {"0:T0c 1:T0 2:T0 3:T0", "0:T0c 1:T0 2:T0 3:T0"}},
      // T1 holds cascades 1 to 3, all drawn every other frame.
      {"Two0",
       {1, 1, 1, 0, 0},
       V::Two0,
       {"0:T0c 1:T1c 2:T1 3:T1", "0:T0c", "0:T0c 1:T1c 2:T1 3:T1"}},
      // T1 holds cascades 1 and 2; T2 holds cascade 3, drawn every third frame.
      {"Three12",
       {1, 1, 2, 0, 0},
       V::Three12,
       {"0:T0c 1:T1c 2:T1 3:T2c", "0:T0c", "0:T0c 1:T1c 2:T1", "0:T0c 3:T2c"}},
  };
  for (const ClearCase& cc : cases) {
    SCOPED_TRACE(cc.what);
    collector->_lods = {FrameLOD(cc.regular)};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    ASSERT_EQ(c.lods()[0].shadowMapsVariant, cc.variant);
    TargetRecorder recorder(c);
    std::vector<std::string> frames;
    for (size_t f = 0; f < cc.frames.size(); ++f) {
      RenderCameras();
      frames.push_back(recorder.TakeFrame());
      EXPECT_FALSE(RenderTexture::active());
    }
    EXPECT_EQ(frames, cc.frames);
    c.Destroy();
    loop.Frame();
  }
}

// ---------------------------------------------------------------------------------------------
// The screen-shadow texture and its blur

struct TextureSeen {
  int width = 0;
  int height = 0;
  int depth = -1;
  RenderTextureFormat format = RenderTextureFormat::Default;
  bool operator==(const TextureSeen&) const = default;
};

TextureSeen Describe(const Ref<RenderTexture>& t) {
  if (!t) return {};
  EXPECT_EQ(t->filterMode(), engine::FilterMode::Bilinear);
  return {t->width(), t->height(), t->depth(), t->format()};
}

std::ostream& operator<<(std::ostream& os, const TextureSeen& t) {
  return os << t.width << "x" << t.height << " depth " << t.depth << " "
            << base::EnumName(t.format);
}

// What the screen-shadow camera drew into and what the view camera found published.
class ScreenRecorder {
 public:
  ScreenRecorder(const ShadowController& c, const Ref<Camera>& view) : m_c(c), m_view(view) {
    m_token = Camera::onPreRender().Add([this](Camera& camera) { Seen(camera); });
  }
  ~ScreenRecorder() { Camera::onPreRender().Remove(m_token); }
  ScreenRecorder(const ScreenRecorder&) = delete;
  ScreenRecorder& operator=(const ScreenRecorder&) = delete;

  TextureSeen screenTarget;
  Ref<RenderTexture> screenTargetRef;
  Ref<engine::Texture> published;
  bool targetCurrentAtView = true;
  int temporariesAtView = -1;

 private:
  void Seen(Camera& camera) {
    if (m_c.screenShadowCamera() == &camera) {
      screenTargetRef = camera.targetTexture();
      screenTarget = Describe(screenTargetRef);
    } else if (m_view == &camera) {
      published = Shader::GetGlobalTexture("_CustomScreenShadow");
      targetCurrentAtView = static_cast<bool>(RenderTexture::active());
      temporariesAtView = RenderTexture::temporaryInUseCount();
    }
  }

  const ShadowController& m_c;
  Ref<Camera> m_view;
  base::Event<Camera&>::Token m_token = 0;
};

struct BlitSeen {
  TextureSeen dest;
  int pass;
};

struct BlurCase {
  const char* what;
  int pass0;
  int pass1;
  bool blurShader;
  RenderTextureFormat screenFormat;
  std::vector<BlitSeen> blits;
  Vector4 params;  // "_Params" on the blur material after the frame, when it blurred
};

TEST_F(ShadowFrame, ScreenShadowAndBlurTexturesByPassIndices) {
  // The view is 1920 x 1080 pixels; the screen texture is shifted by 1 and 2 (960 x 270), the
  // first blur pass by 1 and 0 more (480 x 270), the second by 0 and 1 (480 x 135). Formats:
  // two-channel half floats between passes, one 8-bit channel for the finished texture.
  using F = RenderTextureFormat;
  engine::SystemInfo::SetRenderTextureFormatSupport(F::RGHalf, true);
  engine::SystemInfo::SetRenderTextureFormatSupport(F::R8, true);
  const Vector4 params0(1, 2, 3, 4), params1(5, 6, 7, 8);
  const BlurCase cases[] = {
      {"no blur", -2, -2, true, F::R8, {}, {}},
      {"the second pass needs the first", -2, 0, true, F::R8, {}, {}},
      {"once with every pass", -1, -2, true, F::RGHalf, {{{480, 270, 0, F::R8}, -1}}, params0},
      {"two passes",
       0,
       1,
       true,
       F::RGHalf,
       {{{480, 270, 0, F::RGHalf}, 0}, {{480, 135, 0, F::R8}, 1}},
       params1},
      {"twice with every pass",
       -1,
       -1,
       true,
       F::RGHalf,
       {{{480, 270, 0, F::RGHalf}, -1}, {{480, 135, 0, F::R8}, -1}},
       params1},
      // Without a blur shader there is no material: the pass copies into its texture.
      {"no blur shader", -1, -2, false, F::RGHalf, {{{480, 270, 0, F::R8}, -1}}, {}},
  };
  for (const BlurCase& bc : cases) {
    SCOPED_TRACE(bc.what);
    LOD lod = FrameLOD();
    lod.screenShadowBlurPassIndex0 = bc.pass0;
    lod.screenShadowBlurPassIndex1 = bc.pass1;
    lod.screenShadowBlurHorizDownScale0 = 1;
    lod.screenShadowBlurVertDownScale0 = 0;
    lod.screenShadowBlurParams0 = params0;
    lod.screenShadowBlurHorizDownScale1 = 0;
    lod.screenShadowBlurVertDownScale1 = 1;
    lod.screenShadowBlurParams1 = params1;
    if (!bc.blurShader) lod.screenShadowBlurShader = nullptr;
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    ScreenRecorder recorder(c, view);
    Graphics::ClearRecords();
    const int inUse = RenderTexture::temporaryInUseCount();
    RenderCameras();

    EXPECT_EQ(recorder.screenTarget, (TextureSeen{960, 270, 16, bc.screenFormat}));
    const auto& blits = Graphics::blits();
    ASSERT_EQ(blits.size(), bc.blits.size());
    Ref<engine::Texture> source = recorder.screenTargetRef;
    for (size_t i = 0; i < blits.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(blits[i].source, source);
      EXPECT_EQ(Describe(blits[i].dest), bc.blits[i].dest);
      EXPECT_EQ(blits[i].pass, bc.blits[i].pass);
      EXPECT_EQ(blits[i].material, c.screenShadowBlurMaterial());
      source = blits[i].dest;
    }
    if (!blits.empty() && bc.blurShader) {
      EXPECT_EQ(c.screenShadowBlurMaterial()->GetVector("_Params"), bc.params);
    }
    // The view renders with the last texture, which alone is still taken, and no target.
    EXPECT_EQ(recorder.published, source);
    EXPECT_FALSE(recorder.targetCurrentAtView);
    EXPECT_EQ(recorder.temporariesAtView, inUse + 1);
    // Afterwards it is handed back and unpublished.
    EXPECT_FALSE(Shader::GetGlobalTexture("_CustomScreenShadow"));
    EXPECT_FALSE(c.screenShadowTexture());
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), inUse);
    c.Destroy();
    loop.Frame();
  }
}

TEST_F(ShadowFrame, ScreenShadowCameraFollowsTheView) {
  LOD lod = FrameLOD();
  lod.shadowCascadeCenters = Vector4(9, 9, 9, 9);
  collector->_lods = {lod};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  Ref<Camera> screen = c.screenShadowCamera();
  view->transform().SetPositionAndRotation(Vector3(4, 5, 6), Quaternion::Euler(10, 45, 0));
  view->SetFieldOfView(40);
  screen->SetReplacementShader(Shader::Register("Other"), "Other");
  Shader::SetGlobalVector("_ShadowCascadeCenters", Vector4());
  Shader::SetGlobalVector("_ShadowCascadeSqHalfSizes", Vector4());
  RenderCameras();

  ExpectNear(screen->transform().position(), Vector3(4, 5, 6));
  EXPECT_EQ(screen->transform().rotation(), Quaternion::Euler(10, 45, 0));
  EXPECT_EQ(screen->fieldOfView(), 40.0f);
  EXPECT_EQ(screen->replacementShader(), Shader::Find("ScreenShadow"));
  EXPECT_EQ(screen->replacementTag(), "Receiver");
  EXPECT_EQ(screen->lastRenderShader(), Shader::Find("ScreenShadow"));
  // The cascade centres and sizes worked out for the view's lens at set-up.
  EXPECT_EQ(Shader::GetGlobalVector("_ShadowCascadeCenters"), c.lods()[0].shadowCascadeCenters);
  EXPECT_NE(c.lods()[0].shadowCascadeCenters, Vector4(9, 9, 9, 9));
  EXPECT_EQ(Shader::GetGlobalVector("_ShadowCascadeSqHalfSizes"),
            c.lods()[0].shadowCascadeSqHalfSizes);
  c.Destroy();
}

TEST_F(ShadowFrame, LongRunThroughTheComponentReusesEveryTexture) {
  // The camera component renders camera 0 and the screen-shadow camera itself besides the
  // engine's pass; four cascades with both blur passes, a view turning 3 degrees a frame.
  LOD lod = FrameLOD({1, 2, 3, 0, 0});
  lod.screenShadowBlurPassIndex0 = 0;
  lod.screenShadowBlurPassIndex1 = 1;
  lod.screenShadowBlurHorizDownScale0 = 1;
  lod.screenShadowBlurVertDownScale1 = 1;
  collector->_lods = {lod};
  Ref<CameraShadows> shadows = AddCameraShadows();
  ScreenRecorder recorder(*shadows->shadowController(), view);
  int created = -1;
  for (int frame = 0; frame < 240; ++frame) {
    view->transform().SetEulerAngles(Vector3(0, 3.0f * static_cast<float>(frame), 0));
    recorder.published = nullptr;
    loop.Frame();
    ASSERT_TRUE(recorder.published) << frame;
    EXPECT_EQ(recorder.temporariesAtView, 1) << frame;
    EXPECT_FALSE(Shader::GetGlobalTexture("_CustomScreenShadow")) << frame;
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 0) << frame;
    if (frame == 2) created = RenderTexture::createdCount();
  }
  EXPECT_EQ(RenderTexture::createdCount(), created);
}

}  // namespace
