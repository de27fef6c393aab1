// Vehicle part upgrades: ratings by part level, start prices, durations and finish-now prices.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/Failure.h"
#include "staticdb/rules/UpgradesInfo.h"
#include "tests/staticdb/TableText.h"

namespace {

using Sql2Cs::Cell;
using StaticData::Upgrades::UpgradesInfo;
using tabletext::FilledDb;

using Apply = std::function<void(StaticData::vehicle&, int)>;

// A scratch record holding the four ratings of a playable body.
StaticData::vehicle Ratings(int speed = 100, int hardness = 100, int attackspeed = 100,
                            int damage = 100) {
  // A default record has no rating cells at all, so the four that the upgrades raise are filled
  // here. With the default of 100, an increase can be read directly as a percentage.
  StaticData::vehicle v;
  v.speed = Cell(speed);
  v.hardness = Cell(hardness);
  v.attackspeed = Cell(attackspeed);
  v.damage = Cell(damage);
  return v;
}

// Plain copy of the ratings, so that a test compares all four at once and notices a part that
// changes a rating it should leave alone. The brace lists in this file depend on the member order:
// speed, hardness, attackspeed, damage.
struct Ratings4 {
  int speed, hardness, attackspeed, damage;
  bool operator==(const Ratings4&) const = default;
};

// Dereferences each cell, so it needs a record in which all four ratings are present, such as one
// made by Ratings.
Ratings4 Read(const StaticData::vehicle& v) {
  return {v.speed->Value(), v.hardness->Value(), v.attackspeed->Value(), v.damage->Value()};
}

// One part, the function that applies it, and the expected ratings. Level 0 has no entry, so level
// n is found at byLevel[n - 1].
struct PartCase {
  const char* part;
  Apply apply;
  std::vector<Ratings4> byLevel;  // levels 1 to 5
};

// The figures rise evenly to the full percentage at level 5: the tower gives 20 percent damage, so
// 4 per level on a base of 100. The track raises two ratings, speed by 5 percent and hardness by
// 10.
TEST(UpgradesInfo, EachPartRaisesItsRatingsLevelByLevel) {
  const std::vector<PartCase> cases = {
      {"tower",
       UpgradesInfo::ApplyUpgradeTower,
       {{100, 100, 100, 104},
        {100, 100, 100, 108},
        {100, 100, 100, 112},
        {100, 100, 100, 116},
        {100, 100, 100, 120}}},
      {"cannon",
       UpgradesInfo::ApplyUpgradeGun,
       {{100, 100, 102, 100},
        {100, 100, 104, 100},
        {100, 100, 106, 100},
        {100, 100, 108, 100},
        {100, 100, 110, 100}}},
      {"armour",
       UpgradesInfo::ApplyUpgradeArmor,
       {{100, 104, 100, 100},
        {100, 108, 100, 100},
        {100, 112, 100, 100},
        {100, 116, 100, 100},
        {100, 120, 100, 100}}},
      {"track",
       UpgradesInfo::ApplyUpgradeTrack,
       {{101, 102, 100, 100},
        {102, 104, 100, 100},
        {103, 106, 100, 100},
        {104, 108, 100, 100},
        {105, 110, 100, 100}}},
      {"engine",
       UpgradesInfo::ApplyUpgradeEngine,
       {{102, 100, 100, 100},
        {104, 100, 100, 100},
        {106, 100, 100, 100},
        {108, 100, 100, 100},
        {110, 100, 100, 100}}},
  };
  for (const auto& c : cases) {
    for (int level = 0; level <= 5; ++level) {
      // A fresh record for each level is needed because a raise is written back into the record,
      // and the next level would otherwise build on it.
      auto v = Ratings();
      c.apply(v, level);
      // Level 0 must leave the record as it was. It is handled apart because byLevel[level - 1]
      // would index before the first entry.
      const Ratings4 want = level == 0 ? Ratings4{100, 100, 100, 100} : c.byLevel[level - 1];
      EXPECT_EQ(Read(v), want) << c.part << " level " << level;
      EXPECT_FALSE(v.speed->IsNull());
    }
  }
}

// The same straight line continues outside levels 1 to 5. Tower level 6 gives 6 * 4 = 24 percent,
// and level -5 takes 20 percent away, so a caller that wants a limit has to apply it itself.
TEST(UpgradesInfo, LevelsAreNotClamped) {
  struct Case {
    Apply apply;
    int level;
    Ratings4 want;
  };
  const Case cases[] = {
      {UpgradesInfo::ApplyUpgradeTower, 6, {100, 100, 100, 124}},
      {UpgradesInfo::ApplyUpgradeGun, 6, {100, 100, 112, 100}},
      {UpgradesInfo::ApplyUpgradeTrack, 6, {106, 112, 100, 100}},
      {UpgradesInfo::ApplyUpgradeTower, -5, {100, 100, 100, 80}},
      {UpgradesInfo::ApplyUpgradeEngine, -1, {98, 100, 100, 100}},
  };
  for (const auto& c : cases) {
    auto v = Ratings();
    c.apply(v, c.level);
    EXPECT_EQ(Read(v), c.want) << "level " << c.level;
  }
}

TEST(UpgradesInfo, SmallValuesLoseTheirFractions) {
  // The tower adds 7 * 20 * level / 500 damage, that is 0.28, 0.56, 0.84, 1.12 and 1.4. Only the
  // whole part counts, so the first gain appears at level 4.
  const int want[] = {7, 7, 7, 8, 8};
  for (int level = 1; level <= 5; ++level) {
    auto v = Ratings(100, 100, 100, 7);
    UpgradesInfo::ApplyUpgradeTower(v, level);
    EXPECT_EQ(v.damage->Value(), want[level - 1]) << level;
  }
}

// Each raise works on the value left by the one before and drops its own fraction, so the order in
// which parts are applied can change the result.
TEST(UpgradesInfo, RaisesCompoundInTheOrderApplied) {
  auto armourFirst = Ratings(100, 9);
  UpgradesInfo::ApplyUpgradeArmor(armourFirst, 3);
  UpgradesInfo::ApplyUpgradeTrack(armourFirst, 5);
  // Armour adds 9 * 0.12 = 1.08, giving 10; the track then adds 10 percent of 10, giving 11.
  EXPECT_EQ(armourFirst.hardness->Value(), 11);

  auto trackFirst = Ratings(100, 9);
  UpgradesInfo::ApplyUpgradeTrack(trackFirst, 5);
  UpgradesInfo::ApplyUpgradeArmor(trackFirst, 3);
  // The track adds 10 percent of 9, which is 0.9 and drops to 0; armour then adds 1.08 to the
  // unchanged 9, giving 10.
  EXPECT_EQ(trackFirst.hardness->Value(), 10);

  // Every part at level 5, in the upgrade page's order.
  auto all = Ratings();
  UpgradesInfo::ApplyUpgradeTower(all, 5);
  UpgradesInfo::ApplyUpgradeGun(all, 5);
  UpgradesInfo::ApplyUpgradeArmor(all, 5);
  UpgradesInfo::ApplyUpgradeTrack(all, 5);
  UpgradesInfo::ApplyUpgradeEngine(all, 5);
  // Speed goes from 100 to 105 with the track, and the engine adds 10 percent of that, 10.5 cut to
  // 10, giving 115. Hardness goes to 120 and then to 132.
  EXPECT_EQ(Read(all), (Ratings4{115, 132, 110, 120}));
}

TEST(UpgradesInfo, RaiseMatchesTheWholeNumberRuleOverTheValueRange) {
  // In single precision the raise equals v + floor(L * v * P / 500) for every value 0 to 100000
  // and level 0 to 10.
  struct Case {
    int percent;
    Apply apply;
    // A pointer to the member under test, so one loop can set and read a different cell for each
    // part.
    Sql2Cs::IntColumn StaticData::vehicle::*cell;
  };
  const Case cases[] = {
      {20, UpgradesInfo::ApplyUpgradeTower, &StaticData::vehicle::damage},
      {10, UpgradesInfo::ApplyUpgradeGun, &StaticData::vehicle::attackspeed},
      {5, UpgradesInfo::ApplyUpgradeTrack, &StaticData::vehicle::speed},
  };
  for (const auto& c : cases) {
    auto v = Ratings();
    int mismatches = 0;
    for (int level = 0; level <= 10; ++level) {
      for (int value = 0; value <= 100000; ++value) {
        (v.*c.cell)->SetValue(value);
        c.apply(v, level);
        // Integer division does the rounding down, as no operand is negative here. For value 7,
        // level 4 and 20 percent it is 7 + 560 / 500 = 8.
        const int64_t want = value + (int64_t{level} * value * c.percent) / 500;
        // The counter grows on each mismatch, but only the first five per part are printed, so a
        // broken rule does not flood the log. The total is checked after the loops.
        if ((v.*c.cell)->Value() != want && ++mismatches <= 5)
          ADD_FAILURE() << c.percent << "% of " << value << " at level " << level;
      }
    }
    EXPECT_EQ(mismatches, 0) << c.percent << "%";
  }
}

// Ratings are not treated as zero when absent: a record without the cell ends in an exception.
TEST(UpgradesInfo, ApplyNeedsTheCellsItRaises) {
  StaticData::vehicle empty;
  EXPECT_THROW(UpgradesInfo::ApplyUpgradeTower(empty, 1), base::NullReference);
}

// The arguments are the value, the percentage, the top level and the level: 100 * 20 percent * 1 /
// 5 = 4. The result leaves out the starting value, which the caller has to add, and it is negative
// for a negative value.
TEST(UpgradesInfo, AddPersentLerpReturnsTheIncreaseOnly) {
  EXPECT_EQ(UpgradesInfo::AddPersentLerp(100, 20, 5, 1), 4);
  EXPECT_EQ(UpgradesInfo::AddPersentLerp(100, 20, 5, 5), 20);
  EXPECT_EQ(UpgradesInfo::AddPersentLerp(-50, 20, 5, 5), -10);
  EXPECT_EQ(UpgradesInfo::AddPersentLerp(100, 20, 5, 0), 0);
}

// Expected figures for one body at levels 1 to 5; level n is at index n - 1 in each array.
struct PriceCase {
  int vehicleId;
  int start[5];
  int seconds[5];
  int finishNow[5];
};

TEST(UpgradesInfo, PricesAndDurationsOfTheShippedBodies) {
  // The start prices equal the body's price times the level squared, divided by 10: body 49 costs
  // 30, so level 3 gives 30 * 9 / 10 = 27. The finish-now figures equal the whole part of the
  // square root of the seconds, with a minimum of 1: 270 seconds give 16. Bodies 40 and 58 have
  // price 0 and show that minimum.
  const PriceCase cases[] = {
      {49, {3, 12, 27, 48, 75}, {30, 120, 270, 480, 750}, {5, 10, 16, 21, 27}},
      {18, {15, 60, 135, 240, 375}, {150, 600, 1350, 2400, 3750}, {12, 24, 36, 48, 61}},
      {19, {20, 80, 180, 320, 500}, {200, 800, 1800, 3200, 5000}, {14, 28, 42, 56, 70}},
      {40, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}},
      {58, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}},
  };
  const auto& db = FilledDb();
  for (const auto& c : cases) {
    for (int level = 1; level <= 5; ++level) {
      SCOPED_TRACE(testing::Message() << "body " << c.vehicleId << " level " << level);
      EXPECT_EQ(UpgradesInfo::CalcStartPrice(level, c.vehicleId, db), c.start[level - 1]);
      EXPECT_EQ(UpgradesInfo::CalcTimeSeconds(level, c.vehicleId, db), c.seconds[level - 1]);
      EXPECT_EQ(UpgradesInfo::CalcEndPrice(level, c.vehicleId, db), c.finishNow[level - 1]);
      // The level enters squared.
      EXPECT_EQ(UpgradesInfo::CalcStartPrice(-level, c.vehicleId, db), c.start[level - 1]);
      EXPECT_EQ(UpgradesInfo::CalcTimeSeconds(-level, c.vehicleId, db), c.seconds[level - 1]);
      EXPECT_EQ(UpgradesInfo::CalcEndPrice(-level, c.vehicleId, db), c.finishNow[level - 1]);
    }
    EXPECT_EQ(UpgradesInfo::CalcStartPrice(0, c.vehicleId, db), 0);
    EXPECT_EQ(UpgradesInfo::CalcTimeSeconds(0, c.vehicleId, db), 0);
    // Level 0 costs nothing and takes no time, yet finishing at once still has the minimum price
    // of 1.
    EXPECT_EQ(UpgradesInfo::CalcEndPrice(0, c.vehicleId, db), 1);
  }
}

TEST(UpgradesInfo, PricesComputeInSinglePrecision) {
  // A private database with made-up bodies, because the rounding shows at prices far below those
  // of the shipped rows.
  StaticData::Data db;
  auto addBody = [&](int id, int price, float timeMult) {
    StaticData::AddRow(*db.vehicle, StaticData::vehicle{.id = Cell(id),
                                                        .price = Cell(price),
                                                        .upgrade_price_mult = Cell(1.0f),
                                                        .upgrade_time_mult = Cell(timeMult)});
  };
  addBody(1, 1, 1.0f);
  addBody(2, 1, 5.0f);
  // Exact arithmetic would give 5 and 1 seconds.
  EXPECT_EQ(UpgradesInfo::CalcTimeSeconds(5, 1, db), 4);
  // The exact value would be a whole number, but the float result lies just under it and loses its
  // fraction, so 1 becomes 0. Changing the type or the order of the arithmetic would alter such
  // results.
  EXPECT_EQ(UpgradesInfo::CalcTimeSeconds(1, 2, db), 0);
  // Below 4 seconds the finish-now price is 1.
  EXPECT_EQ(UpgradesInfo::CalcEndPrice(5, 1, db), 2);
  EXPECT_EQ(UpgradesInfo::CalcEndPrice(1, 2, db), 1);
}

// Uses its own database because it changes a row, which must not leak into the tests that share
// FilledDb.
TEST(UpgradesInfo, PricesReadTheTableAtEveryCall) {
  StaticData::Data db;
  auto row = StaticData::AddRow(*db.vehicle, StaticData::vehicle{.id = Cell(7),
                                                                 .price = Cell(30),
                                                                 .upgrade_price_mult = Cell(1.0f),
                                                                 .upgrade_time_mult = Cell(5.0f)});
  EXPECT_EQ(UpgradesInfo::CalcStartPrice(5, 7, db), 75);
  // Changes the stored row through the handle that AddRow returned. The next call must give 150
  // instead of 75, which fails if a price is cached.
  row->upgrade_price_mult->SetValue(2.0f);
  EXPECT_EQ(UpgradesInfo::CalcStartPrice(5, 7, db), 150);
  // An unknown body id ends in an exception in all three functions, not in a price of 0.
  EXPECT_THROW(UpgradesInfo::CalcStartPrice(1, 8, db), base::KeyNotFound);
  EXPECT_THROW(UpgradesInfo::CalcTimeSeconds(1, 8, db), base::KeyNotFound);
  EXPECT_THROW(UpgradesInfo::CalcEndPrice(1, 8, db), base::KeyNotFound);
}

}  // namespace
