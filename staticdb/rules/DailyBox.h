#pragma once
// The daily chest ladder: which daily chest a day step opens, how the day step moves at a login,
// and the weighted roll of one content row of a box, with the player's happy value moving each
// row's chance. The rules keep no state.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/DateTime.h"
#include "base/Ptr.h"
#include "staticdb/Records.h"
#include "staticdb/StaticDb.h"

namespace StaticData::Boxes {

class DailyBox {
 public:
  // Draws one uniform integer in [minValue, maxValue).
  using RandomSource = std::function<int32_t(int32_t minValue, int32_t maxValue)>;
  using ItemList = std::vector<base::Ptr<::StaticData::item>>;

  // (value2 - value1) * amount + value1, in single precision; `amount` is not clamped.
  static float Lerp(float value1, float value2, float amount);

  // The box id of the daily chest of day step `dailyStep`: 7 up to step 2, 8 for 3 to 6, 9 for 7
  // to 13, 10 for 14 to 20, 11 for 21 to 27, 12 from 28 on.
  int32_t GetCurrentBoxId(int32_t dailyStep) const;

  // The day step after a login at `utcNow`, when the previous connection was at `lastConTime`
  // (UTC) and the player's local time is `localUtcMinutesOffset` minutes ahead of UTC: one more
  // on the next local calendar day, 1 after two or more days, unchanged otherwise (the same day,
  // or a previous connection later than now). Never fails: a shifted time beyond the ends of
  // the date range counts as that end.
  int32_t GetDayStepOnLogin(int32_t currDailyStep, int32_t localUtcMinutesOffset,
                            base::DateTime lastConTime, base::DateTime utcNow) const;
  // The same for a login now, read from the engine's clock (engine::Clock::UtcNow()).
  int32_t GetDayStepOnLogin(int32_t currDailyStep, int32_t localUtcMinutesOffset,
                            base::DateTime lastConTime) const;

  // Draws one content row of box `boxId` and returns its id. Gold rows take no part; rows that
  // `playerItems` (which may be absent) already own in full are left out; every other row gets
  // one ticket per 1/10000 of its chance at `happy` (rows below one ticket are left out).
  // `globalRnd` is called exactly once, for an index in [0, tickets). `missingChance` becomes the
  // total tickets / 10000 when they reach 10000, else 0.
  // Throws KeyNotFound for a box without a row (or an item naming a missing vehicle, custom item
  // or weapon) and ArgumentOutOfRange when the box has no ticket or the source draws outside the
  // range.
  int32_t RollOpenBox(float happy, int32_t boxId, const RandomSource& globalRnd,
                      float& missingChance, const base::Ptr<ItemList>& playerItems,
                      const ::StaticData::Data& db = StaticDb::Instance()) const;

 private:
  static constexpr int32_t m_rouletLength = 10000;
};

}  // namespace StaticData::Boxes
