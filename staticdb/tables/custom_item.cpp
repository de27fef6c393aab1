// Rows of `custom_item`: the cosmetics in stored order (ascending id). Ids 30 to 84 are hats
// (type 1, no weapon cell), ids 85 to 132 weapon skins (type 2) of the weapon they name; 63, 64 and
// 65 are unused. `can_buy` is 0 in every row.
#include <climits>
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Stands for an empty weapon cell and lies far outside the weapon ids used below, which run from
// 14 to 102. Fill_custom_item replaces it before the row is added.
constexpr int32_t kNoWeapon = INT32_MIN;

// Filled by position from kRows. Six of the eight fields are int32_t values in a row, so two
// swapped numbers would compile without a complaint; check a new row against this order.
struct CustomItemRow {
  int32_t id;
  // Not unique, because skins for different weapons share names: "Hunter" is both id 89 for weapon
  // 15 and id 90 for weapon 74. Look an item up by id, or by name and weapon together.
  const char* name;
  int32_t type;
  // Cannot be worked out from grade. Hats of grade 0, 1 and 2 cost 20, 100 and 150, and skins of
  // grade 2 cost 120, but skins of grade 1 vary: 30 for id 123, 60 for id 125, 90 for id 86 and
  // 120 for id 127.
  int32_t price;
  // Zero only for the helmets 80, 81, 82 and 84; every other row, helmet 83 included, holds 1. A
  // price therefore has to be read together with this flag.
  int32_t is_hard_price;
  // Ranges from -1 to 2. The five helmets 80 to 84 hold -1, so code that uses the grade as an
  // index must deal with them first.
  int32_t grade;
  // Ten for every skin and for nearly all hats. The exceptions are hats: 2 for id 32, 5 for id 33,
  // 15 for ids 45, 53, 78 and 79, and 20 for ids 30, 41 and 70.
  int32_t parts_to_craft;
  // Set exactly when type is 2. A new hat needs kNoWeapon written out, because a value left off
  // the end of the braces would become 0 and be stored as a present weapon id.
  int32_t weapon_id;
};

constexpr CustomItemRow kRows[] = {
    {30, "Bandit", 1, 100, 1, 1, 20, kNoWeapon},
    {31, "Cake", 1, 100, 1, 1, 10, kNoWeapon},
    {32, "Cap1", 1, 20, 1, 0, 2, kNoWeapon},
    {33, "Cap2", 1, 20, 1, 0, 5, kNoWeapon},
    {34, "Cap3", 1, 20, 1, 0, 10, kNoWeapon},
    {35, "Glass", 1, 100, 1, 1, 10, kNoWeapon},
    {36, "Hat", 1, 20, 1, 0, 10, kNoWeapon},
    {37, "Mask-13", 1, 150, 1, 2, 10, kNoWeapon},
    {38, "Kamikaze", 1, 20, 1, 0, 10, kNoWeapon},
    {39, "Minion", 1, 150, 1, 2, 10, kNoWeapon},
    {40, "Minion x2", 1, 100, 1, 1, 10, kNoWeapon},
    {41, "Hatpan", 1, 20, 1, 0, 20, kNoWeapon},
    {42, "Pinhead", 1, 100, 1, 1, 10, kNoWeapon},
    {43, "Pumpkin", 1, 150, 1, 2, 10, kNoWeapon},
    {44, "Saw", 1, 100, 1, 1, 10, kNoWeapon},
    {45, "Spartak", 1, 100, 1, 1, 15, kNoWeapon},
    {46, "T-1001", 1, 150, 1, 2, 10, kNoWeapon},
    {47, "Bat", 1, 150, 1, 2, 10, kNoWeapon},
    {48, "Safe", 1, 150, 1, 2, 10, kNoWeapon},
    {49, "Maroon Beret", 1, 100, 1, 1, 10, kNoWeapon},
    {50, "Eye", 1, 150, 1, 2, 10, kNoWeapon},
    {51, "Nightvision", 1, 100, 1, 1, 10, kNoWeapon},
    {52, "Halloweens", 1, 150, 1, 2, 10, kNoWeapon},
    {53, "Football Helmet 1", 1, 20, 1, 0, 15, kNoWeapon},
    {54, "Football Helmet 2", 1, 100, 1, 1, 10, kNoWeapon},
    {55, "Football Helmet 3", 1, 150, 1, 2, 10, kNoWeapon},
    {56, "Headphones", 1, 100, 1, 1, 10, kNoWeapon},
    {57, "Rubik", 1, 150, 1, 2, 10, kNoWeapon},
    {58, "Space", 1, 150, 1, 2, 10, kNoWeapon},
    {59, "Wood man", 1, 150, 1, 2, 10, kNoWeapon},
    {60, "Crab", 1, 150, 1, 2, 10, kNoWeapon},
    {61, "TV", 1, 100, 1, 1, 10, kNoWeapon},
    {62, "Vulture", 1, 150, 1, 2, 10, kNoWeapon},
    {66, "Crusader", 1, 100, 1, 1, 10, kNoWeapon},
    {67, "Gas mask", 1, 150, 1, 2, 10, kNoWeapon},
    {68, "Cool glasses", 1, 100, 1, 1, 10, kNoWeapon},
    {69, "Black glasses", 1, 100, 1, 1, 10, kNoWeapon},
    {70, "Green glasses", 1, 100, 1, 1, 20, kNoWeapon},
    {71, "Santa", 1, 150, 1, 2, 10, kNoWeapon},
    {72, "Captain Freedom", 1, 150, 1, 2, 10, kNoWeapon},
    {73, "Crackshot", 1, 100, 1, 1, 10, kNoWeapon},
    {74, "Crown", 1, 150, 1, 2, 10, kNoWeapon},
    {75, "Inmate", 1, 150, 1, 2, 10, kNoWeapon},
    {76, "Ded Boy", 1, 100, 1, 1, 10, kNoWeapon},
    {77, "L.`s Crown", 1, 150, 1, 2, 10, kNoWeapon},
    {78, "Sheriff", 1, 100, 1, 1, 15, kNoWeapon},
    {79, "Thief", 1, 100, 1, 1, 15, kNoWeapon},
    {80, "Helmet", 1, 100, 0, -1, 10, kNoWeapon},
    {81, "Helmet 2", 1, 100, 0, -1, 10, kNoWeapon},
    {82, "Helmet 3", 1, 100, 0, -1, 10, kNoWeapon},
    {83, "Helmet 4", 1, 100, 1, -1, 10, kNoWeapon},
    {84, "Helmet 5", 1, 100, 0, -1, 10, kNoWeapon},
    {85, "USSR", 2, 120, 1, 2, 10, 14},
    {86, "Autumn Forest", 2, 90, 1, 1, 10, 14},
    {87, "Red Velvet", 2, 90, 1, 1, 10, 15},
    {88, "Biohazard", 2, 90, 1, 1, 10, 15},
    {89, "Hunter", 2, 120, 1, 2, 10, 15},
    {90, "Hunter", 2, 120, 1, 2, 10, 74},
    {91, "Polar", 2, 90, 1, 1, 10, 74},
    {92, "Road", 2, 90, 1, 1, 10, 50},
    {93, "Desert", 2, 90, 1, 1, 10, 22},
    {94, "Zebra", 2, 90, 1, 1, 10, 22},
    {95, "Forest", 2, 90, 1, 1, 10, 18},
    {96, "Ferrowind", 2, 90, 1, 1, 10, 41},
    {97, "Polar", 2, 90, 1, 1, 10, 41},
    {98, "Spilled", 2, 120, 1, 2, 10, 41},
    {99, "Forest", 2, 90, 1, 1, 10, 49},
    {100, "Heat", 2, 90, 1, 1, 10, 21},
    {101, "Biohazard", 2, 90, 1, 1, 10, 48},
    {102, "Purple", 2, 90, 1, 1, 10, 48},
    {103, "Desert", 2, 90, 1, 1, 10, 20},
    {104, "Police", 2, 120, 1, 2, 10, 20},
    {105, "Biohazard", 2, 120, 1, 2, 10, 14},
    {106, "Corvale", 2, 120, 1, 2, 10, 14},
    {107, "Desert", 2, 90, 1, 1, 10, 14},
    {108, "Forest", 2, 90, 1, 1, 10, 20},
    {109, "Forest", 2, 90, 1, 1, 10, 24},
    {110, "Red Velvet", 2, 90, 1, 1, 10, 24},
    {111, "Desert", 2, 90, 1, 1, 10, 23},
    {112, "Purple", 2, 90, 1, 1, 10, 23},
    {113, "Flame", 2, 120, 1, 2, 10, 15},
    {114, "Desert", 2, 90, 1, 1, 10, 74},
    {115, "Corvale", 2, 120, 1, 2, 10, 50},
    {116, "Polar", 2, 90, 1, 1, 10, 25},
    {117, "Road", 2, 120, 1, 2, 10, 25},
    {118, "Corvale", 2, 120, 1, 2, 10, 18},
    {119, "Polar", 2, 90, 1, 1, 10, 21},
    {120, "Desert", 2, 90, 1, 1, 10, 102},
    {121, "Blue Snake", 2, 90, 1, 1, 10, 56},
    {122, "Corvale", 2, 120, 1, 2, 10, 19},
    {123, "Ferrowind", 2, 30, 1, 1, 10, 50},
    {124, "Corvale", 2, 120, 1, 2, 10, 25},
    {125, "Ferrowind", 2, 60, 1, 1, 10, 22},
    {126, "Corvale", 2, 120, 1, 2, 10, 102},
    {127, "Polar", 2, 120, 1, 1, 10, 102},
    {128, "Corvale", 2, 120, 1, 2, 10, 49},
    {129, "Desert", 2, 60, 1, 1, 10, 49},
    {130, "Autumn Forest", 2, 120, 1, 1, 10, 21},
    {131, "Ferrowind", 2, 30, 1, 1, 10, 56},
    {132, "Corvale", 2, 120, 1, 2, 10, 48},
};

}  // namespace

// Adds the 100 rows in array order. db.custom_item must already refer to a table, and a repeated
// call would pass the same rows to AddRow again, since nothing here checks for them.
void Fill_custom_item(Data& db) {
  using Sql2Cs::Cell;
  // Each pass builds one full row, with can_buy as a fixed 0 because it does not vary. The weapon
  // cell depends on the mark: id 30 has kNoWeapon and gets an empty column, while id 85 gets a
  // cell holding 14. Passing the mark straight to Cell would store INT32_MIN as if it were a
  // weapon id.
  for (const CustomItemRow& r : kRows) {
    AddRow(*db.custom_item,
           custom_item{
               .id = Cell(r.id),
               .name = Cell(r.name),
               .type = Cell(r.type),
               .price = Cell(r.price),
               .is_hard_price = Cell(r.is_hard_price),
               .grade = Cell(r.grade),
               .can_buy = Cell(int32_t{0}),
               .parts_to_craft = Cell(r.parts_to_craft),
               .weapon_id = r.weapon_id == kNoWeapon ? Sql2Cs::IntColumn() : Cell(r.weapon_id),
           });
  }
}

}  // namespace StaticData
