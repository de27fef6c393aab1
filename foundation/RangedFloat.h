#pragma once
// A random float range set in the engine's editor, and the field marker that bounds it there.

#include "base/Type.h"

struct RangedFloat {
  float minValue = 0.0f;
  float maxValue = 0.0f;
  BASE_MEMBERS(RangedFloat, minValue, maxValue)

  // Uniform between minValue and maxValue, both ends included (the engine's random range).
  float GetRandom() const;
};

// Bounds a RangedFloat field in the editor; the running client never reads it.
struct MinMaxRangeAttribute {
  MinMaxRangeAttribute(float min, float max) : Min(min), Max(max) {}
  float Min;
  float Max;
};
