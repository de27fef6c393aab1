#pragma once
// Particle systems: settings in modules and live particles, simulated in the pass after the
// routines (scaled time, creation order). Nothing is drawn.
//
// `Play` and `Stop` act on the system and, with `withChildren` (the default), on every particle
// system below it, active or not. A system whose `playOnAwake` is set starts playing when its
// object becomes active (as the original engine does), and stops and clears when its object
// becomes inactive. A looping system plays until it is stopped; one that does not loop stops
// emitting after `duration` and stops playing once its particles are gone.
//
// Each pass, on an active object: live particles age by the delta time, those with no lifetime
// left die, the others move by their velocity plus the velocity over lifetime; then a playing
// system emits `rateOverTime` per second (fractions carry over) and the bursts whose time it
// passed, never above `maxParticles`. Particles live in world space. A system draws from its own
// generator (seeded with `randomSeed`, 1 unless set), never from engine::Random.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/Vector3.h"
#include "engine/detail/Space.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 4, Box = 5, Circle = 10 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };

class ParticleSystem final : public Component {
 public:
  BASE_DERIVED_MEMBERS(ParticleSystem, Component)

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    Vector3 rotation3D;  // Euler angles in degrees
    float startLifetime = 0.0f;
    float remainingLifetime = 0.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
  };

  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startLifetimeMultiplier = 1.0f;
    // Start speeds are drawn between `startSpeed` and `startSpeedMax` when that is above it.
    float startSpeed = 5.0f;
    float startSpeedMax = 0.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    int maxParticles = 1000;

    // The largest start speed.
    float startSpeedConstantMax() const {
      return startSpeedMax > startSpeed ? startSpeedMax : startSpeed;
    }
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1.0f;
  };
  struct Burst {
    float time = 0.0f;  // seconds into each cycle
    int minCount = 0;
    int maxCount = 0;  // a count in [minCount, maxCount] is drawn
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
  };
  // A constant velocity added to every particle's own, in world or in the system's axes.
  struct VelocityOverLifetimeModule {
    bool enabled = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
  };
  // Values that replace the drawn or module ones for particles made by Emit(params, count).
  struct EmitParams {
    std::optional<Vector3> position;  // world
    std::optional<Vector3> velocity;
    std::optional<Vector3> rotation3D;
    std::optional<float> startLifetime;
    std::optional<float> startSize;
    std::optional<Color> startColor;
  };

  ParticleSystem();
  ~ParticleSystem() override;

  // The modules, changed in place.
  MainModule& main() { return m_main; }
  const MainModule& main() const { return m_main; }
  ShapeModule& shape() { return m_shape; }
  const ShapeModule& shape() const { return m_shape; }
  EmissionModule& emission() { return m_emission; }
  const EmissionModule& emission() const { return m_emission; }
  VelocityOverLifetimeModule& velocityOverLifetime() { return m_velocityOverLifetime; }
  const VelocityOverLifetimeModule& velocityOverLifetime() const { return m_velocityOverLifetime; }

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Makes particles now (as the system would emit them), within maxParticles.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);

  // Copies up to `out.size()` live particles (oldest first); gives how many were copied.
  int GetParticles(std::span<Particle> out) const;
  // The live particles become the first `size` of `particles` (never past its end nor above
  // maxParticles). One with no lifetime left dies at the next pass.
  void SetParticles(std::span<const Particle> particles, int size);
  void SetParticles(std::span<const Particle> particles) {
    SetParticles(particles, static_cast<int>(particles.size()));
  }

  uint32_t randomSeed() const { return m_randomSeed; }
  // Restarts the system's generator from this seed.
  void SetRandomSeed(uint32_t seed);

  bool isPlaying() const { return m_playing; }
  bool isEmitting() const { return m_playing && m_emitting; }
  // Not playing and no particle left.
  bool isStopped() const { return !m_playing && m_particles.empty(); }
  int particleCount() const { return static_cast<int>(m_particles.size()); }
  // Seconds into the current cycle.
  float time() const { return m_time; }
  // How many times the system started playing.
  int playCount() const { return m_playCount; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void detail::StepParticles(ParticleSystem& system, float dt);
  template <class Fn>
  void ForEach(bool withChildren, Fn fn);
  void Step(float dt);
  void EmitOne(const EmitParams* params);
  void EmitBurstsIn(float from, float to);

  MainModule m_main;
  ShapeModule m_shape;
  EmissionModule m_emission;
  VelocityOverLifetimeModule m_velocityOverLifetime;
  std::vector<Particle> m_particles;
  SeededRandom m_random{1};
  uint32_t m_randomSeed = 1;
  bool m_playing = false;
  bool m_emitting = false;
  float m_time = 0.0f;
  double m_rateCarry = 0.0;
  int m_playCount = 0;
};

}  // namespace engine
