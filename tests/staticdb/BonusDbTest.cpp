// The bonus weapons by tier and the bonus list.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/Failure.h"
#include "staticdb/StaticDb.h"
#include "staticdb/rules/BonusDb.h"
#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;
using Sql2Cs::Cell;
using StaticData::AddRow;
using StaticData::Data;
using StaticData::Bonuses::BonusDb;
using StaticData::Bonuses::EBonusType;
using StaticData::Bonuses::TierLists;

// Checks what BonusDb::Build derives from a static database: a list of weapon ids for each tier,
// and a list of bonuses indexed by weapon id. Some tests build from the compiled rows and pin the
// shipped contents. Others fill a local Data with the few rows they need, so that one rule shows
// on its own. The last test compares the process-wide lists with a fresh build, which ties the
// static accessors to the same rules.
std::vector<EBonusType> Tiers(const TierLists& lists) {
  return lists.Keys();
}

// The order matters twice: it is the expected key order of the tier map, and its index picks the
// matching list in the test below. Reorder both together.
const std::vector<EBonusType> kAllTiers = {
    EBonusType::LOW,         EBonusType::MEDIUM,         EBonusType::HIGHT,        EBonusType::EPIC,
    EBonusType::GRENATE_LOW, EBonusType::GRENATE_MEDIUM, EBonusType::GRENATE_HIGHT};

TEST(BonusTiers, ListsOfTheCompiledRowsInRowOrder) {
  const BonusDb::Lists lists = BonusDb::Build(Db());
  ASSERT_EQ(Tiers(lists.m_type2bouse), kAllTiers);
  // Ids stand in the order of the loot rows, not sorted: 5 comes after 24 in the first list. A
  // weapon may sit in several tiers, as 56 does in MEDIUM and HIGHT.
  const std::vector<std::vector<int32_t>> expected = {
      {2, 3, 4, 23, 24, 5},
      {18, 22, 25, 33, 34, 36, 48, 50, 19, 56},
      {20, 21, 41, 44, 46, 102, 56},
      {14, 15, 32, 47, 49, 53},
      {36, 63},
      {32, 36, 63},
      {32},
  };
  for (size_t i = 0; i < kAllTiers.size(); ++i)
    EXPECT_EQ(lists.m_type2bouse.at(kAllTiers[i]), expected[i]) << base::EnumName(kAllTiers[i]);
  // Looking up a value that is no tier throws; it does not yield an empty list.
  EXPECT_THROW(lists.m_type2bouse.at(static_cast<EBonusType>(8)), base::KeyNotFound);
  EXPECT_THROW(lists.m_type2bouse.at(static_cast<EBonusType>(0)), base::KeyNotFound);
}

// A database holding only the loot rows given, as {weapon, seven flags}.
struct Loot {
  int32_t weaponId;
  // In order: low, medium, hight and epic, then the low, medium and hight consumables.
  int32_t flags[7];
};

// Row ids start at 1 on each call, so call this once per database. The tests below reach the first
// row as id 1.
void FillLoot(Data& db, std::initializer_list<Loot> rows) {
  int32_t id = 1;
  for (const Loot& r : rows) {
    AddRow(*db.weapon_loot, StaticData::weapon_loot{.id = Cell(id++),
                                                    .weapon_id = Cell(r.weaponId),
                                                    .low = Cell(r.flags[0]),
                                                    .medium = Cell(r.flags[1]),
                                                    .hight = Cell(r.flags[2]),
                                                    .epic = Cell(r.flags[3]),
                                                    .consumables_low = Cell(r.flags[4]),
                                                    .consumables_medium = Cell(r.flags[5]),
                                                    .consumables_hight = Cell(r.flags[6])});
  }
}

TEST(BonusTiers, OnlyAOneFlagsAndDuplicatesStay) {
  Data db;
  // The first row of weapon 7 has 2 for LOW and -1 for EPIC, and neither counts. Its two rows with
  // a MEDIUM flag of 1 enclose the row of 9, which gives 7, 9, 7.
  FillLoot(db,
           {{7, {2, 1, 0, -1, 1, 0, 0}}, {9, {1, 1, 1, 1, 1, 1, 1}}, {7, {0, 1, 0, 0, 0, 0, 0}}});
  const BonusDb::Lists lists = BonusDb::Build(db);
  EXPECT_EQ(lists.m_type2bouse.at(EBonusType::LOW), (std::vector<int32_t>{9}));
  EXPECT_EQ(lists.m_type2bouse.at(EBonusType::MEDIUM), (std::vector<int32_t>{7, 9, 7}));
  EXPECT_EQ(lists.m_type2bouse.at(EBonusType::EPIC), (std::vector<int32_t>{9}));
  EXPECT_EQ(lists.m_type2bouse.at(EBonusType::GRENATE_LOW), (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(lists.m_type2bouse.at(EBonusType::GRENATE_HIGHT), (std::vector<int32_t>{9}));
}

TEST(BonusTiers, EveryTierHasAListEvenWithoutRows) {
  Data db;
  const BonusDb::Lists lists = BonusDb::Build(db);
  ASSERT_EQ(Tiers(lists.m_type2bouse), kAllTiers);
  for (EBonusType tier : kAllTiers) EXPECT_TRUE(lists.m_type2bouse.at(tier).empty());
  EXPECT_EQ(lists.m_bonuses.Count(), 0);
}

TEST(BonusTiers, ARowWithoutItsCellsStopsTheBuild) {
  {
    Data db;
    FillLoot(db, {{7, {1, 0, 0, 0, 0, 0, 0}}});
    // The LOW flag alone would place the weapon, yet the build still reads this last flag and
    // fails on the absent cell.
    db.weapon_loot->at(1)->consumables_hight = nullptr;
    EXPECT_THROW(BonusDb::Build(db), base::NullReference);
  }
  {
    Data db;
    FillLoot(db, {{7, {1, 0, 0, 0, 0, 0, 0}}});
    db.weapon_loot->at(1)->weapon_id = nullptr;
    EXPECT_THROW(BonusDb::Build(db), base::NullReference);
  }
}

TEST(BonusList, HoldsTheBonusOfEveryWeaponRowAtItsId) {
  const BonusDb::Lists lists = BonusDb::Build(Db());
  // Count is the highest id plus one, not the number of rows: ids such as 6, 13 and 43 lie below
  // it without an entry.
  EXPECT_EQ(lists.m_bonuses.Count(), 103);
  for (const auto& [id, w] : *Db().weapon) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(lists.m_bonuses.Contains(id));
    const auto& bonus = lists.m_bonuses[id];
    EXPECT_EQ(bonus.m_recordWeapon, w);  // the shared row itself
    EXPECT_EQ(bonus.m_bulletStorage, w->bullets_storage->Value());
  }
  // Every weapon id that a spawner may draw from a tier finds its bonus.
  for (const auto& [tier, ids] : lists.m_type2bouse)
    for (int32_t id : ids) EXPECT_EQ(lists.m_bonuses.at(id).m_recordWeapon->id->Value(), id);
}

TEST(BonusList, AnIdWithoutAWeaponRowIsAnError) {
  const BonusDb::Lists lists = BonusDb::Build(Db());
  // Covers a negative id, gaps below Count, the first id past the end, and 2^40, which does not
  // fit in 32 bits.
  for (int64_t id : {-1LL, 0LL, 6LL, 13LL, 43LL, 103LL, 1LL << 40}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(lists.m_bonuses.Contains(id));
    EXPECT_THROW(lists.m_bonuses.at(id), base::IndexOutOfRange);
    EXPECT_THROW(lists.m_bonuses[id], base::IndexOutOfRange);
  }
}

TEST(BonusList, AWeaponTableWithAFarIdCostsOneEntry) {
  Data db;
  AddRow(*db.weapon, StaticData::weapon{.id = Cell(2000000000), .bullets_storage = Cell(5)});
  const BonusDb::Lists lists = BonusDb::Build(db);
  // One row at id 2000000000 gives a Count of 2000000001, while an id below it, such as 1, still
  // has no entry.
  EXPECT_EQ(lists.m_bonuses.Count(), 2000000001);
  EXPECT_EQ(lists.m_bonuses.at(2000000000).m_bulletStorage, 5);
  EXPECT_FALSE(lists.m_bonuses.Contains(1));
}

TEST(BonusDb, ProcessWideListsComeFromStaticDbAndAreBuiltOnce) {
  const auto& db = StaticDb::Instance();
  // Equal addresses show that both calls return the same object; equal contents would not prove
  // that.
  EXPECT_EQ(&BonusDb::m_type2bouse(), &BonusDb::m_type2bouse());
  EXPECT_EQ(&BonusDb::m_bonuses(), &BonusDb::m_bonuses());
  EXPECT_TRUE(BonusDb::m_type2bouse() == BonusDb::Build(db).m_type2bouse);
  EXPECT_EQ(BonusDb::m_bonuses().at(56).m_recordWeapon, db.weapon->at(56));
  EXPECT_EQ(BonusDb::m_bonuses().Count(), 103);
}

}  // namespace
