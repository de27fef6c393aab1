#pragma once
// Fades a canvas group in (alpha 0 to 1) or, reversed, out over `m_animTime` seconds of scaled
// time, raising `m_onEnd` at the end; with `m_pinpong` it turns round at each end and pulses on.

#include "engine/Canvas.h"
#include "engine/MonoBehaviour.h"
#include "engine/UiEvent.h"

namespace Utils::UiAnim {

class AnimFade : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AnimFade, engine::MonoBehaviour, m_playOnAwake, m_animTime, m_reverse,
                       m_pinpong, m_inAnim)

  bool m_playOnAwake = false;
  float m_animTime = 1.0f;
  bool m_reverse = false;
  bool m_pinpong = false;
  engine::UiEvent<> m_onEnd;
  engine::Ref<engine::CanvasGroup> m_group;
  bool m_inAnim = false;

  // The group it fades: the one on this object, looked up at first use.
  engine::Ref<engine::CanvasGroup> CanvasGroup();
  // Starts a fade; fades already running go on.
  void Play();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Fade();
  void StopFades();

  // Counts the stops, so that a fade whose end event stopped it does not go on.
  int m_stops = 0;
};

}  // namespace Utils::UiAnim
