/*
 * Answers canvas and canvas group questions by walking up the parent transforms at the time of the
 * call, with no cached result. ParentCanvas decides which canvases are roots; a root is fitted to
 * the screen when enabled, when its scale factor changes and from FitRootCanvases. The group
 * queries share WalkGroups and differ only in how they combine the values.
 */
#include "engine/Canvas.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Find.h"
#include "engine/detail/ComponentScan.h"

namespace engine {

namespace {

// Visits all groups of an object before stopping, so a group beside one that ignores its parents
// still counts. Disabled groups neither contribute nor stop the walk.
template <class F>
void WalkGroups(const GameObject& go, F&& f) {
  for (const Transform* t = &go.transform(); t; t = t->parentRaw()) {
    bool stop = false;
    for (const Ref<CanvasGroup>& g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      f(*g);
      if (g->ignoreParentGroups()) stop = true;
    }
    if (stop) return;
  }
}

// Starts at the parent, so another canvas on the same object does not count. Inactive canvases are
// passed over, which can make a nested canvas a root.
Canvas* ParentCanvas(const Canvas& c) {
  for (Transform* t = c.transform().parentRaw(); t; t = t->parentRaw())
    for (const Ref<Canvas>& p : t->gameObject().GetComponents<Canvas>())
      if (p->isActiveAndEnabled()) return p.get();
  return nullptr;
}

}  // namespace

void Canvas::SetScaleFactor(float factor) {
  // Written this way, the test also rejects NaN; FitToScreen divides by the factor.
  if (!(factor > 0.0f)) return;
  m_scaleFactor = factor;
  if (isRootCanvas()) FitToScreen();
}

bool Canvas::isRootCanvas() const {
  return ParentCanvas(*this) == nullptr;
}

Canvas& Canvas::rootCanvas() {
  Canvas* c = this;
  while (Canvas* p = ParentCanvas(*c)) c = p;
  return *c;
}

int Canvas::effectiveSortingOrder() {
  Canvas* c = this;
  while (!c->m_overrideSorting) {
    Canvas* p = ParentCanvas(*c);
    if (!p) break;
    c = p;
  }
  return c->m_sortingOrder;
}

void Canvas::FitToScreen() {
  RectTransform& rt = RectTransform::Of(gameObject());
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // At 1920x1080 and factor 2 the size is 960x540; scaled by 2 around (960, 540), its lower left
  // corner lands on (0, 0).
  Vector2 size{w / m_scaleFactor, h / m_scaleFactor};
  if (rt.anchorMin() != Vector2() || rt.anchorMax() != Vector2()) {
    rt.SetAnchorMin(Vector2());
    rt.SetAnchorMax(Vector2());
  }
  if (rt.pivot() != Vector2(0.5f, 0.5f)) rt.SetPivot(Vector2(0.5f, 0.5f));
  if (rt.sizeDelta().x != size.x || rt.sizeDelta().y != size.y) rt.SetSizeDelta(size);
  transform().SetLocalScale(Vector3(m_scaleFactor, m_scaleFactor, m_scaleFactor));
  transform().SetPosition(Vector3(w * 0.5f, h * 0.5f, 0.0f));
  transform().SetRotation(Quaternion::identity());
}

void Canvas::FitRootCanvases() {
  for (const Ref<Canvas>& canvas : detail::FindActiveComponents<Canvas>())
    if (canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas()) canvas->FitToScreen();
}

void Canvas::Awake() {
  RectTransform::Of(gameObject());
}

void Canvas::OnEnable() {
  if (isRootCanvas()) FitToScreen();
}

void CanvasGroup::SetAlpha(float value) {
  m_alpha = std::clamp(value, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
  float a = 1.0f;
  // Alphas 0.5 on the object and 0.8 on its parent give 0.4, or 0.5 if the lower group ignores its
  // parents.
  WalkGroups(go, [&](const CanvasGroup& g) { a *= g.alpha(); });
  return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& go) {
  bool v = true;
  WalkGroups(go, [&](const CanvasGroup& g) { v = v && g.interactable(); });
  return v;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& go) {
  bool v = true;
  WalkGroups(go, [&](const CanvasGroup& g) { v = v && g.blocksRaycasts(); });
  return v;
}

}  // namespace engine
