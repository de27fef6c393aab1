#pragma once
// Cameras as recorded data: what they would draw and where. A render fires the hooks, clears
// the camera's pixel rectangle of its target (the screen buffer without a target texture) by
// its clear flags (Skybox and SolidColor fill it with the background colour) and counts.
//
// View space looks down -z (the world-to-camera matrix flips z); projections are OpenGL-style
// (depth to [-1, 1]). Matrices, the aspect and the projection are computed from the settings
// unless set; the Reset calls go back to computing them. Screen points are pixels from the
// bottom left of the target; their z is the distance in front of the camera in world units.

#include <optional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/MonoBehaviour.h"
#include "engine/Ray.h"
#include "engine/Rect.h"
#include "engine/RenderTexture.h"
#include "engine/UiEvent.h"

namespace engine {

BASE_ENUM(CameraClearFlags, int32_t, Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4)
BASE_ENUM(DepthTextureMode, int32_t, None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4)
BASE_ENUM(RenderingPath, int32_t, UsePlayerSettings = -1, VertexLit = 0, Forward = 1,
          DeferredLighting = 2, DeferredShading = 3)

// Implemented by components on a camera's object to hear its renders.
class ICameraCallbacks {
 public:
  virtual ~ICameraCallbacks() = default;
  virtual void OnPreCull() {}
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
};

class Camera final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Camera, Behaviour)

  Camera();
  ~Camera() override;

  float fieldOfView() const { return m_fieldOfView; }
  void SetFieldOfView(float v) { m_fieldOfView = v; }
  float nearClipPlane() const { return m_near; }
  void SetNearClipPlane(float v) { m_near = v; }
  float farClipPlane() const { return m_far; }
  void SetFarClipPlane(float v) { m_far = v; }
  bool orthographic() const { return m_orthographic; }
  void SetOrthographic(bool v) { m_orthographic = v; }
  float orthographicSize() const { return m_orthographicSize; }
  void SetOrthographicSize(float v) { m_orthographicSize = v; }
  // Pixel width over height unless set.
  float aspect() const;
  void SetAspect(float v) { m_aspect = v; }
  void ResetAspect() { m_aspect.reset(); }
  float depth() const { return m_depth; }
  void SetDepth(float v) { m_depth = v; }
  CameraClearFlags clearFlags() const { return m_clearFlags; }
  void SetClearFlags(CameraClearFlags f) { m_clearFlags = f; }
  Color backgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(const Color& c) { m_backgroundColor = c; }
  int32_t cullingMask() const { return m_cullingMask; }
  void SetCullingMask(int32_t mask) { m_cullingMask = mask; }
  int32_t eventMask() const { return m_eventMask; }
  void SetEventMask(int32_t mask) { m_eventMask = mask; }
  // The viewport in fractions of the target.
  Rect rect() const { return m_rect; }
  void SetRect(const Rect& r) { m_rect = r; }
  Rect pixelRect() const;
  void SetPixelRect(const Rect& r);
  int pixelWidth() const;
  int pixelHeight() const;
  Ref<RenderTexture> targetTexture() const { return m_targetTexture; }
  void SetTargetTexture(const Ref<RenderTexture>& t) { m_targetTexture = t; }
  DepthTextureMode depthTextureMode() const { return m_depthTextureMode; }
  void SetDepthTextureMode(DepthTextureMode m) { m_depthTextureMode = m; }
  RenderingPath renderingPath() const { return m_renderingPath; }
  void SetRenderingPath(RenderingPath p) { m_renderingPath = p; }
  bool useOcclusionCulling() const { return m_useOcclusionCulling; }
  void SetUseOcclusionCulling(bool v) { m_useOcclusionCulling = v; }
  bool allowHDR() const { return m_allowHDR; }
  void SetAllowHDR(bool v) { m_allowHDR = v; }
  bool allowMSAA() const { return m_allowMSAA; }
  void SetAllowMSAA(bool v) { m_allowMSAA = v; }

  Matrix4x4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4& m) { m_worldToCamera = m; }
  void ResetWorldToCameraMatrix() { m_worldToCamera.reset(); }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& m) { m_projection = m; }
  void ResetProjectionMatrix() { m_projection.reset(); }
  Vector3 velocity() const { return Vector3::zero(); }

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  // Renders now: onPreCull (static, then the object's hooks), onPreRender, the clear,
  // onPostRender (the object's hooks, then static).
  void Render();
  void RenderWithShader(const Ref<Shader>& shader, const std::string& replacementTag);
  void SetReplacementShader(const Ref<Shader>& shader, const std::string& replacementTag);
  void ResetReplacementShader();
  Ref<Shader> replacementShader() const { return m_replacementShader; }
  const std::string& replacementTag() const { return m_replacementTag; }
  // The shader the last render drew with in place of the materials' (empty when none): the
  // replacement shader as the pre-cull and pre-render hooks left it.
  Ref<Shader> lastRenderShader() const { return m_lastRenderShader; }
  // Copies every setting of the other camera, and its transform's place and layer.
  void CopyFrom(const Camera& other);
  int renderCount() const { return m_renderCount; }

  // The first enabled camera tagged "MainCamera" (active objects only), or null.
  static Ref<Camera> main();
  // The camera rendering now, or null.
  static Ref<Camera> current();
  // Enabled cameras on active objects, by depth then creation.
  static std::vector<Ref<Camera>> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
  // Hooks around every render of every camera.
  static UiEvent<Camera&>& onPreCull();
  static UiEvent<Camera&>& onPreRender();
  static UiEvent<Camera&>& onPostRender();

  // Renders every enabled camera by ascending depth (step 7 of the frame).
  static void RenderAll();

 private:
  template <class F>
  void CallHooks(F&& f);
  float m_fieldOfView = 60.0f;
  float m_near = 0.3f;
  float m_far = 1000.0f;
  bool m_orthographic = false;
  float m_orthographicSize = 5.0f;
  std::optional<float> m_aspect;
  float m_depth = 0.0f;
  CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
  Color m_backgroundColor{0.192156866f, 0.301960796f, 0.474509805f, 0.0f};
  int32_t m_cullingMask = ~0;
  int32_t m_eventMask = ~0;
  Rect m_rect{0.0f, 0.0f, 1.0f, 1.0f};
  Ref<RenderTexture> m_targetTexture;
  DepthTextureMode m_depthTextureMode = DepthTextureMode::None;
  RenderingPath m_renderingPath = RenderingPath::UsePlayerSettings;
  bool m_useOcclusionCulling = true;
  bool m_allowHDR = false;
  bool m_allowMSAA = false;
  std::optional<Matrix4x4> m_worldToCamera;
  std::optional<Matrix4x4> m_projection;
  Ref<Shader> m_replacementShader;
  std::string m_replacementTag;
  Ref<Shader> m_lastRenderShader;
  int m_renderCount = 0;
};

// Kept for the cameras that carry one; lens flares are not drawn.
class FlareLayer final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(FlareLayer, Behaviour)
};

}  // namespace engine
