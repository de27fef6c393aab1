#pragma once
// Moves its own element from where it was made to `m_target` (or, reversed, back) over
// `m_animTime` seconds of scaled time, following the target while it moves, and raises
// `m_onEnd` at the end.

#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/UiEvent.h"
#include "engine/Vector3.h"

namespace Utils::UiAnim {

class AnimPos : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AnimPos, engine::MonoBehaviour, m_playOnAwake, m_animTime, m_reverse,
                       m_inAnim)

  bool m_playOnAwake = false;
  float m_animTime = 1.0f;
  bool m_reverse = false;
  engine::Ref<engine::RectTransform> m_target;
  engine::UiEvent<> m_onEnd;
  engine::Ref<engine::RectTransform> m_group;
  bool m_inAnim = false;
  // Its own world position when it was made.
  engine::Vector3 m_startPos;

  // Starts a move; moves already running go on.
  void Play();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Move();
  engine::RectTransform& Group();
  // The start point, or the target's position when reversed.
  engine::Vector3 Beginning() const;
  engine::Vector3 End() const;
};

}  // namespace Utils::UiAnim
