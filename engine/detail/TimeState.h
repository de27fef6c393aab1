#pragma once
// The loop's clocks (internal to the engine).

#include <cstdint>

namespace engine::detail {

struct TimeState {
  int64_t timeUs = 0;       // scaled running time
  int64_t realUs = 0;       // unscaled real time
  int64_t deltaUs = 0;      // scaled step of the current frame
  int64_t fixedTimeUs = 0;  // scaled time of the last fixed step
  int frameCount = 0;
  float timeScale = 1.0f;
  bool inFixedStep = false;
  float smoothedDelta = 0.0f;  // exponential average of the frames' scaled steps
  int smoothedFrame = 0;       // the frame it was last updated in
};

TimeState& Clocks();

}  // namespace engine::detail
