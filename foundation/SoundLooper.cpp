/*
 * Drives one audio source from two coroutine loops and a single-play path, which all draw from
 * m_randomClips through NextClip. The fixed loop starts on enabling and is not tracked by
 * m_looping; that flag belongs to the clip loop of StartLoop.
 */
#include "foundation/SoundLooper.h"

#include "base/Failure.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace Utils {

void SoundLooper::Awake() {
  m_source = GetComponent<engine::AudioSource>();
}

void SoundLooper::OnEnable() {
  if (m_loop) StartCoroutine(FixedLoop());
}

engine::Ref<engine::AudioClip> SoundLooper::NextClip() const {
  const int count = static_cast<int>(m_randomClips.size());
  // The integer range leaves out its upper end: 3 clips give 0, 1 or 2.
  const int index = m_externalControl ? m_randomIndex : engine::Random::Range(0, count);
  if (index < 0 || index >= count) {
    throw base::IndexOutOfRange("SoundLooper: clip " + std::to_string(index) + " of " +
                                std::to_string(count));
  }
  return m_randomClips[static_cast<size_t>(index)];
}

engine::AudioSource& SoundLooper::Source() {
  if (!m_source) m_source = GetComponent<engine::AudioSource>();
  if (!m_source) throw base::InvalidOperation("SoundLooper: no sound source");
  return *m_source;
}

engine::Routine SoundLooper::FixedLoop() {
  // Waiting first puts the first sound m_loopTime seconds after enabling.
  co_await engine::WaitForSeconds(m_loopTime);
  while (true) {
    engine::AudioSource& source = Source();
    // An empty list leaves the source's own clip in place.
    if (!m_randomClips.empty()) source.SetClip(NextClip());
    source.Play();
    co_await engine::WaitForSeconds(m_loopTime);
  }
}

void SoundLooper::StartLoop() {
  if (m_looping) return;
  m_looping = true;
  engine::AudioSource& source = Source();
  source.SetClip(NextClip());
  source.Play();
  StartCoroutine(ClipLoop());
}

engine::Routine SoundLooper::ClipLoop() {
  // StartLoop has already started the first clip, so the routine begins by waiting it out. Pitch
  // scales the speed: a 3-second clip at pitch 1.5 lasts 2 seconds.
  co_await engine::WaitForSeconds(Source().clip()->length() / Source().pitch());
  while (true) {
    engine::AudioSource& source = Source();
    if (!m_randomClips.empty()) source.SetClip(NextClip());
    source.Play();
    co_await engine::WaitForSeconds(source.clip()->length() / source.pitch());
  }
}

void SoundLooper::StopLoop() {
  if (!m_looping) return;
  StopAllCoroutines();
  m_looping = false;
}

void SoundLooper::Stop() {
  StopAllCoroutines();
  // Read directly, not through Source(), so that stopping without a source does not throw.
  if (!m_source) return;
  m_source->SetLoop(false);
  if (m_forceStop) m_source->Stop();
}

void SoundLooper::PlayOnce(bool restartIfPlay, float minDelay) {
  engine::AudioSource& source = Source();
  if (source.isPlaying() && !restartIfPlay) return;
  const float now = engine::Time::time();
  // With a minDelay of 0.5 and the last play at 10.0, a call at 10.4 is dropped and one at 10.6
  // plays. Dropped calls do not move the stored time.
  if (now - m_oldPlayOnceTime > minDelay) {
    source.SetClip(NextClip());
    source.Play();
    m_oldPlayOnceTime = now;
  }
}

void SoundLooper::SetRandomIndex(int index) {
  if (index == m_randomIndex) return;
  m_randomIndex = index;
  if (m_looping) {
    StopAllCoroutines();
    // Must be cleared, or StartLoop would return at once.
    m_looping = false;
  }
  StartLoop();
}

}  // namespace Utils
