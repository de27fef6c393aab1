#pragma once
// Audio as recorded data: clips with a length, and sources that play them. Nothing is heard.
//
// A source plays its clip from `Play` until the clip's length, divided by the absolute pitch,
// has passed in real time (audio does not follow the time scale), unless it loops; the end is
// noticed at the first frame after it. `Stop`, disabling the source or deactivating its object
// ends the play. `playOnAwake` (the default) plays the clip whenever the source becomes active
// and enabled. `PlayOneShot` records the clip and volume scale and leaves the source's own clip
// and play as they are.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace engine {

class AudioClip final : public Object {
 public:
  BASE_DERIVED_MEMBERS(AudioClip, Object)

  // Throws base::ArgumentOutOfRange for a negative length.
  explicit AudioClip(float length);
  // A clip owned by the caller.
  static std::shared_ptr<AudioClip> Create(std::string name, float length);

  float length() const { return m_length; }

 private:
  float m_length;
};

class AudioSource final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(AudioSource, Behaviour)

  struct OneShot {
    Ref<AudioClip> clip;
    float volumeScale;
  };

  Ref<AudioClip> clip() const { return m_clip; }
  void SetClip(const Ref<AudioClip>& clip) { m_clip = clip; }
  float volume() const { return m_volume; }
  void SetVolume(float v) { m_volume = v; }
  float pitch() const { return m_pitch; }
  void SetPitch(float p) { m_pitch = p; }
  bool loop() const { return m_loop; }
  void SetLoop(bool value) { m_loop = value; }
  bool mute() const { return m_mute; }
  void SetMute(bool value) { m_mute = value; }
  bool playOnAwake() const { return m_playOnAwake; }
  void SetPlayOnAwake(bool value) { m_playOnAwake = value; }

  // Plays the clip from its start (again when it plays); without a clip, or on a source that is
  // not active and enabled, nothing plays.
  void Play();
  void Stop();
  // Holds the play where it is (not playing, not advancing) until UnPause; a source that was
  // not playing stays so.
  void Pause();
  void UnPause();
  bool isPaused() const { return m_paused; }
  // A new object "One shot audio" at the point plays the clip once and is destroyed after the
  // clip's length.
  static void PlayClipAtPoint(const Ref<AudioClip>& clip, const Vector3& position,
                              float volume = 1.0f);
  void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);

  bool isPlaying() const { return m_playing; }
  // Seconds of the clip played so far (pitch applied).
  float time() const { return m_time; }
  // How many times Play started the clip.
  int playCount() const { return m_playCount; }
  const std::vector<OneShot>& oneShots() const { return m_oneShots; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Ref<AudioClip> m_clip;
  float m_volume = 1.0f;
  float m_pitch = 1.0f;
  bool m_loop = false;
  bool m_mute = false;
  bool m_playOnAwake = true;
  bool m_playing = false;
  bool m_paused = false;
  float m_time = 0.0f;
  int64_t m_lastRealMicros = 0;
  int m_playCount = 0;
  std::vector<OneShot> m_oneShots;
};

// The listener of every sound: a master volume and a pause switch, shared by the whole
// application (the component only marks the object that hears).
class AudioListener final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(AudioListener, Behaviour)

  static float volume();
  static void SetVolume(float volume);  // clamped to [0, 1]
  static bool pause();
  static void SetPause(bool paused);
};

}  // namespace engine
