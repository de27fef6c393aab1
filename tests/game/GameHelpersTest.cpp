// The battle context's static helpers: the time texts and the level of an experience total.

#include <gtest/gtest.h>

#include "engine/testing/ManualLoop.h"
#include "game/Game.h"
#include "staticdb/StaticDb.h"

namespace game_test {
namespace {

using Core::Game;

// Checks the pure text and level helpers against tables of inputs placed at the edges of each unit
// and level. Negative times read as zero and experience below the first level still gives a level,
// so callers needn't clamp their input.
TEST(GameHelpers, Time2Str) {
  // Hours appear only when needed: 86461 is a day and 61 seconds, "1d 1:01", while 90061 has one
  // more hour, "1d 1:01:01".
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0:00"},        {9, "0:09"},           {59, "0:59"},        {60, "1:00"},
      {61, "1:01"},       {599, "9:59"},         {3599, "59:59"},     {3600, "1:00:00"},
      {3605, "1:00:05"},  {4210, "1:10:10"},     {86399, "23:59:59"}, {86400, "1d 0:00"},
      {86461, "1d 1:01"}, {90061, "1d 1:01:01"}, {-3, "0:00"},        {-90061, "0:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(Game::Time2Str(seconds), text) << seconds;
}

TEST(GameHelpers, Time2StrShort) {
  // Seconds show only below a minute: 3725 drops its last 5. Day and hour parts keep their
  // trailing space even at the end of the text.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "00sec"},        {45, "45sec"},    {60, "01min"},
      {3725, "01h 02min"}, {3600, "01h "},   {86400, "01d "},
      {90000, "01d 01h "}, {172800, "02d "}, {90061, "01d 01h 01min"},
      {-5, "00sec"},
  };
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(Game::Time2StrShort(seconds), text) << seconds;
}

TEST(GameHelpers, LevelOfAnExperienceTotal) {
  engine::testing::ManualLoop loop;
  const auto& levels = *StaticDb::Instance().levelup;
  ASSERT_GE(levels.size(), 3u);
  auto row = [&](size_t index) {
    auto it = levels.begin();
    std::advance(it, index);
    return it->second;
  };
  const auto first = row(0);
  const auto second = row(1);
  const auto third = row(2);
  const int32_t secondXp = second->xp->Value();
  struct Case {
    int32_t xp;
    base::Ptr<StaticData::levelup> level;
  };
  // A level starts exactly at its own xp, so one point less still belongs to the level before. The
  // largest integer gives the last row.
  const Case cases[] = {{-1, levels.at(1)},          {secondXp - 1, first},
                        {secondXp, second},          {third->xp->Value() - 1, second},
                        {third->xp->Value(), third}, {INT32_MAX, row(levels.size() - 1)}};
  for (const Case& c : cases) {
    EXPECT_EQ(Game::Xp2LevelId(c.xp), c.level->id->Value()) << c.xp;
    EXPECT_EQ(Game::Xp2LevelName(c.xp), c.level->name->Value().ValueOrEmpty()) << c.xp;
  }
  EXPECT_EQ(Game::LocalizeString("Ferro"), "Ferro");
  EXPECT_FALSE(Game::IsAppleReviw());
}

}  // namespace
}  // namespace game_test
