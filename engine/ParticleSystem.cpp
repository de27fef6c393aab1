/*
 * Advances each system's list of live particles by a time step and adds new ones. Step first ages
 * and moves what is there, then emits for the time that passed, so a particle made in a step first
 * moves in the next. The rate, the bursts and the public Emit calls all end in EmitOne, which
 * holds the particle cap and draws from the system's own generator. Play and Stop mostly set flags
 * and counters that the next Step reads.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"

namespace engine {

namespace detail {

Registry<ParticleSystem>& ParticleSystems() {
  static Registry<ParticleSystem> r;
  return r;
}

void StepParticles(ParticleSystem& system, float dt) {
  system.Step(dt);
}

}  // namespace detail

ParticleSystem::ParticleSystem() {
  detail::ParticleSystems().Add(this);
}

// The registry was given a bare `this`, so it has to be taken out here or the pass would step a
// destroyed system.
ParticleSystem::~ParticleSystem() {
  detail::ParticleSystems().Remove(this);
}

// The `true` includes systems on inactive objects. The children come as a list of Refs, and
// dereferencing a dead one throws, so `fn` must not destroy any of them.
template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (const Ref<ParticleSystem>& ps : GetComponentsInChildren<ParticleSystem>(true)) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) {
    // A second Play keeps the time, the carry and the play count. This also holds for a system
    // that does not loop and has finished emitting but still has particles. After Stop the flag is
    // off, so Play starts a new cycle while older particles live on.
    if (ps.m_playing) return;
    ps.m_playing = true;
    ps.m_emitting = true;
    ps.m_time = 0.0f;
    ps.m_rateCarry = 0.0;
    ++ps.m_playCount;
  });
}

// With StopEmitting the particles left behind keep ageing and moving, because Step does that part
// without looking at `m_playing`.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForEach(withChildren, [behavior](ParticleSystem& ps) {
    ps.m_playing = false;
    ps.m_emitting = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.m_particles.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.m_particles.clear(); });
}

void ParticleSystem::SetRandomSeed(uint32_t seed) {
  m_randomSeed = seed;
  m_random = SeededRandom(seed);
}

void ParticleSystem::EmitOne(const EmitParams* params) {
  // At the cap nothing is drawn from the generator, so a refused particle does not shift the
  // random sequence of later ones.
  if (static_cast<int>(m_particles.size()) >= m_main.maxParticles) return;
  if (m_particles.capacity() == 0)
    m_particles.reserve(static_cast<size_t>(std::min(std::max(m_main.maxParticles, 0), 1000)));
  const Transform& tr = transform();
  Vector3 direction = Vector3::forward();
  Vector3 offset;
  if (m_shape.enabled) {
    auto unit = [this] {
      // A direction drawn evenly over the sphere.
      float z = m_random.Range(-1.0f, 1.0f);
      float a = m_random.Range(0.0f, 2.0f * Mathf::PI);
      // The radius of the sphere's slice at height z, 0.8 for z = 0.6, which gives the vector
      // length 1. Slices of equal height have equal area, so an even z spreads directions evenly.
      // Max keeps the root's argument from going below zero.
      float r = Mathf::Sqrt(Mathf::Max(0.0f, 1.0f - z * z));
      return Vector3(r * Mathf::Cos(a), r * Mathf::Sin(a), z);
    };
    switch (m_shape.shapeType) {
      case ParticleSystemShapeType::Sphere:
        direction = unit();
        offset = direction * m_random.Range(0.0f, m_shape.radius);
        break;
      case ParticleSystemShapeType::Hemisphere:
        direction = unit();
        // Folds the lower half onto the upper one instead of drawing again, so the number of draws
        // stays fixed.
        if (direction.z < 0.0f) direction.z = -direction.z;
        offset = direction * m_random.Range(0.0f, m_shape.radius);
        break;
      case ParticleSystemShapeType::Circle: {
        float a = m_random.Range(0.0f, 2.0f * Mathf::PI);
        direction = Vector3(Mathf::Cos(a), 0.0f, Mathf::Sin(a));
        offset = direction * m_random.Range(0.0f, m_shape.radius);
        break;
      }
      // Only the start point varies, over a disc across the z axis; the direction stays forward.
      case ParticleSystemShapeType::Cone: {
        float a = m_random.Range(0.0f, 2.0f * Mathf::PI);
        float r = m_random.Range(0.0f, m_shape.radius);
        offset = Vector3(r * Mathf::Cos(a), r * Mathf::Sin(a), 0.0f);
        break;
      }
      case ParticleSystemShapeType::Box:
        break;
    }
  }
  // With the default startSpeedMax of 0 the speed is exactly startSpeed and no number is drawn.
  float speed = m_main.startSpeedMax > m_main.startSpeed
                    ? m_random.Range(m_main.startSpeed, m_main.startSpeedMax)
                    : m_main.startSpeed;
  Particle p;
  // Converted to world space once, so moving the system later does not drag along particles
  // already made.
  p.position = tr.TransformPoint(offset);
  p.velocity = tr.TransformDirection(direction) * speed;
  p.startLifetime = m_main.startLifetime * m_main.startLifetimeMultiplier;
  p.startSize = m_main.startSize;
  p.startColor = m_main.startColor;
  // Overrides come after the draws, so the generator advances equally with or without them. A
  // given lifetime replaces the product, multiplier included.
  if (params) {
    if (params->position) p.position = *params->position;
    if (params->velocity) p.velocity = *params->velocity;
    if (params->rotation3D) p.rotation3D = *params->rotation3D;
    if (params->startLifetime) p.startLifetime = *params->startLifetime;
    if (params->startSize) p.startSize = *params->startSize;
    if (params->startColor) p.startColor = *params->startColor;
  }
  p.remainingLifetime = p.startLifetime;
  m_particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) EmitOne(&params);
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  size_t n = std::min(out.size(), m_particles.size());
  std::copy_n(m_particles.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles, int size) {
  // A negative size is caught before the cast, which would turn it into a huge count. With 10
  // particles, size 20 and maxParticles 8, 8 are kept.
  size_t n = size < 0 ? 0 : std::min(particles.size(), static_cast<size_t>(size));
  n = std::min(n, static_cast<size_t>(std::max(m_main.maxParticles, 0)));
  m_particles.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::EmitBurstsIn(float from, float to) {
  for (const Burst& b : m_emission.bursts) {
    // The window leaves out its end, so a burst at 1.0 fires in the step that starts at 1.0 and
    // not also in the one that ends there. The end of the cycle is included, since no later window
    // starts at `duration`.
    bool inside = b.time >= from && (b.time < to || (to >= m_main.duration && b.time <= to));
    if (!inside) continue;
    int count = b.maxCount > b.minCount ? m_random.Range(b.minCount, b.maxCount + 1) : b.minCount;
    Emit(count);
  }
}

void ParticleSystem::Step(float dt) {
  if (IsDestroyed() || !gameObject().activeInHierarchy()) return;

  // Age, die, move.
  Vector3 extra;
  if (m_velocityOverLifetime.enabled) {
    extra = Vector3(m_velocityOverLifetime.x, m_velocityOverLifetime.y, m_velocityOverLifetime.z);
    if (m_velocityOverLifetime.space == ParticleSystemSimulationSpace::Local)
      extra = transform().TransformDirection(extra);
  }
  // Compacts in place: survivors slide down over the dead, which keeps the oldest-first order that
  // GetParticles gives.
  auto alive = m_particles.begin();
  for (auto it = m_particles.begin(); it != m_particles.end(); ++it) {
    Particle& p = *it;
    p.remainingLifetime = p.remainingLifetime - dt;
    if (p.remainingLifetime <= 0.0f) continue;
    p.position = p.position + (p.velocity + extra) * dt;
    *alive++ = p;
  }
  m_particles.erase(alive, m_particles.end());

  // Emit, cycle by cycle.
  if (m_playing && m_emitting && dt > 0.0f) {
    // Splits the step where a cycle ends. With duration 5, time 4.9 and dt 0.3, one piece runs
    // from 4.9 to 5.0 and the next from 0 to 0.2, so bursts early in the new cycle are not missed.
    float left = dt;
    while (left > 0.0f && m_emitting) {
      float duration = m_main.duration > 0.0f ? m_main.duration : 0.0f;
      float to = Mathf::Min(m_time + left, duration);
      float span = to - m_time;
      if (m_emission.enabled) {
        m_rateCarry += static_cast<double>(m_emission.rateOverTime) * static_cast<double>(span);
        // The small term absorbs rounding: ten additions of 0.1 give slightly less than 1, which
        // floor alone would turn into 0. The subtraction may then end just below zero, hence the
        // clamp.
        int count = static_cast<int>(std::floor(m_rateCarry + 1e-9));
        if (count > 0) {
          // The whole count is taken off even when the cap refuses some, so refused particles are
          // not made up later.
          m_rateCarry -= count;
          if (m_rateCarry < 0.0) m_rateCarry = 0.0;
          Emit(count);
        }
        EmitBurstsIn(m_time, to);
      }
      left = left - span;
      m_time = to;
      if (m_time >= duration) {
        if (m_main.loop && duration > 0.0f) {
          m_time = 0.0f;
        } else {
          m_emitting = false;
        }
      }
      // A tiny remainder added to `m_time` may not change it; `left` would then never shrink and
      // the loop would not end.
      if (span <= 0.0f) break;
    }
  }
  if (m_playing && !m_emitting && m_particles.empty()) m_playing = false;
}

void ParticleSystem::OnEnable() {
  if (m_main.playOnAwake) Play(false);
}

// Step skips inactive objects, so particles kept here would hang frozen until the object came
// back.
void ParticleSystem::OnDisable() {
  Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

}  // namespace engine
