#pragma once
// Automatic layout: layout elements, horizontal and vertical layout groups, content size
// fitters and the rebuilder.
//
// Layouts rebuild in the frame's layout step (after LateUpdate) and on
// LayoutRebuilder::ForceRebuildLayoutImmediate. A rebuild measures bottom up (an element's
// minimum, preferred and flexible sizes: a LayoutElement's values where set, else those of its
// layout group, else those of its graphic's content) and then sets sizes and positions top
// down. Groups place their active children that do not ignore layout, in sibling order; a
// placed child is anchored at the group's upper left corner.

#include "base/Enum.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutElement : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(LayoutElement, MonoBehaviour)

  // -1: not set.
  float minWidth = -1.0f;
  float minHeight = -1.0f;
  float preferredWidth = -1.0f;
  float preferredHeight = -1.0f;
  float flexibleWidth = -1.0f;
  float flexibleHeight = -1.0f;
  bool ignoreLayout = false;
};

class LayoutGroup : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(LayoutGroup, MonoBehaviour)

  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  float spacing = 0.0f;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  // Along the group's axis (0 horizontal, 1 vertical).
  virtual int axis() const = 0;
};

class HorizontalLayoutGroup final : public LayoutGroup {
 public:
  BASE_DERIVED_MEMBERS(HorizontalLayoutGroup, LayoutGroup)
  int axis() const override { return 0; }
};

class VerticalLayoutGroup final : public LayoutGroup {
 public:
  BASE_DERIVED_MEMBERS(VerticalLayoutGroup, LayoutGroup)
  int axis() const override { return 1; }
};

// Sets its own rectangle's size to its layout's minimum or preferred size.
class ContentSizeFitter : public MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ContentSizeFitter, MonoBehaviour)
  BASE_NESTED_ENUM(FitMode, int32_t, Unconstrained = 0, MinSize = 1, PreferredSize = 2)

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void SetLayoutHorizontal();
  void SetLayoutVertical();
};

class LayoutRebuilder {
 public:
  // Rebuilds the layout that `rect` belongs to (from the outermost layout component above it).
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  static void ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
    if (rect) ForceRebuildLayoutImmediate(*rect);
  }
  // Asks for a rebuild in this frame's layout step (every layout rebuilds there anyway).
  static void MarkLayoutForRebuild(const Ref<RectTransform>& rect) { (void)rect; }
  // Every active layout, in the frame's layout step.
  static void RebuildAll();
};

class LayoutUtility {
 public:
  static float GetMinSize(RectTransform& rect, int axis);
  static float GetPreferredSize(RectTransform& rect, int axis);
  static float GetFlexibleSize(RectTransform& rect, int axis);
  static float GetMinWidth(RectTransform& rect) { return GetMinSize(rect, 0); }
  static float GetPreferredWidth(RectTransform& rect) { return GetPreferredSize(rect, 0); }
  static float GetMinHeight(RectTransform& rect) { return GetMinSize(rect, 1); }
  static float GetPreferredHeight(RectTransform& rect) { return GetPreferredSize(rect, 1); }
};

}  // namespace engine
