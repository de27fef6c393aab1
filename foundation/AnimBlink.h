#pragma once
// A shine that sweeps sideways across an element, then rests: from its start position it waits
// `m_delay` seconds, moves right at `m_speed` units per second until it is more than `m_dist`
// past the start, jumps back and waits again, forever.

#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace Utils::UiAnim {

class AnimBlink : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AnimBlink, engine::MonoBehaviour, m_delay, m_speed, m_dist, m_playOnStart)

  float m_delay = 0.0f;
  float m_speed = 0.0f;
  engine::Ref<engine::Transform> m_blink;
  float m_dist = 0.0f;
  bool m_playOnStart = false;
  // The blink's world position when this component was made.
  engine::Vector3 m_startPos;

  // Starts the sweep from the start position, stopping the one started before.
  void Play();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Blink();

  engine::Coroutine m_routine;
};

}  // namespace Utils::UiAnim
