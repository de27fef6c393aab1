/*
 * Keeps a list of named clips and a clock for the one that plays, held as an index into the list,
 * or -1 for none. Play sets the index and zeroes the clock, Step advances it, and Stop clears
 * both. Components register themselves while they exist.
 */
#include "engine/Animation.h"

#include "engine/detail/Space.h"

namespace engine {

namespace detail {

Registry<Animation>& Animations() {
  static Registry<Animation> r;
  return r;
}

void StepAnimation(Animation& animation, float dt) {
  animation.Step(dt);
}

}  // namespace detail

Animation::Animation() {
  detail::Animations().Add(this);
}

Animation::~Animation() {
  detail::Animations().Remove(this);
}

void Animation::AddClip(std::string name, float length, WrapMode wrapMode) {
  // A default name set earlier through SetClip is kept.
  if (m_clips.empty() && m_defaultClip.empty()) m_defaultClip = name;
  // Replacing a clip in place keeps the playing index valid.
  for (Clip& c : m_clips)
    if (c.name == name) {
      c.length = length;
      c.wrapMode = wrapMode;
      return;
    }
  m_clips.push_back({std::move(name), length, wrapMode});
}

bool Animation::Play() {
  return Play(m_defaultClip);
}

bool Animation::Play(std::string_view clipName) {
  if (!isActiveAndEnabled()) return false;
  for (size_t i = 0; i < m_clips.size(); ++i)
    if (m_clips[i].name == clipName) {
      m_playing = static_cast<int>(i);
      m_time = 0.0f;
      return true;
    }
  return false;
}

void Animation::Stop() {
  m_playing = -1;
  m_time = 0.0f;
}

bool Animation::IsPlaying(std::string_view clipName) const {
  return m_playing >= 0 && m_clips[static_cast<size_t>(m_playing)].name == clipName;
}

void Animation::OnEnable() {
  if (m_playAutomatically && !m_defaultClip.empty()) Play();
}

void Animation::OnDisable() {
  Stop();
}

void Animation::Step(float dt) {
  if (m_playing < 0 || !isActiveAndEnabled()) return;
  const Clip& clip = m_clips[static_cast<size_t>(m_playing)];
  m_time = m_time + dt;
  // With a length of 1 and steps of 0.4, a clip that plays once stops at the third step, when the
  // time reaches 1.2.
  if (clip.wrapMode != WrapMode::Loop && m_time >= clip.length) Stop();
}

}  // namespace engine
