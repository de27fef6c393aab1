// Rows of `bundles`: the store offers, in id order. Item columns hold -1 for none; in every row
// the second and third cosmetic and vehicle are none. The vehicles 32 (bundle 6) and 16 (bundle 7)
// have no `vehicle` row.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Holds only the columns that differ between bundles. The ones with the same value in every row,
// such as repeatability and the second and third cosmetic, are written as -1 in Fill_bundles.
struct BundleRow {
  int32_t id;
  const char* name;
  const char* store_id;
  int32_t hard_money;
  int32_t soft_money;
  int32_t customitem_id1;
  // Index 0 goes to weapon_id1 and index 3 to weapon_id4. Spell out all four, since C++ would fill
  // a short list with 0 and not with the -1 that means none.
  int32_t weapon_id[4];
  // Stays 1 even where the fourth weapon is -1, so check the weapon id before using the count.
  // Bundle 6 has weapon 36 in that place with a count of 30.
  int32_t weapon_id4_count;
  int32_t vehicle_id1;
  int32_t starter;
  int32_t time;
  // Ranges from -1 to 100 and is not unique: bundles 3 and 7 share 90, and bundles 4 and 5 share
  // 60. Sorting by it alone leaves ties.
  int32_t priority;
  int32_t repeatability_views;
};

constexpr BundleRow kRows[] = {
    {1, "Santa", "frw.pack_santa", 0, 0, 71, {-1, -1, -1, -1}, 1, 20, 0, 60, -1, 0},
    {2, "SWAT", "frw.pack_swat", 0, 0, 67, {-1, -1, -1, -1}, 1, 19, 0, 60, 100, 0},
    {3, "Punisher", "frw.pack_punisher", 0, 0, 68, {-1, -1, -1, -1}, 1, 22, 0, 60, 90, 0},
    {4, "RUS Soldier", "frw.pack_rus", 0, 0, 70, {-1, -1, -1, -1}, 1, 21, 0, 60, 60, 0},
    {5, "USA Soldier", "frw.pack_usa", 0, 0, 69, {-1, -1, -1, -1}, 1, 18, 0, 60, 60, 0},
    {6,
     "Starter Pack",
     "frw.pack_starter_new",
     100,
     250,
     49,
     {55, 33, 34, 36},
     30,
     32,
     1,
     1440,
     0,
     1},
    {7, "Bad boy", "frw.pack_badboy", 0, 0, 37, {-1, -1, -1, -1}, 1, 16, 0, 60, 90, 0},
    {8, "Halloween", "frw.pack_halloween", 150, 500, 43, {-1, -1, -1, -1}, 1, 38, 0, 60, -1, 0},
};

}  // namespace

void Fill_bundles(Data& db) {
  using Sql2Cs::Cell;
  for (const BundleRow& r : kRows) {
    // An absent item is stored here as a present cell holding -1, not as an empty column, so
    // readers must compare with -1. For bundle 1 all four weapon cells hold -1, while vehicle_id1
    // holds 20.
    AddRow(*db.bundles, bundles{
                            .id = Cell(r.id),
                            .name = Cell(r.name),
                            .store_id = Cell(r.store_id),
                            .hard_money = Cell(r.hard_money),
                            .soft_money = Cell(r.soft_money),
                            .customitem_id1 = Cell(r.customitem_id1),
                            .customitem_id2 = Cell(int32_t{-1}),
                            .customitem_id3 = Cell(int32_t{-1}),
                            .weapon_id1 = Cell(r.weapon_id[0]),
                            .weapon_id2 = Cell(r.weapon_id[1]),
                            .weapon_id3 = Cell(r.weapon_id[2]),
                            .weapon_id4 = Cell(r.weapon_id[3]),
                            .weapon_id4_count = Cell(r.weapon_id4_count),
                            .vehicle_id1 = Cell(r.vehicle_id1),
                            .vehicle_id2 = Cell(int32_t{-1}),
                            .vehicle_id3 = Cell(int32_t{-1}),
                            .starter = Cell(r.starter),
                            .time = Cell(r.time),
                            .repeatability = Cell(int32_t{-1}),
                            .priority = Cell(r.priority),
                            .repeatability_views = Cell(r.repeatability_views),
                        });
  }
}

}  // namespace StaticData
