// The vehicle, effect kind and bot grade rows, cell by cell, and the rules by which they fall.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "staticdb/ItemEnums.h"
#include "tests/staticdb/TableText.h"

namespace {

using MMO::DbProxy::StaticData::EInteractorTypes;
using MMO::DbProxy::StaticData::EItemGrade;
using tabletext::FilledDb;

// The expected vehicle rows as a table in text form, with the column names in its first line. The
// word missing stands for a cell the record does not have, which differs from a cell holding 0.
// Columns with the same value in each row are left out here and handed to ExpectRows separately. A
// raw string keeps the quotes around the names without escapes.
constexpr const char* kVehicleRows = R"(
| `id` | `name` | `price` | `is_hard_price` | `show_in_game` | `speed` | `hardness` | `upgrade_time_mult` | `grade` | `parts_to_craft` | `can_buy` | `enable` | `view_id` | `armored_weapon_id` | `armored_weapon_sec_id` |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| 18 | "USA military" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 19 | "SWAT" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 20 | "Santa" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 21 | "RUS military" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 22 | "Rocker" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 23 | "Black hole" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 20 | 1 | 1 | 0 | missing | missing |
| 24 | "Mr. J" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 25 | "Hit" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 37 | "J.W." | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 38 | "Halloween" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 39 | "Rus-man" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 20 | 1 | 1 | 0 | missing | missing |
| 40 | "Turret 1" | 0 | 0 | 0 | 0 | 200 | 1 | 1 | 0 | 0 | 0 | 1 | 96 | missing |
| 41 | "Turret 2" | 0 | 0 | 0 | 0 | 600 | 1 | 1 | 0 | 0 | 0 | 2 | 97 | missing |
| 42 | "Turret 3" | 0 | 0 | 0 | 0 | 1100 | 1 | 1 | 0 | 0 | 0 | 3 | 98 | 100 |
| 43 | "Inmate" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 10 | 1 | 1 | 0 | missing | missing |
| 44 | "Thief" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 15 | 1 | 1 | 0 | missing | missing |
| 45 | "Crackshot" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 46 | "Captain Freedom" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 47 | "Leon" | 200 | 1 | 1 | 100 | 100 | 5 | 2 | 10 | 1 | 1 | 0 | missing | missing |
| 48 | "Sheriff" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 10 | 1 | 1 | 0 | missing | missing |
| 49 | "Default apex" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 10 | 1 | 1 | 0 | missing | missing |
| 50 | "FBI" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 51 | "BORE" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 52 | "MARINE" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 53 | "Solder" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 15 | 1 | 1 | 0 | missing | missing |
| 54 | "SForce" | 150 | 1 | 1 | 100 | 100 | 5 | 1 | 10 | 1 | 1 | 0 | missing | missing |
| 55 | "Scout" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 10 | 1 | 1 | 0 | missing | missing |
| 56 | "Girl" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 10 | 1 | 1 | 0 | missing | missing |
| 57 | "Girl Disco" | 30 | 1 | 1 | 100 | 100 | 5 | 0 | 10 | 1 | 1 | 0 | missing | missing |
| 58 | "Npc_01" | 0 | 0 | 0 | 100 | 100 | 1 | 1 | 0 | 0 | 0 | 0 | 23 | missing |
)";

// The interactor rows with the enumeration member that names each kind.
constexpr const char* kInteractorRows = R"(
| `id` | `EInteractorTypes` member | `name` | `max_stack` | `is_damage` |
|---|---|---|---|---|
| 1 | `APPLY_DAMAGE` | "apply_damage" | -1 | 1 |
| 2 | `SHIELD` | "shield" | -1 | 0 |
| 3 | `SPEED` | "speed" | 1 | 0 |
| 4 | `ADD_HP` | "add_hp" | -1 | 0 |
| 5 | `REVIVE_OBJ` | "revive_objects" | -1 | 0 |
| 6 | `DAMAGE_MULT` | "damage_mult" | -1 | 0 |
| 7 | `MASS_HEAL` | "mass_heal" | -1 | 0 |
| 8 | `BURNING` | "burning" | 1 | 1 |
| 9 | `ROOT` | "root" | 1 | 0 |
| 10 | `JUMP` | "jump" | 1 | 0 |
| 11 | `MODULE_REPAIR` | "module_repair" | 1 | 0 |
| 12 | `MULT_RELOAD_TIME` | "module_reload" | 1 | 0 |
| 13 | `ADD_MAX_HP` | "add_max_hp" | -1 | 0 |
| 14 | `ADD_BODY_ARMOR` | "armor_body" | 1 | 0 |
| 15 | `ADD_HEAD_ARMOR` | "armor_head" | 1 | 0 |
| 16 | `AIR_DROP` | "air_drop" | 1 | 0 |
| 17 | `PLACE_TURRET` | "place_turret" | 1 | 0 |
)";

// The six bot grades. They share body 58 and differ in level and accuracy, which does not fall as
// the id rises.
constexpr const char* kNpcRows = R"(
| `id` | `level` | `vehicle_id` | `accuracy` | `min_player_hp` |
|---|---|---|---|---|
| 0 | 1 | 58 | 0.1 | -1 |
| 1 | 1 | 58 | 0.2 | -1 |
| 2 | 2 | 58 | 0.3 | -1 |
| 3 | 2 | 58 | 0.5 | -1 |
| 4 | 3 | 58 | 0.5 | -1 |
| 5 | 3 | 58 | 0.8 | -1 |
)";

// Compares the whole table with kVehicleRows. The second list names the columns that are equal in
// every row, turrets included, so a row that departs from one of these values needs that column
// moved into the table text.
TEST(VehicleTable, HoldsTheRowsCellByCellInStoredOrder) {
  tabletext::ExpectRows(*FilledDb().vehicle, kVehicleRows,
                        {{"attackspeed", "100"},
                         {"damage", "100"},
                         {"upgrade_price_mult", "1"},
                         {"gold_mult", "1"},
                         {"level", "1"},
                         {"type", "0"}});
}

// States the rules behind the rows, so that a new body added to the table and to kVehicleRows
// alike still fails if its price or parts do not fit its grade.
TEST(VehicleTable, PlayableBodiesFollowTheGradeRules) {
  // Price by grade, in money; the bodies not for players are the turrets and the bot body.
  const std::map<int, int> priceByGrade = {{0, 30}, {1, 150}, {2, 200}};
  // These four bodies carry grade 1 but have price 0, so they would break the price rule and have
  // to be set apart by id.
  const std::set<int> notForPlayers = {40, 41, 42, 58};
  std::map<int, int> countByGrade;
  for (const auto& [id, v] : *FilledDb().vehicle) {
    SCOPED_TRACE(id);
    // The table's ids are converted to int to match the element type of the set.
    if (notForPlayers.count(static_cast<int>(id))) {
      EXPECT_EQ(v->parts_to_craft->Value(), 0);
      EXPECT_EQ(v->can_buy->Value(), 0);
      EXPECT_EQ(v->enable->Value(), 0);
      // A cell tests true when it is present. The bodies not meant for players each name a weapon,
      // while the playable ones below must have no such cell.
      EXPECT_TRUE(v->armored_weapon_id);
      // Skips the playable checks and also keeps these bodies out of countByGrade.
      continue;
    }
    ++countByGrade[v->grade->Value()];
    // at() throws for a grade without a listed price, so a new grade fails here instead of being
    // compared with a default of 0.
    EXPECT_EQ(v->price->Value(), priceByGrade.at(v->grade->Value()));
    EXPECT_EQ(v->is_hard_price->Value(), 1);
    EXPECT_EQ(v->speed->Value(), 100);
    EXPECT_EQ(v->hardness->Value(), 100);
    EXPECT_EQ(v->upgrade_time_mult->Value(), 5.0f);
    EXPECT_EQ(v->view_id->Value(), 0);
    EXPECT_FALSE(v->armored_weapon_id);
    EXPECT_FALSE(v->armored_weapon_sec_id);
    // Ten parts is the normal number. Bodies 23 and 39 need 20, and bodies 44 and 53 need 15,
    // whatever their grade.
    const int expectedParts = (id == 23 || id == 39) ? 20 : (id == 44 || id == 53) ? 15 : 10;
    EXPECT_EQ(v->parts_to_craft->Value(), expectedParts);
  }
  // The counts add up to 26 playable bodies, which with the four set apart makes the 30 rows of
  // the table. This catches a body moved to another grade together with its price.
  EXPECT_EQ(countByGrade, (std::map<int, int>{{0, 9}, {1, 8}, {2, 9}}));
}

// Checks links that other tables make by bare id, where renumbering a body would leave the
// reference pointing at nothing or at the wrong body.
TEST(VehicleTable, DefaultBodyAndTurretsAreWhereOtherTablesExpectThem) {
  const auto& vehicles = *FilledDb().vehicle;
  const auto& apex = vehicles.at(49);
  EXPECT_EQ(apex->name->Value(), "Default apex");
  EXPECT_EQ(apex->grade->Value(), static_cast<int>(EItemGrade::COMMON));
  // The turret bodies are named by the power of the place-turret bullets, and every bot grade
  // names the bot body.
  for (int id : {40, 41, 42}) EXPECT_EQ(vehicles.at(id)->speed->Value(), 0) << id;
  // Checks only that the body named by a bot grade exists; which body it is, 58 in each row, is
  // pinned by kNpcRows.
  for (const auto& [id, n] : *FilledDb().npc)
    EXPECT_TRUE(vehicles.ContainsKey(n->vehicle_id->Value())) << id;
}

// One text table serves two checks: the rows as stored, and the match between each row id and the
// enumeration member with that value.
TEST(InteractorTable, HoldsOneRowPerEffectKindNamedByTheEnumeration) {
  // The record has no column for the member name: check the rows without it, then the names.
  auto lines = tabletext::ParseLines(kInteractorRows);
  // Rebuilds the table text from its parsed cells without the second column. The header line goes
  // through the same loop, so names and values stay aligned.
  std::string withoutMember;
  for (const auto& cells : lines) {
    withoutMember += "|";
    for (size_t c = 0; c < cells.size(); ++c)
      if (c != 1) withoutMember += " " + cells[c] + " |";
    withoutMember += "\n";
  }
  tabletext::ExpectRows(*FilledDb().interactor, withoutMember);

  const auto entries = base::EnumEntries<EInteractorTypes>();
  // The first parsed line is the header, hence the - 1. The check must stop the test on failure,
  // because the loop indexes entries by line number.
  ASSERT_EQ(entries.size(), lines.size() - 1);
  for (size_t i = 1; i < lines.size(); ++i) {
    // Line i belongs to entry i - 1, so this also needs the members to come in ascending value,
    // just as the rows do. The parsed cell is text, so the number is converted before comparing.
    EXPECT_EQ(std::to_string(static_cast<int>(entries[i - 1].value)), lines[i][0]);
    EXPECT_EQ(std::string(entries[i - 1].name), lines[i][1]);
  }
}

TEST(NpcTable, HoldsTheBotGradesCellByCell) {
  tabletext::ExpectRows(*FilledDb().npc, kNpcRows);
}

// The stored grade column holds these numbers, and the price rule above is keyed by them.
// Reordering the members would change what the stored rows mean without any row having changed.
TEST(ItemGrade, HasTheThreeGradesInValueOrder) {
  const auto entries = base::EnumEntries<EItemGrade>();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(base::EnumName(EItemGrade::COMMON), "COMMON");
  EXPECT_EQ(static_cast<int>(EItemGrade::RARE), 1);
  EXPECT_EQ(static_cast<int>(EItemGrade::EPIC), 2);
}

}  // namespace
