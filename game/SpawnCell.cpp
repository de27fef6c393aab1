/*
 * Runs a timed sequence: OnEnable restarts the clock, Update waits to open, then counts the
 * closing delay from the frame in which it really opened.
 */
#include "game/SpawnCell.h"

#include "engine/Time.h"

namespace LevelObjects {

void SpawnCell::OnEnable() {
  m_startTime = engine::Time::time();
  m_opened = false;
}

void SpawnCell::Update() {
  const float elapsed = engine::Time::time() - m_startTime;
  if (!m_opened) {
    if (elapsed <= kOpenDelay) return;
    if (m_animator) m_animator->SetBool("open", true);
    m_opened = true;
    m_openTime = engine::Time::time();
    return;
  }
  if (engine::Time::time() - m_openTime >= kCloseDelay) SetEnabled(false);
}

}  // namespace LevelObjects
