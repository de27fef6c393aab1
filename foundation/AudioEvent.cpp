/*
 * Sets a random clip, volume and pitch on the caller's source before playing it; without clips the
 * source stays untouched.
 */
#include "foundation/AudioEvent.h"

#include "engine/Random.h"

namespace Utils::Audio {

void SimpleAudioEvent::Play(engine::AudioSource& source) {
  if (m_clips.empty()) return;
  const int index = engine::Random::Range(0, static_cast<int>(m_clips.size()));
  source.SetClip(m_clips.at(static_cast<size_t>(index)));
  source.SetVolume(m_volume.GetRandom());
  source.SetPitch(m_pitch.GetRandom());
  source.Play();
}

}  // namespace Utils::Audio
