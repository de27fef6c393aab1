/*
 * Puts two gates in front of one projector node: the stored quality option sets m_showShadows, and
 * the repeating frame-rate check may only bring the node back while that flag is set.
 */
#include "world/CameraQualityCheck.h"

#include <limits>

#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/GameSettings.h"

void CameraQualityCheck::Start() {
  UpdateQuality();
  if (m_showShadows)
    InvokeRepeating(
        "CheckShadows", [this] { CheckShadows(); }, 2.0f, 5.0f);
}

void CameraQualityCheck::UpdateQuality() {
  m_quality = engine::PlayerPrefs::GetInt(Core::GameSettings::KEY_RENDER_QUALITY,
                                          Core::GameSettings::GetDefaultRenderQuality());
  m_showShadows = m_quality != 2;
  SetProjectorActive(m_showShadows);
}

engine::Ref<engine::GameObject> CameraQualityCheck::ProjectorNode() const {
  if (!m_projector) return {};
  return engine::Ref<engine::GameObject>(m_projector->gameObject());
}

void CameraQualityCheck::CheckShadows() {
  const float frameTime = engine::Time::smoothedDeltaTime();
  // A smoothed frame time of 0 counts as infinitely fast, which avoids a division by zero.
  const float fps = frameTime > 0.0f ? 1.0f / frameTime : std::numeric_limits<float>::infinity();
  // From 20 to 30 nothing changes: at 25 the node keeps its state, so it does not flicker around a
  // single limit.
  if (fps < 20.0f)
    SetProjectorActive(false);
  else if (fps > 30.0f && m_showShadows)
    SetProjectorActive(true);
}

void CameraQualityCheck::SetProjectorActive(bool active) {
  if (m_projector) m_projector->gameObject().SetActive(active);
}
