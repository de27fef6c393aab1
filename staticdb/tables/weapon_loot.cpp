// Rows of `weapon_loot`: 30 rows in ascending id (there is no id 17). Every cell is present.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

// The rows of kRows fill these fields by position. All of them are int32_t, so swapping two fields
// here would still compile and move values into the wrong column.
struct LootRow {
  // Not an index into kRows: the row with id 18 sits at index 16, because 17 is skipped.
  int32_t id;
  // Not sorted, unlike id: the last four rows hold 5, 19, 102 and 56.
  int32_t weapon_id;
  // This flag and the next three are 0 or 1 in the rows below but do not exclude each other: id 31
  // sets both medium and hight, while ids 26 and 27 set none of the four.
  int32_t low;
  int32_t medium;
  int32_t hight;
  int32_t epic;
  // Only ids 13, 16 and 26 set a consumables flag, each in two of the three columns.
  int32_t consumables_low;
  int32_t consumables_medium;
  int32_t consumables_hight;
};

// clang-format off
constexpr LootRow kRows[] = {
//  id  weapon low med hight epic c_low c_med c_hight
  {  1,   2,   1,  0,  0,    0,   0,    0,    0},
  {  2,   3,   1,  0,  0,    0,   0,    0,    0},
  {  3,   4,   1,  0,  0,    0,   0,    0,    0},
  {  4,  14,   0,  0,  0,    1,   0,    0,    0},
  {  5,  15,   0,  0,  0,    1,   0,    0,    0},
  {  6,  18,   0,  1,  0,    0,   0,    0,    0},
  {  7,  20,   0,  0,  1,    0,   0,    0,    0},
  {  8,  21,   0,  0,  1,    0,   0,    0,    0},
  {  9,  22,   0,  1,  0,    0,   0,    0,    0},
  { 10,  23,   1,  0,  0,    0,   0,    0,    0},
  { 11,  24,   1,  0,  0,    0,   0,    0,    0},
  { 12,  25,   0,  1,  0,    0,   0,    0,    0},
  { 13,  32,   0,  0,  0,    1,   0,    1,    1},
  { 14,  33,   0,  1,  0,    0,   0,    0,    0},
  { 15,  34,   0,  1,  0,    0,   0,    0,    0},
  { 16,  36,   0,  1,  0,    0,   1,    1,    0},
  { 18,  41,   0,  0,  1,    0,   0,    0,    0},
  { 19,  44,   0,  0,  1,    0,   0,    0,    0},
  { 20,  46,   0,  0,  1,    0,   0,    0,    0},
  { 21,  47,   0,  0,  0,    1,   0,    0,    0},
  { 22,  48,   0,  1,  0,    0,   0,    0,    0},
  { 23,  49,   0,  0,  0,    1,   0,    0,    0},
  { 24,  50,   0,  1,  0,    0,   0,    0,    0},
  { 25,  53,   0,  0,  0,    1,   0,    0,    0},
  { 26,  63,   0,  0,  0,    0,   1,    1,    0},
  { 27,  74,   0,  0,  0,    0,   0,    0,    0},
  { 28,   5,   1,  0,  0,    0,   0,    0,    0},
  { 29,  19,   0,  1,  0,    0,   0,    0,    0},
  { 30, 102,   0,  0,  1,    0,   0,    0,    0},
  { 31,  56,   0,  1,  1,    0,   0,    0,    0},
};
// clang-format on

}  // namespace

// The table behind db.weapon_loot must exist before the call, since it is dereferenced for each
// row.
void Fill_weapon_loot(Data& db) {
  using Sql2Cs::Cell;
  for (const LootRow& r : kRows) {
    // Naming the fields ties each value to its column, so this step does not depend on positions
    // as kRows does.
    AddRow(*db.weapon_loot, ::StaticData::weapon_loot{
                                .id = Cell(r.id),
                                .weapon_id = Cell(r.weapon_id),
                                .low = Cell(r.low),
                                .medium = Cell(r.medium),
                                .hight = Cell(r.hight),
                                .epic = Cell(r.epic),
                                .consumables_low = Cell(r.consumables_low),
                                .consumables_medium = Cell(r.consumables_medium),
                                .consumables_hight = Cell(r.consumables_hight),
                            });
  }
}

}  // namespace StaticData
