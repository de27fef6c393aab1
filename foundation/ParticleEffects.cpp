/*
 * Drives particle systems from three independent components. One compares particle counts between
 * frames to trigger sounds, one copies the particles out, turns them and writes them back each
 * frame, and one stops motion and emission before a timed removal.
 */
#include "foundation/ParticleEffects.h"

#include <span>
#include <string>

#include "base/Failure.h"
#include "engine/Quaternion.h"

namespace Utils::Particles {

using engine::Vector3;

// ---- PlaySoundOnParticleDeath -------------------------------------------------------------------

void PlaySoundOnParticleDeath::Awake() {
  // Collected once, so sources added to the object later are not used.
  m_audio = GetComponents<engine::AudioSource>();
}

void PlaySoundOnParticleDeath::Update() {
  const int count = m_particles->particleCount();
  // Only a net drop is noticed: two deaths and two births between updates leave the count equal
  // and play nothing.
  if (count < m_oldParticlesCount) {
    const int sources = static_cast<int>(m_audio.size());
    // With no sources, the first drop in the count throws here.
    if (m_oldAudioSource < 0 || m_oldAudioSource >= sources) {
      throw base::IndexOutOfRange("PlaySoundOnParticleDeath: source " +
                                  std::to_string(m_oldAudioSource) + " of " +
                                  std::to_string(sources));
    }
    m_audio[static_cast<size_t>(m_oldAudioSource)]->Play();
    // Three sources play in the order 0, 1, 2, 0.
    m_oldAudioSource = m_oldAudioSource + 1 >= sources ? 0 : m_oldAudioSource + 1;
  }
  m_oldParticlesCount = count;
}

// ---- AlignToDir ---------------------------------------------------------------------------------

void AlignToDir::Update() {
  engine::ParticleSystem& system = *m_particlesSystem;
  const int count = system.GetParticles(std::span(m_particles));
  const Vector3 extra(0.0f, m_addYrotation, 0.0f);
  const auto& module = system.velocityOverLifetime();
  if (module.enabled) {
    const Vector3 v(module.x, module.y, module.z);
    // The limit is on the squared length, so it means a speed of 0.1. Slower motion has no
    // reliable direction, and the particles keep their rotation: (0.05, 0, 0) gives 0.0025 and is
    // skipped.
    if (v.sqrMagnitude() >= 0.01f) {
      const Vector3 angles = engine::Quaternion::LookRotation(v).eulerAngles() + extra;
      for (int i = 0; i < count; ++i) m_particles[static_cast<size_t>(i)].rotation3D = angles;
    }
  } else {
    for (int i = 0; i < count; ++i) {
      auto& particle = m_particles[static_cast<size_t>(i)];
      if (particle.velocity.sqrMagnitude() < 0.01f) continue;
      particle.rotation3D =
          engine::Quaternion::LookRotation(particle.velocity).eulerAngles() + extra;
    }
  }
  // The particles are copies, so the new rotations take effect only when written back; count
  // leaves out the unused rest of the array.
  system.SetParticles(std::span<const engine::ParticleSystem::Particle>(m_particles), count);
}

// ---- Snapshot -----------------------------------------------------------------------------------

void Snapshot::Awake() {
  StartCoroutine(Freeze());
}

engine::Routine Snapshot::Freeze() {
  engine::ParticleSystem& system = *m_particles;
  system.velocityOverLifetime().enabled = false;
  system.main().startLifetime = 100.0f;
  system.emission().rateOverTime = 0.0f;
  co_await engine::WaitForSeconds(m_lifeTime);
  // Checked again because the particle system may have been destroyed during the wait, when the
  // reference taken above must no longer be used.
  if (m_particles) engine::Object::Destroy(m_particles->gameObject());
}

}  // namespace Utils::Particles
