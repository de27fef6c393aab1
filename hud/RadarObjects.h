#pragma once
// The small pieces around the zone radar: the radar camera that renders about five times a
// second, the air-drop marker that stays upright while the map turns, and the air-drop spawner
// that lists itself among the rule view's radar objects. Main thread only.

#include <string>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "world/IRadarObject.h"

namespace UI {

// Enables its object's camera for one frame in every 0.2 s.
class RadarCamera : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(RadarCamera, engine::MonoBehaviour)

  static constexpr float kPeriodSeconds = 0.2f;

 protected:
  void Start() override;

 private:
  engine::Routine RenderLoop();

  engine::Ref<engine::Camera> m_camera;
};

// The air-drop marker on the zone radar: late in every frame its world rotation is reset.
class RadarAerodrop : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(RadarAerodrop, engine::MonoBehaviour)

 protected:
  void LateUpdate() override;
};

}  // namespace UI

namespace UI2::Battle {

// An air-drop spawner shown on the zone radar. When enabled it appends itself to the rule
// view's radar objects unless it is listed already; nothing removes it.
class RadarAerodropSpawner : public engine::MonoBehaviour, public UI::IRadarObject {
 public:
  BASE_DERIVED_MEMBERS(RadarAerodropSpawner, engine::MonoBehaviour)

  static constexpr const char* kTypeName = "RadarAerodropSpawner";

  engine::Ref<engine::MonoBehaviour> m_viewInstance;

  std::string GetInstanceTypeName() const override { return kTypeName; }
  engine::Vector3 GetPosition() const override { return transform().position(); }
  engine::Ref<engine::MonoBehaviour> GetRadarObjectViewInstance() const override {
    return m_viewInstance;
  }
  void SetRadarObjectViewInstance(const engine::Ref<engine::MonoBehaviour>& marker) override {
    m_viewInstance = marker;
  }

 protected:
  void OnEnable() override;
};

}  // namespace UI2::Battle
