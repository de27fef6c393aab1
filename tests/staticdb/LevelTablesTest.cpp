// The level, experience, kill factor, reward and daily reward rows, cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "tests/staticdb/TableText.h"

namespace {

using tabletext::FilledDb;

// ParseLines drops the blank first line of the raw string, since it holds no '|', and takes the
// next line as the header. Names keep their quotes because CellText writes text cells with quotes
// round them.
constexpr const char* kLevelupRows = R"(
| `id` | `name` | `xp` |
|---|---|---|
| 1 | "1" | 0 |
| 2 | "2" | 30 |
| 3 | "3" | 100 |
| 4 | "4" | 300 |
| 5 | "5" | 900 |
| 6 | "6" | 2000 |
| 7 | "7" | 4000 |
| 8 | "8" | 8000 |
| 9 | "9" | 16000 |
| 10 | "10" | 32000 |
| 11 | "11" | 64000 |
)";

// Rows are matched by position, so a new level has to go at the place where the table stores it.
// The winner's experience grows by 64 a level, from 128 at level 1 to 128 + 10 * 64 = 768 at level
// 11, and the loser's is a quarter of it.
constexpr const char* kExpInfoRows = R"(
| `id` | `exp` | `gold` | `exp_winner` | `exp_looser` | `gold_winner` | `gold_looser` |
|---|---|---|---|---|---|---|
| 1 | 34 | 11 | 128 | 32 | 41 | 10 |
| 2 | 51 | 16 | 192 | 48 | 61 | 15 |
| 3 | 69 | 22 | 256 | 64 | 82 | 20 |
| 4 | 86 | 27 | 320 | 80 | 102 | 26 |
| 5 | 103 | 33 | 384 | 96 | 123 | 31 |
| 6 | 120 | 38 | 448 | 112 | 143 | 36 |
| 7 | 137 | 44 | 512 | 128 | 164 | 41 |
| 8 | 154 | 49 | 576 | 144 | 184 | 46 |
| 9 | 171 | 55 | 640 | 160 | 205 | 51 |
| 10 | 189 | 60 | 704 | 176 | 225 | 56 |
| 11 | 206 | 66 | 768 | 192 | 246 | 61 |
)";

// A row per killer level, a column per victim level.
constexpr const char* kKillFactorRows = R"(
| caster_level | target_level_1 | target_level_2 | target_level_3 | target_level_4 | target_level_5 | target_level_6 | target_level_7 | target_level_8 | target_level_9 | target_level_10 | target_level_11 |
|---|---|---|---|---|---|---|---|---|---|---|---|
| 1 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11 |
| 2 | 0.5 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 |
| 3 | 0.25 | 0.5 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 |
| 4 | 0.1 | 0.2 | 0.5 | 1 | 1.5 | 2 | 2.5 | 3 | 4 | 5 | 6 |
| 5 | 0.05 | 0.1 | 0.2 | 0.5 | 1 | 1.5 | 2 | 3 | 4 | 5 | 6 |
| 6 | 0.01 | 0.05 | 0.05 | 0.2 | 0.5 | 1 | 1.5 | 2 | 3 | 3.5 | 4 |
| 7 | 0.01 | 0.01 | 0.01 | 0.1 | 0.2 | 0.5 | 1 | 1.5 | 2 | 2.5 | 3 |
| 8 | 0.01 | 0.01 | 0.01 | 0.01 | 0.1 | 0.2 | 0.5 | 1 | 1.5 | 2 | 2.5 |
| 9 | 0.01 | 0.01 | 0.01 | 0.01 | 0.01 | 0.1 | 0.2 | 0.5 | 1 | 1.5 | 2 |
| 10 | 0.01 | 0.01 | 0.01 | 0.01 | 0.01 | 0.01 | 0.1 | 0.1 | 0.5 | 1 | 1.5 |
| 11 | 0.01 | 0.01 | 0.01 | 0.01 | 0.01 | 0.01 | 0.1 | 0.1 | 0.2 | 0.7 | 1 |
)";

// Ids run from 1 to 30 and then jump to 100 for the kill row. The jump does no harm, because
// ExpectRows pairs lines with stored rows by position and checks each key against the row's own
// first cell.
constexpr const char* kRewardRows = R"(
| `id` | `name` | `exp` | `gold` | `money` | `rating` |
|---|---|---|---|---|---|
| 1 | "place 1" | 100 | 25 | 3 | 20 |
| 2 | "place 2" | 75 | 20 | 2 | 16 |
| 3 | "place 3" | 60 | 15 | 1 | 14 |
| 4 | "place 4" | 50 | 11 | 1 | 10 |
| 5 | "place 5" | 50 | 10 | 1 | 8 |
| 6 | "place 6" | 45 | 9 | 0 | 7 |
| 7 | "place 7" | 40 | 9 | 0 | 6 |
| 8 | "place 8" | 37 | 8 | 0 | 5 |
| 9 | "place 9" | 35 | 8 | 0 | 4 |
| 10 | "place 10" | 30 | 7 | 0 | 3 |
| 11 | "place 11" | 29 | 7 | 0 | 2 |
| 12 | "place 12" | 28 | 6 | 0 | 1 |
| 13 | "place 13" | 27 | 6 | 0 | 1 |
| 14 | "place 14" | 25 | 6 | 0 | 1 |
| 15 | "place 15" | 24 | 5 | 0 | 1 |
| 16 | "place 16" | 22 | 5 | 0 | 1 |
| 17 | "place 17" | 20 | 5 | 0 | 1 |
| 18 | "place 18" | 15 | 5 | 0 | 1 |
| 19 | "place 19" | 10 | 5 | 0 | 1 |
| 20 | "place 20" | 10 | 4 | 0 | 1 |
| 21 | "place 21" | 10 | 4 | 0 | 1 |
| 22 | "place 22" | 10 | 4 | 0 | 1 |
| 23 | "place 23" | 8 | 4 | 0 | 1 |
| 24 | "place 24" | 8 | 3 | 0 | 1 |
| 25 | "place 25" | 8 | 3 | 0 | 1 |
| 26 | "place 26" | 6 | 3 | 0 | 1 |
| 27 | "place 27" | 6 | 2 | 0 | 1 |
| 28 | "place 28" | 5 | 2 | 0 | 1 |
| 29 | "place 29" | 5 | 2 | 0 | 1 |
| 30 | "place 30" | 5 | 2 | 0 | 1 |
| 100 | "kill player" | 25 | 10 | 0 | 2 |
)";

// "missing" marks a missing cell.
constexpr const char* kDailyRewardRows = R"(
| id | weapon_id | custom_item_id | vehicle_id | add_gold | add_money | count |
|---|---|---|---|---|---|---|
| 0 | 69 | missing | missing | missing | missing | 1 |
| 1 | 58 | missing | missing | missing | missing | 1 |
| 2 | 93 | missing | missing | missing | missing | 20 |
| 3 | missing | missing | 13 | missing | missing | 1 |
| 4 | 81 | missing | missing | missing | missing | 20 |
| 5 | missing | 35 | missing | missing | missing | 1 |
| 6 | missing | missing | missing | missing | 30 | 0 |
| 7 | missing | missing | 23 | missing | missing | 1 |
)";

// Checks the cells first and then the order of the totals. Row order matters beyond this test:
// Xp2Level answers with the last row reached in stored order, so a misplaced row would give
// players a wrong level.
TEST(LevelupTable, HoldsTheLevelsInRisingOrderOfExperience) {
  // The map covers the ten columns that hold one value in every row. ExpectRows fails for a column
  // named neither here nor in the header, so a column added to the record must be added to one of
  // them.
  tabletext::ExpectRows(*FilledDb().levelup, kLevelupRows,
                        {{"box_gold_mult", "1"},
                         {"reward_gold", "0"},
                         {"reward_money", "0"},
                         {"reward_weapon_1", "missing"},
                         {"reward_weapon_2", "missing"},
                         {"reward_weapon_3", "missing"},
                         {"reward_weapon_4", "missing"},
                         {"reward_weapon_1_count", "0"},
                         {"reward_weapon_2_count", "0"},
                         {"reward_vip_add", "0"}});
  // Starts below the first total, which is 0, so that the strict comparison also holds for level
  // 1.
  int previous = -1;
  for (const auto& [key, row] : *FilledDb().levelup) {
    // Strictly greater, so two levels with the same total fail as well.
    EXPECT_GT(row->xp->Value(), previous) << key;
    previous = row->xp->Value();
  }
}

TEST(ExpInfoTable, HoldsTheRewardsOfEveryLevel) {
  tabletext::ExpectRows(*FilledDb().exp_info, kExpInfoRows);
}

TEST(Level2killxpTable, HoldsTheKillFactorsWithOnesOnTheDiagonal) {
  tabletext::ExpectRows(*FilledDb().level2killxp, kKillFactorRows);
  // The table is keyed by killer level, so this is the row for a level 6 killer. Both factors read
  // from it, 1 and 3.5, are exact in binary, which lets plain equality work on floats.
  const auto& row6 = FilledDb().level2killxp->at(6);
  EXPECT_EQ(row6->target_level_6->Value(), 1.0f);
  EXPECT_EQ(row6->target_level_10->Value(), 3.5f);
}

TEST(RewardInfoTable, HoldsThePlacesAndTheKill) {
  tabletext::ExpectRows(*FilledDb().reward_info, kRewardRows);
}

// Keys start at 0 here. A count of 0, as in the row that adds 30 money, is a cell with a value and
// differs from "missing", which means that the record has no cell at all.
TEST(DailyRewardTable, HoldsTheEightDaysWithMissingCells) {
  tabletext::ExpectRows(*FilledDb().daily_reward, kDailyRewardRows);
}

TEST(DailyRewardTable, ReferencesResolveExceptVehicle13) {
  const auto& db = FilledDb();
  for (const auto& [key, row] : *db.daily_reward) {
    // A missing cell is a null pointer, so it has to be tested before Value() is read.
    if (row->custom_item_id) {
      EXPECT_TRUE(db.custom_item->ContainsKey(row->custom_item_id->Value())) << key;
    }
    if (row->vehicle_id) {
      // Compares two truth values, so it fails in both directions: when vehicle 23 is absent from
      // the vehicle table, and also when vehicle 13 is present in it.
      EXPECT_EQ(db.vehicle->ContainsKey(row->vehicle_id->Value()), row->vehicle_id->Value() != 13)
          << key;
    }
  }
}

}  // namespace
