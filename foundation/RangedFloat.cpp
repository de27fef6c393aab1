/*
 * Hands both bounds to the engine's float random range and keeps no state.
 */
#include "foundation/RangedFloat.h"

#include "engine/Random.h"

float RangedFloat::GetRandom() const {
  return engine::Random::Range(minValue, maxValue);
}
