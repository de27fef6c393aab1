/*
 * Turns camera settings into matrices, converts points between world, viewport and screen space,
 * and runs the render sequence. World points pass through the view matrix, the projection and then
 * the pixel rectangle; the inverse conversions undo those steps. RenderAll takes the enabled
 * cameras in depth order and calls Render on each, which raises the static events and the hooks of
 * components on the same object around the clear. The static events and the current camera are
 * shared by all cameras.
 */
#include "engine/Camera.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Find.h"
#include "engine/detail/ComponentScan.h"
#include "engine/detail/Presentation.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

struct CameraStatics {
  UiEvent<Camera&> preCull, preRender, postRender;
  Ref<Camera> current;
};

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
CameraStatics& Statics() {
  static CameraStatics s;
  return s;
}

// Applies the matrix and divides by w, which gives perspective its foreshortening. With w at 0 the
// undivided values come back instead of infinities.
Vector3 ProjectPoint(const Matrix4x4& m, const Vector3& p) {
  Vector4 c = m * Vector4(p.x, p.y, p.z, 1.0f);
  if (c.w == 0.0f) return {c.x, c.y, c.z};
  return {c.x / c.w, c.y / c.w, c.z / c.w};
}

}  // namespace

// Drops every listener of the static events, along with the current camera.
void detail::ResetCameras() {
  CameraStatics& s = Statics();
  s.preCull.Clear();
  s.preRender.Clear();
  s.postRender.Clear();
  s.current.reset();
}

Camera::Camera() = default;
Camera::~Camera() = default;

float Camera::aspect() const {
  if (m_aspect) return *m_aspect;
  Rect r = pixelRect();
  // A rectangle without height yields 1, so the projection never divides by zero here.
  return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Rect Camera::pixelRect() const {
  float w, h;
  if (RenderTexture* t = m_targetTexture.get()) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
  } else {
    w = static_cast<float>(Screen::width());
    h = static_cast<float>(Screen::height());
  }
  // The viewport is clipped to the target.
  float x0 = std::clamp(m_rect.xMin(), 0.0f, 1.0f), x1 = std::clamp(m_rect.xMax(), 0.0f, 1.0f);
  // Clipping the edges rather than the size keeps the visible part in place: x -0.25 with width
  // 0.75 spans 0 to 0.5, which is 960 pixels of a 1920 wide target.
  float y0 = std::clamp(m_rect.yMin(), 0.0f, 1.0f), y1 = std::clamp(m_rect.yMax(), 0.0f, 1.0f);
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

void Camera::SetPixelRect(const Rect& r) {
  float w, h;
  if (RenderTexture* t = m_targetTexture.get()) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
  } else {
    w = static_cast<float>(Screen::width());
    h = static_cast<float>(Screen::height());
  }
  // A target without a size cannot express fractions, so the old viewport stays.
  if (w <= 0.0f || h <= 0.0f) return;
  // Stored unclipped; pixelRect does the clipping when it is read.
  m_rect = {r.x / w, r.y / h, r.width / w, r.height / h};
}

int Camera::pixelWidth() const {
  // The cast drops the fraction, so 100.9 pixels reads as 100.
  return static_cast<int>(pixelRect().width);
}

int Camera::pixelHeight() const {
  return static_cast<int>(pixelRect().height);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (m_worldToCamera) return *m_worldToCamera;
  // Uses unit scale, so scaling the camera's object does not distort the view.
  Matrix4x4 world = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one());
  return Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (m_projection) return *m_projection;
  float a = aspect();
  // The orthographic size is half the visible height: size 5 at aspect 2 shows 20 by 10 units.
  if (m_orthographic)
    return Matrix4x4::Ortho(-m_orthographicSize * a, m_orthographicSize * a, -m_orthographicSize,
                            m_orthographicSize, m_near, m_far);
  return Matrix4x4::Perspective(m_fieldOfView, a, m_near, m_far);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Matrix4x4 view = worldToCameraMatrix();
  Vector3 v = view.MultiplyPoint3x4(world);
  Vector3 ndc = ProjectPoint(projectionMatrix(), v);
  // Maps x and y from [-1, 1] to [0, 1]. The depth is taken from view space, not from the
  // projection, so it stays in world units; the sign turns because the view looks down -z.
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, -v.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& vp) const {
  Rect r = pixelRect();
  return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  Rect r = pixelRect();
  // An empty rectangle gives 0 instead of a division by zero.
  float x = r.width != 0.0f ? (screen.x - r.x) / r.width : 0.0f;
  float y = r.height != 0.0f ? (screen.y - r.y) / r.height : 0.0f;
  return {x, y, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
  // The line through the point between the near (-1) and far (1) depths, in view space, at
  // the asked distance in front of the camera.
  Matrix4x4 invP = projectionMatrix().inverse();
  float x = vp.x * 2.0f - 1.0f, y = vp.y * 2.0f - 1.0f;
  Vector3 a = ProjectPoint(invP, Vector3(x, y, -1.0f));
  Vector3 b = ProjectPoint(invP, Vector3(x, y, 1.0f));
  float dz = b.z - a.z;
  // Finds where the line reaches view depth -vp.z. With near 1, far 11 and a distance of 6, a.z is
  // -1 and dz is -10, so t is (-6 + 1) / -10 = 0.5, halfway along.
  float t = dz != 0.0f ? (-vp.z - a.z) / dz : 0.0f;
  Vector3 view = a + (b - a) * t;
  return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Unprojects the point at both clip depths straight into world space; vp.z is not used.
Ray Camera::ViewportPointToRay(const Vector3& vp) const {
  Matrix4x4 invVP = (projectionMatrix() * worldToCameraMatrix()).inverse();
  float x = vp.x * 2.0f - 1.0f, y = vp.y * 2.0f - 1.0f;
  Vector3 nearPoint = ProjectPoint(invVP, Vector3(x, y, -1.0f));
  Vector3 farPoint = ProjectPoint(invVP, Vector3(x, y, 1.0f));
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// Calls f on each component of this object that implements ICameraCallbacks. Components that are
// not live and started are passed over.
template <class F>
void Camera::CallHooks(F&& f) {
  for (const Ref<Component>& c : gameObject().Components()) {
    Component* comp = c.get();
    if (!comp || !detail::Access::IsLiveStarted(*comp)) continue;
    if (auto* h = dynamic_cast<ICameraCallbacks*>(comp)) detail::Guard([&] { f(*h); });
  }
}

void Camera::Render() {
  CameraStatics& s = Statics();
  Ref<Camera> self(this);
  // A hook may render another camera; putting the previous one back makes current() right for the
  // outer render again.
  Ref<Camera> previous = s.current;
  s.current = self;
  s.preCull.Raise(*this);
  // Listeners and hooks can destroy this camera, so its state is checked again before the render
  // goes on.
  if (IsDestroyed()) return;
  CallHooks([](ICameraCallbacks& h) { h.OnPreCull(); });
  s.preRender.Raise(*this);
  CallHooks([](ICameraCallbacks& h) { h.OnPreRender(); });
  if (IsDestroyed()) return;
  // It draws with the replacement shader as the hooks left it.
  m_lastRenderShader = m_replacementShader;
  ++m_renderCount;
  // Depth and Nothing leave the target's pixels as they are, which lets a later camera draw over
  // an earlier one.
  if (m_clearFlags == CameraClearFlags::Skybox || m_clearFlags == CameraClearFlags::SolidColor) {
    Texture& target =
        m_targetTexture ? static_cast<Texture&>(*m_targetTexture) : RenderTexture::ScreenBuffer();
    target.Fill(pixelRect(), m_backgroundColor);
  }
  CallHooks([](ICameraCallbacks& h) { h.OnPostRender(); });
  // A camera destroyed by its own post-render hook raises no static event, but the previous
  // current camera is still restored.
  if (!IsDestroyed()) s.postRender.Raise(*this);
  s.current = previous;
}

void Camera::RenderWithShader(const Ref<Shader>& shader, const std::string& replacementTag) {
  // The replacement holds for this one render; afterwards the saved pair returns, overwriting
  // whatever the hooks set meanwhile.
  Ref<Shader> keepShader = m_replacementShader;
  std::string keepTag = m_replacementTag;
  m_replacementShader = shader;
  m_replacementTag = replacementTag;
  Render();
  if (IsDestroyed()) return;
  m_replacementShader = keepShader;
  m_replacementTag = keepTag;
}

// Stays in force for later renders until it is reset or replaced.
void Camera::SetReplacementShader(const Ref<Shader>& shader, const std::string& replacementTag) {
  m_replacementShader = shader;
  m_replacementTag = replacementTag;
}

void Camera::ResetReplacementShader() {
  m_replacementShader.reset();
  m_replacementTag.clear();
}

void Camera::CopyFrom(const Camera& other) {
  m_fieldOfView = other.m_fieldOfView;
  m_near = other.m_near;
  m_far = other.m_far;
  m_orthographic = other.m_orthographic;
  m_orthographicSize = other.m_orthographicSize;
  // The optional is copied as it stands, so an unset aspect stays computed here, from this
  // camera's own viewport. The two matrices below work the same way.
  m_aspect = other.m_aspect;
  m_depth = other.m_depth;
  m_clearFlags = other.m_clearFlags;
  m_backgroundColor = other.m_backgroundColor;
  m_cullingMask = other.m_cullingMask;
  m_eventMask = other.m_eventMask;
  m_rect = other.m_rect;
  m_targetTexture = other.m_targetTexture;
  m_depthTextureMode = other.m_depthTextureMode;
  m_renderingPath = other.m_renderingPath;
  m_useOcclusionCulling = other.m_useOcclusionCulling;
  m_allowHDR = other.m_allowHDR;
  m_allowMSAA = other.m_allowMSAA;
  m_worldToCamera = other.m_worldToCamera;
  m_projection = other.m_projection;
  transform().SetPositionAndRotation(other.transform().position(), other.transform().rotation());
  gameObject().SetLayer(other.gameObject().layer());
}

Ref<Camera> Camera::main() {
  for (const Ref<Camera>& c : detail::FindActiveComponents<Camera>())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return Ref<Camera>();
}

Ref<Camera> Camera::current() {
  return Statics().current;
}

std::vector<Ref<Camera>> Camera::allCameras() {
  std::vector<Ref<Camera>> out;
  for (const Ref<Camera>& c : detail::FindActiveComponents<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // The stable sort keeps cameras of equal depth in the order in which they were found.
  std::stable_sort(out.begin(), out.end(), [](const Ref<Camera>& a, const Ref<Camera>& b) {
    return a->depth() < b->depth();
  });
  return out;
}

UiEvent<Camera&>& Camera::onPreCull() {
  return Statics().preCull;
}

UiEvent<Camera&>& Camera::onPreRender() {
  return Statics().preRender;
}

UiEvent<Camera&>& Camera::onPostRender() {
  return Statics().postRender;
}

void Camera::RenderAll() {
  // Loops over a list taken at the start, so cameras created by a render wait for the next call.
  // Each entry is checked again because an earlier render may have destroyed or disabled it.
  for (const Ref<Camera>& c : allCameras())
    if (c && c->isActiveAndEnabled()) detail::Guard([&] { c->Render(); });
}

}  // namespace engine
