/*
 * Gives a casing a random launch in Awake, then lets two independent timers started in Start
 * settle and remove it, while contacts play sounds.
 */
#include "game/CasingScript.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"

using engine::Random;
using engine::Vector3;

void CasingScript::Awake() {
  auto body = GetComponent<engine::Rigidbody>();
  if (!body) return;
  const float r1 = Random::Range(minimumRotation, maximumRotation);
  const float r2 = Random::Range(minimumRotation, maximumRotation);
  const float r3 = Random::Range(minimumRotation, maximumRotation) * engine::Time::deltaTime();
  body->AddRelativeTorque(Vector3(r1, r2, r3));
  const float x = Random::Range(minimumXForce, maximumXForce);
  const float y = Random::Range(minimumYForce, maximumYForce);
  // Only this kind of casing is also pushed along its local Z axis, always in the negative
  // direction.
  const float z = SawnOffShotgunCasing ? static_cast<float>(Random::Range(-80, -40)) : 0.0f;
  body->AddRelativeForce(Vector3(x, y, z));
}

void CasingScript::Start() {
  StartCoroutine(Settle());
  // With the default despawnTime of 1 s the casing settles 0.3 s before it goes; a time under 0.7
  // s removes it unsettled.
  StartCoroutine(Despawn());
}

engine::Routine CasingScript::Settle() {
  co_await engine::WaitForSeconds(0.7f);
  gameObject().SetLayer(30);
  transform().SetLocalScale(Vector3(2.0f, 2.0f, 2.0f));
}

engine::Routine CasingScript::Despawn() {
  co_await engine::WaitForSeconds(despawnTime);
  engine::Object::Destroy(&gameObject());
}

void CasingScript::OnCollisionEnter(const engine::Collision&) {
  engine::AudioSource* source = audioSource.get();
  if (!source || casingSounds.empty()) return;
  // Range excludes its upper end for integers, so the index stays inside the list.
  source->SetClip(
      casingSounds[static_cast<size_t>(Random::Range(0, static_cast<int>(casingSounds.size())))]);
  source->Play();
}
