#pragma once
// An object that the zone radar shows besides the players (an air-drop spawner): its kind's
// name, its world position and the marker the radar made for it.

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

namespace UI {

class IRadarObject {
 public:
  virtual ~IRadarObject() = default;

  virtual std::string GetInstanceTypeName() const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  // The marker, or none before the radar made one (or after it was destroyed).
  virtual engine::Ref<engine::MonoBehaviour> GetRadarObjectViewInstance() const = 0;
  virtual void SetRadarObjectViewInstance(const engine::Ref<engine::MonoBehaviour>& marker) = 0;
};

}  // namespace UI
