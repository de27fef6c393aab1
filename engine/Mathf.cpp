/*
 * Scalar helpers for conversion, angles in degrees, stepping and smoothing. The angle functions
 * reduce a difference to the short way round and then work as on plain numbers. SmoothDamp keeps
 * no state: the caller holds the velocity and passes the same variable in each time.
 */
#include "engine/Mathf.h"

#include "engine/Time.h"

namespace engine {

// Truncates towards zero. The range test is negated so that NaN, which fails every comparison,
// also gives the minimum int.
int Mathf::ToInt(float f) {
  // 2147483648 is exactly representable; every float below it in magnitude converts safely.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}

// The result is not wrapped: from 350 to 10 the difference is 20, so t = 0.5 gives 360.
float Mathf::LerpAngle(float a, float b, float t) {
  float num = Repeat(b - a, 360.0f);
  if (num > 180.0f) num -= 360.0f;
  return a + num * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // Restates the target next to current: from 350 to 10 it becomes 370, and a maxDelta of 5 gives
  // 355.
  target = current + delta;
  return MoveTowards(current, target, maxDelta);
}

bool Mathf::Approximately(float a, float b) {
  // The tolerance grows with the values; the Epsilon term is the floor near zero.
  return Abs(b - a) < Max(1e-06f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::DeltaAngle(float current, float target) {
  float num = Repeat(target - current, 360.0f);
  if (num > 180.0f) num -= 360.0f;
  return num;
}

float Mathf::Repeat(float t, float length) {
  // Floor makes negatives wrap upwards: -30 with length 360 gives 330. The clamp catches rounding
  // at the ends.
  return Clamp(t - Floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  // Keeps the division below away from zero.
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // A polynomial approximation of exp(-x).
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed; target is then moved to match, which is why the
  // original is saved.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the original target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed) {
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, Time::deltaTime());
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
