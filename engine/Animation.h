#pragma once
// The legacy animation component: named clips with a length, one of which plays at a time.
// A clip plays from `Play` for its length in scaled time (stepped after the routines), or on and
// on when it loops; deactivating or disabling the component stops it. With `playAutomatically`
// (the default) the default clip plays at each activation.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/detail/Space.h"

namespace engine {

enum class WrapMode { Once = 1, Loop = 2 };

class Animation final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Animation, Behaviour)

  Animation();
  ~Animation() override;

  // Adds (or replaces) a clip; the first one added becomes the default clip.
  void AddClip(std::string name, float length, WrapMode wrapMode = WrapMode::Once);
  int GetClipCount() const { return static_cast<int>(m_clips.size()); }
  const std::string& clip() const { return m_defaultClip; }
  void SetClip(std::string name) { m_defaultClip = std::move(name); }
  bool playAutomatically() const { return m_playAutomatically; }
  void SetPlayAutomatically(bool value) { m_playAutomatically = value; }

  // Plays the default clip, or the named one from its start; false (nothing plays) for an
  // unknown clip or a component that is not active and enabled.
  bool Play();
  bool Play(std::string_view clipName);
  void Stop();
  bool isPlaying() const { return m_playing >= 0; }
  bool IsPlaying(std::string_view clipName) const;
  // The seconds the playing clip has played (0 when none plays).
  float time() const { return m_playing >= 0 ? m_time : 0.0f; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void detail::StepAnimation(Animation& animation, float dt);
  struct Clip {
    std::string name;
    float length;
    WrapMode wrapMode;
  };
  void Step(float dt);

  std::vector<Clip> m_clips;
  std::string m_defaultClip;
  bool m_playAutomatically = true;
  int m_playing = -1;
  float m_time = 0.0f;
};

}  // namespace engine
