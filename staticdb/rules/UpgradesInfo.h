#pragma once
// Vehicle part upgrades: the effect of a part's level on a body's ratings, and the start price
// (golds), duration (seconds) and finish-now price (money) of an upgrade to a level. Every formula
// computes in single precision, step by step in the order written, and truncates toward zero.

#include <cstdint>

#include "base/Enum.h"
#include "staticdb/Records.h"
#include "staticdb/StaticDb.h"

namespace StaticData::Upgrades {

// The part of a body; travels as one byte in the start-upgrade and end-upgrade requests.
BASE_ENUM(EUpgradeType, uint8_t, eTOWER = 0, eCANNON = 1, eARMOR = 2, eTRACK = 3, eENGINE = 4)

class UpgradesInfo {
 public:
  // Each raises cells of `rec` in place by a fifth of the part's percent per level (the level is
  // not clamped; a negative one lowers them). Give them scratch records, never table rows.
  static void ApplyUpgradeTower(::StaticData::vehicle& rec, int32_t level);   // damage, 20 %
  static void ApplyUpgradeGun(::StaticData::vehicle& rec, int32_t level);     // attackspeed, 10 %
  static void ApplyUpgradeArmor(::StaticData::vehicle& rec, int32_t level);   // hardness, 20 %
  static void ApplyUpgradeTrack(::StaticData::vehicle& rec, int32_t level);   // hardness 10 %,
                                                                              // then speed 5 %
  static void ApplyUpgradeEngine(::StaticData::vehicle& rec, int32_t level);  // speed, 10 %

  // The increase that `iLevel` of `iLevelsMax` levels give of `iPersentMax` per cent of `iVal`.
  static int32_t AddPersentLerp(int32_t iVal, int32_t iPersentMax, int32_t iLevelsMax,
                                int32_t iLevel);

  // The body `iVehicleId` is looked up in `db`'s `vehicle` table (KeyNotFound when absent).
  static int32_t CalcStartPrice(int32_t iLevel, int32_t iVehicleId,
                                const ::StaticData::Data& db = StaticDb::Instance());
  static int32_t CalcTimeSeconds(int32_t iLevel, int32_t iVehicleId,
                                 const ::StaticData::Data& db = StaticDb::Instance());
  // The square root of the whole duration, rounded down, and at least 1.
  static int32_t CalcEndPrice(int32_t iLevel, int32_t iVehicleId,
                              const ::StaticData::Data& db = StaticDb::Instance());
};

}  // namespace StaticData::Upgrades
