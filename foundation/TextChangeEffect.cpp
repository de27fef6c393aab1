/*
 * Implements two tweens as coroutines, plus a tilt and a sound that are applied at once. A tween
 * effect's Play starts a routine on the label and keeps its handle, while the routine itself works
 * from its arguments and the engine clock alone.
 */
#include "foundation/TextChangeEffect.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace Utils::UiAnim {

namespace {

// Takes the parents into account: a label under an inactive parent counts as inactive. The label
// must not be null.
bool ActiveLabel(const engine::Ref<engine::Text>& source) {
  return source->gameObject().activeInHierarchy();
}

}  // namespace

// t = 1 - (end - now) / (end - start): the value follows while t stays within [0, 1], and the
// end value is set as soon as it leaves that range (at once for a time of 0).
engine::Routine TextColorRoutine(engine::Ref<engine::Text> label, engine::Color start,
                                 engine::Color end, float effectTime) {
  label->SetColor(start);
  const float startTime = engine::Time::time();
  const float endTime = startTime + effectTime;
  const float span = endTime - startTime;
  while (true) {
    // Started at 10 with 2 seconds to run, the value at time 10.5 is 1 - (12 - 10.5) / 2 = 0.25. A
    // span of 0 would divide by zero, so -1 ends the loop instead.
    const float t = span == 0.0f ? -1.0f : 1.0f - (endTime - engine::Time::time()) / span;
    // Written as a negation so that a t that is not a number also ends the loop.
    if (!(t >= 0.0f && t <= 1.0f)) break;
    label->SetColor(engine::Color::Lerp(start, end, t));
    co_await engine::NextFrame();
  }
  label->SetColor(end);
}

engine::Routine TextSizeRoutine(engine::Ref<engine::Text> label, int start, int end,
                                float effectTime) {
  label->SetFontSize(start);
  const float startTime = engine::Time::time();
  const float endTime = startTime + effectTime;
  // Taken from the rounded end time and not from effectTime: a time too small to change startTime
  // gives 0 and is caught below.
  const float span = endTime - startTime;
  while (true) {
    const float t = span == 0.0f ? -1.0f : 1.0f - (endTime - engine::Time::time()) / span;
    if (!(t >= 0.0f && t <= 1.0f)) break;
    const float size = engine::Mathf::Lerp(static_cast<float>(start), static_cast<float>(end), t);
    // The cast drops the fraction: from 20 to 31 at t = 0.25 the size is 22.75, set as 22.
    label->SetFontSize(static_cast<int>(size));
    co_await engine::NextFrame();
  }
  // Sets the exact end size, which the last frame inside the loop may not have reached.
  label->SetFontSize(end);
}

void TextColorEffect::Play(const engine::Ref<engine::Text>& source) {
  if (!ActiveLabel(source)) return;
  // Without this, two tweens would both set this label's colour each frame.
  source->StopCoroutine(m_corutine);
  m_corutine =
      source->StartCoroutine(TextColorRoutine(source, m_startColor, m_endColor, m_effectTime));
}

void TextColorEffect::Stop() {
  // With the handle emptied, a later Play can no longer stop that tween.
  m_corutine = engine::Coroutine();
}

void TextSizeEffect::Play(const engine::Ref<engine::Text>& source) {
  if (!ActiveLabel(source)) return;
  m_corutine =
      source->StartCoroutine(TextSizeRoutine(source, m_startSize, m_endSize, m_effectTime));
}

void TextSizeEffect::Stop() {
  m_corutine = engine::Coroutine();
}

void TextRotateRandom::Play(const engine::Ref<engine::Text>& source) {
  if (!ActiveLabel(source)) return;
  // Replaces the rotation instead of adding to it, so repeated tilts do not accumulate.
  source->transform().SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, m_pitch.GetRandom()));
}

void TextSoundEffect::Play(const engine::Ref<engine::Text>& source) {
  if (m_clips.empty()) return;
  // A source added by an earlier play is found again here, so repeated plays do not pile up
  // components.
  engine::Ref<engine::AudioSource> audio = source->GetComponent<engine::AudioSource>();
  if (!audio) {
    audio = source->gameObject().AddComponent<engine::AudioSource>();
    audio->SetPlayOnAwake(false);
  }
  const engine::Ref<engine::AudioClip>& clip =
      m_clips.at(static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_clips.size()))));
  audio->SetClip(clip);
  audio->SetVolume(m_volume.GetRandom());
  // Pitch also changes the speed: at 2 the clip lasts half as long.
  audio->SetPitch(m_pitch.GetRandom());
  audio->Play();
}

}  // namespace Utils::UiAnim
