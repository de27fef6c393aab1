#pragma once
// A lighting zone of a battle map: while the point 25 units ahead of the main camera lies inside
// its radius on the ground plane, the scene's ambient ground colour fades to the zone's colour;
// once the point leaves, it fades back to the colour noted when the zone was switched on. The
// check runs every second, the fade steps every 0.05 s.

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

namespace LevelObjects {

class LightingArea : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(LightingArea, engine::MonoBehaviour)

  static constexpr float kLookAhead = 25.0f;
  static constexpr float kCheckInterval = 1.0f;
  static constexpr float kFadeStep = 0.05f;

  // ---- Editor values ----
  // Radius on the ground plane.
  float m_fRadius = 0.0f;
  // The ambient ground colour inside.
  engine::Color m_color;
  // Seconds of a fade.
  float m_fChangeTime = 0.0f;

  // ---- State ----
  // The zone's colour is applied (or fading in).
  bool m_bActive = false;
  // The ambient ground colour when the zone was switched on.
  engine::Color m_startColor;

 protected:
  void OnEnable() override;
  // Stops the routines; the ambient colour stays where it is.
  void OnDisable() override;

 private:
  engine::Routine CheckLoop();
  // Fades to `target`; ends early once m_bActive no longer equals `active`.
  engine::Routine Fade(engine::Color target, bool active);
};

}  // namespace LevelObjects
