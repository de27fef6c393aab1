#include "foundation/AnimPos.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Utils::UiAnim {

engine::RectTransform& AnimPos::Group() {
  if (!m_group) m_group = GetComponent<engine::RectTransform>();
  return *m_group;
}

engine::Vector3 AnimPos::Beginning() const {
  return m_reverse ? m_target->transform().position() : m_startPos;
}

engine::Vector3 AnimPos::End() const {
  return m_reverse ? m_startPos : m_target->transform().position();
}

void AnimPos::Awake() {
  m_startPos = transform().position();
}

void AnimPos::Play() {
  StartCoroutine(Move());
}

void AnimPos::OnEnable() {
  StopAllCoroutines();
  if (m_playOnAwake) Play();
}

void AnimPos::OnDisable() {
  StopAllCoroutines();
  if (!m_inAnim) return;
  // A target that is already gone (destroyed with this screen) leaves the element in place.
  if (!m_reverse || m_target) Group().transform().SetPosition(Beginning());
  // Cleared first: a listener that plays again starts a fresh move.
  m_inAnim = false;
  m_onEnd.Raise();
}

engine::Routine AnimPos::Move() {
  m_inAnim = true;
  Group().transform().SetPosition(Beginning());
  const float start = engine::Time::time();
  while (true) {
    co_await engine::NextFrame();
    const float elapsed = engine::Time::time() - start;
    // Tested before the division, so a time of 0 ends here.
    if (elapsed > m_animTime || m_animTime <= 0.0f) break;
    float t = elapsed / m_animTime;
    if (m_reverse) t = 1.0f - t;
    Group().transform().SetPosition(
        engine::Vector3::Lerp(m_startPos, m_target->transform().position(), t));
  }
  Group().transform().SetPosition(End());
  m_inAnim = false;
  m_onEnd.Raise();
}

}  // namespace Utils::UiAnim
