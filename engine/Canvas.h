#pragma once
// Canvases and canvas groups.
//
// A root canvas spans the screen: its RectTransform is kept at the screen's size divided by
// the scale factor, scaled by the scale factor, with its lower left corner at the world origin,
// so world units below it are screen pixels from the bottom left. Every canvas is treated as an
// overlay of the screen, whatever its render mode. A nested canvas with `overrideSorting` sorts
// by its own `sortingOrder`; other nested canvases sort with their parent canvas.

#include "base/Enum.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"

namespace engine {

class Camera;

BASE_ENUM(RenderMode, int32_t, ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2)

class Canvas final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Canvas, Behaviour)

  RenderMode renderMode() const { return m_renderMode; }
  void SetRenderMode(RenderMode mode) { m_renderMode = mode; }
  float scaleFactor() const { return m_scaleFactor; }
  // Positive values only (others are ignored); resizes a root canvas.
  void SetScaleFactor(float factor);
  bool overrideSorting() const { return m_overrideSorting; }
  void SetOverrideSorting(bool value) { m_overrideSorting = value; }
  int sortingOrder() const { return m_sortingOrder; }
  void SetSortingOrder(int order) { m_sortingOrder = order; }
  bool pixelPerfect() const { return m_pixelPerfect; }
  void SetPixelPerfect(bool value) { m_pixelPerfect = value; }
  float planeDistance() const { return m_planeDistance; }
  void SetPlaneDistance(float d) { m_planeDistance = d; }
  Ref<Camera> worldCamera() const { return m_worldCamera; }
  void SetWorldCamera(const Ref<Camera>& camera) { m_worldCamera = camera; }

  // No active canvas above it.
  bool isRootCanvas() const;
  Canvas& rootCanvas();
  // The order this canvas draws with: its own when root or overriding, else its parent's.
  int effectiveSortingOrder();

  // Fits every root canvas to the screen (done in the frame's layout step and at enabling).
  static void FitRootCanvases();
  void FitToScreen();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
  float m_scaleFactor = 1.0f;
  bool m_overrideSorting = false;
  int m_sortingOrder = 0;
  bool m_pixelPerfect = false;
  float m_planeDistance = 100.0f;
  Ref<Camera> m_worldCamera;
};

// Alpha, interactivity and ray blocking for everything below it. The effective values combine
// the groups up to the first one that ignores its parent groups.
class CanvasGroup final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(CanvasGroup, Behaviour)

  float alpha() const { return m_alpha; }
  void SetAlpha(float value);  // clamped to [0, 1]
  bool interactable() const { return m_interactable; }
  void SetInteractable(bool value) { m_interactable = value; }
  bool blocksRaycasts() const { return m_blocksRaycasts; }
  void SetBlocksRaycasts(bool value) { m_blocksRaycasts = value; }
  bool ignoreParentGroups() const { return m_ignoreParentGroups; }
  void SetIgnoreParentGroups(bool value) { m_ignoreParentGroups = value; }

  // The product of the enabled groups' alphas from `go` upward.
  static float EffectiveAlpha(const GameObject& go);
  // False when an enabled group from `go` upward is not interactable.
  static bool EffectiveInteractable(const GameObject& go);
  // False when an enabled group from `go` upward does not block rays.
  static bool EffectiveBlocksRaycasts(const GameObject& go);

 protected:
  bool ReceivesFrameCalls() const override { return false; }

 private:
  float m_alpha = 1.0f;
  bool m_interactable = true;
  bool m_blocksRaycasts = true;
  bool m_ignoreParentGroups = false;
};

// Kept for the screens that carry one; the scale factor is the canvas's.
class CanvasScaler final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(CanvasScaler, Behaviour)
  Vector2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;

 protected:
  bool ReceivesFrameCalls() const override { return false; }
};

}  // namespace engine
