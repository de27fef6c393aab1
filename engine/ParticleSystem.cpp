#include "engine/ParticleSystem.h"

#include "engine/GameObject.h"

namespace engine {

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
    if (ps.m_playing) return;
    ps.m_playing = true;
    ++ps.m_playCount;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForEach(withChildren, [behavior](ParticleSystem& ps) {
    ps.m_playing = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.m_particleCount = 0;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.m_particleCount = 0; });
}

void ParticleSystem::Emit(int count) {
  if (count > 0) m_particleCount += count;
}

void ParticleSystem::OnEnable() {
  if (m_main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

}  // namespace engine
