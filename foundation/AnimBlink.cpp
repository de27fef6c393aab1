/*
 * Runs the sweep as one endless coroutine whose handle is kept, so that Play can replace it, and
 * puts the element back at its start whenever the component is enabled or disabled.
 */
#include "foundation/AnimBlink.h"

#include "engine/Time.h"

namespace Utils::UiAnim {

void AnimBlink::Awake() {
  m_startPos = m_blink->position();
}

void AnimBlink::OnEnable() {
  m_blink->SetPosition(m_startPos);
  if (m_playOnStart) Play();
}

void AnimBlink::OnDisable() {
  // A blink below this object is already gone when the object is destroyed.
  if (m_blink) m_blink->SetPosition(m_startPos);
}

void AnimBlink::Play() {
  StopCoroutine(m_routine);
  m_routine = StartCoroutine(Blink());
}

engine::Routine AnimBlink::Blink() {
  m_blink->SetPosition(m_startPos);
  co_await engine::WaitForSeconds(m_delay);
  co_await engine::NextFrame();
  while (true) {
    m_blink->Translate(engine::Vector3(m_speed * engine::Time::deltaTime(), 0.0f, 0.0f),
                       engine::Space::World);
    // Strictly more: with m_dist 100, an offset of exactly 100 still moves on for another frame.
    if (m_blink->position().x - m_startPos.x > m_dist) {
      m_blink->SetPosition(m_startPos);
      co_await engine::WaitForSeconds(m_delay);
    }
    co_await engine::NextFrame();
  }
}

}  // namespace Utils::UiAnim
