#pragma once
// The world-entry notifier of a battle scene: when it starts, the battle context is told that
// the map has loaded (so the battle client enters the world), the map load is reported and the
// notifier removes its own object.

#include "engine/MonoBehaviour.h"

namespace LevelObjects {

class EnterToWorldListener : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(EnterToWorldListener, engine::MonoBehaviour)

 protected:
  void Start() override;
};

}  // namespace LevelObjects
