#pragma once
// A frame loop driven by the test. Making one gives a fresh engine (no objects, assets,
// registered scenes or resources, clocks at zero, the headless services); destroying it drops
// everything again without callbacks.

#include <functional>

namespace engine::testing {

class ManualLoop {
 public:
  static constexpr float kDefaultStep = 1.0f / 60.0f;

  ManualLoop();
  ~ManualLoop();
  ManualLoop(const ManualLoop&) = delete;
  ManualLoop& operator=(const ManualLoop&) = delete;

  void Frame(float dt = kDefaultStep);
  void RunFrames(int count, float dt = kDefaultStep);
  // Runs frames until `done` holds (tested before each frame); false when `maxFrames` frames
  // ran without it.
  bool RunUntil(const std::function<bool()>& done, int maxFrames, float dt = kDefaultStep);
  // Runs frames of `dt` until at least `seconds` of real time have passed.
  void RunFor(float seconds, float dt = kDefaultStep);
  // Lets real time pass without a frame.
  void AdvanceRealtime(float seconds);
};

// Back to a fresh engine, as ManualLoop's constructor does.
void ResetEngine();

}  // namespace engine::testing
