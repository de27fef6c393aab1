/*
 * Computes what vehicle part levels add to a record's ratings, and what an upgrade costs in golds,
 * time and money. The Apply functions share AddPersent, which edits the record in place, so
 * successive calls compound. Start price and duration share PriceSteps, and the finish-now price
 * is derived from the duration.
 */
#include "staticdb/rules/UpgradesInfo.h"

#include <cmath>

#include "staticdb/rules/Truncate.h"

namespace StaticData::Upgrades {

namespace {

// Raises one cell by `percent` (0.2f, 0.1f or 0.05f) scaled by `levelFifths` (the level / 5).
void AddPersent(Sql2Cs::IntColumn& cell, float percent, float levelFifths) {
  // The gain is truncated before it is added: a cell of 100 at 0.2f and level 5 becomes 120, but a
  // cell of 7 at level 1 gains 0.28 and stays 7.
  const int32_t v = cell->Value();
  const float b = static_cast<float>(v) * percent;
  const float r = levelFifths * b;
  cell->SetValue(Rules::WrappingAdd(v, Rules::TruncToInt32(r)));
}

float LevelFifths(int32_t level) {
  return static_cast<float>(level) / 5.0f;
}

// price / 100 * factor * level * level * mult, in single precision, in this order.
int32_t PriceSteps(int32_t price, float factor, int32_t level, float mult) {
  // The level counts squared: price 500, factor 10, level 3 and mult 1 give 5 * 10 * 3 * 3 = 450.
  // Regrouping the steps could change the float rounding and so the truncated result.
  float s = static_cast<float>(price) / 100.0f;
  s = s * factor;
  s = s * static_cast<float>(level);
  s = s * static_cast<float>(level);
  s = s * mult;
  return Rules::TruncToInt32(s);
}

}  // namespace

void UpgradesInfo::ApplyUpgradeTower(::StaticData::vehicle& rec, int32_t level) {
  AddPersent(rec.damage, 0.2f, LevelFifths(level));
}

void UpgradesInfo::ApplyUpgradeGun(::StaticData::vehicle& rec, int32_t level) {
  AddPersent(rec.attackspeed, 0.1f, LevelFifths(level));
}

void UpgradesInfo::ApplyUpgradeArmor(::StaticData::vehicle& rec, int32_t level) {
  AddPersent(rec.hardness, 0.2f, LevelFifths(level));
}

void UpgradesInfo::ApplyUpgradeTrack(::StaticData::vehicle& rec, int32_t level) {
  const float a = LevelFifths(level);
  // Armor raises `hardness` too, and the second call works on the raised value: 100 with both
  // parts at level 5 goes to 120, then 132, not 130.
  AddPersent(rec.hardness, 0.1f, a);
  AddPersent(rec.speed, 0.05f, a);
}

void UpgradesInfo::ApplyUpgradeEngine(::StaticData::vehicle& rec, int32_t level) {
  AddPersent(rec.speed, 0.1f, LevelFifths(level));
}

int32_t UpgradesInfo::AddPersentLerp(int32_t iVal, int32_t iPersentMax, int32_t iLevelsMax,
                                     int32_t iLevel) {
  // For 50 per cent of 200 at level 2 of 4, `s` is 100 and `q` is 0.5, giving 50. `iLevel` is not
  // clamped, so levels past the maximum extend the line.
  float s = static_cast<float>(iPersentMax) / 100.0f;
  s = s * static_cast<float>(iVal);
  const float q = static_cast<float>(iLevel) / static_cast<float>(iLevelsMax);
  return Rules::TruncToInt32(s * q);
}

int32_t UpgradesInfo::CalcStartPrice(int32_t iLevel, int32_t iVehicleId,
                                     const ::StaticData::Data& db) {
  const auto& row = db.vehicle->at(iVehicleId);
  return PriceSteps(row->price->Value(), 10.0f, iLevel, row->upgrade_price_mult->Value());
}

int32_t UpgradesInfo::CalcTimeSeconds(int32_t iLevel, int32_t iVehicleId,
                                      const ::StaticData::Data& db) {
  const auto& row = db.vehicle->at(iVehicleId);
  return PriceSteps(row->price->Value(), 20.0f, iLevel, row->upgrade_time_mult->Value());
}

int32_t UpgradesInfo::CalcEndPrice(int32_t iLevel, int32_t iVehicleId,
                                   const ::StaticData::Data& db) {
  const int32_t t = CalcTimeSeconds(iLevel, iVehicleId, db);
  // A duration of 900 seconds costs 30. A negative duration makes the root NaN, which TruncToInt32
  // turns into INT32_MIN, and the floor below then returns 1.
  const int32_t r = Rules::TruncToInt32(std::sqrt(static_cast<double>(t)));
  return r > 1 ? r : 1;
}

}  // namespace StaticData::Upgrades
