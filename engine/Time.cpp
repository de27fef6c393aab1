/*
 * Turns the microsecond counts of one shared clock state into float seconds. Some getters answer
 * for the fixed step while one is running and for the frame otherwise. Only the time scale and the
 * smoothed delta are written here.
 */
#include "engine/Time.h"

#include <cmath>

#include "base/Format.h"
#include "engine/Debug.h"
#include "engine/detail/TimeState.h"

namespace engine {

namespace detail {

TimeState& Clocks() {
  static TimeState state;
  return state;
}

}  // namespace detail

float Time::ToSeconds(int64_t micros) {
  return static_cast<float>(static_cast<double>(micros) / 1'000'000.0);
}

// NaN gives 0 and huge values stop at 9e18, inside the int64_t range, beyond which llround has no
// defined result. Rounding matters: 0.02f lies slightly under 0.02, and truncation would give
// 19,999 instead of 20,000.
int64_t Time::ToMicros(float seconds) {
  double us = static_cast<double>(seconds) * 1'000'000.0;
  if (!(us == us)) return 0;
  if (us > 9.0e18) return INT64_C(9'000'000'000'000'000'000);
  if (us < -9.0e18) return -INT64_C(9'000'000'000'000'000'000);
  return static_cast<int64_t>(std::llround(us));
}

float Time::time() {
  const auto& c = detail::Clocks();
  return ToSeconds(c.inFixedStep ? c.fixedTimeUs : c.timeUs);
}

float Time::deltaTime() {
  const auto& c = detail::Clocks();
  return c.inFixedStep ? fixedDeltaTime() : ToSeconds(c.deltaUs);
}

float Time::fixedDeltaTime() {
  return 0.02f;
}

float Time::fixedTime() {
  return ToSeconds(detail::Clocks().fixedTimeUs);
}

float Time::realtimeSinceStartup() {
  return ToSeconds(detail::Clocks().realUs);
}

int Time::frameCount() {
  return detail::Clocks().frameCount;
}

float Time::timeScale() {
  return detail::Clocks().timeScale;
}

void Time::SetTimeScale(float scale) {
  // Negated so that NaN, which fails the comparison, is refused too.
  if (!(scale >= 0.0f) || std::isinf(scale)) {
    Debug::LogError("Time.timeScale is out of range: " + base::ToText(scale));
    return;
  }
  detail::Clocks().timeScale = scale;
}

int64_t Time::timeMicros() {
  return detail::Clocks().timeUs;
}

int64_t Time::realtimeMicros() {
  return detail::Clocks().realUs;
}

float Time::smoothedDeltaTime() {
  detail::TimeState& t = detail::Clocks();
  // The average moves once per frame however often this is called; 0 marks that no sample was
  // taken yet. From 0.02, a step of 0.03 gives 0.022.
  if (t.smoothedFrame != t.frameCount) {
    float dt = ToSeconds(t.deltaUs);
    t.smoothedDelta = t.smoothedFrame == 0 ? dt : t.smoothedDelta + (dt - t.smoothedDelta) * 0.2f;
    t.smoothedFrame = t.frameCount;
  }
  return t.smoothedDelta;
}

}  // namespace engine
