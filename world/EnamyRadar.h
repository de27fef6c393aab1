#pragma once
// Radar pieces of a battle map: a zone that asks the avatar views inside it to hide from the
// radar (the avatar views do nothing with the request), and a marker that blinks: shown for
// 0.5 s, then hidden for 5 s, for ever.

#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

namespace LevelObjects {

class EnamyRadarHideZone : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EnamyRadarHideZone, engine::MonoBehaviour)

 protected:
  // Makes the zone's box collider a trigger.
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

class EnamyRadarView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EnamyRadarView, engine::MonoBehaviour)

  static constexpr float kShownTime = 0.5f;
  static constexpr float kHiddenTime = 5.0f;

 protected:
  void Start() override;

 private:
  engine::Routine Blink();
};

}  // namespace LevelObjects
