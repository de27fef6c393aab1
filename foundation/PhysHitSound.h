#pragma once
// Plays a sound when its body touches an object on one of the masked layers.

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"

namespace Utils::Sound {

class PhysHitSound : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(PhysHitSound, engine::MonoBehaviour)

  engine::Ref<engine::AudioSource> m_player;
  engine::Ref<engine::AudioClip> m_sound;
  engine::LayerMask m_collisionMask;

 protected:
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Utils::Sound
