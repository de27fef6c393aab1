/*
 * Plays a weapon's fire animation as a coroutine picked by m_animType, and switches its particle
 * systems on a separate path. BeginFire starts AnimateFire in its looping form and
 * PlayFireAnimation in its single form, while EndFire stops the view's routines wherever they are.
 * SetModuleActive works on the list that Start gathers, so before Start, or with another animation
 * type, it has nothing to switch.
 */
#include "game/WeaponView.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"

using engine::Vector3;

void WeaponView::Init(bool isRigth) {
  if (isRigth)
    if (engine::Transform* reflect = m_reflectModel.get())
      reflect->SetLocalScale(Vector3(1.0f, 1.0f, -1.0f));
}

void WeaponView::Start() {
  if (m_animType != EWeaponAnimationType::PARTICLES) return;
  engine::Transform* element = m_animationElement.get();
  if (!element) return;
  m_arParticles.clear();
  // Inactive children are searched too, so systems that the template keeps switched off are also
  // found.
  for (const auto& system : element->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    system->emission().enabled = false;
    system->gameObject().SetActive(false);
    m_arParticles.push_back(system);
  }
}

void WeaponView::SetModuleActive(bool active) {
  for (const auto& system : m_arParticles) {
    engine::ParticleSystem* s = system.get();
    if (!s) continue;
    // Switching off ends only the emission. The object stays active, so particles already in the
    // air can live out their time.
    if (active) s->gameObject().SetActive(true);
    s->emission().enabled = active;
  }
}

void WeaponView::BeginFire() {
  if (m_animType != EWeaponAnimationType::NONE) StartCoroutine(AnimateFire(true));
}

void WeaponView::EndFire() {
  if (m_animType != EWeaponAnimationType::NONE) StopAllCoroutines();
}

void WeaponView::PlayFireAnimation() {
  if (m_animType != EWeaponAnimationType::NONE) StartCoroutine(AnimateFire(false));
}

engine::Routine WeaponView::AnimateFire(bool loop) {
  co_await engine::NextFrame();
  switch (m_animType) {
    case EWeaponAnimationType::SAW:
      for (;;) {
        engine::Transform* element = m_animationElement.get();
        if (element && element->childCount() > 0)
          element->GetChild(0).SetLocalRotation(
              engine::Quaternion::Euler(0.0f, 0.0f, -engine::Time::time() * m_animationTime));
        co_await engine::NextFrame();
      }
    case EWeaponAnimationType::ROTATE:
      // A single cast does not spin the part; only the looping form does.
      if (!loop) co_return;
      for (;;) {
        if (engine::Transform* element = m_animationElement.get())
          element->SetLocalRotation(
              engine::Quaternion::Euler(0.0f, 0.0f, engine::Time::time() * m_animationTime));
        co_await engine::NextFrame();
      }
    case EWeaponAnimationType::MOVE_BACK: {
      const float start = engine::Time::time();
      for (;;) {
        const float t = engine::Time::time();
        const float k = engine::Mathf::PingPong(t, m_animationTime);
        transform().SetLocalPosition(
            Vector3::Lerp(Vector3::zero(), Vector3(m_animationPower, 0.0f, 0.0f), k));
        // The single form lasts one full out-and-back period: with m_animationTime 0.1 it ends on
        // the first frame more than 0.2 s after the start.
        if (!loop && t - start > 2.0f * m_animationTime) co_return;
        co_await engine::NextFrame();
      }
    }
    case EWeaponAnimationType::HIDE: {
      engine::Transform* element = m_animationElement.get();
      if (!element) co_return;
      element->gameObject().SetActive(false);
      co_await engine::WaitForSeconds(m_animationTime);
      // The element is looked up again because it may have been destroyed during the wait.
      if (engine::Transform* again = m_animationElement.get()) again->gameObject().SetActive(true);
      co_return;
    }
    case EWeaponAnimationType::PARTICLES:
    case EWeaponAnimationType::NONE:
      co_return;
  }
}
