// Player tags, match and kill rewards, and the level of an experience total.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/Failure.h"
#include "staticdb/rules/PlayerUtils.h"
#include "tests/staticdb/TableText.h"

namespace {

using Sql2Cs::Cell;
using StaticData::Player::PlayerUtils;
using tabletext::FilledDb;

TEST(PlayerUtils, TagsAreUpperCaseHexOfTheIdBits) {
  // Negative ids are written as their 32-bit two's complement pattern, so -256 becomes FFFFFF00
  // and reads back as -256. Positive ids get no leading zeros: 26 is 1A, not 0000001A.
  const std::pair<int, const char*> cases[] = {
      {0, "0"},       {255, "FF"},           {-1, "FFFFFFFF"},      {26, "1A"},
      {4096, "1000"}, {INT_MAX, "7FFFFFFF"}, {INT_MIN, "80000000"}, {-256, "FFFFFF00"}};
  for (const auto& [id, tag] : cases) {
    EXPECT_EQ(PlayerUtils::Id2Tag(id), tag) << id;
    EXPECT_EQ(PlayerUtils::Tag2Id(tag), id) << tag;
  }
}

TEST(PlayerUtils, TagsReadInEitherCaseWithSurroundingBlanks) {
  // Nine digits are accepted in "000000001" because its value still fits; the value decides about
  // overflow, not the length.
  const std::pair<const char*, int> cases[] = {
      {"ff", 255},      {" 1a ", 26},     {"\t7fFfFfFf\r\n", INT_MAX},
      {"FFFFFFFF", -1}, {"000000001", 1}, {"0", 0}};
  for (const auto& [tag, id] : cases) EXPECT_EQ(PlayerUtils::Tag2Id(tag), id) << tag;
}

TEST(PlayerUtils, MalformedTagsFail) {
  // Blanks are accepted around the digits but not between them, and neither a sign nor a 0x prefix
  // is read. A tag without digits is a format failure too, not id 0.
  for (const char* tag : {"", "   ", "0x1A", "-1", "+1", "1 A", "G", "1A_", "\xC3\xA9"})
    EXPECT_THROW(PlayerUtils::Tag2Id(tag), base::FormatError) << tag;
  // The smallest of these, 100000000, is 2 to the power 32, one more than 32 bits can hold.
  for (const char* tag : {"100000000", "FFFFFFFFF", " 123456789ABC "})
    EXPECT_THROW(PlayerUtils::Tag2Id(tag), base::OverflowError) << tag;
  // A bad character after an overflowing run is a format failure.
  EXPECT_THROW(PlayerUtils::Tag2Id("123456789X"), base::FormatError);
}

TEST(PlayerUtils, MatchRewardsAreCellsOfTheLevelRow) {
  const auto& db = FilledDb();
  EXPECT_EQ(PlayerUtils::CalcWinnerExp(11, db), 768);
  EXPECT_EQ(PlayerUtils::CalcLooserGold(1, db), 10);
  // Takes the expected values from the table itself, so a method that read a neighbouring column
  // would show up at some level.
  for (const auto& [level, row] : *db.exp_info) {
    const int l = static_cast<int>(level);
    EXPECT_EQ(PlayerUtils::CalcWinnerExp(l, db), row->exp_winner->Value());
    EXPECT_EQ(PlayerUtils::CalcLooserExp(l, db), row->exp_looser->Value());
    EXPECT_EQ(PlayerUtils::CalcWinnerGold(l, db), row->gold_winner->Value());
    EXPECT_EQ(PlayerUtils::CalcLooserGold(l, db), row->gold_looser->Value());
  }
  // 0 and 12 lie just outside the stored levels 1 to 11. The lookup throws and does not fall back
  // to the nearest row.
  EXPECT_THROW(PlayerUtils::CalcWinnerExp(0, db), base::KeyNotFound);
  EXPECT_THROW(PlayerUtils::CalcLooserGold(12, db), base::KeyNotFound);
}

// The result is the factor at the killer's row and the victim's column, times the exp cell of the
// victim's level. For 6 killing 10 that is 3.5 * 189 = 661.5, and for 1 killing 11 it is 11 * 206
// = 2266.
TEST(PlayerUtils, KillExperienceUsesBothLevels) {
  struct Case {
    int killer, victim;
    float exp;
  };
  // Inexact factors are written as float products, so that the expected value is rounded the same
  // way as the result; EXPECT_EQ allows no tolerance.
  const Case cases[] = {
      {1, 1, 34.0f},   {11, 1, 0.01f * 34.0f}, {1, 11, 2266.0f},
      {6, 10, 661.5f}, {5, 3, 0.2f * 69.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayerUtils::CalcRewardMult(c.killer, c.victim, FilledDb()), c.exp)
        << c.killer << " kills " << c.victim;
  EXPECT_EQ(PlayerUtils::CalcRewardMult(11, 1, FilledDb()), 0.34f);
}

TEST(PlayerUtils, KillExperienceOutsideTheFactorTable) {
  const auto& db = FilledDb();
  // No killer row 12; a victim level outside 1 to 11 uses factor 1 and needs no killer row, but
  // exp_info has no row for it.
  EXPECT_THROW(PlayerUtils::CalcRewardMult(12, 5, db), base::KeyNotFound);
  EXPECT_THROW(PlayerUtils::CalcRewardMult(1, 0, db), base::KeyNotFound);
  EXPECT_THROW(PlayerUtils::CalcRewardMult(99, 12, db), base::KeyNotFound);

  // A database with a single exp_info row and no factor rows shows that the killer is not looked
  // up here: the result is 1 * 300.
  StaticData::Data custom;
  StaticData::AddRow(*custom.exp_info, StaticData::exp_info{.id = Cell(12), .exp = Cell(300)});
  EXPECT_EQ(PlayerUtils::CalcRewardMult(99, 12, custom), 300.0f);
}

TEST(PlayerUtils, KillGoldsDependOnTheVictimAlone) {
  // 22 is the gold cell of level 3 in exp_info. Killer 99 has no row in any level table, yet the
  // call succeeds.
  for (int killer : {1, 6, 11, 99})
    EXPECT_EQ(PlayerUtils::CalcRewardMultGold(killer, 3, FilledDb()), 22.0f) << killer;
  EXPECT_THROW(PlayerUtils::CalcRewardMultGold(1, 12, FilledDb()), base::KeyNotFound);
}

TEST(PlayerUtils, LevelOfAnExperienceTotal) {
  // A level begins exactly at its total: 29 is still level 1 and 30 is level 2. Totals below zero
  // reach no row and still give level 1.
  const std::pair<int, int> cases[] = {
      {0, 1},    {29, 1},     {30, 2},     {99, 2},       {100, 3}, {900, 5},    {1999, 5},
      {2000, 6}, {63999, 10}, {64000, 11}, {INT_MAX, 11}, {-1, 1},  {INT_MIN, 1}};
  for (const auto& [xp, level] : cases)
    EXPECT_EQ(PlayerUtils::Xp2Level(xp, FilledDb()), level) << xp;
}

TEST(PlayerUtils, LevelIsTheLastRowReachedInStoredOrder) {
  StaticData::Data db;
  auto add = [&](int id, int xp) {
    StaticData::AddRow(*db.levelup, StaticData::levelup{.id = Cell(id), .xp = Cell(xp)});
  };
  // Level 11 is stored first on purpose. A total of 100000 reaches all three rows and gives 2, the
  // last one stored, where a search for the highest level would give 11.
  add(11, 64000);
  add(1, 0);
  add(2, 30);
  EXPECT_EQ(PlayerUtils::Xp2Level(100000, db), 2);
  EXPECT_EQ(PlayerUtils::Xp2Level(10, db), 1);

  StaticData::Data empty;
  // The level 1 given for low totals needs at least one row; with an empty table the call throws.
  EXPECT_THROW(PlayerUtils::Xp2Level(0, empty), base::KeyNotFound);
}

}  // namespace
