/*
 * Sizes and positions rectangles under layout groups and size fitters, one axis at a time (0
 * horizontal, 1 vertical). Measure and MeasureGroup call each other down the tree and change
 * nothing; LayOut walks the same tree from a root, settling a rectangle's size before its group
 * divides that space among the children. The rebuild entry points pick the outermost rectangles
 * and run the whole horizontal pass before the vertical one. Measurements are not cached, so each
 * one reads the tree as it stands at that moment.
 */
#include "engine/Layout.h"

#include <algorithm>

#include "engine/Find.h"
#include "engine/detail/ComponentScan.h"
#include "engine/detail/Presentation.h"

namespace engine {

namespace {

struct Sizes {
  float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
};

// Takes the first component that is active and enabled, so a disabled one counts as absent and a
// later enabled one can stand in for it. The pointer is not owning; null means there is none.
template <class T>
T* Live(const GameObject& go) {
  for (const Ref<T>& c : go.GetComponents<T>())
    if (c->isActiveAndEnabled()) return c.get();
  return nullptr;
}

LayoutElement* Element(const GameObject& go) {
  return Live<LayoutElement>(go);
}

bool Ignored(const GameObject& go) {
  LayoutElement* e = Element(go);
  return e && e->ignoreLayout;
}

// Measuring and placing both take their children from here, so they agree on which ones count.
// Children that are inactive, ignore layout or have no RectTransform are left out.
std::vector<RectTransform*> LaidOutChildren(const RectTransform& rt) {
  std::vector<RectTransform*> out;
  Transform& t = rt.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    GameObject& go = t.GetChild(i).gameObject();
    if (!go.activeInHierarchy() || Ignored(go)) continue;
    if (RectTransform* c = go.GetComponent<RectTransform>().get()) out.push_back(c);
  }
  return out;
}

float RectSize(const RectTransform& rt, int axis) {
  Rect r = rt.rect();
  return axis == 0 ? r.width : r.height;
}

Sizes Measure(RectTransform& rt, int axis);

// A child the group does not control enters with its current size as both minimum and preferred,
// so it can neither shrink nor grow.
Sizes ChildSizes(const LayoutGroup& g, RectTransform& child, int axis) {
  bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
  bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
  Sizes s;
  if (control) {
    s = Measure(child, axis);
  } else {
    s.min = s.preferred = RectSize(child, axis);
  }
  // Force expand only raises the weight to at least 1: a child with flexible 0 gets 1, one with 3
  // keeps 3.
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

// Adds sizes up along the group's axis and takes the largest across it. Children preferring 30 and
// 50 with spacing 5 and total padding 10 give 95 along the axis and 60 across. Flexible stays 0
// whatever the children have; only a LayoutElement on the group's own object can raise it.
Sizes MeasureGroup(LayoutGroup& g, RectTransform& rt, int axis) {
  std::vector<RectTransform*> children = LaidOutChildren(rt);
  float pad = static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
  Sizes out;
  bool along = g.axis() == axis;
  for (RectTransform* c : children) {
    Sizes s = ChildSizes(g, *c, axis);
    if (along) {
      out.min += s.min;
      out.preferred += s.preferred;
    } else {
      out.min = std::max(out.min, s.min);
      out.preferred = std::max(out.preferred, s.preferred);
    }
  }
  if (along && children.size() > 1) {
    float gaps = g.spacing * static_cast<float>(children.size() - 1);
    out.min += gaps;
    out.preferred += gaps;
  }
  out.min += pad;
  out.preferred += pad;
  return out;
}

Sizes Measure(RectTransform& rt, int axis) {
  GameObject& go = rt.gameObject();
  Sizes s;
  // A live group hides a graphic on the same object. A graphic supplies only a preferred size,
  // leaving the minimum at 0.
  if (LayoutGroup* g = Live<LayoutGroup>(go)) {
    s = MeasureGroup(*g, rt, axis);
  } else if (Graphic* gr = Live<Graphic>(go)) {
    s.preferred = axis == 0 ? gr->preferredWidth() : gr->preferredHeight();
  }
  // Each value overrides on its own. Negative means not set, so an explicit 0 does replace the
  // measured value.
  if (LayoutElement* e = Element(go)) {
    float mn = axis == 0 ? e->minWidth : e->minHeight;
    float pr = axis == 0 ? e->preferredWidth : e->preferredHeight;
    float fl = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0.0f) s.min = mn;
    if (pr >= 0.0f) s.preferred = pr;
    if (fl >= 0.0f) s.flexible = fl;
  }
  // Keeps preferred from falling below minimum, which the shrinking in LayOutGroup relies on:
  // minimum 60 with preferred 40 gives 60.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// Reads the anchor's number as a cell of a 3 by 3 grid, row by row. Number 5 is column 2, row 1,
// giving 1.0 horizontally and 0.5 vertically.
float AlignFraction(TextAnchor a, int axis) {
  int i = static_cast<int>(a);
  int column = i % 3, row = i / 3;
  return (axis == 0 ? static_cast<float>(column) : static_cast<float>(row)) * 0.5f;
}

void Place(RectTransform& child, int axis, float pos, float size) {
  child.SetInsetAndSizeFromParentEdge(
      axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// Across its axis the group places each child on its own; along it, the children share the room
// left by padding and gaps. Without child control the children keep their current sizes and force
// expand has no effect.
void LayOutGroup(LayoutGroup& g, RectTransform& rt, int axis) {
  std::vector<RectTransform*> children = LaidOutChildren(rt);
  if (g.reverseArrangement) std::reverse(children.begin(), children.end());
  bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
  float start = static_cast<float>(axis == 0 ? g.padding.left : g.padding.top);
  float inner = RectSize(rt, axis) -
                static_cast<float>(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
  float align = AlignFraction(g.childAlignment, axis);
  if (g.axis() != axis) {
    for (RectTransform* c : children) {
      Sizes s = ChildSizes(g, *c, axis);
      float size = RectSize(*c, axis);
      // With 100 inside, a child of minimum 20 and preferred 60 gets 60, or 100 if flexible. With
      // only 10 inside it still gets 20 and overflows.
      if (control)
        size = s.flexible > 0.0f ? std::max(s.min, inner)
                                 : std::max(s.min, std::min(inner, s.preferred));
      Place(*c, axis, start + (inner - size) * align, size);
    }
    return;
  }
  std::vector<Sizes> sizes;
  float totalMin = 0.0f, totalPref = 0.0f, totalFlex = 0.0f;
  for (RectTransform* c : children) {
    sizes.push_back(ChildSizes(g, *c, axis));
    totalMin += sizes.back().min;
    totalPref += sizes.back().preferred;
    totalFlex += sizes.back().flexible;
  }
  float gaps = children.size() > 1 ? g.spacing * static_cast<float>(children.size() - 1) : 0.0f;
  float room = inner - gaps;
  std::vector<float> result;
  float used = 0.0f;
  for (const Sizes& s : sizes) {
    float size = s.preferred;
    if (control) {
      // Too little room: every child moves from preferred towards minimum by the same fraction.
      // Minimums 20 and 20, preferred 60 and 100, room 100 give t = 0.5 and sizes 40 and 60. The
      // second test avoids dividing by zero, and the clamp stops at the minimums even if they
      // overflow.
      if (room < totalPref && totalPref > totalMin) {
        float t = std::clamp((room - totalMin) / (totalPref - totalMin), 0.0f, 1.0f);
        size = s.min + (s.preferred - s.min) * t;
      } else if (room > totalPref && totalFlex > 0.0f) {
        // Spare room is split by flexible weight: room 200, preferred 60 and 40, weights 1 and 3
        // give 85 and 115.
        size = s.preferred + (room - totalPref) * (s.flexible / totalFlex);
      }
    }
    result.push_back(size);
    used += size;
  }
  float pos = start;
  // Only space left over is aligned. When the children overflow, they start at the padding edge.
  if (used + gaps < inner) pos += (inner - used - gaps) * align;
  for (size_t i = 0; i < children.size(); ++i) {
    float size = control ? result[i] : RectSize(*children[i], axis);
    Place(*children[i], axis, pos, size);
    pos += size + g.spacing;
  }
}

// The fitter must run before the group, which divides whatever size the rectangle has by then. An
// inactive object ends the walk for its whole subtree.
void LayOut(RectTransform& rt, int axis) {
  GameObject& go = rt.gameObject();
  if (!go.activeInHierarchy()) return;
  if (ContentSizeFitter* f = Live<ContentSizeFitter>(go)) {
    ContentSizeFitter::FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
    if (mode != ContentSizeFitter::FitMode::Unconstrained) {
      Sizes s = Measure(rt, axis);
      rt.SetSizeWithCurrentAnchors(
          axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
          mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred);
    }
  }
  if (LayoutGroup* g = Live<LayoutGroup>(go)) LayOutGroup(*g, rt, axis);
  // Children that ignore layout are visited too: their parent does not place them, but their own
  // groups and fitters still run.
  Transform& t = rt.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (RectTransform* c = t.GetChild(i).gameObject().GetComponent<RectTransform>().get())
      LayOut(*c, axis);
}

bool HasLayout(const GameObject& go) {
  return Live<LayoutGroup>(go) || Live<ContentSizeFitter>(go);
}

// Widths are final before any height is measured, so heights that depend on width come out right.
void Rebuild(RectTransform& root) {
  LayOut(root, 0);
  LayOut(root, 1);
}

}  // namespace

// Lays out the whole subtree on this axis, not just the fitter's own rectangle.
void ContentSizeFitter::SetLayoutHorizontal() {
  LayOut(RectTransform::Of(gameObject()), 0);
}

void ContentSizeFitter::SetLayoutVertical() {
  LayOut(RectTransform::Of(gameObject()), 1);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  RectTransform* root = &rect;
  // Climbs to the very top and keeps the last match, so layout ancestors count even with plain
  // objects between them. With none, `rect` itself is the root.
  for (Transform* t = rect.transform().parentRaw(); t; t = t->parentRaw())
    if (HasLayout(t->gameObject()))
      if (RectTransform* r = t->gameObject().GetComponent<RectTransform>().get()) root = r;
  Rebuild(*root);
}

// Gathers the roots first and rebuilds afterwards. A component with a live layout anywhere above
// it is left to that ancestor's rebuild.
void LayoutRebuilder::RebuildAll() {
  std::vector<RectTransform*> roots;
  auto consider = [&](Component& c) {
    GameObject& go = c.gameObject();
    if (!go.activeInHierarchy()) return;
    for (Transform* t = go.transform().parentRaw(); t; t = t->parentRaw())
      if (HasLayout(t->gameObject())) return;
    // An object with both a group and a fitter comes through here twice but must be rebuilt once.
    if (RectTransform* r = go.GetComponent<RectTransform>().get())
      if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
  };
  for (const Ref<LayoutGroup>& g : detail::FindActiveComponents<LayoutGroup>())
    if (g->isActiveAndEnabled()) consider(*g);
  for (const Ref<ContentSizeFitter>& f : detail::FindActiveComponents<ContentSizeFitter>())
    if (f->isActiveAndEnabled()) consider(*f);
  for (RectTransform* r : roots) Rebuild(*r);
}

void detail::RebuildLayouts() {
  LayoutRebuilder::RebuildAll();
}

float LayoutUtility::GetMinSize(RectTransform& rect, int axis) {
  return Measure(rect, axis).min;
}

float LayoutUtility::GetPreferredSize(RectTransform& rect, int axis) {
  return Measure(rect, axis).preferred;
}

float LayoutUtility::GetFlexibleSize(RectTransform& rect, int axis) {
  return Measure(rect, axis).flexible;
}

}  // namespace engine
