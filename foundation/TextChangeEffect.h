#pragma once
// Effects played on a text label when its text changes: a colour or size tween, a random tilt,
// a sound. Each is a data asset, so one effect may serve many labels; a tween runs on the label
// itself (ending when the label is deactivated or destroyed) with copies of the effect's values,
// so unloading the effect meanwhile frees nothing the tween uses.

#include <vector>

#include "engine/Audio.h"
#include "engine/Color.h"
#include "engine/Graphic.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "foundation/RangedFloat.h"

namespace Utils::UiAnim {

class TextChangeEffect : public engine::ScriptableObject {
 public:
  BASE_DERIVED_MEMBERS(TextChangeEffect, engine::ScriptableObject)

  virtual void Play(const engine::Ref<engine::Text>& source) = 0;
  virtual void Stop() = 0;
};

// Tweens the label's colour from m_startColor to m_endColor over m_effectTime seconds.
class TextColorEffect : public TextChangeEffect {
 public:
  BASE_DERIVED_MEMBERS(TextColorEffect, TextChangeEffect, m_effectTime)

  engine::Color m_startColor = engine::Color::white();
  engine::Color m_endColor = engine::Color::white();
  float m_effectTime = 0.0f;
  // The tween this effect started last (on whichever label).
  engine::Coroutine m_corutine;

  // On a label active in the scene: stops the tween this effect last started when it runs on
  // that label, then starts a new one there.
  void Play(const engine::Ref<engine::Text>& source) override;
  // Forgets the last tween (it runs on).
  void Stop() override;
};

// Tweens the label's font size from m_startSize to m_endSize over m_effectTime seconds.
class TextSizeEffect : public TextChangeEffect {
 public:
  BASE_DERIVED_MEMBERS(TextSizeEffect, TextChangeEffect, m_startSize, m_endSize, m_effectTime)

  int m_startSize = 0;
  int m_endSize = 0;
  float m_effectTime = 0.0f;
  engine::Coroutine m_corutine;

  // On a label active in the scene: starts a tween there; earlier ones run on beside it.
  void Play(const engine::Ref<engine::Text>& source) override;
  void Stop() override;
};

// Tilts the label by a random angle about the view axis.
class TextRotateRandom : public TextChangeEffect {
 public:
  BASE_DERIVED_MEMBERS(TextRotateRandom, TextChangeEffect)

  // Degrees.
  RangedFloat m_pitch;

  // On a label active in the scene: its rotation becomes (0, 0, a draw from m_pitch).
  void Play(const engine::Ref<engine::Text>& source) override;
  void Stop() override {}
};

// Plays one of its clips, at a random volume and pitch, on the label's audio source.
class TextSoundEffect : public TextChangeEffect {
 public:
  BASE_DERIVED_MEMBERS(TextSoundEffect, TextChangeEffect)

  std::vector<engine::Ref<engine::AudioClip>> m_clips;
  RangedFloat m_volume;
  RangedFloat m_pitch;

  // With at least one clip: draws the clip, then the volume, then the pitch, and plays them on
  // the label's audio source (added, not playing on activation, when it has none).
  void Play(const engine::Ref<engine::Text>& source) override;
  void Stop() override {}
};

// The tweens, on values copied from an effect.
engine::Routine TextColorRoutine(engine::Ref<engine::Text> label, engine::Color start,
                                 engine::Color end, float effectTime);
engine::Routine TextSizeRoutine(engine::Ref<engine::Text> label, int start, int end,
                                float effectTime);

}  // namespace Utils::UiAnim
