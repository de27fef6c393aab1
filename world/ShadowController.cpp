/*
 * Draws the light's shadows with cameras of its own: up to four render casters into cascade maps,
 * and another renders receivers into a screen shadow texture, which may then be blurred.
 * SetViewCamera prepares the levels and calls Activate, which enters SetLOD; that builds the
 * textures before the cameras targeting them and subscribes to the camera events. In a frame, the
 * first cascade's pre-cull handler places every cascade that is due, the screen camera's handlers
 * make and publish the texture, and the view camera's post-render handler releases it. A
 * _currentLODIndex equal to the list's size means no active level.
 */
#include "world/ShadowController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace Game::Shadows {

using engine::Camera;
using engine::Matrix4x4;
using engine::Rect;
using engine::Ref;
using engine::RenderTexture;
using engine::RenderTextureFormat;
using engine::Shader;
using engine::Vector3;
using engine::Vector4;

namespace {

// Entry i stands for i + 2 cascades; a single cascade runs with all three off.
constexpr const char* kCascadeKeywords[] = {
    "CUSTOM_SHADOWS_CASCADES_2", "CUSTOM_SHADOWS_CASCADES_3", "CUSTOM_SHADOWS_CASCADES_4"};
// By variant, Two0 to Four (One has none).
constexpr const char* kShadowMapsKeywords[] = {
    "CUSTOM_SHADOW_MAPS_2_0", "CUSTOM_SHADOW_MAPS_2_01", "CUSTOM_SHADOW_MAPS_2_012",
    "CUSTOM_SHADOW_MAPS_3",   "CUSTOM_SHADOW_MAPS_3_01", "CUSTOM_SHADOW_MAPS_3_12",
    "CUSTOM_SHADOW_MAPS_4"};
constexpr const char* kShadowMapNames[] = {"_CustomShadowMap0", "_CustomShadowMap1",
                                           "_CustomShadowMap2", "_CustomShadowMap3"};
constexpr const char* kPCFOffsetsNames[] = {"_CustomPCFOffsets0", "_CustomPCFOffsets1",
                                            "_CustomPCFOffsets2"};
constexpr const char* kShadowMapCameraNames[] = {"ShadowMapCamera0", "ShadowMapCamera1",
                                                 "ShadowMapCamera2", "ShadowMapCamera3"};
constexpr const char* kScreenShadowCameraName = "ScreenShadowMapCamera";

// One shadow-map texture of a layout: its size in cascade maps and the cascades it holds.
struct TextureLayout {
  int widthCascades;
  int heightCascades;
  std::vector<int> cascades;
};

struct Layout {
  // A texture's place in this list is also the number of the "_CustomShadowMap" name it is
  // published under.
  std::vector<TextureLayout> textures;
  // "_CustomPCFOffsets<n>" published from texture t, besides offsets 0 from texture 0.
  std::vector<std::pair<int, int>> offsets;
};

// Textures are cleared as a whole, so cascades are put together when their regular schedule
// redraws them in the same frames. Each texture lists its cascades in rising order, and the
// textures follow that order too, which DestroyShadowMapTextures relies on. Offsets are listed
// just for a texture whose size differs from the first one's: four cascades with Three give sizes
// of 1x1, 1x1 and 2x1 cascades, so offsets 2 come from texture 2.
Layout LayoutFor(int cascadeCount, ShadowMapsVariant variant) {
  using V = ShadowMapsVariant;
  switch (cascadeCount) {
    case 4:
      switch (variant) {
        case V::Two0:
          return {{{1, 1, {0}}, {3, 1, {1, 2, 3}}}, {{1, 1}}};
        case V::Two01:
          return {{{2, 1, {0, 1}}, {2, 1, {2, 3}}}, {}};
        case V::Two012:
          return {{{3, 1, {0, 1, 2}}, {1, 1, {3}}}, {{1, 1}}};
        case V::Three:
          return {{{1, 1, {0}}, {1, 1, {1}}, {2, 1, {2, 3}}}, {{2, 2}}};
        case V::Three01:
          return {{{2, 1, {0, 1}}, {1, 1, {2}}, {1, 1, {3}}}, {{1, 1}}};
        case V::Three12:
          return {{{1, 1, {0}}, {2, 1, {1, 2}}, {1, 1, {3}}}, {{1, 1}}};
        case V::Four:
          return {{{1, 1, {0}}, {1, 1, {1}}, {1, 1, {2}}, {1, 1, {3}}}, {}};
        default:
          return {{{2, 2, {0, 1, 2, 3}}}, {}};
      }
    case 3:
      switch (variant) {
        case V::Three:
          return {{{1, 1, {0}}, {1, 1, {1}}, {1, 1, {2}}}, {}};
        case V::Two01:
          return {{{2, 1, {0, 1}}, {1, 1, {2}}}, {{1, 1}}};
        case V::Two0:
          return {{{1, 1, {0}}, {2, 1, {1, 2}}}, {{1, 1}}};
        default:
          return {{{3, 1, {0, 1, 2}}}, {}};
      }
    case 2:
      if (variant == V::One) return {{{2, 1, {0, 1}}}, {}};
      return {{{1, 1, {0}}, {1, 1, {1}}}, {}};
    default:
      return {{{1, 1, {0}}}, {}};
  }
}

// The place of the i-th of n cascades sharing a texture, normalised.
Rect CascadeRect(int i, int n) {
  // The places match the texture sizes of LayoutFor: two or three cascades lie side by side, four
  // form a 2x2 block. For i = 3 of 4, 3 % 2 = 1 and 3 / 2 = 1 give the corner (0.5, 0.5) with
  // sides of 0.5.
  switch (n) {
    case 2:
      return Rect(0.5f * static_cast<float>(i), 0.0f, 0.5f, 1.0f);
    case 3:
      return Rect(static_cast<float>(i) / 3.0f, 0.0f, 1.0f / 3.0f, 1.0f);
    case 4:
      return Rect(0.5f * static_cast<float>(i % 2), 0.5f * static_cast<float>(i / 2), 0.5f, 0.5f);
    default:
      return Rect(0.0f, 0.0f, 1.0f, 1.0f);
  }
}

// Clip space of a cascade's camera to its rectangle of the texture, depth to [0, 1].
Matrix4x4 ProjectionToShadowMatrix(const Rect& r) {
  // Clip coordinates run from -1 to 1, so each axis is scaled by half the rectangle's side and
  // moved to its centre. The second of two cascades has x = 0.5 and width 0.5, hence scale 0.25
  // and shift 0.75: -1 lands on 0.5 and 1 on 1.
  Matrix4x4 m;
  float halfWidth = r.width / 2.0f;
  float halfHeight = r.height / 2.0f;
  m.m00 = halfWidth;
  m.m11 = halfHeight;
  m.m22 = 0.5f;
  m.m03 = r.x + halfWidth;
  m.m13 = r.y + halfHeight;
  m.m23 = 0.5f;
  m.m33 = 1.0f;
  return m;
}

// Two half-texel steps in texture coordinates, (-, -) in xy and (+, -) in zw; negating them gives
// the other two corners. A 1000 x 500 texture yields (-0.0005, -0.001, 0.0005, -0.001).
Vector4 PCFOffsets(const RenderTexture& t) {
  float w = static_cast<float>(t.width());
  float h = static_cast<float>(t.height());
  return Vector4(-0.5f / w, -0.5f / h, 0.5f / w, -0.5f / h);
}

Ref<Camera> MakeCamera(const char* name) {
  Ref<engine::GameObject> node = engine::GameObject::Create(name);
  return node->AddComponent<Camera>();
}

// Settings of cascades that are not in use must not count as a difference: with two cascades just
// skipCount1 matters, with three the values of cascade 2 as well.
bool SameParams(const ShadowCollector::CascadeSkipParams& a,
                const ShadowCollector::CascadeSkipParams& b, int cascadeCount) {
  if (a.skipCount1 != b.skipCount1) return false;
  if (cascadeCount == 2) return true;
  if (a.skipCount2 != b.skipCount2 || a.skipOffset2 != b.skipOffset2) return false;
  if (cascadeCount == 3) return true;
  return a.skipCount3 == b.skipCount3 && a.skipOffset3 == b.skipOffset3;
}

// Cascade 0 is redrawn every frame, so another can join its texture only with a skip count of 0;
// later cascades share when their counts and phases agree. With four cascades, counts 1, 3, 3 and
// offsets 1, 1, cascade 1 differs from 2 while 2 and 3 agree. The result is Three: 0 and 1 alone,
// 2 and 3 together.
ShadowMapsVariant VariantFor(int cascadeCount, const ShadowCollector::CascadeSkipParams& p) {
  using V = ShadowMapsVariant;
  const int c1 = p.skipCount1, c2 = p.skipCount2, c3 = p.skipCount3;
  const int o2 = p.skipOffset2, o3 = p.skipOffset3;
  switch (cascadeCount) {
    case 2:
      return c1 != 0 ? V::Two0 : V::One;
    case 3:
      if (c1 == 0) return c2 != 0 ? V::Two01 : V::One;
      return c1 == c2 && o2 == 0 ? V::Two0 : V::Three;
    case 4:
      if (c1 == 0) {
        if (c2 != 0 || o2 != 0) return c2 == c3 && o3 == o2 ? V::Two01 : V::Three01;
        return c3 != 0 ? V::Two012 : V::One;
      }
      if (c1 == c2 && o2 == 0) return c1 == c3 && o3 == 0 ? V::Two0 : V::Three12;
      return c2 == c3 && o3 == o2 ? V::Three : V::Four;
    default:
      return V::One;
  }
}

// The chain of cascades ends at the first range that does not grow, whatever follows it. Ranges
// 20, 50, 50, 100 give two cascades, and the 100 is ignored.
int CascadeCountOf(const ShadowCollector::LOD& lod) {
  if (!(lod.shadowRange0 < lod.shadowRange1)) return 1;
  if (!(lod.shadowRange1 < lod.shadowRange2)) return 2;
  if (lod.shadowRange2 < lod.shadowRange3) return 4;
  return 3;
}

float RangeOf(const ShadowCollector::LOD& lod, int k) {
  switch (k) {
    case 0:
      return lod.shadowRange0;
    case 1:
      return lod.shadowRange1;
    case 2:
      return lod.shadowRange2;
    default:
      return lod.shadowRange3;
  }
}

float& Component(Vector4& v, int k) {
  switch (k) {
    case 0:
      return v.x;
    case 1:
      return v.y;
    case 2:
      return v.z;
    default:
      return v.w;
  }
}

constexpr const char* kWorld2CustomShadowNames[] = {"_World2CustomShadow0", "_World2CustomShadow1",
                                                    "_World2CustomShadow2", "_World2CustomShadow3"};

const Matrix4x4& RangeProjectionOf(const ShadowCollector::LOD& lod, int k) {
  switch (k) {
    case 0:
      return lod.cameraShadowsRangeProjectionMatrix0;
    case 1:
      return lod.cameraShadowsRangeProjectionMatrix1;
    case 2:
      return lod.cameraShadowsRangeProjectionMatrix2;
    default:
      return lod.cameraShadowsRangeProjectionMatrix3;
  }
}

const ShadowCollector::ShadowVolume& CorrectionOf(const ShadowCollector::LOD& lod, int k) {
  switch (k) {
    case 0:
      return lod.shadowVolumeCorrection0;
    case 1:
      return lod.shadowVolumeCorrection1;
    case 2:
      return lod.shadowVolumeCorrection2;
    default:
      return lod.shadowVolumeCorrection3;
  }
}

const ShadowCollector::CascadeSkipParams& SkipParamsOf(const ShadowCollector::LOD& lod,
                                                       CascadeSkipMode mode) {
  switch (mode) {
    case CascadeSkipMode::Fast:
      return lod.cascadeFastSkipParams;
    case CascadeSkipMode::UltraFast:
      return lod.cascadeUltraFastSkipParams;
    default:
      return lod.cascadeRegularSkipParams;
  }
}

// A right shift by a count from the settings, of which only the low five bits count, so that no
// setting shifts out of range.
int ShiftRight(int value, int count) {
  return value >> (count & 31);
}

// Makes the texture the render target and clears its depth over the whole texture.
void ClearDepthOf(const Ref<RenderTexture>& texture) {
  RenderTexture::SetActive(texture);
  // A clear is limited to the viewport, and a cascade camera's rectangle may cover just part of
  // the texture, so the viewport is first set to all of it.
  engine::GL::Viewport(Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                            static_cast<float>(texture->height())));
  engine::GL::Clear(true, false, engine::Color::black());
}

// Turns are measured as dot products of unit vectors, which are cosines; 60 degrees gives 0.5.
float DegreesCosine(float degrees) {
  float radians = degrees * (3.14159265f / 180.0f);
  return std::cos(radians);
}

}  // namespace

// The levels are copied because derived values are written into them later, and the scene's
// component has to keep its settings. _currentLODIndex starts at the list's size, meaning no
// level, and reads _lods for that, so _lods must be declared before it in the class.
ShadowController::ShadowController(const ShadowCollector& collector)
    : _lods(collector._lods),
      _sceneBoundsMin(collector._sceneBoundsMin),
      _sceneBoundsMax(collector._sceneBoundsMax),
      _intermediateScreenShadowTextureFormat(
          engine::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RGHalf)
              ? RenderTextureFormat::RGHalf
              : RenderTextureFormat::RGB565),
      _screenShadowTextureFormat(
          engine::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::R8)
              ? RenderTextureFormat::R8
              : RenderTextureFormat::RGB565),
      _currentLODIndex(static_cast<int>(_lods.size())) {}

// The event handlers capture `this`, so they have to be removed before the object goes. The
// cameras and textures are given up in Destroy, not here.
ShadowController::~ShadowController() {
  UnsubscribeFromCameraEvents();
}

bool ShadowController::SupportsShadows() {
  return engine::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Depth);
}

void ShadowController::QualityLevelChanged(int newLevel, int oldLevel) {
  (void)newLevel;
  (void)oldLevel;
}

Ref<RenderTexture> ShadowController::shadowMapTexture(int k) const {
  const auto& t = _shadowMapTextures.at(k);
  return t ? Ref<RenderTexture>(t.get()) : Ref<RenderTexture>();
}

Ref<engine::Material> ShadowController::screenShadowBlurMaterial() const {
  return _screenShadowBlurMaterial ? Ref<engine::Material>(_screenShadowBlurMaterial.get())
                                   : Ref<engine::Material>();
}

void ShadowController::SetViewCamera(const Ref<Camera>& camera, const Ref<engine::Light>& light) {
  if (_viewCamera == camera && _light == light) return;
  _viewCamera = camera;
  _light = light;
  // Marks no level as active, so that SetLOD(0), called from Activate, does its full work even
  // when level 0 was in use for the previous camera.
  _currentLODIndex = static_cast<int>(_lods.size());
  if (camera) {
    for (LOD& lod : _lods)
      SetupViewCameraShadowsParams(lod, camera->fieldOfView(), camera->aspect(),
                                   camera->nearClipPlane());
  }
  Activate();
  // Activate returns without a level when the light or depth texture support is missing; the index
  // then still equals the list's size.
  if (_screenShadowCamera && _currentLODIndex < static_cast<int>(_lods.size()))
    ApplySettingsToScreenShadowCamera(_lods[_currentLODIndex]);
}

void ShadowController::ClearViewCamera(const Ref<Camera>& camera) {
  // A camera that has already been replaced must not switch off the shadows of its successor.
  if (!(_viewCamera == camera)) return;
  _viewCamera = nullptr;
  Deactivate();
}

void ShadowController::SetupViewCameraShadowsParams(LOD& lod, float fieldOfView, float aspect,
                                                    float nearPlane) {
  // Each cascade gets its own slice of the view frustum, from the range of the one before it (the
  // near plane for the first) to its own range. The comparisons follow the rule of CascadeCountOf,
  // and the two must stay in step.
  lod.cameraShadowsRangeProjectionMatrix0 =
      Matrix4x4::Perspective(fieldOfView, aspect, nearPlane, lod.shadowRange0);
  if (!(lod.shadowRange0 < lod.shadowRange1)) return;
  lod.cameraShadowsRangeProjectionMatrix1 =
      Matrix4x4::Perspective(fieldOfView, aspect, lod.shadowRange0, lod.shadowRange1);
  int count = 2;
  if (lod.shadowRange1 < lod.shadowRange2) {
    lod.cameraShadowsRangeProjectionMatrix2 =
        Matrix4x4::Perspective(fieldOfView, aspect, lod.shadowRange1, lod.shadowRange2);
    count = 3;
    if (lod.shadowRange2 < lod.shadowRange3) {
      lod.cameraShadowsRangeProjectionMatrix3 =
          Matrix4x4::Perspective(fieldOfView, aspect, lod.shadowRange2, lod.shadowRange3);
      count = 4;
    }
  }
  // A single projection from the near plane to the end of the last cascade puts the limits of all
  // slices on one depth scale.
  Matrix4x4 p = Matrix4x4::Perspective(fieldOfView, aspect, nearPlane, RangeOf(lod, count - 1));
  auto z = [&p](float d) { return (p * Vector4(0.0f, 0.0f, d, 1.0f)).z; };
  float d0 = nearPlane;
  for (int k = 0; k < count; ++k) {
    float d1 = RangeOf(lod, k);
    float z0 = z(d0);
    float z1 = z(d1);
    // The slice is kept as the centre and squared half size of its negated depths, so membership
    // is one comparison of squares. If z0 = -2 and z1 = -10, the centre is 6 and the half size 4,
    // stored as 16; a value of 9 is inside, since (9 - 6) squared is 9.
    float centre = -(z0 + z1) / 2.0f;
    float half = (z0 - z1) / 2.0f;
    Component(lod.shadowCascadeCenters, k) = centre;
    Component(lod.shadowCascadeSqHalfSizes, k) = half * half;
    d0 = d1;
  }
}

void ShadowController::Activate() {
  if (!_viewCamera || !SupportsShadows()) return;
  // Without the directional light there is nothing to cast shadows for.
  if (!_light) return;
  // The light's axes are read here and not per frame. They must match the rotation that
  // CommonSetupShadowMapCamera takes for the base matrix, so a light turned later needs a new
  // activation.
  const engine::Transform& lightTransform = _light->transform();
  _right = lightTransform.right();
  _up = lightTransform.up();
  _forward = lightTransform.forward();
  for (LOD& lod : _lods) {
    lod.cascadeCount = CascadeCountOf(lod);
    lod.maxShadowRange = RangeOf(lod, lod.cascadeCount - 1);
    lod.shadowMapsVariant = VariantFor(lod.cascadeCount, lod.cascadeRegularSkipParams);
    // When the three schedules agree for the cascades in use, measuring the camera's turn would
    // change nothing; -1 then makes PreShadowMapsRender leave the measurement out.
    bool agree =
        SameParams(lod.cascadeRegularSkipParams, lod.cascadeFastSkipParams, lod.cascadeCount) &&
        SameParams(lod.cascadeRegularSkipParams, lod.cascadeUltraFastSkipParams, lod.cascadeCount);
    if (lod.fastCameraRotationSpeed <= 0.0f || agree) {
      lod.fastCameraRotationSpeed = -1.0f;
    } else {
      lod.fastCameraRotationSpeed = DegreesCosine(lod.fastCameraRotationSpeed);
      lod.ultraFastCameraRotationSpeed = DegreesCosine(lod.ultraFastCameraRotationSpeed);
    }
  }
  SetLOD(0);
}

void ShadowController::Deactivate() {
  _isSubscribedToQualityManager = false;
  SetLOD(static_cast<int>(_lods.size()));
}

void ShadowController::SetLOD(int index) {
  // Also covers an empty list: index 0 then equals the value for no level, and nothing is set up.
  if (index == _currentLODIndex) return;
  const int count = static_cast<int>(_lods.size());
  const bool inList = index >= 0 && index < count;
  if (inList && _lods[index].shadowRange0 > 0.01f) {
    const LOD& lod = _lods[index];
    _currentLODIndex = index;
    // The light's built-in shadows are turned off so that the scene is not shadowed twice.
    if (_light && _light->shadows != engine::LightShadows::None)
      _light->shadows = engine::LightShadows::None;
    SetShaderParams(lod);
    if (!_screenShadowCamera) _screenShadowCamera = MakeCamera(kScreenShadowCameraName);
    _screenShadowCamera->SetEnabled(true);
    ApplySettingsToScreenShadowCamera(lod);
    // The textures come before the cameras, which take their targets and rectangles from what this
    // call fills in.
    SetupShadowMapTextures(lod);
    SetupShadowMapCameras(lod);
    SetupScreenShadowBlurMaterial(lod);
    const CascadeSkipParams& regular = lod.cascadeRegularSkipParams;
    // Makes every cascade due in the next frame, since its texture may be new. A counter is at
    // most its skip count, so subtracting that count and both offsets leaves all three counters at
    // 0 or below once SetCascadeSkipMode has added the offsets back, provided the settings are not
    // negative.
    _cascadeSkipCounters[0] =
        _cascadeSkipCounters[0] - _cascadeSkipCounts[0] - regular.skipOffset2 - regular.skipOffset3;
    SetCascadeSkipMode(CascadeSkipMode::Regular, regular);
    SubscribeToCameraEvents();
    Shader::SetGlobalColor("_ShadowColor0", lod.shadowColor);
    Shader::EnableKeyword("CUSTOM_SHADOWS_SCREEN");
    return;
  }
  // Reached for a level in the list whose first range is 0.01 or less: the custom shadows go off
  // and the light casts hard shadows of its own again. An index past the list leaves the light as
  // it is.
  if (inList && _light && _light->shadows == engine::LightShadows::None)
    _light->shadows = engine::LightShadows::Hard;
  _currentLODIndex = count;
  DestroyShadowMapTextures();
  SwitchOffShadowCameras();
  UnsubscribeFromCameraEvents();
  Shader::DisableKeyword("CUSTOM_SHADOWS_SCREEN");
}

// The counters of cascades 2 and 3 are set from cascade 1's running counter plus their offset, so
// a change of schedule keeps the phase between them. A sum above the cascade's own skip count is
// lowered by it once: counter 2 with offset 2 and skip count 3 gives 4, then 1.
void ShadowController::SetCascadeSkipMode(CascadeSkipMode mode, const CascadeSkipParams& p) {
  _currentCascadeSkipMode = mode;
  _cascadeSkipCounts = {p.skipCount1, p.skipCount2, p.skipCount3};
  int counter2 = _cascadeSkipCounters[0] + p.skipOffset2;
  if (counter2 > p.skipCount2) counter2 -= p.skipCount2;
  int counter3 = _cascadeSkipCounters[0] + p.skipOffset3;
  if (counter3 > p.skipCount3) counter3 -= p.skipCount3;
  _cascadeSkipCounters[1] = counter2;
  _cascadeSkipCounters[2] = counter3;
}

void ShadowController::SetShaderParams(const LOD& lod) {
  // Keywords are global and outlast a level, so each group is gone through in full and the ones
  // that do not apply are switched off.
  for (int i = 0; i < 3; ++i) {
    if (lod.cascadeCount == i + 2)
      Shader::EnableKeyword(kCascadeKeywords[i]);
    else
      Shader::DisableKeyword(kCascadeKeywords[i]);
  }
  const int variant = static_cast<int>(lod.shadowMapsVariant);
  for (int i = 0; i < 7; ++i) {
    if (variant == i + 1)
      Shader::EnableKeyword(kShadowMapsKeywords[i]);
    else
      Shader::DisableKeyword(kShadowMapsKeywords[i]);
  }
  if (lod.pcfMode == PCFMode::PCF4)
    Shader::EnableKeyword("CUSTOM_SHADOWS_PCF4");
  else
    Shader::DisableKeyword("CUSTOM_SHADOWS_PCF4");
  if (lod.pcfMode == PCFMode::PCF4Far)
    Shader::EnableKeyword("CUSTOM_SHADOWS_PCF4_FAR");
  else
    Shader::DisableKeyword("CUSTOM_SHADOWS_PCF4_FAR");
  Shader::SetGlobalFloat("_CustomShadowBias", lod.shadowBias);
}

void ShadowController::ApplySettingsToScreenShadowCamera(const LOD& lod) {
  Camera& camera = *_screenShadowCamera;
  // The copy comes first, because it would overwrite the settings made below.
  if (_viewCamera) camera.CopyFrom(*_viewCamera);
  camera.SetCullingMask(lod.shadowRecieversLayerMask);
  // Receivers beyond the last cascade have no shadow map to look up.
  camera.SetFarClipPlane(lod.maxShadowRange);
  camera.SetReplacementShader(lod.screenShadowShader, lod.screenShadowShaderReplacementTag);
  camera.SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera.SetBackgroundColor(engine::Color::white());
  // Depth -1 places this camera after the cascade cameras, whose depths run from -5 to -2, so the
  // maps are filled before they are read.
  camera.SetDepth(-1.0f);
  camera.SetEnabled(true);
}

void ShadowController::SetupShadowMapTextures(const LOD& lod) {
  const Layout layout = LayoutFor(lod.cascadeCount, lod.shadowMapsVariant);
  // A change of level keeps textures of a fitting size and creates only what is lacking. Cascades
  // that share a texture hold it in several slots, so a slot is not the same as a texture in the
  // loops below.
  auto previous = _shadowMapTextures;
  std::vector<std::shared_ptr<RenderTexture>> textures;
  for (const TextureLayout& t : layout.textures) {
    // Three cascades of 512 x 512 side by side make a texture of 1536 x 512.
    const int width = t.widthCascades * lod.shadowMapCascadeWidth;
    const int height = t.heightCascades * lod.shadowMapCascadeHeight;
    std::shared_ptr<RenderTexture> taken;
    for (const auto& old : previous) {
      if (old && old->width() == width && old->height() == height) {
        taken = old;
        break;
      }
    }
    if (taken) {
      // Clears all slots holding the texture, so that a second layout entry of the same size
      // cannot take it again and the clean-up below does not destroy it.
      for (auto& old : previous)
        if (old == taken) old.reset();
    } else {
      taken =
          RenderTexture::Create("CustomShadowMap", width, height, 16, RenderTextureFormat::Depth);
      taken->SetFilterMode(engine::FilterMode::Bilinear);
      taken->SetWrapMode(engine::TextureWrapMode::Clamp);
    }
    textures.push_back(std::move(taken));
  }
  for (auto& old : previous) {
    if (!old) continue;
    // Held by a separate pointer, because the inner loop also empties the slot `old` refers to.
    // Emptying every slot of the texture means it is destroyed once.
    std::shared_ptr<RenderTexture> gone = old;
    for (auto& other : previous)
      if (other == gone) other.reset();
    engine::Object::Destroy(gone.get());
  }

  _shadowMapTextures = {};
  for (size_t t = 0; t < layout.textures.size(); ++t) {
    const std::vector<int>& cascades = layout.textures[t].cascades;
    const int n = static_cast<int>(cascades.size());
    for (int i = 0; i < n; ++i) {
      const int k = cascades[i];
      _shadowMapTextures[k] = textures[t];
      _shadowMapRects[k] = CascadeRect(i, n);
      _projectionToShadowMatrices[k] = ProjectionToShadowMatrix(_shadowMapRects[k]);
    }
  }
  for (size_t t = 0; t < 4; ++t) {
    Ref<engine::Texture> map;
    // Names beyond the textures in use are set to none, so that no shader keeps a map of the
    // previous level.
    if (t < textures.size()) map = Ref<engine::Texture>(textures[t].get());
    Shader::SetGlobalTexture(kShadowMapNames[t], map);
  }
  Shader::SetGlobalVector(kPCFOffsetsNames[0], PCFOffsets(*textures[0]));
  for (const auto& [offsets, texture] : layout.offsets)
    Shader::SetGlobalVector(kPCFOffsetsNames[offsets], PCFOffsets(*textures[texture]));
}

void ShadowController::SetupShadowMapCameras(const LOD& lod) {
  for (int k = 0; k < 4; ++k) {
    Ref<Camera>& camera = _shadowMapCameras[k];
    if (k < lod.cascadeCount) {
      if (!camera)
        camera = MakeCamera(kShadowMapCameraNames[k]);
      else
        camera->SetEnabled(true);
      camera->SetTargetTexture(shadowMapTexture(k));
      camera->SetRect(_shadowMapRects[k]);
      // Depths from -5 to -2 make the cascades render in order, with cascade 0 first; its handler
      // places the others.
      camera->SetDepth(static_cast<float>(k - 5));
      CommonSetupShadowMapCamera(*camera, lod);
    } else if (camera) {
      // A surplus camera is kept for a later level and only switched off.
      camera->SetEnabled(false);
    }
  }
}

void ShadowController::CommonSetupShadowMapCamera(Camera& camera, const LOD& lod) {
  camera.SetEventMask(0);
  // The camera must not clear by itself: BeginShadowMapTexture and PreShadowMapsRender clear each
  // texture once, before the first of its cascades is drawn.
  camera.SetClearFlags(engine::CameraClearFlags::Nothing);
  camera.SetOrthographic(true);
  // Size 1, aspect 1 and a depth of 2 give a box with sides of 2, the extent of clip space. The
  // base matrix therefore keeps world lengths along the light's axes, and the bounds found with it
  // can be used directly as camera positions and sizes. It comes out the same for each cascade.
  camera.SetOrthographicSize(1.0f);
  camera.SetAspect(1.0f);
  camera.SetNearClipPlane(0.0f);
  camera.SetFarClipPlane(2.0f);
  engine::Quaternion rotation =
      _light ? _light->transform().rotation() : engine::Quaternion::identity();
  camera.transform().SetPositionAndRotation(Vector3::zero(), rotation);
  _shadowMapBaseViewProjectionMatrix = camera.projectionMatrix() * camera.worldToCameraMatrix();
  CalculateSceneShadowVolume();
  camera.SetCullingMask(lod.shadowCastersLayerMask);
  camera.SetReplacementShader(lod.shadowMapShader, lod.shadowMapShaderReplacementTag);
  camera.SetEnabled(true);
}

void ShadowController::CalculateSceneShadowVolume() {
  const Vector3& lo = _sceneBoundsMin;
  const Vector3& hi = _sceneBoundsMax;
  // The light may look at the box from any side, so any of the eight corners can be an extreme in
  // light space.
  const Vector3 corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z},
                              {hi.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                              {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  ShadowVolume v;
  for (int i = 0; i < 8; ++i) {
    Vector3 p = _shadowMapBaseViewProjectionMatrix.MultiplyPoint(corners[i]);
    // The first corner sets all six limits; starting from the zeros of a new volume would stretch
    // it to the origin.
    if (i == 0 || p.x < v.left) v.left = p.x;
    if (i == 0 || p.x > v.right) v.right = p.x;
    if (i == 0 || p.y < v.bottom) v.bottom = p.y;
    if (i == 0 || p.y > v.top) v.top = p.y;
    if (i == 0 || p.z < v.near) v.near = p.z;
    if (i == 0 || p.z > v.far) v.far = p.z;
  }
  _sceneShadowVolume = v;
}

void ShadowController::SetupScreenShadowBlurMaterial(const LOD& lod) {
  if (lod.screenShadowBlurShader) {
    const std::string& shaderName = lod.screenShadowBlurShader->name();
    // The material is made anew only when the shader differs, so a change of level with the same
    // blur keeps it.
    if (!_screenShadowBlurMaterial || _screenShadowBlurMaterial->shaderName() != shaderName) {
      if (_screenShadowBlurMaterial) engine::Object::Destroy(_screenShadowBlurMaterial.get());
      _screenShadowBlurMaterial = engine::Material::Create("ScreenShadowBlur", shaderName);
    }
  }
  // Picks the format for each stage: the last one written uses the final format, the ones before
  // it the intermediate format. With a first blur and no second (index below -1), the camera
  // renders to the intermediate format and the blur writes the final one; without any blur the
  // camera writes the final format directly.
  if (lod.screenShadowBlurPassIndex0 >= -1) {
    _screenShadowTextureFormat0 = _intermediateScreenShadowTextureFormat;
    _screenShadowTextureFormat1 = lod.screenShadowBlurPassIndex1 < -1
                                      ? _screenShadowTextureFormat
                                      : _intermediateScreenShadowTextureFormat;
  } else {
    _screenShadowTextureFormat0 = _screenShadowTextureFormat;
  }
}

void ShadowController::DestroyShadowMapTextures() {
  // Counts textures, not slots. As the layouts list cascades in rising order, the n-th different
  // texture met here is the one published under name n.
  int distinct = 0;
  for (size_t k = 0; k < _shadowMapTextures.size(); ++k) {
    std::shared_ptr<RenderTexture> texture = _shadowMapTextures[k];
    if (!texture) continue;
    for (auto& slot : _shadowMapTextures)
      if (slot == texture) slot.reset();
    Shader::SetGlobalTexture(kShadowMapNames[distinct++], nullptr);
    engine::Object::Destroy(texture.get());
  }
}

void ShadowController::SwitchOffShadowCameras() {
  for (auto& camera : _shadowMapCameras)
    if (camera) camera->SetEnabled(false);
  if (_screenShadowCamera) _screenShadowCamera->SetEnabled(false);
  ReleaseScreenShadowTexture();
}

// Can be called with no texture held. The global name is emptied as well, so that no shader reads
// a temporary that has gone back for reuse.
void ShadowController::ReleaseScreenShadowTexture() {
  if (_screenShadowTexture) RenderTexture::ReleaseTemporary(_screenShadowTexture);
  _screenShadowTexture = nullptr;
  Shader::SetGlobalTexture("_CustomScreenShadow", nullptr);
}

void ShadowController::SubscribeToCameraEvents() {
  if (_isSubscribedToCameraEvents) return;
  // The tokens are kept for removal, and the flag stops a second registration, whose predecessor's
  // tokens would be lost.
  _preCullToken = Camera::onPreCull().Add([this](Camera& camera) { OnCameraPreCull(camera); });
  _postRenderToken =
      Camera::onPostRender().Add([this](Camera& camera) { OnCameraPostRender(camera); });
  _isSubscribedToCameraEvents = true;
}

void ShadowController::UnsubscribeFromCameraEvents() {
  if (!_isSubscribedToCameraEvents) return;
  Camera::onPreCull().Remove(_preCullToken);
  Camera::onPostRender().Remove(_postRenderToken);
  _isSubscribedToCameraEvents = false;
}

void ShadowController::OnCameraPreCull(Camera& camera) {
  // The event comes for all cameras of the engine, so the handler is chosen by identity and other
  // cameras are passed over. Before culling, position and size can still be changed for the
  // current frame.
  if (_shadowMapCameras[0] == &camera)
    PreShadowMapsRender();
  else if (_shadowMapCameras[1] == &camera)
    PreShadowMapRenderCascade1();
  else if (_shadowMapCameras[2] == &camera)
    PreShadowMapRenderCascade2();
  else if (_shadowMapCameras[3] == &camera)
    PreShadowMapRenderCascade3();
  else if (_screenShadowCamera == &camera)
    PreScreenShadowRender();
}

void ShadowController::OnCameraPostRender(Camera& camera) {
  if (_screenShadowCamera == &camera)
    PostScreenShadowRender();
  else if (_viewCamera == &camera)
    PostMainCameraRender();
}

void ShadowController::UpdateShadowMapCamera(int k, const LOD& lod) {
  Camera& camera = *_shadowMapCameras[k];
  // Clip space of the cascade's slice of the view frustum to light space.
  const Matrix4x4 viewProjection = RangeProjectionOf(lod, k) * _viewCamera->worldToCameraMatrix();
  // Undoes the slice's projection and view, then applies the light's base matrix, so the corners
  // of the clip cube become the slice's corners in light space.
  const Matrix4x4 m = _shadowMapBaseViewProjectionMatrix * viewProjection.inverse();
  Vector3 least;
  Vector3 greatest;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f,
                         (i & 4) != 0 ? 1.0f : -1.0f);
    const Vector3 p = m.MultiplyPoint(corner);
    if (i == 0) {
      least = p;
      greatest = p;
    } else {
      least = Vector3::Min(least, p);
      greatest = Vector3::Max(greatest, p);
    }
  }
  const ShadowVolume& c = CorrectionOf(lod, k);
  const ShadowVolume& scene = _sceneShadowVolume;
  // Fits the box around the slice, widens it by the settings' corrections and cuts it to the
  // scene's casters, so no resolution goes to empty space. With a slice from -30 to 40, no
  // correction and a scene from -20 to 100, left is -20 and right 40, hence hw = 30 and centreX =
  // 10.
  const float left = std::max(least.x + c.left, scene.left);
  const float right = std::min(greatest.x + c.right, scene.right);
  const float bottom = std::max(least.y + c.bottom, scene.bottom);
  const float top = std::min(greatest.y + c.top, scene.top);
  const float near = std::max(least.z + c.near, scene.near);
  const float far = std::min(greatest.z + c.far, scene.far);
  const float hw = (right - left) / 2.0f;
  const float hh = (top - bottom) / 2.0f;
  const float centreX = left + hw;
  const float centreY = bottom + hh;
  // The camera stands on the near side of the box, as its near plane is at 0. A negative near
  // correction moves it back against the light's direction, which takes in casters in front of the
  // slice.
  camera.transform().SetPosition(_right * centreX + _up * centreY + _forward * near);
  camera.SetFarClipPlane(std::abs(far - near));
  camera.SetOrthographicSize(hh);
  camera.SetAspect(hw / hh);
  // Built after the camera has its new place and size. It is published only when the cascade is
  // redrawn, so a skipped cascade keeps the matrix that its stored map was drawn with.
  Shader::SetGlobalMatrix(
      kWorld2CustomShadowNames[k],
      _projectionToShadowMatrices[k] * camera.projectionMatrix() * camera.worldToCameraMatrix());
}

void ShadowController::BeginShadowMapTexture(int k) {
  const Ref<RenderTexture> texture = shadowMapTexture(k);
  // When the texture is already active, the cascade drawn just before shares it; clearing again
  // would wipe that cascade's map.
  if (!texture || RenderTexture::active() == texture) return;
  ClearDepthOf(texture);
}

void ShadowController::PreShadowMapsRender() {
  if (!HasCurrentLOD() || !_viewCamera) return;
  const LOD& lod = _lods[_currentLODIndex];
  UpdateShadowMapCamera(0, lod);
  // Cascade 0 is redrawn every frame, so its texture is cleared without asking whether it is
  // active.
  if (const Ref<RenderTexture> first = shadowMapTexture(0)) ClearDepthOf(first);
  if (lod.cascadeCount == 1) return;

  if (lod.fastCameraRotationSpeed > -1.0f) {
    const Matrix4x4 v = _viewCamera->worldToCameraMatrix();
    // The world's z axis as seen from the camera, a unit vector. Its dot product with the last
    // frame's is 1 while it stands still and falls as it turns.
    const Vector3 direction(v.m02, v.m12, v.m22);
    const float dot = Vector3::Dot(direction, _lastCameraDirection);
    _lastCameraDirection = direction;
    // The thresholds are cosines: a smaller dot product is a faster turn. A turn past the
    // ultra-fast threshold takes the Fast schedule and one between the two thresholds the
    // UltraFast schedule; the scenes' skip settings are made for this pairing.
    CascadeSkipMode mode = CascadeSkipMode::Regular;
    if (dot < lod.fastCameraRotationSpeed)
      mode = dot < lod.ultraFastCameraRotationSpeed ? CascadeSkipMode::Fast
                                                    : CascadeSkipMode::UltraFast;
    if (mode != _currentCascadeSkipMode) SetCascadeSkipMode(mode, SkipParamsOf(lod, mode));
  }

  for (int k = 1; k < lod.cascadeCount; ++k) {
    int& counter = _cascadeSkipCounters[k - 1];
    // A skip count of n redraws the cascade every n + 1 frames. Adding the count instead of
    // assigning it keeps the phase: with counts 2 and 2 and offset 1, the counters start at -1 and
    // 0. Both cascades draw in frame 1, leaving 1 and 2; the first draws again in frame 3 and the
    // second in frame 4.
    if (counter <= 0) {
      counter += _cascadeSkipCounts[k - 1];
      UpdateShadowMapCamera(k, lod);
    } else {
      counter -= 1;
      // This handler runs before the other cascades' cameras, so disabling one here makes it miss
      // this frame. PostScreenShadowRender enables it again.
      _shadowMapCameras[k]->SetEnabled(false);
    }
  }
}

void ShadowController::PreShadowMapRenderCascade1() {
  // The camera was already placed in PreShadowMapsRender; what remains is to prepare its texture,
  // and this handler is not reached for a skipped cascade.
  BeginShadowMapTexture(1);
}

void ShadowController::PreShadowMapRenderCascade2() {
  BeginShadowMapTexture(2);
}

void ShadowController::PreShadowMapRenderCascade3() {
  BeginShadowMapTexture(3);
}

void ShadowController::PreScreenShadowRender() {
  if (!HasCurrentLOD() || !_viewCamera) return;
  const LOD& lod = _lods[_currentLODIndex];
  Camera& screen = *_screenShadowCamera;
  const engine::Transform& view = _viewCamera->transform();
  screen.transform().SetPositionAndRotation(view.position(), view.rotation());
  screen.SetFieldOfView(_viewCamera->fieldOfView());
  // Gives back a texture left over when the view camera did not render after the last one was
  // made.
  ReleaseScreenShadowTexture();
  // The settings are shifts: a view 1920 wide with a value of 1 gives a texture 960 wide.
  const int width = ShiftRight(_viewCamera->pixelWidth(), lod.screenShadowHorizDownScale);
  const int height = ShiftRight(_viewCamera->pixelHeight(), lod.screenShadowVertDownScale);
  _screenShadowTexture =
      RenderTexture::GetTemporary(width, height, 16, _screenShadowTextureFormat0);
  _screenShadowTexture->SetFilterMode(engine::FilterMode::Bilinear);
  screen.SetTargetTexture(_screenShadowTexture);
  screen.SetReplacementShader(lod.screenShadowShader, lod.screenShadowShaderReplacementTag);
  Shader::SetGlobalVector("_ShadowCascadeCenters", lod.shadowCascadeCenters);
  Shader::SetGlobalVector("_ShadowCascadeSqHalfSizes", lod.shadowCascadeSqHalfSizes);
}

void ShadowController::BlurScreenShadow(int pass, int horizDownScale, int vertDownScale,
                                        const Vector4& params, RenderTextureFormat format) {
  const Ref<RenderTexture> source = _screenShadowTexture;
  if (!source) return;
  const Ref<RenderTexture> dest =
      RenderTexture::GetTemporary(ShiftRight(source->width(), horizDownScale),
                                  ShiftRight(source->height(), vertDownScale), 0, format);
  dest->SetFilterMode(engine::FilterMode::Bilinear);
  if (_screenShadowBlurMaterial) {
    _screenShadowBlurMaterial->SetVector("_Params", params);
    engine::Graphics::Blit(source, dest, screenShadowBlurMaterial(), pass);
  } else {
    // Without a blur shader in the settings there is nothing to blur with: the pass copies, so
    // sizes and formats stay what the settings ask and the temporaries still go back.
    engine::Graphics::Blit(source, dest);
  }
  // Released only after the blit has read it. The result takes its place, so a second blur or the
  // publishing step finds the newest texture in the same field.
  RenderTexture::ReleaseTemporary(source);
  _screenShadowTexture = dest;
}

void ShadowController::PostScreenShadowRender() {
  if (!HasCurrentLOD()) return;
  const LOD& lod = _lods[_currentLODIndex];
  // The second blur is tried only if the first one ran, in line with the formats chosen in
  // SetupScreenShadowBlurMaterial.
  if (lod.screenShadowBlurPassIndex0 >= -1) {
    BlurScreenShadow(lod.screenShadowBlurPassIndex0, lod.screenShadowBlurHorizDownScale0,
                     lod.screenShadowBlurVertDownScale0, lod.screenShadowBlurParams0,
                     _screenShadowTextureFormat1);
    if (lod.screenShadowBlurPassIndex1 >= -1)
      BlurScreenShadow(lod.screenShadowBlurPassIndex1, lod.screenShadowBlurHorizDownScale1,
                       lod.screenShadowBlurVertDownScale1, lod.screenShadowBlurParams1,
                       _screenShadowTextureFormat);
  }
  Shader::SetGlobalTexture("_CustomScreenShadow", _screenShadowTexture);
  RenderTexture::SetActive(nullptr);
  // The cascades skipped this frame draw again at the next one, when their schedule says so.
  for (int k = 1; k < lod.cascadeCount; ++k)
    if (_shadowMapCameras[k]) _shadowMapCameras[k]->SetEnabled(true);
}

void ShadowController::PostMainCameraRender() {
  // The view camera was the reader of the texture, so it is held no longer than from the screen
  // camera's turn to this point.
  ReleaseScreenShadowTexture();
}

void ShadowController::Render() {
  if (_shadowMapCameras[0]) _shadowMapCameras[0]->Render();
  if (_screenShadowCamera) _screenShadowCamera->Render();
}

void ShadowController::Destroy() {
  // First of all, so that no camera event reaches a handler while the parts it uses are being
  // taken down.
  UnsubscribeFromCameraEvents();
  _light = nullptr;
  auto drop = [](Ref<Camera>& camera) {
    if (!camera) return;
    // Detached from its texture before DestroyShadowMapTextures destroys that. The whole node
    // goes, since MakeCamera created it just for the camera.
    camera->SetTargetTexture(nullptr);
    engine::Object::Destroy(&camera->gameObject());
    camera = nullptr;
  };
  for (auto& camera : _shadowMapCameras) drop(camera);
  drop(_screenShadowCamera);
  DestroyShadowMapTextures();
  ReleaseScreenShadowTexture();
  if (_screenShadowBlurMaterial) engine::Object::Destroy(_screenShadowBlurMaterial.get());
  _screenShadowBlurMaterial.reset();
  _lods.clear();
}

}  // namespace Game::Shadows
