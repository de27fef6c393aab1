#pragma once
// The custom cascaded shadow renderer of one view camera and one directional light. Up to four
// orthographic shadow-map cameras render the casters' depth into depth textures (cascades with
// the same re-render schedule share one texture, side by side); a screen-shadow camera follows
// the view camera and renders the receivers into a screen texture. Everything reaches the
// shaders as global properties and keywords. The controller always works on one level of
// detail of its own copy of the collector's list.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "engine/Camera.h"
#include "engine/Lighting.h"
#include "engine/Material.h"
#include "engine/RenderTexture.h"
#include "world/ShadowCollector.h"

namespace Game::Shadows {

class ShadowController {
 public:
  using LOD = ShadowCollector::LOD;
  using CascadeSkipParams = ShadowCollector::CascadeSkipParams;
  using ShadowVolume = ShadowCollector::ShadowVolume;

  explicit ShadowController(const ShadowCollector& collector);
  ~ShadowController();
  ShadowController(const ShadowController&) = delete;
  ShadowController& operator=(const ShadowController&) = delete;

  void SetViewCamera(const engine::Ref<engine::Camera>& camera,
                     const engine::Ref<engine::Light>& light);
  void ClearViewCamera(const engine::Ref<engine::Camera>& camera);
  engine::Ref<engine::Camera> GetViewCamera() const { return _viewCamera; }

  void Activate();
  void Deactivate();
  void SetLOD(int index);
  // Renders shadow-map camera 0 and the screen-shadow camera, when they exist.
  void Render();
  // Removes the cameras, textures, material and hooks; the controller is spent afterwards.
  void Destroy();

  // Depth render textures are supported.
  static bool SupportsShadows();
  void QualityLevelChanged(int newLevel, int oldLevel);

  // The range projections of the LOD's cascades and their centres and squared half sizes in
  // the depth of the projection over all cascades, for a view camera of that field of view,
  // aspect and near plane.
  static void SetupViewCameraShadowsParams(LOD& lod, float fieldOfView, float aspect,
                                           float nearPlane);
  // Counts 1 to 3 from the parameters; counters 2 and 3 follow counter 1 by their offsets.
  void SetCascadeSkipMode(CascadeSkipMode mode, const CascadeSkipParams& p);

  // State, read by the per-frame steps and by tests.
  const std::vector<LOD>& lods() const { return _lods; }
  int currentLODIndex() const { return _currentLODIndex; }
  engine::Ref<engine::Light> light() const { return _light; }
  engine::Ref<engine::Camera> shadowMapCamera(int k) const { return _shadowMapCameras.at(k); }
  engine::Ref<engine::Camera> screenShadowCamera() const { return _screenShadowCamera; }
  engine::Ref<engine::RenderTexture> shadowMapTexture(int k) const;
  const engine::Rect& shadowMapRect(int k) const { return _shadowMapRects.at(k); }
  const engine::Matrix4x4& projectionToShadowMatrix(int k) const {
    return _projectionToShadowMatrices.at(k);
  }
  const engine::Matrix4x4& shadowMapBaseViewProjectionMatrix() const {
    return _shadowMapBaseViewProjectionMatrix;
  }
  const ShadowVolume& sceneShadowVolume() const { return _sceneShadowVolume; }
  const engine::Vector3& lightRight() const { return _right; }
  const engine::Vector3& lightUp() const { return _up; }
  const engine::Vector3& lightForward() const { return _forward; }
  CascadeSkipMode currentCascadeSkipMode() const { return _currentCascadeSkipMode; }
  // k = 1 to 3.
  int cascadeSkipCounter(int k) const { return _cascadeSkipCounters.at(k - 1); }
  int cascadeSkipCount(int k) const { return _cascadeSkipCounts.at(k - 1); }
  engine::RenderTextureFormat intermediateScreenShadowTextureFormat() const {
    return _intermediateScreenShadowTextureFormat;
  }
  engine::RenderTextureFormat screenShadowTextureFormat0() const {
    return _screenShadowTextureFormat0;
  }
  engine::RenderTextureFormat screenShadowTextureFormat1() const {
    return _screenShadowTextureFormat1;
  }
  engine::RenderTextureFormat screenShadowTextureFormat() const {
    return _screenShadowTextureFormat;
  }
  engine::Ref<engine::Material> screenShadowBlurMaterial() const;
  // The screen-shadow texture of this frame (a temporary), empty once the view camera rendered.
  engine::Ref<engine::RenderTexture> screenShadowTexture() const { return _screenShadowTexture; }
  bool isSubscribedToCameraEvents() const { return _isSubscribedToCameraEvents; }

 private:
  void SetShaderParams(const LOD& lod);
  void ApplySettingsToScreenShadowCamera(const LOD& lod);
  void SetupShadowMapTextures(const LOD& lod);
  void SetupShadowMapCameras(const LOD& lod);
  void CommonSetupShadowMapCamera(engine::Camera& camera, const LOD& lod);
  void CalculateSceneShadowVolume();
  void SetupScreenShadowBlurMaterial(const LOD& lod);
  void DestroyShadowMapTextures();
  void SwitchOffShadowCameras();
  void ReleaseScreenShadowTexture();
  void SubscribeToCameraEvents();
  void UnsubscribeFromCameraEvents();
  void OnCameraPreCull(engine::Camera& camera);
  void OnCameraPostRender(engine::Camera& camera);

  // Per-frame steps, dispatched by camera from the hooks.
  void PreShadowMapsRender();
  void PreShadowMapRenderCascade1();
  void PreShadowMapRenderCascade2();
  void PreShadowMapRenderCascade3();
  void PreScreenShadowRender();
  void PostScreenShadowRender();
  void PostMainCameraRender();
  // Fits camera k around its slice of the view frustum and publishes its world-to-shadow matrix.
  void UpdateShadowMapCamera(int k, const LOD& lod);
  // Makes cascade k's texture the target, clearing its depth, unless it already is the target.
  void BeginShadowMapTexture(int k);
  // One blur pass from the screen-shadow texture into a smaller temporary, which replaces it.
  void BlurScreenShadow(int pass, int horizDownScale, int vertDownScale,
                        const engine::Vector4& params, engine::RenderTextureFormat format);
  bool HasCurrentLOD() const {
    return _currentLODIndex >= 0 && _currentLODIndex < static_cast<int>(_lods.size());
  }

  std::vector<LOD> _lods;
  engine::Vector3 _sceneBoundsMin;
  engine::Vector3 _sceneBoundsMax;
  engine::Ref<engine::Camera> _viewCamera;
  engine::Ref<engine::Light> _light;
  engine::Matrix4x4 _shadowMapBaseViewProjectionMatrix;
  std::array<engine::Matrix4x4, 4> _projectionToShadowMatrices{};
  ShadowVolume _sceneShadowVolume;
  engine::Vector3 _right;
  engine::Vector3 _up;
  engine::Vector3 _forward;
  std::array<engine::Ref<engine::Camera>, 4> _shadowMapCameras{};
  engine::Vector3 _lastCameraDirection;
  CascadeSkipMode _currentCascadeSkipMode = CascadeSkipMode::Regular;
  std::array<int, 3> _cascadeSkipCounters{};
  std::array<int, 3> _cascadeSkipCounts{};
  engine::Ref<engine::Camera> _screenShadowCamera;
  engine::RenderTextureFormat _intermediateScreenShadowTextureFormat;
  engine::RenderTextureFormat _screenShadowTextureFormat0 = engine::RenderTextureFormat::Default;
  engine::RenderTextureFormat _screenShadowTextureFormat1 = engine::RenderTextureFormat::Default;
  engine::RenderTextureFormat _screenShadowTextureFormat;
  int _currentLODIndex = 0;
  std::array<engine::Rect, 4> _shadowMapRects{};
  // Several cascades may hold the same texture; the controller owns them.
  std::array<std::shared_ptr<engine::RenderTexture>, 4> _shadowMapTextures{};
  engine::Ref<engine::RenderTexture> _screenShadowTexture;
  std::shared_ptr<engine::Material> _screenShadowBlurMaterial;
  bool _isSubscribedToCameraEvents = false;
  bool _isSubscribedToQualityManager = false;  // never set
  base::Event<engine::Camera&>::Token _preCullToken = 0;
  base::Event<engine::Camera&>::Token _postRenderToken = 0;
};

}  // namespace Game::Shadows
