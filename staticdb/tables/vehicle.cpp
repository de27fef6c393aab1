// Rows of `vehicle`: 26 playable bodies, the three auto-turret bodies (40, 41, 42) and the bot
// body (58), in stored order. Every row has attack speed and damage 100, price and golds factors 1,
// level 1 and type 0; only the turret and bot bodies carry built-in weapons.
#include <climits>
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Loads the `vehicle` table: Fill_vehicle walks kRows, takes the varying columns from the row and
// writes the shared ones as constants. kMissing marks a cell without a value in the two weapon
// columns; OptionalCell turns it into an empty column, while the other fields go through Cell,
// which gets the number as it stands. INT32_MIN can serve as the mark because no row uses it as a
// real id.
constexpr int32_t kMissing = INT32_MIN;

// Holds the columns that differ between bodies. To make a shared column vary, replace its constant
// in Fill_vehicle with a new field here and add a value at the same position in each row.
struct VehicleRow {
  int32_t id;
  const char* name;
  // Goes with the grade in the playable bodies: 30 for grade 0, 150 for grade 1 and 200 for grade
  // 2. The turret and bot bodies combine price 0 with grade 1.
  int32_t price;
  int32_t is_hard_price;
  int32_t show_in_game;
  // 0 for the three turret bodies and 100 for the others, the bot included.
  int32_t speed;
  // Rises with the turret number: 200, 600, 1100. The other bodies have 100.
  int32_t hardness;
  float upgrade_time_mult;
  int32_t grade;
  int32_t parts_to_craft;
  int32_t can_buy;
  int32_t enable;
  // 1, 2 and 3 for the turret bodies. The 0 of the others is a real value and is stored as such.
  int32_t view_id;
  int32_t armored_weapon_id;
  // Set for body 42 alone, to 100 (Turret SecWeapon III).
  int32_t armored_weapon_sec_id;
};

constexpr VehicleRow kRows[] = {
    {18, "USA military", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {19, "SWAT", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {20, "Santa", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {21, "RUS military", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {22, "Rocker", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {23, "Black hole", 30, 1, 1, 100, 100, 5.0f, 0, 20, 1, 1, 0, kMissing, kMissing},
    {24, "Mr. J", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {25, "Hit", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {37, "J.W.", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {38, "Halloween", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {39, "Rus-man", 150, 1, 1, 100, 100, 5.0f, 1, 20, 1, 1, 0, kMissing, kMissing},
    {40, "Turret 1", 0, 0, 0, 0, 200, 1.0f, 1, 0, 0, 0, 1, 96, kMissing},
    {41, "Turret 2", 0, 0, 0, 0, 600, 1.0f, 1, 0, 0, 0, 2, 97, kMissing},
    {42, "Turret 3", 0, 0, 0, 0, 1100, 1.0f, 1, 0, 0, 0, 3, 98, 100},
    {43, "Inmate", 30, 1, 1, 100, 100, 5.0f, 0, 10, 1, 1, 0, kMissing, kMissing},
    {44, "Thief", 30, 1, 1, 100, 100, 5.0f, 0, 15, 1, 1, 0, kMissing, kMissing},
    {45, "Crackshot", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {46, "Captain Freedom", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {47, "Leon", 200, 1, 1, 100, 100, 5.0f, 2, 10, 1, 1, 0, kMissing, kMissing},
    {48, "Sheriff", 30, 1, 1, 100, 100, 5.0f, 0, 10, 1, 1, 0, kMissing, kMissing},
    {49, "Default apex", 30, 1, 1, 100, 100, 5.0f, 0, 10, 1, 1, 0, kMissing, kMissing},
    {50, "FBI", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {51, "BORE", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {52, "MARINE", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {53, "Solder", 30, 1, 1, 100, 100, 5.0f, 0, 15, 1, 1, 0, kMissing, kMissing},
    {54, "SForce", 150, 1, 1, 100, 100, 5.0f, 1, 10, 1, 1, 0, kMissing, kMissing},
    {55, "Scout", 30, 1, 1, 100, 100, 5.0f, 0, 10, 1, 1, 0, kMissing, kMissing},
    {56, "Girl", 30, 1, 1, 100, 100, 5.0f, 0, 10, 1, 1, 0, kMissing, kMissing},
    {57, "Girl Disco", 30, 1, 1, 100, 100, 5.0f, 0, 10, 1, 1, 0, kMissing, kMissing},
    {58, "Npc_01", 0, 0, 0, 100, 100, 1.0f, 1, 0, 0, 0, 0, 23, kMissing},
};

// Body 41 passes 97 and then kMissing, which gives one column holding 97 and one without a value.
Sql2Cs::IntColumn OptionalCell(int32_t value) {
  return value == kMissing ? Sql2Cs::IntColumn() : Sql2Cs::Cell(value);
}

}  // namespace

void Fill_vehicle(Data& db) {
  using Sql2Cs::Cell;
  for (const VehicleRow& r : kRows) {
    // Designated initialisers must keep the declaration order of `vehicle`, so a new column goes
    // in at its declared place.
    AddRow(*db.vehicle, vehicle{
                            .id = Cell(r.id),
                            .name = Cell(r.name),
                            .price = Cell(r.price),
                            .is_hard_price = Cell(r.is_hard_price),
                            .show_in_game = Cell(r.show_in_game),
                            .speed = Cell(r.speed),
                            .hardness = Cell(r.hardness),
                            .attackspeed = Cell(int32_t{100}),
                            .damage = Cell(int32_t{100}),
                            .upgrade_price_mult = Cell(1.0f),
                            .upgrade_time_mult = Cell(r.upgrade_time_mult),
                            .gold_mult = Cell(1.0f),
                            .level = Cell(int32_t{1}),
                            .type = Cell(int32_t{0}),
                            .grade = Cell(r.grade),
                            .parts_to_craft = Cell(r.parts_to_craft),
                            .can_buy = Cell(r.can_buy),
                            .enable = Cell(r.enable),
                            .view_id = Cell(r.view_id),
                            .armored_weapon_id = OptionalCell(r.armored_weapon_id),
                            .armored_weapon_sec_id = OptionalCell(r.armored_weapon_sec_id),
                        });
  }
}

}  // namespace StaticData
