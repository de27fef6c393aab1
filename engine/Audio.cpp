/*
 * Plays clips as bookkeeping over real time, with no sound output. Play, Pause, UnPause and Stop
 * switch a source between playing, paused and stopped, while Update adds the time since the last
 * stamp to the position and wraps or ends the play. The playing and paused flags are never both
 * true.
 */
#include "engine/Audio.h"

#include <cmath>

#include "base/Failure.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

AudioClip::AudioClip(float length) : m_length(length) {
  // Written as a negated test so that NaN is rejected too.
  if (!(length >= 0.0f)) throw base::ArgumentOutOfRange("A clip's length cannot be negative");
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float length) {
  auto clip = std::make_shared<AudioClip>(length);
  clip->SetName(std::move(name));
  return clip;
}

void AudioSource::Play() {
  if (!m_clip || !isActiveAndEnabled()) return;
  m_playing = true;
  m_paused = false;
  m_time = 0.0f;
  m_lastRealMicros = Time::realtimeMicros();
  ++m_playCount;
}

void AudioSource::Stop() {
  m_playing = false;
  m_paused = false;
  m_time = 0.0f;
}

void AudioSource::Pause() {
  if (!m_playing) return;
  m_playing = false;
  m_paused = true;
}

void AudioSource::UnPause() {
  if (!m_paused) return;
  m_paused = false;
  m_playing = true;
  // Restamping keeps the paused span out of the next Update's elapsed time.
  m_lastRealMicros = Time::realtimeMicros();
}

void AudioSource::PlayClipAtPoint(const Ref<AudioClip>& clip, const Vector3& position,
                                  float volume) {
  if (!clip) return;
  Ref<GameObject> go = GameObject::Create("One shot audio");
  go->transform().SetPosition(position);
  Ref<AudioSource> source = go->AddComponent<AudioSource>();
  // Otherwise a later OnEnable would start the clip again.
  source->SetPlayOnAwake(false);
  source->SetClip(clip);
  source->SetVolume(volume);
  source->Play();
  Object::Destroy(go, clip->length());
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  m_oneShots.push_back({clip, volumeScale});
}

void AudioSource::OnEnable() {
  if (m_playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  if (!m_playing) return;
  const int64_t now = Time::realtimeMicros();
  const float elapsed = Time::ToSeconds(now - m_lastRealMicros);
  m_lastRealMicros = now;
  const AudioClip* clip = m_clip.get();
  // The clip can be taken away during play with SetClip.
  if (!clip) {
    Stop();
    return;
  }
  const float step = elapsed * std::fabs(m_pitch);
  m_time = m_time + step;
  if (m_time < clip->length()) return;
  if (m_loop && clip->length() > 0.0f) {
    // Keeps the overshoot: 2.3 s into a 2 s clip continues at 0.3. The length test above avoids
    // fmod by zero, which gives NaN.
    m_time = std::fmod(m_time, clip->length());
  } else {
    Stop();
  }
}

}  // namespace engine
