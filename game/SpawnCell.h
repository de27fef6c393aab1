#pragma once
// The spawn capsule placed where an avatar returns to life: 5 s after it is enabled it opens
// (the animator's bool "open"), and 10 s after that it switches itself off. Once per enabling.

#include "engine/Animator.h"
#include "engine/MonoBehaviour.h"

namespace LevelObjects {

class SpawnCell : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(SpawnCell, engine::MonoBehaviour)

  static constexpr float kOpenDelay = 5.0f;
  static constexpr float kCloseDelay = 10.0f;

  float m_startTime = 0.0f;
  engine::Ref<engine::Animator> m_animator;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  bool m_opened = false;
  float m_openTime = 0.0f;
};

}  // namespace LevelObjects
