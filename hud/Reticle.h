#pragma once
// The aiming reticle of the battle screen. So far it shows the hit marker when a shot of the
// local player hits and hides it again 0.2 s after the last hit.

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

namespace UI::Battle {

class Reticle : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Reticle, engine::MonoBehaviour, m_hitTime)

  static constexpr float kHitShowSeconds = 0.2f;

  // The hit marker.
  engine::Ref<engine::GameObject> m_hitDetect;
  // Time of the last hit.
  float m_hitTime = -1000.0f;

  // A shot of the local player hit: shows the hit marker and notes the time.
  void OnDamageToTarget();

 protected:
  void Update() override;
};

}  // namespace UI::Battle
