#pragma once
// Sound assets: an abstract asset that plays itself on a source, and one that plays a random
// clip at a random volume and pitch.

#include <vector>

#include "engine/Audio.h"
#include "engine/Resources.h"
#include "foundation/RangedFloat.h"

namespace Utils::Audio {

class AudioEvent : public engine::ScriptableObject {
 public:
  BASE_DERIVED_MEMBERS(AudioEvent, engine::ScriptableObject)

  virtual void Play(engine::AudioSource& source) = 0;
};

class SimpleAudioEvent : public AudioEvent {
 public:
  BASE_DERIVED_MEMBERS(SimpleAudioEvent, AudioEvent, m_volume, m_pitch)

  std::vector<engine::Ref<engine::AudioClip>> m_clips;
  RangedFloat m_volume;
  RangedFloat m_pitch;

  // Nothing without clips; otherwise a uniformly chosen clip, volume and pitch, then plays.
  void Play(engine::AudioSource& source) override;
};

}  // namespace Utils::Audio
