// Shop box descriptions, their gold ranges by level, and the open-now price.
#include <gtest/gtest.h>

#include <vector>

#include "base/Failure.h"
#include "staticdb/rules/BoxesInfo.h"
#include "tests/staticdb/TableText.h"

namespace {

using Sql2Cs::Cell;
using StaticData::Boxes::BoxesInfo;

// Checks the descriptions of the six shop boxes, the gold range they give at a level, and the
// price of opening a box early. Expected figures sit in plain structs and are compared with what
// GetByBoxId returns. Tests that must change a row or leave one out build their own list with
// BuildBoxList from a local database, so the shared one stays as it is. The price tests call
// CaclPrice on single rows and need no list.
struct Counts {
  int common, rare, legendary;
};

// The gold figures are those for level 1; the other figures do not depend on a level.
struct Description {
  int box;
  int goldMin, goldMax;
  int moneyMin, moneyMax;
  Counts vehicles, customItems;
  int weaponsMin, weaponsMax;
  std::vector<int> weapons;
};

void ExpectCounts(const base::Ptr<BoxesInfo::Grades>& g, const Counts& want) {
  // Returns from this helper only, so the calling test goes on; it is there to keep a null pointer
  // from being read below.
  ASSERT_TRUE(g);
  EXPECT_EQ(g->m_commonCount, want.common);
  EXPECT_EQ(g->m_rareCount, want.rare);
  EXPECT_EQ(g->m_legendaryCount, want.legendary);
}

TEST(BoxesInfo, DescribesTheSixShopBoxes) {
  const Description cases[] = {
      {1, 68, 136, 0, 3, {2, 1, 0}, {2, 1, 0}, 1, 2, {36, 63, 90, 81, 84, 87, 93}},
      {2, 136, 272, 3, 10, {5, 2, 0}, {3, 2, 0}, 1, 5, {32, 63, 90, 81, 84, 87, 93}},
      {3, 204, 408, 10, 30, {15, 5, 1}, {15, 5, 1}, 4, 10, {32, 64, 90, 81, 84, 87, 93}},
      {4, 340, 680, 0, 0, {25, 15, 3}, {25, 15, 3}, 4, 10, {32, 64, 90, 81, 84, 87, 93}},
      {5, 680, 1360, 0, 0, {40, 35, 15}, {40, 35, 15}, 10, 40, {32, 65, 92, 83, 86, 89, 95}},
      {6, 1360, 2720, 0, 0, {135, 90, 60}, {135, 90, 60}, 20, 60, {32, 65, 92, 83, 86, 89, 95}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    auto info = BoxesInfo::GetByBoxId(c.box);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->CalcGoldMin(1), c.goldMin);
    EXPECT_EQ(info->CalcGoldMax(1), c.goldMax);
    EXPECT_EQ(info->m_moneyMin, c.moneyMin);
    EXPECT_EQ(info->m_moneyMax, c.moneyMax);
    ExpectCounts(info->m_vehicles, c.vehicles);
    ExpectCounts(info->m_customItems, c.customItems);
    // The two counts are equal in most boxes, but they must be separate objects, so that changing
    // one cannot change the other.
    EXPECT_NE(info->m_vehicles.get(), info->m_customItems.get());
    EXPECT_EQ(info->m_weaponsMin, c.weaponsMin);
    EXPECT_EQ(info->m_weaponsMax, c.weaponsMax);
    std::vector<int> weapons;
    for (const auto& w : info->m_weapons) {
      weapons.push_back(w->m_weaponId);
      EXPECT_EQ(w->m_chance, 1.0f);
    }
    EXPECT_EQ(weapons, c.weapons);
  }
}

TEST(BoxesInfo, OnlyShopBoxesHaveADescription) {
  // Ids 7, 12, 13, 101 and 404 are real box rows, yet they get a null result just like the unknown
  // ids 0 and -1.
  for (int id : {0, -1, 7, 12, 13, 101, 404}) EXPECT_FALSE(BoxesInfo::GetByBoxId(id)) << id;
  // Built once and kept: the same objects on every call.
  EXPECT_EQ(BoxesInfo::GetByBoxId(2).get(), BoxesInfo::GetByBoxId(2).get());
  ASSERT_TRUE(BoxesInfo::s_boxesById);
  EXPECT_EQ(BoxesInfo::s_boxesById->size(), 6u);
}

TEST(BoxesInfo, GoldsAreTheShopRangeAtEveryShippedLevel) {
  auto info = BoxesInfo::GetByBoxId(4);
  ASSERT_TRUE(info);
  for (const auto& [level, row] : *tabletext::FilledDb().levelup) {
    EXPECT_EQ(info->CalcGoldMin(static_cast<int>(level), tabletext::FilledDb()), 340) << level;
    EXPECT_EQ(info->CalcGoldMax(static_cast<int>(level), tabletext::FilledDb()), 680) << level;
  }
}

// Fills `db` with the six shop box rows and one level of the given gold factor.
void ShopBoxes(StaticData::Data& db, float goldMult) {
  // The ranges grow evenly, so box 3 has 204 to 408. From box 4 on they differ from the shipped
  // ones.
  for (int id = 1; id <= 6; ++id) {
    StaticData::AddRow(
        *db.box,
        StaticData::box{.id = Cell(id), .gold_min = Cell(68 * id), .gold_max = Cell(136 * id)});
  }
  StaticData::AddRow(*db.levelup,
                     StaticData::levelup{.id = Cell(1), .box_gold_mult = Cell(goldMult)});
}

TEST(BoxesInfo, GoldsScaleByTheLevelFactorAndTruncate) {
  StaticData::Data db;
  // 136 times 0.33 is 44.88; the result must be 44, where rounding would give 45.
  ShopBoxes(db, 0.33f);
  auto boxes = BoxesInfo::BuildBoxList(db);
  const auto& box1 = boxes->at(1);
  EXPECT_EQ(box1->CalcGoldMin(1, db), 22);  // 22.44
  EXPECT_EQ(box1->CalcGoldMax(1, db), 44);  // 44.88
  // The factor is read at every call; a level without a row fails.
  db.levelup->at(1)->box_gold_mult->SetValue(2.0f);
  EXPECT_EQ(box1->CalcGoldMin(1, db), 136);
  EXPECT_THROW(box1->CalcGoldMin(2, db), base::KeyNotFound);
}

TEST(BoxesInfo, GoldRangesAreCopiedWhenBuilt) {
  StaticData::Data db;
  ShopBoxes(db, 1.0f);
  auto boxes = BoxesInfo::BuildBoxList(db);
  // Changes the row after the build: the range of box 3 stays at 68 * 3 = 204. The level factor,
  // in contrast, is read anew at each call.
  db.box->at(3)->gold_min->SetValue(1);
  EXPECT_EQ(boxes->at(3)->CalcGoldMin(1, db), 204);
}

TEST(BoxesInfo, BuildFailsWhenAShopBoxRowIsMissing) {
  StaticData::Data db;
  // Box 4 is left out. The build must throw and not return a list of five.
  for (int id : {1, 2, 3, 5, 6})
    StaticData::AddRow(*db.box,
                       StaticData::box{.id = Cell(id), .gold_min = Cell(1), .gold_max = Cell(2)});
  EXPECT_THROW(BoxesInfo::BuildBoxList(db), base::KeyNotFound);
}

TEST(BoxesInfo, OpenNowPriceFallsWithTheRemainingTime) {
  struct Case {
    int openCost;
    int secondsLeft;
    int price;
  };
  // The price is the cost times the seconds left over the open time of 3600, without the fraction
  // and at least 1: 6000 * 3599 / 3600 = 5998.33 gives 5998, and 18 with 1 second left gives 1. It
  // is not capped at the cost: 45 with 7200 seconds gives 90.
  const Case cases[] = {
      {18, 1800, 9},  {18, 1, 1},     {18, 0, 1},         {18, -5, 1},        {18, 400, 2},
      {45, 1000, 12}, {45, 7200, 90}, {6000, 3600, 6000}, {6000, 3599, 5998},
  };
  for (const auto& c : cases) {
    StaticData::box row{.open_time = Cell(3600), .open_cost = Cell(c.openCost)};
    EXPECT_EQ(BoxesInfo::CaclPrice(c.secondsLeft, row), c.price)
        << c.openCost << " with " << c.secondsLeft << " s left";
  }
}

TEST(BoxesInfo, ShippedBoxesCostNothingToOpenNow) {
  for (const auto& [id, row] : *tabletext::FilledDb().box) {
    // The shipped open time is 0, which must give 0 whatever time is left, not the minimum of 1
    // and not a division by zero.
    EXPECT_EQ(BoxesInfo::CaclPrice(1000, *row), 0) << id;
    EXPECT_EQ(BoxesInfo::CaclPrice(0, *row), 0) << id;
  }
}

}  // namespace
