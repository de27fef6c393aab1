/*
 * Works out a UI rectangle from its parent's rectangle, its anchors, pivot and size delta, and
 * converts between anchored and local positions. Nothing is cached: rect() asks the parent for its
 * rectangle, which asks its own parent in turn. The Transform stores the local position and not
 * the anchored one, so a change of anchors, pivot or size first notes the anchored positions of
 * this object and its descendants, then writes the fields, then puts positions back.
 */
#include "engine/RectTransform.h"

namespace engine {

namespace {

Vector2 Lerp2(const Vector2& a, const Vector2& b, const Vector2& t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

Ref<RectTransform> RectTransform::Create(std::string name, Transform* parent) {
  Ref<GameObject> go = GameObject::Create(std::move(name));
  Ref<RectTransform> rt = go->AddComponent<RectTransform>();
  if (parent) go->transform().SetParent(parent, false);
  return rt;
}

RectTransform& RectTransform::Of(GameObject& go) {
  if (Ref<RectTransform> rt = go.GetComponent<RectTransform>()) return *rt;
  return *go.AddComponent<RectTransform>();
}

// Looks at the direct parent only; a plain object in between ends the chain, and ParentRect then
// gives an empty rectangle.
RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parentRaw();
  if (!p) return nullptr;
  return p->gameObject().GetComponent<RectTransform>().get();
}

Rect RectTransform::ParentRect() const {
  RectTransform* p = parentRect();
  return p ? p->rect() : Rect();
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  Vector2 frac = Lerp2(m_anchorMin, m_anchorMax, m_pivot);
  return {parent.x + parent.width * frac.x, parent.y + parent.height * frac.y};
}

// Parent width 200, anchors 0 to 1 and size delta -20 give width 180; with pivot 0.5 x runs from
// -90 to 90.
Rect RectTransform::rect() const {
  Rect parent = ParentRect();
  Vector2 size{parent.width * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x,
               parent.height * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y};
  return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::anchoredPosition() const {
  Vector3 local = transform().localPosition();
  Vector2 ref = AnchorReference(ParentRect());
  return {local.x - ref.x, local.y - ref.y};
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
  Vector2 ref = AnchorReference(ParentRect());
  Vector3 local = transform().localPosition();
  transform().SetLocalPosition(Vector3(ref.x + v.x, ref.y + v.y, local.z));
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
  SetAnchoredPosition(Vector2(v.x, v.y));
  Vector3 local = transform().localPosition();
  transform().SetLocalPosition(Vector3(local.x, local.y, v.z));
}

// Goes down through descendants because a child's size can depend on this one's, which shifts the
// grandchildren's reference points too. A child without a RectTransform is skipped with everything
// below it.
std::vector<RectTransform::ChildState> RectTransform::SnapshotChildren() const {
  std::vector<ChildState> out;
  Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (RectTransform* c = t.GetChild(i).gameObject().GetComponent<RectTransform>().get())
      out.push_back({c, c->anchoredPosition(), c->SnapshotChildren()});
  return out;
}

void RectTransform::Restore(const std::vector<ChildState>& before) {
  for (const ChildState& s : before) {
    s.child->SetAnchoredPosition(s.anchored);
    s.child->Restore(s.children);
  }
}

template <class F>
void RectTransform::Change(F&& change) {
  // Both reads must come before change(): they are worked out from the old anchors, pivot and
  // size.
  Vector2 anchored = anchoredPosition();
  std::vector<ChildState> before = SnapshotChildren();
  change();
  SetAnchoredPosition(anchored);
  Restore(before);
}

void RectTransform::SetAnchorMin(const Vector2& v) {
  Change([&] { m_anchorMin = v; });
}

void RectTransform::SetAnchorMax(const Vector2& v) {
  Change([&] { m_anchorMax = v; });
}

void RectTransform::SetPivot(const Vector2& v) {
  Change([&] { m_pivot = v; });
}

void RectTransform::SetSizeDelta(const Vector2& v) {
  Change([&] { m_sizeDelta = v; });
}

Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - m_sizeDelta.x * m_pivot.x, a.y - m_sizeDelta.y * m_pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + m_sizeDelta.x * (1.0f - m_pivot.x), a.y + m_sizeDelta.y * (1.0f - m_pivot.y)};
}

// Moves the lower left corner and keeps the upper right. Width 100, pivot 0.5 and anchored x 0
// give offsets -50 and 50; setting the minimum to -30 makes the width 80 and the anchored x 10, so
// the maximum stays 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
  Vector2 offset = v - offsetMin();
  Vector2 a = anchoredPosition();
  SetSizeDelta(m_sizeDelta - offset);
  SetAnchoredPosition(
      Vector2(a.x + offset.x * (1.0f - m_pivot.x), a.y + offset.y * (1.0f - m_pivot.y)));
}

void RectTransform::SetOffsetMax(const Vector2& v) {
  Vector2 offset = v - offsetMax();
  Vector2 a = anchoredPosition();
  SetSizeDelta(m_sizeDelta + offset);
  SetAnchoredPosition(Vector2(a.x + offset.x * m_pivot.x, a.y + offset.y * m_pivot.y));
}

// Solves rect()'s size formula for the size delta: 150 wide in a 200 wide parent with anchors 0 to
// 1 needs -50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect parent = ParentRect();
  Vector2 d = m_sizeDelta;
  if (axis == Axis::Horizontal)
    d.x = size - parent.width * (m_anchorMax.x - m_anchorMin.x);
  else
    d.y = size - parent.height * (m_anchorMax.y - m_anchorMin.y);
  SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  bool horizontal = edge == Edge::Left || edge == Edge::Right;
  bool end = edge == Edge::Right || edge == Edge::Top;
  float anchor = end ? 1.0f : 0.0f;
  Vector2 amin = m_anchorMin, amax = m_anchorMax, sd = m_sizeDelta;
  Vector2 a = anchoredPosition();
  if (horizontal) {
    amin.x = amax.x = anchor;
    sd.x = size;
    // For the right edge, inset 10, size 50 and pivot 0.5 put the pivot at -35, so the rectangle
    // ends 10 short of the edge.
    a.x = end ? -inset - size * (1.0f - m_pivot.x) : inset + size * m_pivot.x;
  } else {
    amin.y = amax.y = anchor;
    sd.y = size;
    a.y = end ? -inset - size * (1.0f - m_pivot.y) : inset + size * m_pivot.y;
  }
  // Change() would put back the old anchored position, so the same steps are written out here with
  // the new one.
  std::vector<ChildState> before = SnapshotChildren();
  m_anchorMin = amin;
  m_anchorMax = amax;
  m_sizeDelta = sd;
  SetAnchoredPosition(a);
  Restore(before);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
          Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> c = GetLocalCorners();
  for (Vector3& p : c) p = transform().TransformPoint(p);
  return c;
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  std::array<Vector3, 4> c = GetWorldCorners();
  for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<size_t>(i)];
}

void RectTransform::GetLocalCorners(Vector3 (&corners)[4]) const {
  std::array<Vector3, 4> c = GetLocalCorners();
  for (int i = 0; i < 4; ++i) corners[i] = c[static_cast<size_t>(i)];
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
  Vector3 local = transform().InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, 0.0f));
  Rect r = rect();
  // All four edges count as inside, unlike Rect::Contains, and local z is ignored.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
