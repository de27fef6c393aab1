#pragma once
// The engine's clocks, as 32-bit float seconds. The loop keeps them in whole microseconds; the
// float values are derived from those counts, so long runs do not drift.

#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr int64_t kFixedStepMicros = 20'000;      // 0.02 s
  static constexpr int64_t kMaximumDeltaMicros = 333'333;  // a frame's scaled step is capped

  // Scaled running time; inside a fixed step, the time of that step.
  static float time();
  // Scaled duration of the current frame; inside a fixed step, fixedDeltaTime.
  static float deltaTime();
  static float fixedDeltaTime();
  // A smoothed deltaTime: the average moves a fifth of the way to each frame's step (the
  // first frame's step starts it).
  static float smoothedDeltaTime();
  // Scaled time of the last fixed step.
  static float fixedTime();
  // Unscaled real time since start-up, including time that passed without frames.
  static float realtimeSinceStartup();
  // Number of frames begun (1 during the first frame).
  static int frameCount();
  static float timeScale();
  // Negative scales are refused (logged, unchanged).
  static void SetTimeScale(float scale);

  static int64_t timeMicros();
  static int64_t realtimeMicros();
  // Seconds to whole microseconds, rounded to the nearest.
  static int64_t ToMicros(float seconds);
  static float ToSeconds(int64_t micros);
};

}  // namespace engine
