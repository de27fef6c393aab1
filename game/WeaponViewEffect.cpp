/*
 * Drives the muzzle particles, bullet particles, laser lines and sound of a weapon's fire. Awake
 * records the line widths that all later scaling starts from, and enabling the object already
 * counts as one shot. BeginFire widens the lines, OnShoot bursts the systems, SetMaxDist fits
 * bullets and lines to a distance, and EndFire stops emission, starts the line fade and returns
 * the delay before removal. The impact effects are separate copies that do not depend on this
 * cycle.
 */
#include "game/WeaponViewEffect.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/Factory.h"

using engine::Vector3;

void WeaponViewEffect::Awake() {
  m_lineWidths.clear();
  // An empty reference still gets an entry, so that index i means the same line in both lists.
  for (const auto& line : m_lines)
    m_lineWidths.emplace_back(line ? line->startWidth : 1.0f, line ? line->endWidth : 1.0f);
}

void WeaponViewEffect::OnEnable() {
  OnShoot();
}

void WeaponViewEffect::SetLineWidthMultiplier(engine::LineRenderer& line, float k) {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].get() != &line) continue;
    const auto widths = i < m_lineWidths.size() ? m_lineWidths[i] : std::make_pair(1.0f, 1.0f);
    // Scaling starts from the recorded width, not the current one, so calls made every frame do
    // not compound: a width of 0.1 with k = 3 gives 0.3 each time.
    line.startWidth = widths.first * k;
    line.endWidth = widths.second * k;
  }
}

void WeaponViewEffect::BeginFire() {
  m_inFire = true;
  if (!m_linesStartAnim) return;
  for (const auto& line : m_lines)
    if (line) StartCoroutine(LineStart(line));
}

engine::Routine WeaponViewEffect::LineStart(engine::Ref<engine::LineRenderer> line) {
  const float start = engine::Time::time();
  for (;;) {
    engine::LineRenderer* l = line.get();
    if (!l) co_return;
    const float t = engine::Time::time() - start;
    if (t > 0.2f) {
      // Point 1 goes back to zero when the widening ends; SetMaxDist is what moves it out again.
      if (l->positionCount() > 1) l->SetPosition(1, Vector3::zero());
      co_return;
    }
    // The factor grows evenly from 0 to 3 over 0.2 s, so after 0.1 s the line has 1.5 times its
    // recorded width.
    SetLineWidthMultiplier(*l, t / 0.2f * 3.0f);
    co_await engine::NextFrame();
  }
}

void WeaponViewEffect::OnShoot() {
  for (const auto* systems : {&m_particles, &m_bullets}) {
    for (const auto& ref : *systems) {
      engine::ParticleSystem* system = ref.get();
      if (!system || system->emission().bursts.empty()) continue;
      // Play would not restart a system that is already playing, so that one gets its burst
      // through Emit. A stopped system plays its own burst.
      if (system->isPlaying()) {
        const auto& burst = system->emission().bursts.front();
        system->Emit(burst.maxCount == 1 ? 1
                                         : engine::Random::Range(burst.minCount, burst.maxCount));
      } else {
        system->Play();
      }
    }
  }
  if (Utils::SoundLooper* sound = m_sound.get()) sound->PlayOnce(true, 0.0f);
}

void WeaponViewEffect::SetMaxDist(float d) {
  for (const auto& ref : m_bullets) {
    engine::ParticleSystem* system = ref.get();
    if (!system) continue;
    float v = system->main().startSpeedConstantMax();
    // A system without a start speed is moved by its velocity over lifetime, so the length of that
    // vector serves as the speed.
    if (!(v > 0.0f)) {
      const auto& velocity = system->velocityOverLifetime();
      v = Vector3(velocity.x, velocity.y, velocity.z).magnitude();
    }
    // Life is distance over speed: for 60 units at 300 units per second a particle lives 0.2 s.
    system->main().startLifetimeMultiplier = d / v;
  }
  for (const auto& ref : m_lines) {
    engine::LineRenderer* line = ref.get();
    if (!line) continue;
    // Point 1 can only be set once the line has two points.
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(1, Vector3(0.0f, 0.0f, d));
    // Child nodes of the line are placed at its far end, so they follow the hit distance.
    engine::Transform& node = line->transform();
    for (int i = 0; i < node.childCount(); ++i)
      node.GetChild(i).SetLocalPosition(Vector3(0.0f, 0.0f, d));
  }
}

float WeaponViewEffect::EndFire() {
  m_inFire = false;
  // Only emission stops, children included; live particles finish on their own.
  for (const auto& system : m_particles)
    if (system) system->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
  if (Utils::SoundLooper* sound = m_sound.get()) sound->Stop();
  for (const auto& line : m_lines)
    if (line) StartCoroutine(LineEnd(line));
  // The delay has to outlast LineEnd or the fade is cut short. The default fade of 0.2 s fits well
  // within it.
  return kDestroyDelay;
}

engine::Routine WeaponViewEffect::LineEnd(engine::Ref<engine::LineRenderer> line) {
  co_await engine::NextFrame();
  const float start = engine::Time::time();
  for (;;) {
    engine::LineRenderer* l = line.get();
    if (!l) co_return;
    const float t = engine::Time::time() - start;
    if (t > 0.0f) {
      // Both ways fall linearly: with an end time of 0.2 s, alpha or width stands at 0.75 after
      // 0.05 s.
      if (m_linesFadeAnim) {
        if (auto material = l->material())
          material->SetFloat("_Alpha", 1.0f - t / m_linesEndAnimTime);
      } else {
        SetLineWidthMultiplier(*l, 1.0f - t / m_linesEndAnimTime);
      }
    }
    if (t > m_linesEndAnimTime) {
      // The line is collapsed before its alpha returns to 1, so restoring the material for the
      // next fire does not show the beam again.
      if (l->positionCount() > 1) l->SetPosition(1, Vector3::zero());
      if (auto material = l->material()) material->SetFloat("_Alpha", 1.0f);
      co_return;
    }
    co_await engine::NextFrame();
  }
}

void WeaponViewEffect::SpawnImpact(const engine::Ref<engine::Template>& effect,
                                   const engine::RaycastHit& hit) {
  if (!effect) return;
  auto copy = engine::Instantiate(effect, hit.point, engine::Quaternion::LookRotation(hit.normal));
  engine::Object::Destroy(copy, kImpactLife);
}

void WeaponViewEffect::CreateHitEffect(int32_t chankId, const engine::RaycastHit& hit,
                                       const engine::Vector3&) {
  // This reference gates the body and head effects too, although only the ground impact uses it as
  // its template.
  if (!m_groundExplosion) return;
  auto factory = LevelObjects::Factory::Instance();
  if (!factory) return;
  SpawnImpact(chankId == 2 ? factory->m_hitEffectBody : factory->m_hitEffectHead, hit);
}

void WeaponViewEffect::CreareGroundEffect(const engine::RaycastHit& hit, const engine::Vector3&) {
  SpawnImpact(m_groundExplosion, hit);
}
