#pragma once
// The aiming reticle of the battle screen: its size follows the active weapon's smoothed scatter
// (clamped between the sizes at no scatter and at scatter 10, also without a local player), it
// shows the shot-delay fill, it is invisible while aiming, and it shows the hit marker when a
// shot of the local player hits, hiding it once more than 0.2 s have passed since the last hit.

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"

namespace UI::Battle {

class Reticle : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Reticle, engine::MonoBehaviour, m_minScaterSize, m_maxScaterSize,
                       m_currScater, m_hitTime)

  static constexpr float kHitShowSeconds = 0.2f;
  // The scatter at which the reticle reaches its largest size.
  static constexpr float kMaxScatter = 10.0f;
  // The smoothed scatter moves this many times the frame's duration toward the weapon's.
  static constexpr float kSmoothing = 10.0f;

  // The reticle, resized every frame.
  engine::Ref<engine::RectTransform> m_reticle;
  float m_minScaterSize = 25.0f;
  float m_maxScaterSize = 100.0f;
  engine::Ref<engine::Image> m_shootDelay;
  // The hit marker.
  engine::Ref<engine::GameObject> m_hitDetect;
  engine::Ref<engine::CanvasGroup> m_canvasGroup;
  // Smoothed scatter.
  float m_currScater = 0.0f;
  // Time of the last hit.
  float m_hitTime = -1000.0f;

  // A shot of the local player hit: shows the hit marker and notes the time.
  void OnDamageToTarget();

 protected:
  void Update() override;

 private:
  void Resize(float randomError);
};

}  // namespace UI::Battle
