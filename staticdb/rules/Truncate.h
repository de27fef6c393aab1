#pragma once
// Integer steps of the rules' single-precision formulas, defined for every input.
//
// The formulas truncate a float toward zero when they return or store an integer. The game's
// platform converts a value outside the 32-bit range, or NaN, to INT32_MIN (the processor's
// "integer indefinite"), and adds integers with wrap-around; these helpers do the same instead of
// leaving such inputs undefined.

#include <cstdint>

namespace StaticData::Rules {

inline int32_t TruncToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace StaticData::Rules
