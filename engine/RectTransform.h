#pragma once
// The rectangle of a UI object, placed in its parent's rectangle by anchors.
//
// A RectTransform is a component next to the object's Transform: the Transform keeps the
// position (its local x and y are the pivot's place in the parent's rectangle space), the
// RectTransform the anchors, the pivot and the size. Anchors are fractions of the parent's
// rectangle; `anchoredPosition` is the pivot's offset from the anchor reference point (the
// point between the anchor corners at the pivot's fractions); `sizeDelta` is the size beyond
// the anchors' span. Without a RectTransform above, the parent's rectangle is empty (a root
// rectangle is just its `sizeDelta`). A change of size moves and resizes the children so that
// their anchored positions and size deltas are kept.

#include <array>

#include "engine/GameObject.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

class RectTransform final : public Component {
 public:
  BASE_DERIVED_MEMBERS(RectTransform, Component)

  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  // A new active game object with a RectTransform, below `parent` (keeping its local values).
  static Ref<RectTransform> Create(std::string name, Transform* parent = nullptr);
  static Ref<RectTransform> Create(std::string name, const Ref<RectTransform>& parent) {
    return Create(std::move(name), parent ? &parent->transform() : nullptr);
  }
  // The RectTransform of a component's object, added when it has none.
  static RectTransform& Of(GameObject& go);

  Vector2 anchorMin() const { return m_anchorMin; }
  void SetAnchorMin(const Vector2& v);
  Vector2 anchorMax() const { return m_anchorMax; }
  void SetAnchorMax(const Vector2& v);
  Vector2 pivot() const { return m_pivot; }
  // Keeps the anchored position (the rectangle moves around the new pivot).
  void SetPivot(const Vector2& v);
  Vector2 sizeDelta() const { return m_sizeDelta; }
  void SetSizeDelta(const Vector2& v);
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(const Vector2& v);
  Vector3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vector3& v);
  // The lower left and upper right corners relative to the anchor corners.
  Vector2 offsetMin() const;
  void SetOffsetMin(const Vector2& v);
  Vector2 offsetMax() const;
  void SetOffsetMax(const Vector2& v);

  // The rectangle in its own local space (the pivot at the origin).
  Rect rect() const;
  // Sets the size along one axis to `size`, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Places the rectangle `inset` from one edge of the parent with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetWorldCorners() const;
  std::array<Vector3, 4> GetLocalCorners() const;
  void GetWorldCorners(Vector3 (&corners)[4]) const;
  void GetLocalCorners(Vector3 (&corners)[4]) const;

  // Whether a screen point (overlay canvas: world units are screen pixels) lies in the rect.
  bool ContainsScreenPoint(const Vector2& screenPoint) const;
  // The RectTransform of the parent object, or null.
  RectTransform* parentRect() const;

 protected:
  bool ReceivesFrameCalls() const override { return false; }

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parent) const;
  // Rewrites the children's positions after this rectangle changed, keeping their anchored
  // positions as they were before (`before` taken with SnapshotChildren).
  struct ChildState {
    RectTransform* child;
    Vector2 anchored;
    std::vector<ChildState> children;
  };
  std::vector<ChildState> SnapshotChildren() const;
  void Restore(const std::vector<ChildState>& before);
  template <class F>
  void Change(F&& change);

  Vector2 m_anchorMin{0.5f, 0.5f};
  Vector2 m_anchorMax{0.5f, 0.5f};
  Vector2 m_pivot{0.5f, 0.5f};
  Vector2 m_sizeDelta{100.0f, 100.0f};
};

}  // namespace engine
