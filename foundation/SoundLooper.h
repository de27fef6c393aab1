#pragma once
// Plays random clips on a sound source: at a fixed interval while enabled, back to back without
// a gap (StartLoop), or once with a minimum delay between plays.

#include <vector>

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"

namespace Utils {

class SoundLooper : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(SoundLooper, engine::MonoBehaviour, m_loop, m_loopTime, m_forceStop,
                       m_externalControl)

  bool m_loop = true;
  float m_loopTime = 0.0f;
  std::vector<engine::Ref<engine::AudioClip>> m_randomClips;
  bool m_forceStop = false;
  engine::Ref<engine::AudioSource> m_source;
  bool m_externalControl = false;

  // Plays the next clip at once and then each next one when the current one ends.
  void StartLoop();
  void StopLoop();
  // Ends the routines and the source's own looping; stops the sound only with m_forceStop.
  void Stop();
  void PlayOnce(bool restartIfPlay, float minDelay);
  int RandomIndex() const { return m_randomIndex; }
  // Another index restarts the clip loop with that clip, even when it was not running.
  void SetRandomIndex(int index);
  engine::Ref<engine::AudioSource> Audio() const { return m_source; }
  bool isLooping() const { return m_looping; }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // The clip at m_randomIndex under external control, else a uniformly chosen one; throws
  // base::IndexOutOfRange when the list is empty or the index is outside it.
  engine::Ref<engine::AudioClip> NextClip() const;
  engine::AudioSource& Source();
  engine::Routine FixedLoop();
  engine::Routine ClipLoop();

  bool m_looping = false;
  float m_oldPlayOnceTime = 0.0f;
  int m_randomIndex = 0;
};

}  // namespace Utils
