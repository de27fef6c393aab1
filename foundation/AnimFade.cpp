/*
 * Fades a canvas group's alpha over m_animTime in a coroutine, raising m_onEnd at the end of a run
 * or when disabling cuts one short.
 */
#include "foundation/AnimFade.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Utils::UiAnim {

engine::Ref<engine::CanvasGroup> AnimFade::CanvasGroup() {
  if (!m_group) m_group = GetComponent<engine::CanvasGroup>();
  return m_group;
}

void AnimFade::Play() {
  StartCoroutine(Fade());
}

void AnimFade::StopFades() {
  ++m_stops;
  StopAllCoroutines();
}

void AnimFade::OnEnable() {
  StopFades();
  if (m_playOnAwake) Play();
}

void AnimFade::OnDisable() {
  StopFades();
  CanvasGroup()->SetAlpha(m_reverse ? 0.0f : 1.0f);
  if (m_inAnim) {
    // Cleared first: a listener that plays again starts a fresh fade.
    m_inAnim = false;
    m_onEnd.Raise();
  }
}

engine::Routine AnimFade::Fade() {
  const int stops = m_stops;
  while (true) {
    m_inAnim = true;
    CanvasGroup()->SetAlpha(m_reverse ? 1.0f : 0.0f);
    const float start = engine::Time::time();
    while (true) {
      co_await engine::NextFrame();
      const float elapsed = engine::Time::time() - start;
      // Tested before the division, so a time of 0 ends here.
      if (elapsed > m_animTime || m_animTime <= 0.0f) break;
      // With m_animTime 2, 0.5 s gives t 0.25: alpha 0.25, or 0.75 in reverse.
      const float t = elapsed / m_animTime;
      CanvasGroup()->SetAlpha(m_reverse ? 1.0f - t : t);
    }
    CanvasGroup()->SetAlpha(m_reverse ? 0.0f : 1.0f);
    m_inAnim = false;
    m_onEnd.Raise();
    // A listener of m_onEnd may have disabled or re-enabled this object while this body was still
    // running. StopFades then changed m_stops, and the mismatch ends this fade instead of letting
    // it loop on.
    if (!m_pinpong || stops != m_stops) co_return;
    m_reverse = !m_reverse;
  }
}

}  // namespace Utils::UiAnim
