// The custom shadows through the camera component: set-up, cameras and globals, levels of
// detail that tear everything down, the view camera cleared, disabling and destroying, format
// support and the blur material.

#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "tests/world/ShadowFixture.h"

namespace {

using engine::Camera;
using engine::Ref;
using engine::RenderTexture;
using engine::RenderTextureFormat;
using engine::Shader;
using engine::Vector3;
using Game::Shadows::CameraShadows;
using Game::Shadows::ShadowController;
using worldtest::CameraNamed;
using worldtest::LOD;

// The first four are indexed by cascade; the last one renders the screen-space shadows.
const char* const kCameraNames[] = {"ShadowMapCamera0", "ShadowMapCamera1", "ShadowMapCamera2",
                                    "ShadowMapCamera3", "ScreenShadowMapCamera"};

class ShadowLife : public ::testing::Test, public worldtest::ShadowFixture {
 protected:
  // Counts the listeners before a test has made a controller. The checks compare against these
  // numbers, so listeners that were there already do no harm.
  ShadowLife() {
    preCullBaseline = static_cast<int>(Camera::onPreCull().Count());
    postRenderBaseline = static_cast<int>(Camera::onPostRender().Count());
  }

  // A level with everything filled in. Skips 1, 2, 3 give each cascade its own texture, and the
  // two shaders, tags and layer masks differ, so a mix-up between shadow-map and screen-shadow
  // settings shows.
  LOD FullLOD() {
    LOD lod = FourCascades({1, 2, 3, 0, 0});
    lod.shadowMapShader = Shader::Register("ShadowMap");
    lod.shadowMapShaderReplacementTag = "RenderType";
    lod.screenShadowShader = Shader::Register("ScreenShadow");
    lod.screenShadowShaderReplacementTag = "Receiver";
    lod.screenShadowBlurShader = Shader::Register("Blur");
    lod.shadowCastersLayerMask = 0x11;
    lod.shadowRecieversLayerMask = 0x22;
    return lod;
  }

  // Exactly one listener more on each event; a second registration after a repeated set-up would
  // fail as well.
  bool Hooked() const {
    return static_cast<int>(Camera::onPreCull().Count()) == preCullBaseline + 1 &&
           static_cast<int>(Camera::onPostRender().Count()) == postRenderBaseline + 1;
  }
  bool Unhooked() const {
    return static_cast<int>(Camera::onPreCull().Count()) == preCullBaseline &&
           static_cast<int>(Camera::onPostRender().Count()) == postRenderBaseline;
  }
  // The state after a controller is destroyed, or was never set up. After a destruction a frame
  // has to run first, because the camera nodes go only at its end.
  void ExpectNothingLeft() {
    for (const char* name : kCameraNames) EXPECT_FALSE(CameraNamed(name)) << name;
    for (int t = 0; t < 4; ++t)
      EXPECT_FALSE(Shader::GetGlobalTexture("_CustomShadowMap" + std::to_string(t))) << t;
    EXPECT_FALSE(Shader::GetGlobalTexture("_CustomScreenShadow"));
    EXPECT_FALSE(Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"));
    EXPECT_TRUE(Unhooked());
  }

  int preCullBaseline = 0;
  int postRenderBaseline = 0;
};

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// Follows one set-up from the component down: light, keywords, screen camera, shadow-map cameras,
// light-space volume and the renders of a second frame. The view camera gets unusual values
// beforehand, so that copying them can be seen.
TEST_F(ShadowLife, SetUpAtStart) {
  view->SetFieldOfView(50);
  view->SetNearClipPlane(0.5f);
  view->transform().SetPosition(Vector3(1, 2, 3));
  collector->_lods = {FullLOD()};
  Ref<CameraShadows> shadows = AddCameraShadows();
  ASSERT_TRUE(shadows->shadowController());
  ShadowController& c = *shadows->shadowController();
  EXPECT_EQ(c.GetViewCamera(), view);
  EXPECT_EQ(c.currentLODIndex(), 0);
  // The light's own shadows are off while the custom ones run; teardown sets them to Hard.
  EXPECT_EQ(light->shadows, engine::LightShadows::None);
  EXPECT_TRUE(Hooked());
  // One keyword switches the feature on, one gives the number of cascades and one the number of
  // textures. The last two agree here only because no cascades share a texture.
  EXPECT_EQ(worldtest::EnabledShadowKeywords(),
            (std::vector<std::string>{"CUSTOM_SHADOWS_SCREEN", "CUSTOM_SHADOWS_CASCADES_4",
                                      "CUSTOM_SHADOW_MAPS_4"}));

  Ref<Camera> screen = CameraNamed("ScreenShadowMapCamera");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen, c.screenShadowCamera());
  EXPECT_EQ(screen->fieldOfView(), 50.0f);
  EXPECT_EQ(screen->nearClipPlane(), 0.5f);
  ExpectNear(screen->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(screen->cullingMask(), 0x22);
  EXPECT_EQ(screen->farClipPlane(), 80.0f);
  EXPECT_EQ(screen->replacementShader(), Shader::Find("ScreenShadow"));
  EXPECT_EQ(screen->replacementTag(), "Receiver");
  EXPECT_EQ(screen->clearFlags(), engine::CameraClearFlags::SolidColor);
  EXPECT_EQ(screen->backgroundColor(), engine::Color::white());
  EXPECT_EQ(screen->depth(), -1.0f);
  EXPECT_TRUE(screen->enabled());

  // The frame's renders have fitted each camera's place, size, aspect and far plane since.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Ref<Camera> m = c.shadowMapCamera(k);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->eventMask(), 0);
    EXPECT_EQ(m->clearFlags(), engine::CameraClearFlags::Nothing);
    EXPECT_TRUE(m->orthographic());
    EXPECT_EQ(m->nearClipPlane(), 0.0f);
    // Each camera looks along the light, which points down +x.
    ExpectNear(m->transform().forward(), Vector3(1, 0, 0));
    EXPECT_EQ(m->cullingMask(), 0x11);
    EXPECT_EQ(m->replacementShader(), Shader::Find("ShadowMap"));
    EXPECT_EQ(m->replacementTag(), "RenderType");
  }
  // The light looks down +x: right is -z, up is +y.
  ExpectNear(c.lightRight(), Vector3(0, 0, -1));
  ExpectNear(c.lightUp(), Vector3(0, 1, 0));
  ExpectNear(c.lightForward(), Vector3(1, 0, 0));
  // Light space: x = -z, y = y, z = x - 1 (orthographic depth 0..2 to -1..1).
  const auto& v = c.sceneShadowVolume();
  EXPECT_NEAR(v.left, -20.0f, 1e-4f);
  EXPECT_NEAR(v.right, 20.0f, 1e-4f);
  EXPECT_NEAR(v.bottom, -5.0f, 1e-4f);
  EXPECT_NEAR(v.top, 5.0f, 1e-4f);
  EXPECT_NEAR(v.near, -11.0f, 1e-4f);
  EXPECT_NEAR(v.far, 9.0f, 1e-4f);
  // Traced by hand: x = -5 from z, y = 4 unchanged, z = 3 - 1 = 2.
  Vector3 p = c.shadowMapBaseViewProjectionMatrix().MultiplyPoint(Vector3(3, 4, 5));
  ExpectNear(p, Vector3(-5, 4, 2));

  // Each frame the component renders camera 0 and the screen-shadow camera once more. The skip
  // schedule steps at both renders of camera 0: of the counters (1, 2, 3) left at (0, 1, 2) by
  // the first frame, cascade 1 is fitted at the component's render and skipped at the engine's,
  // cascade 2 skipped and then fitted, cascade 3 skipped twice.
  int r0 = c.shadowMapCamera(0)->renderCount();
  int r1 = c.shadowMapCamera(1)->renderCount();
  int r2 = c.shadowMapCamera(2)->renderCount();
  int r3 = c.shadowMapCamera(3)->renderCount();
  int rs = screen->renderCount();
  loop.Frame();
  EXPECT_EQ(c.shadowMapCamera(0)->renderCount() - r0, 2);
  // A counter at 0 fits its cascade and starts over; otherwise it drops by one and the cascade is
  // skipped. The engine's step comes last and decides whether the camera draws, so cascade 1,
  // fitted only at the first step, adds no render.
  EXPECT_EQ(c.shadowMapCamera(1)->renderCount() - r1, 0);
  EXPECT_EQ(c.shadowMapCamera(2)->renderCount() - r2, 1);
  EXPECT_EQ(c.shadowMapCamera(3)->renderCount() - r3, 0);
  EXPECT_EQ(screen->renderCount() - rs, 2);

  {
    // Before any render each camera has the common set-up: size 1, aspect 1, far 2, at the
    // origin.
    ShadowController unrendered(*collector);
    unrendered.SetViewCamera(view, light);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      Ref<Camera> m = unrendered.shadowMapCamera(k);
      ASSERT_TRUE(m);
      EXPECT_EQ(m->orthographicSize(), 1.0f);
      EXPECT_EQ(m->aspect(), 1.0f);
      EXPECT_EQ(m->farClipPlane(), 2.0f);
      ExpectNear(m->transform().position(), Vector3::zero());
    }
    unrendered.Destroy();
  }
}

// Switching to a level whose first range is 0.01 or less, the limit included, ends the shadows but
// keeps the cameras for a later return.
TEST_F(ShadowLife, RangeOfAHundredthOrLessTearsDown) {
  LOD off = FullLOD();
  off.shadowRange0 = 0.01f;
  collector->_lods = {FullLOD(), off};
  Ref<CameraShadows> shadows = AddCameraShadows();
  ShadowController& c = *shadows->shadowController();
  Ref<RenderTexture> map = c.shadowMapTexture(0);
  ASSERT_TRUE(map);
  auto screenTexture = RenderTexture::Create("Screen", 4, 4, 0);
  // Put in place by hand so that the teardown has a screen texture to remove from the globals.
  Shader::SetGlobalTexture("_CustomScreenShadow", Ref<engine::Texture>(screenTexture.get()));

  c.SetLOD(1);
  EXPECT_EQ(light->shadows, engine::LightShadows::Hard);
  // The index becomes the number of levels, here 2, to say that no level is active; it is not the
  // 1 that was asked for.
  EXPECT_EQ(c.currentLODIndex(), 2);
  EXPECT_FALSE(map);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(c.shadowMapTexture(k)) << k;
  for (const char* name : kCameraNames) {
    // Unlike after Destroy, the cameras still exist and are only switched off, while the textures
    // are gone.
    ASSERT_TRUE(CameraNamed(name)) << name;
    EXPECT_FALSE(CameraNamed(name)->enabled()) << name;
  }
  EXPECT_FALSE(Shader::GetGlobalTexture("_CustomScreenShadow"));
  EXPECT_FALSE(Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"));
  EXPECT_TRUE(Unhooked());

  // Back to LOD 0: the same cameras are switched on again.
  Ref<Camera> first = CameraNamed("ShadowMapCamera0");
  // Only the level is given again, so the controller has to keep its view camera and light through
  // the teardown.
  c.SetLOD(0);
  EXPECT_EQ(c.shadowMapCamera(0), first);
  EXPECT_TRUE(first->enabled());
  EXPECT_TRUE(CameraNamed("ScreenShadowMapCamera")->enabled());
  EXPECT_TRUE(Hooked());
  EXPECT_EQ(light->shadows, engine::LightShadows::None);
}

TEST_F(ShadowLife, UnusableFirstLODSetsNothingUp) {
  LOD off = FullLOD();
  off.shadowRange0 = 0.005f;
  collector->_lods = {off};
  // Starts from None so that the Hard expected below must have been written, even though no
  // shadows were ever set up.
  light->shadows = engine::LightShadows::None;
  Ref<CameraShadows> shadows = AddCameraShadows();
  EXPECT_EQ(shadows->shadowController()->currentLODIndex(), 1);
  EXPECT_EQ(light->shadows, engine::LightShadows::Hard);
  // An absolute count, so it relies on the counter starting at zero for the test.
  EXPECT_EQ(RenderTexture::createdCount(), 0);
  ExpectNothingLeft();
}

// Covers setting the same camera twice, clearing a camera that is not the current one, clearing
// the current one and setting it again.
TEST_F(ShadowLife, ClearViewCamera) {
  LOD lod = FullLOD();
  lod.fastCameraRotationSpeed = 60;
  collector->_lods = {lod};
  Ref<CameraShadows> shadows = AddCameraShadows();
  ShadowController& c = *shadows->shadowController();
  const int created = RenderTexture::createdCount();
  c.SetViewCamera(view, light);  // unchanged: nothing happens
  EXPECT_EQ(RenderTexture::createdCount(), created);
  // Set-up replaces the angle in the level by its cosine. Converting again would take 0.5 as
  // degrees and give about 0.99996, so this also shows that the repeated call did no work.
  EXPECT_FLOAT_EQ(c.lods()[0].fastCameraRotationSpeed, 0.5f);  // cos 60 degrees, once
  Ref<Camera> other = engine::GameObject::Create("Other")->AddComponent<Camera>();
  // Clearing with a camera other than the current one is ignored.
  c.ClearViewCamera(other);
  EXPECT_EQ(c.GetViewCamera(), view);
  EXPECT_EQ(c.currentLODIndex(), 0);

  c.ClearViewCamera(view);
  EXPECT_FALSE(c.GetViewCamera());
  // With one level, index 1 means that none is active.
  EXPECT_EQ(c.currentLODIndex(), 1);
  EXPECT_FALSE(c.shadowMapTexture(0));
  EXPECT_FALSE(c.shadowMapCamera(0)->enabled());
  EXPECT_FALSE(c.screenShadowCamera()->enabled());
  EXPECT_FALSE(Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"));
  EXPECT_TRUE(Unhooked());

  // Setting the camera again chooses level 0 by itself, without a call to SetLOD.
  c.SetViewCamera(view, light);
  EXPECT_EQ(c.currentLODIndex(), 0);
  EXPECT_TRUE(c.shadowMapCamera(0)->enabled());
  EXPECT_TRUE(Hooked());
}

// Disabling drops the whole controller, so enabling has to build a new one; destroying the
// component must clean up just as fully.
TEST_F(ShadowLife, DisablingEnablingAndDestroying) {
  collector->_lods = {FullLOD()};
  Ref<CameraShadows> shadows = AddCameraShadows();
  Ref<RenderTexture> map = shadows->shadowController()->shadowMapTexture(0);
  Ref<engine::Material> blur = shadows->shadowController()->screenShadowBlurMaterial();
  ASSERT_TRUE(blur);

  shadows->SetEnabled(false);
  EXPECT_FALSE(shadows->shadowController());
  // Textures go at once, unlike the camera nodes checked next.
  EXPECT_FALSE(map);
  EXPECT_TRUE(CameraNamed("ShadowMapCamera0"));  // nodes go at the end of the frame
  loop.Frame();
  ExpectNothingLeft();
  EXPECT_FALSE(blur);

  shadows->SetEnabled(true);
  // No frame has run since enabling: a component that has already started builds its controller
  // immediately.
  ASSERT_TRUE(shadows->shadowController());
  EXPECT_EQ(shadows->shadowController()->currentLODIndex(), 0);
  EXPECT_TRUE(CameraNamed("ShadowMapCamera3"));
  EXPECT_TRUE(Shader::IsKeywordEnabled("CUSTOM_SHADOWS_SCREEN"));
  EXPECT_TRUE(Hooked());
  // Fetched again because the old ref belongs to a destroyed texture and would make the last check
  // pass without proving anything.
  map = shadows->shadowController()->shadowMapTexture(0);

  engine::Object::Destroy(shadows);
  loop.Frame();
  EXPECT_FALSE(map);
  ExpectNothingLeft();
}

// Toggling a component that has not started must not build the controller early; the first frame
// does it, and only once, as the texture count shows.
TEST_F(ShadowLife, EnabledBeforeStartWaitsForStart) {
  collector->_lods = {FullLOD()};
  auto shadows = view->gameObject().AddComponent<CameraShadows>();
  shadows->defaultShadowCollector = collector;
  shadows->SetEnabled(false);
  shadows->SetEnabled(true);
  EXPECT_FALSE(shadows->shadowController());
  loop.Frame();
  EXPECT_TRUE(shadows->shadowController());
  // Four shadow maps made once, and the frame's screen texture with its two blur targets.
  EXPECT_EQ(RenderTexture::createdCount(), 4 + 3);
}

// Four separate reasons for having no shadows. Without format support or a directional light a
// controller exists but has no active level; without a collector or a camera there is none at all.
TEST_F(ShadowLife, NothingWithoutSupportCollectorCameraOrLight) {
  collector->_lods = {FullLOD()};
  {
    SCOPED_TRACE("no depth textures");
    engine::SystemInfo::SetRenderTextureFormatSupport(RenderTextureFormat::Depth, false);
    EXPECT_FALSE(ShadowController::SupportsShadows());
    Ref<CameraShadows> shadows = AddCameraShadows();
    EXPECT_EQ(shadows->shadowController()->currentLODIndex(), 1);
    // Here the light is expected with Soft, not with the Hard that a range too small for shadows
    // leaves behind.
    EXPECT_EQ(light->shadows, engine::LightShadows::Soft);
    EXPECT_EQ(RenderTexture::createdCount(), 0);
    ExpectNothingLeft();
    engine::Object::Destroy(shadows);
    // Format support is global, so it is restored before the next block.
    engine::SystemInfo::SetRenderTextureFormatSupport(RenderTextureFormat::Depth, true);
    loop.Frame();
  }
  {
    SCOPED_TRACE("no collector");
    auto shadows = view->gameObject().AddComponent<CameraShadows>();
    loop.Frame();
    EXPECT_FALSE(shadows->shadowController());
    // The next frame completes the removal, so the last block adds its component to a view node
    // without this one.
    engine::Object::Destroy(shadows);
    loop.Frame();
  }
  {
    SCOPED_TRACE("no camera on the node");
    auto shadows = engine::GameObject::Create("Bare")->AddComponent<CameraShadows>();
    shadows->defaultShadowCollector = collector;
    loop.Frame();
    EXPECT_FALSE(shadows->shadowController());
    engine::Object::Destroy(shadows);
    loop.Frame();
  }
  {
    SCOPED_TRACE("no directional light");
    // Stands last because the light is not turned back into a directional one.
    light->type = engine::LightType::Point;
    Ref<CameraShadows> shadows = AddCameraShadows();
    EXPECT_EQ(shadows->shadowController()->currentLODIndex(), 1);
    EXPECT_FALSE(shadows->shadowController()->light());
    ExpectNothingLeft();
  }
  // Holds for all four blocks together, as none of them may create a texture.
  EXPECT_EQ(RenderTexture::createdCount(), 0);
}

// One row: which formats are supported and which blur passes are set, then the four formats the
// controller must choose.
struct FormatCase {
  const char* what;
  bool rgHalf;
  bool r8;
  // In these rows -2 means no pass, while -1 counts as a pass just as 0 and 1 do. Without a first
  // pass the second is ignored, as in "supported, no blur".
  int pass0;
  int pass1;
  // RGHalf, or RGB565 where that is not supported.
  RenderTextureFormat intermediate;
  // R8, or RGB565 where that is not supported.
  RenderTextureFormat final;
  // The intermediate format if a first blur pass follows, otherwise the final one.
  RenderTextureFormat format0;
  // Intermediate when both passes run, final when only the first does, Default when there is no
  // blur. For "no 8-bit", with one pass, that is the RGB565 replacement.
  RenderTextureFormat format1;
};

TEST_F(ShadowLife, ScreenShadowFormats) {
  using F = RenderTextureFormat;
  const FormatCase cases[] = {
      {"supported, two passes", true, true, -1, 0, F::RGHalf, F::R8, F::RGHalf, F::RGHalf},
      {"supported, one pass", true, true, 1, -2, F::RGHalf, F::R8, F::RGHalf, F::R8},
      {"supported, no blur", true, true, -2, 0, F::RGHalf, F::R8, F::R8, F::Default},
      {"no half float", false, true, -1, -2, F::RGB565, F::R8, F::RGB565, F::R8},
      {"no 8-bit", true, false, -1, -2, F::RGHalf, F::RGB565, F::RGHalf, F::RGB565},
      {"neither", false, false, -2, -2, F::RGB565, F::RGB565, F::RGB565, F::Default},
  };
  for (const FormatCase& fc : cases) {
    SCOPED_TRACE(fc.what);
    // Both flags are set in each row, so nothing carries over from the row before.
    engine::SystemInfo::SetRenderTextureFormatSupport(F::RGHalf, fc.rgHalf);
    engine::SystemInfo::SetRenderTextureFormatSupport(F::R8, fc.r8);
    LOD lod = FullLOD();
    lod.screenShadowBlurPassIndex0 = fc.pass0;
    lod.screenShadowBlurPassIndex1 = fc.pass1;
    collector->_lods = {lod};
    ShadowController c(*collector);
    c.SetViewCamera(view, light);
    EXPECT_EQ(c.intermediateScreenShadowTextureFormat(), fc.intermediate);
    EXPECT_EQ(c.screenShadowTextureFormat(), fc.final);
    EXPECT_EQ(c.screenShadowTextureFormat0(), fc.format0);
    EXPECT_EQ(c.screenShadowTextureFormat1(), fc.format1);
    c.Destroy();
  }
  // Put back because the support flags are global and would otherwise reach later tests.
  engine::SystemInfo::SetRenderTextureFormatSupport(F::RGHalf, true);
  engine::SystemInfo::SetRenderTextureFormatSupport(F::R8, true);
}

// The material depends on the blur shader alone: it survives a change of level with the same
// shader, is replaced for a different one and stays when a level has none.
TEST_F(ShadowLife, BlurMaterialKeptWhileItUsesTheShader) {
  LOD same = FullLOD();
  // Changes a range only, so the level differs while the blur shader is the same.
  same.shadowRange0 = 11;
  LOD other = FullLOD();
  other.screenShadowBlurShader = Shader::Register("OtherBlur");
  LOD none = FullLOD();
  none.screenShadowBlurShader = nullptr;
  collector->_lods = {FullLOD(), same, other, none};
  ShadowController c(*collector);
  c.SetViewCamera(view, light);
  Ref<engine::Material> first = c.screenShadowBlurMaterial();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->shaderName(), "Blur");
  c.SetLOD(1);
  EXPECT_EQ(c.screenShadowBlurMaterial(), first);
  c.SetLOD(2);
  EXPECT_EQ(c.screenShadowBlurMaterial()->shaderName(), "OtherBlur");
  // The replaced material is destroyed, not just let go; the ref turning false shows it.
  EXPECT_FALSE(first);
  Ref<engine::Material> second = c.screenShadowBlurMaterial();
  c.SetLOD(3);  // without a blur shader the material stays
  EXPECT_EQ(c.screenShadowBlurMaterial(), second);
  c.Destroy();
  // The material kept through the level without a blur shader still belongs to the controller and
  // goes with it.
  EXPECT_FALSE(second);
}

}  // namespace
