#pragma once
// Particle helpers: a sound per dying particle, particles turned along their flight, and a
// frozen snapshot that removes itself after a while.

#include <array>
#include <vector>

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"
#include "engine/ParticleSystem.h"

namespace Utils::Particles {

// At most one sound per frame in which particles died, from its object's sources in turn.
class PlaySoundOnParticleDeath : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(PlaySoundOnParticleDeath, engine::MonoBehaviour)

  engine::Ref<engine::ParticleSystem> m_particles;

  int nextSource() const { return m_oldAudioSource; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::vector<engine::Ref<engine::AudioSource>> m_audio;
  int m_oldParticlesCount = 0;
  int m_oldAudioSource = 0;
};

// Turns the live particles (at most 64) to look along the velocity module's constant velocity,
// or along their own velocity when the module is off, plus a turn about y.
class AlignToDir : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AlignToDir, engine::MonoBehaviour, m_addYrotation)

  static constexpr int kMaxParticles = 64;

  engine::Ref<engine::ParticleSystem> m_particlesSystem;
  float m_addYrotation = 0.0f;

 protected:
  void Update() override;

 private:
  std::array<engine::ParticleSystem::Particle, kMaxParticles> m_particles{};
};

// Freezes its particles (no velocity module, 100 s lifetime, no emission) and destroys their
// object after m_lifeTime seconds.
class Snapshot : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Snapshot, engine::MonoBehaviour, m_lifeTime)

  engine::Ref<engine::ParticleSystem> m_particles;
  float m_lifeTime = 0.0f;

 protected:
  void Awake() override;

 private:
  engine::Routine Freeze();
};

}  // namespace Utils::Particles
