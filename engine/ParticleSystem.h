#pragma once
// Particle systems as recorded data: the main, shape and emission settings, whether the system
// plays, and the particles emitted on request. Nothing is simulated or drawn.
//
// `Play` and `Stop` act on the system and, with `withChildren` (the default), on every particle
// system below it, active or not. A system whose `playOnAwake` is set starts playing when its
// object becomes active (as the original engine does), and stops and clears when its object
// becomes inactive. A played system plays until it is stopped. `particleCount` counts the particles
// emitted by `Emit` since the last `Clear` or stop-and-clear.

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 4, Box = 5, Circle = 10 };

class ParticleSystem final : public Component {
 public:
  BASE_DERIVED_MEMBERS(ParticleSystem, Component)

  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;
  };

  // The modules, changed in place.
  MainModule& main() { return m_main; }
  const MainModule& main() const { return m_main; }
  ShapeModule& shape() { return m_shape; }
  const ShapeModule& shape() const { return m_shape; }
  EmissionModule& emission() { return m_emission; }
  const EmissionModule& emission() const { return m_emission; }

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  void Emit(int count);

  bool isPlaying() const { return m_playing; }
  bool isStopped() const { return !m_playing; }
  int particleCount() const { return m_particleCount; }
  // How many times the system started playing.
  int playCount() const { return m_playCount; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class Fn>
  void ForEach(bool withChildren, Fn fn);

  MainModule m_main;
  ShapeModule m_shape;
  EmissionModule m_emission;
  bool m_playing = false;
  int m_particleCount = 0;
  int m_playCount = 0;
};

}  // namespace engine
