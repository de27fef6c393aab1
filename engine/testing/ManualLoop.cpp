/*
 * Steps the global engine loop on request and resets the engine's global state at both ends of its
 * life.
 */
#include "engine/testing/ManualLoop.h"

#include "engine/Loop.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Services.h"
#include "engine/Time.h"

namespace engine::testing {

void ResetEngine() {
  Loop::Reset();
  SceneManager::ClearRegistry();
  Resources::ClearRegistry();
  ResetServices();
}

ManualLoop::ManualLoop() {
  ResetEngine();
}

ManualLoop::~ManualLoop() {
  ResetEngine();
}

void ManualLoop::Frame(float dt) {
  Loop::Frame(dt);
}

void ManualLoop::RunFrames(int count, float dt) {
  for (int i = 0; i < count; ++i) Loop::Frame(dt);
}

// The condition is asked once more after the last frame, so that frame's effect counts; with
// maxFrames 0 it is asked once and no frame runs.
bool ManualLoop::RunUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Loop::Frame(dt);
  }
  return done();
}

void ManualLoop::RunFor(float seconds, float dt) {
  // The end is fixed up front in microseconds; dt must make real time advance, or the loop never
  // ends.
  int64_t end = Time::realtimeMicros() + Time::ToMicros(seconds);
  while (Time::realtimeMicros() < end) Loop::Frame(dt);
}

void ManualLoop::AdvanceRealtime(float seconds) {
  Loop::AdvanceRealtime(seconds);
}

}  // namespace engine::testing
