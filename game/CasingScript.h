#pragma once
// An ejected shell: pushed and spun when made, settled onto the casings' layer after 0.7 s,
// gone after despawnTime; it clinks on every contact.

#include <vector>

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"

class CasingScript : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(CasingScript, engine::MonoBehaviour)

  bool SawnOffShotgunCasing = false;
  float minimumXForce = 0.0f;
  float maximumXForce = 0.0f;
  float minimumYForce = 0.0f;
  float maximumYForce = 0.0f;
  float minimumRotation = 0.0f;
  float maximumRotation = 0.0f;
  float despawnTime = 1.0f;
  std::vector<engine::Ref<engine::AudioClip>> casingSounds;
  engine::Ref<engine::AudioSource> audioSource;

 protected:
  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine Settle();
  engine::Routine Despawn();
};
