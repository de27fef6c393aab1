/*
 * Measures how far the children reach, sets the panel's size from that and then restarts the
 * parent fitter so it follows. Enabling, a child change and a timed coroutine all lead to the same
 * Resize(), which derives everything anew and so can be called at any time.
 */
#include "foundation/ContentSizeFilterEx.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"

namespace Utils::UiControls {

using engine::Vector2;

void ContentSizeFilterEx::OnEnable() {
  m_parentFitter = GetComponentInParent<engine::ContentSizeFitter>();
  if (m_parentFitter) m_parentFitter->SetEnabled(false);
  Resize();
  // The handle is kept so that OnDisable can stop this loop; otherwise each enable would add
  // another.
  m_routine = StartCoroutine(Repeat());
}

void ContentSizeFilterEx::OnDisable() {
  // Routines outlive a disabled component; this one runs only while enabled.
  StopCoroutine(m_routine);
}

void ContentSizeFilterEx::OnTransformChildrenChanged() {
  Resize();
}

engine::Routine ContentSizeFilterEx::Repeat() {
  co_await engine::NextFrame();
  while (true) {
    Resize();
    co_await engine::WaitForSeconds(kInterval);
  }
}

void ContentSizeFilterEx::Resize() {
  engine::RectTransform& self = engine::RectTransform::Of(gameObject());
  float w = 0.0f;
  float h = 0.0f;
  engine::Transform& own = transform();
  for (int i = 0; i < own.childCount(); ++i) {
    engine::Transform& child = own.GetChild(i);
    if (!child.gameObject().activeInHierarchy()) continue;
    const bool excluded = std::any_of(m_exclude.begin(), m_exclude.end(),
                                      [&](const auto& t) { return t.get() == &child; });
    if (excluded) continue;
    engine::Ref<engine::RectTransform> rt =
        child.gameObject().GetComponent<engine::RectTransform>();
    if (!rt) continue;
    // A stretched child takes its size from the panel; counting it would feed the panel's own size
    // back into the measurement.
    if (rt->anchorMin() == Vector2(0.0f, 0.0f) && rt->anchorMax() == Vector2(1.0f, 1.0f)) continue;
    const Vector2 size = rt->rect().size();
    const Vector2 position = rt->anchoredPosition();
    const float right = std::fabs(rt->anchorMax().x * position.x) + (1.0f - rt->pivot().x) * size.x;
    // A child with anchorMax.y 1, y position -30, pivot.y 1 and height 40 reaches 30 + 40 = 70.
    const float bottom = std::fabs(rt->anchorMax().y * position.y) + rt->pivot().y * size.y;
    w = std::max(w, right);
    h = std::max(h, bottom);
  }
  const Vector2 current = self.rect().size();
  // An axis that is not controlled keeps its present size, though the minimum below still applies
  // to it. With no child counted, a controlled axis gets the margin or the minimum, whichever is
  // larger.
  float width = m_controllX ? w + m_addSize.x : current.x;
  float height = m_controllY ? h + m_addSize.y : current.y;
  width = std::max(width, m_minSize.x);
  height = std::max(height, m_minSize.y);
  self.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
  self.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
  if (m_parentFitter) {
    // Off and on again, so that it lays out anew.
    m_parentFitter->SetEnabled(false);
    m_parentFitter->SetEnabled(true);
  }
}

}  // namespace Utils::UiControls
