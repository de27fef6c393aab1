#pragma once
// Shows and hides a piece of the interface in turn, every `m_fTime` seconds of scaled time.

#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

namespace Utils {

class AnimationHide : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AnimationHide, engine::MonoBehaviour, m_fTime)

  float m_fTime = 0.0f;
  engine::Ref<engine::Transform> m_content;

 protected:
  // Starts the repeating timer "AnimateHide": first after m_fTime, then every m_fTime.
  void Start() override;

 private:
  void AnimateHide();
};

}  // namespace Utils
