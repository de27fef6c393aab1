#include "staticdb/rules/DailyBox.h"

#include <algorithm>
#include <limits>

#include "base/Failure.h"
#include "engine/Clock.h"
#include "staticdb/rules/Truncate.h"

namespace StaticData::Boxes {

namespace {

bool HasValue(const Sql2Cs::IntColumn& cell) {
  return cell && !cell->IsNull();
}

bool SameValue(const Sql2Cs::IntColumn& a, const Sql2Cs::IntColumn& b) {
  return HasValue(a) && HasValue(b) && a->Value() == b->Value();
}

// True when the player's items leave `row` out of the roll: the first item that names the row's
// vehicle, custom item or weapon decides.
bool ExcludedByItems(const ::StaticData::box_item& row, const DailyBox::ItemList& items,
                     const ::StaticData::Data& db) {
  for (const auto& it : items) {
    if (SameValue(row.vehicle_id, it->vehicle_id)) {
      return it->count->Value() >= db.vehicle->at(row.vehicle_id->Value())->parts_to_craft->Value();
    }
    if (SameValue(row.custom_item_id, it->custom_item_id)) {
      return it->count->Value() >=
             db.custom_item->at(row.custom_item_id->Value())->parts_to_craft->Value();
    }
    if (SameValue(row.weapon_id, it->weapon_id)) {
      return db.weapon->at(row.weapon_id->Value())->is_consumable->Value() != 1;
    }
  }
  return false;
}

// `time` shifted by `minutes`, held within the date range: the offset comes from the client.
base::DateTime ShiftClamped(base::DateTime time, int32_t minutes) {
  // Both terms stay far inside int64: the range is about 3.2e18 ticks, an int32 of minutes at
  // most 1.3e18.
  const int64_t ticks =
      std::clamp(time.Ticks(), base::DateTime::MinTicks, base::DateTime::MaxTicks) +
      static_cast<int64_t>(minutes) * base::TimeSpan::TicksPerMinute;
  return base::DateTime(std::clamp(ticks, base::DateTime::MinTicks, base::DateTime::MaxTicks),
                        time.Kind());
}

}  // namespace

float DailyBox::Lerp(float value1, float value2, float amount) {
  const float d = value2 - value1;
  const float s = d * amount;
  return s + value1;
}

int32_t DailyBox::GetCurrentBoxId(int32_t dailyStep) const {
  if (dailyStep >= 28) return 12;
  if (dailyStep >= 21) return 11;
  if (dailyStep >= 14) return 10;
  if (dailyStep >= 7) return 9;
  if (dailyStep >= 3) return 8;
  return 7;
}

int32_t DailyBox::GetDayStepOnLogin(int32_t currDailyStep, int32_t localUtcMinutesOffset,
                                    base::DateTime lastConTime, base::DateTime utcNow) const {
  const base::DateTime lastLocal = ShiftClamped(lastConTime, localUtcMinutesOffset);
  const base::DateTime nowLocal = ShiftClamped(utcNow, localUtcMinutesOffset);
  const int days = (nowLocal.Date() - lastLocal.Date()).Days();
  if (days == 1) return Rules::WrappingAdd(currDailyStep, 1);
  if (days >= 2) return 1;
  return currDailyStep;
}

int32_t DailyBox::GetDayStepOnLogin(int32_t currDailyStep, int32_t localUtcMinutesOffset,
                                    base::DateTime lastConTime) const {
  return GetDayStepOnLogin(currDailyStep, localUtcMinutesOffset, lastConTime,
                           engine::Clock::UtcNow());
}

int32_t DailyBox::RollOpenBox(float happy, int32_t boxId, const RandomSource& globalRnd,
                              float& missingChance, const base::Ptr<ItemList>& playerItems,
                              const ::StaticData::Data& db) const {
  missingChance = 0.0f;
  (void)db.box->at(boxId);

  // One run of tickets per row, in the rows' stored order: a running sum gives the same row for
  // a drawn index as a list holding each row's id once per ticket.
  struct Run {
    int64_t end;
    int32_t id;
  };
  std::vector<Run> runs;
  int64_t total = 0;
  for (const auto& [key, row] : *db.box_item) {
    if (row->box_id->Value() != boxId) continue;
    if (row->add_gold) continue;
    if (playerItems && ExcludedByItems(*row, *playerItems, db)) continue;

    float p;
    if (happy >= 0.5f) {
      p = Lerp(row->chance->Value(), row->chance_min->Value(), (happy - 0.5f) * 2.0f);
    } else {
      p = Lerp(row->chance->Value(), row->chance_max->Value(), (0.5f - happy) * 2.0f);
    }
    const int32_t tickets = Rules::TruncToInt32(p * static_cast<float>(m_rouletLength));
    if (tickets < 1) continue;
    total += tickets;
    runs.push_back({total, row->id->Value()});
  }

  if (total > std::numeric_limits<int32_t>::max())
    throw base::ArgumentOutOfRange("The box holds more tickets than one draw can cover.", "boxId");
  if (total >= m_rouletLength)
    missingChance = static_cast<float>(total) / static_cast<float>(m_rouletLength);
  if (total == 0)
    throw base::ArgumentOutOfRange(
        "Index was out of range. Must be non-negative and less than "
        "the size of the collection.",
        "index");

  const int32_t i = globalRnd(0, static_cast<int32_t>(total));
  if (i < 0 || i >= total)
    throw base::ArgumentOutOfRange(
        "Index was out of range. Must be non-negative and less than "
        "the size of the collection.",
        "index");
  for (const Run& run : runs) {
    if (i < run.end) return db.box_item->at(run.id)->id->Value();
  }
  throw base::ArgumentOutOfRange("Index was out of range.", "index");  // unreachable
}

}  // namespace StaticData::Boxes
