// The compiled rows of `weapon_upgrade`, expanded from one line per group of weapons that share
// their prices and times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;

// One set of rows shared by several weapons. The time of level n is time1 + (n - 1) * step, and
// time5 repeats the result for level 5 as a literal so that a slip in the other two shows up:
// weapon 39 gives 1200 + 4 * 3600 = 15600.
struct Group {
  std::vector<int32_t> weapons;
  int32_t price[5];
  int32_t time1, step, time5;
};

// Prices of levels 1 to 5, the time of level 1, the step and the time of level 5.
// clang-format off
const Group kGroups[] = {
    {{18, 22, 23}, {17, 22, 26, 31, 36}, 10, 60, 250},
    {{39}, {46, 79, 113, 146, 179}, 1200, 3600, 15600},
    {{55}, {56, 100, 144, 187, 231}, 1200, 1200, 6000},
    {{58}, {62, 112, 162, 212, 262}, 1200, 1200, 6000},
    {{19, 24, 48}, {173, 334, 495, 656, 816}, 3600, 10800, 46800},
    {{59}, {192, 371, 550, 729, 909}, 3600, 10800, 46800},
    {{35, 56}, {221, 430, 639, 848, 1057}, 3600, 10800, 46800},
    {{41, 66}, {482, 951, 1420, 1890, 2359}, 10800, 21600, 97200},
    {{20, 25, 42}, {1000, 1988, 2976, 3963, 4951}, 21600, 28800, 136800},
    {{77}, {1313, 2613, 3913, 5214, 6514}, 21600, 28800, 136800},
    {{40}, {1964, 3915, 5867, 7818, 9770}, 43200, 86400, 388800},
    {{101}, {2198, 4384, 6570, 8756, 10942}, 57600, 120960, 541440},
    {{17, 54}, {2390, 4767, 7145, 9522, 11900}, 28800, 43200, 201600},
    {{14}, {2390, 4767, 7145, 9522, 11900}, 43200, 86400, 388800},
    {{15}, {2597, 5181, 7766, 10350, 12934}, 43200, 86400, 388800},
    {{60, 67}, {3114, 6216, 9317, 12419, 15521}, 43200, 86400, 388800},
    {{21, 50, 51}, {5996, 11980, 17964, 23948, 29932}, 86400, 604800, 2505600},
    {{45, 78}, {7707, 15401, 23095, 30789, 38483}, 86400, 604800, 2505600},
    {{49}, {9987, 19961, 29936, 39910, 49885}, 604800, 1209600, 5443200},
    {{57, 75}, {13983, 27954, 41925, 55895, 69866}, 86400, 604800, 2505600},
    {{68}, {18020, 36027, 54034, 72042, 90049}, 86400, 604800, 2505600},
    {{76, 80}, {24608, 49203, 73798, 98393, 122989}, 172800, 1209600, 5011200},
    {{79}, {33175, 66338, 99501, 132664, 165826}, 172800, 1209600, 5011200},
    {{71, 74}, {43647, 87282, 130917, 174551, 218186}, 259200, 1814400, 7516800},
};
// clang-format on

TEST(WeaponUpgradeTable, HoldsFiveLevelsOfFortyWeaponsInWeaponThenLevelOrder) {
  // Each weapon id is paired with a pointer into kGroups, which lives as long as the program, so
  // the pointers stay valid.
  std::vector<std::pair<int32_t, const Group*>> weapons;
  for (const Group& g : kGroups)
    for (int32_t w : g.weapons) weapons.push_back({w, &g});
  // Pairs compare by id first, and no id occurs twice in kGroups, so the pointers never decide the
  // order.
  std::sort(weapons.begin(), weapons.end());
  // These two sizes are asserted rather than expected because the walk below advances `row`
  // exactly 40 * 5 = 200 times and would run past the end of a shorter table.
  ASSERT_EQ(weapons.size(), 40u);
  ASSERT_EQ(Db().weapon_upgrade->size(), 200u);

  // One iterator runs through all the weapons and is not reset between them, so a row that is out
  // of place fails as well as one with wrong values.
  auto row = Db().weapon_upgrade->begin();
  for (const auto& [weaponId, group] : weapons) {
    for (int32_t level = 1; level <= 5; ++level, ++row) {
      SCOPED_TRACE(testing::Message() << "weapon " << weaponId << " level " << level);
      const auto& r = *row->second;
      // The key is the weapon id followed by the level as its last digit: 141 for weapon 14 at
      // level 1, 1015 for weapon 101 at level 5.
      EXPECT_EQ(row->first, weaponId * 10 + level);
      EXPECT_EQ(r.id->Value(), weaponId * 10 + level);
      EXPECT_EQ(r.weapon_id->Value(), weaponId);
      EXPECT_EQ(r.upgrade_level->Value(), level);
      EXPECT_EQ(r.price->Value(), group->price[level - 1]);
      EXPECT_EQ(r.time->Value(), group->time1 + (level - 1) * group->step);
      if (level == 5) {
        EXPECT_EQ(r.time->Value(), group->time5);
      }
      EXPECT_EQ(compiled_rows::UnvaluedCells(r), std::vector<std::string>{});
    }
  }
}

TEST(WeaponUpgradeTable, BoundsAndGrowthWithinAWeapon) {
  // The minimums start at the largest value and the maximums at 0, so that the first row replaces
  // them.
  int32_t minPrice = INT32_MAX, maxPrice = 0, minTime = INT32_MAX, maxTime = 0;
  const StaticData::weapon_upgrade* previous = nullptr;
  for (const auto& [id, r] : *Db().weapon_upgrade) {
    minPrice = std::min(minPrice, r->price->Value());
    maxPrice = std::max(maxPrice, r->price->Value());
    minTime = std::min(minTime, r->time->Value());
    maxTime = std::max(maxTime, r->time->Value());
    // Growth is required only between neighbouring rows of one weapon. Across weapons the price
    // may fall, as from 11900 (weapon 14, level 5) to 2597 (weapon 15, level 1).
    if (previous && previous->weapon_id->Value() == r->weapon_id->Value()) {
      EXPECT_GT(r->price->Value(), previous->price->Value()) << id;
      EXPECT_GT(r->time->Value(), previous->time->Value()) << id;
    }
    previous = r.get();
  }
  // The minimums come from level 1 of weapons 18, 22 and 23, the maximums from level 5 of weapons
  // 71 and 74.
  EXPECT_EQ(minPrice, 17);
  EXPECT_EQ(maxPrice, 218186);
  EXPECT_EQ(minTime, 10);
  EXPECT_EQ(maxTime, 7516800);
}

TEST(WeaponUpgradeTable, RowsBelongToUpgradableWeaponsAndOnlySevenLackThem) {
  // A set, since each weapon brings five rows.
  std::set<int64_t> withRows;
  for (const auto& [id, r] : *Db().weapon_upgrade) {
    // Asserted so that the lookup on the next line is reached only for a known weapon.
    ASSERT_TRUE(Db().weapon->ContainsKey(r->weapon_id->Value())) << id;
    EXPECT_EQ(Db().weapon->at(r->weapon_id->Value())->is_upgradable->Value(), 1) << id;
    withRows.insert(r->weapon_id->Value());
  }
  // Filled in the iteration order of the weapon table; the comparison below depends on that order
  // being ascending.
  std::vector<int64_t> upgradableWithout;
  for (const auto& [id, w] : *Db().weapon)
    if (w->is_upgradable->Value() == 1 && !withRows.count(id)) upgradableWithout.push_back(id);
  EXPECT_EQ(upgradableWithout, (std::vector<int64_t>{1, 2, 3, 4, 5, 52, 102}));
}

}  // namespace
