// Rows of `bullet`: 80 rows in ascending id. Every cell is present except `interactor2_id`,
// which only the three flamethrower rows (71 to 73) carry.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

// Marks a missing `interactor2_id` cell.
constexpr int32_t kNone = INT32_MIN;

// Each brace list in kBullets fills these fields by position, so a reordered field needs the same
// change in every row. The five floats from speed to armor_penetration stand side by side, and two
// swapped values among them would still compile and quietly change the data.
struct BulletRow {
  // Ids are 5, 7 and then 12 to 89 without a gap, so an id is not an array index: the third row
  // has id 12.
  int32_t id;
  // Points to a string literal, which lives as long as the program, so the row owns nothing. The
  // names cover melee weapons, armor, heals and turrets as well as guns; a row here need not be a
  // projectile.
  const char* name;
  // Matches the ids in `bullet_type`. Guns and melee weapons use 3, row 48 alone uses 2, and the
  // rest use 1. No row uses 4, so the hand grenades (57 to 59) are told apart by their trajectory
  // and not by this type.
  int32_t bullet_type_id;
  // Zero in the rows for armor, heals, boots, the shield, the mine and turrets 81 to 83. Melee
  // rows hold 1 and not 0, so a test for zero speed does not pick them out.
  float speed;
  // Takes three kinds of value. Type 3 rows and turrets 81 to 83 hold 0, the explosives and mass
  // heals hold a positive radius from 8 to 20, and the other rows, such as armor and single heals,
  // hold -1. Code that reads it has to expect a negative number.
  float explosion_radius;
  // Either 0, 1 or 2. Each row with 0 also has zero speed, but the reverse fails for row 48, which
  // does not move and still has a life time of 2.
  float life_time;
  // Zero in all 80 rows, yet still written as a present cell, so a reader gets 0 and not a missing
  // value.
  float life_time_random;
  // Runs from 5 (row 16) to 100. Rows that protect or heal also hold 100, so a high value alone
  // does not mark a strong weapon.
  float armor_penetration;
  // Selects the effect that power and interactor_time belong to. Every type 3 row has 1, as do the
  // grenades, the rockets and row 87; heals have 7, and armor and helmets have 13, 14 or 15.
  int32_t interactor_id;
  // Zero wherever interactor_id is 1 or 17, and -1 in the armor and helmet rows. The other effects
  // hold a positive time: 10 for row 26, 5 for row 31 and 3 for the mass heals.
  float interactor_time;
  // Its scale depends on interactor_id, so powers compare only between rows with the same effect.
  // Row 77 needs the fraction 0.1, which is why this is a float, while row 66 goes up to 3011.
  // Rows 28 and 29 hold a real 0.
  float power;
  // Uses kNone for rows without a second effect. The mark never reaches the table, because
  // Fill_bullet turns it into an empty column; the three rows that have an effect all use 8.
  int32_t interactor2_id;
  // Counts only when interactor2_id is present. In rows 71 to 73 it is larger than power: 126
  // against 82, 265 against 126 and 480 against 192.
  float power2;
  // Five in rows 71 to 73 and 0 elsewhere. Those zeros are stored as present cells, so check
  // interactor2_id, not this field, to see whether a second effect exists.
  float interactor2_time;
  // Matches the ids in `bullet_trajectory`. The three hand grenades and row 87 use 4; all other
  // rows, the rockets included, use 0, which is a real entry there and not a mark for none.
  int32_t trajectory_id;
};

// Row 57's name holds the Cyrillic capital Em (U+041C), not the Latin M.
// clang-format off
constexpr BulletRow kBullets[] = {
//  id  name                  type speed   radius life  rand  pen    kind  time   power   kind2  power2 time2 traj
  {  5, "BaseballBat",         3,   1.f,   0.f,  2.f,  0.f,  20.f,  1,    0.f,   40.f,   kNone, 0.f,   0.f,  0},
  {  7, "XM1014",              3, 200.f,   0.f,  1.f,  0.f,  20.f,  1,    0.f,   22.f,   kNone, 0.f,   0.f,  0},
  { 12, "AK-47",               3, 400.f,   0.f,  1.f,  0.f,  77.f,  1,    0.f,   36.f,   kNone, 0.f,   0.f,  0},
  { 13, "M4A1",                3, 400.f,   0.f,  1.f,  0.f,  75.f,  1,    0.f,   34.f,   kNone, 0.f,   0.f,  0},
  { 14, "Default",             3,   1.f,   0.f,  2.f,  0.f,  10.f,  1,    0.f,   15.f,   kNone, 0.f,   0.f,  0},
  { 15, "DesertEagle",         3, 250.f,   0.f,  1.f,  0.f,  60.f,  1,    0.f,   70.f,   kNone, 0.f,   0.f,  0},
  { 16, "Shotgun x2",          3, 400.f,   0.f,  1.f,  0.f,   5.f,  1,    0.f,   14.f,   kNone, 0.f,   0.f,  0},
  { 17, "LonglShotgun x2",     3,  30.f,   0.f,  1.f,  0.f,  15.f,  1,    0.f,   20.f,   kNone, 0.f,   0.f,  0},
  { 18, "M-3 Shotgun",         3, 250.f,   0.f,  1.f,  0.f,  25.f,  1,    0.f,   30.f,   kNone, 0.f,   0.f,  0},
  { 19, "MP5",                 3, 400.f,   0.f,  1.f,  0.f,  40.f,  1,    0.f,   18.f,   kNone, 0.f,   0.f,  0},
  { 20, "Revolver",            3, 300.f,   0.f,  1.f,  0.f,  70.f,  1,    0.f,   95.f,   kNone, 0.f,   0.f,  0},
  { 21, "Beretta 92FS",        3, 200.f,   0.f,  1.f,  0.f,  30.f,  1,    0.f,   28.f,   kNone, 0.f,   0.f,  0},
  { 22, "Machete",             3,   1.f,   0.f,  2.f,  0.f,  30.f,  1,    0.f,   60.f,   kNone, 0.f,   0.f,  0},
  { 23, "Handaxe",             3,   1.f,   0.f,  2.f,  0.f,  30.f,  1,    0.f,   50.f,   kNone, 0.f,   0.f,  0},
  { 24, "Knife",               3,   1.f,   0.f,  2.f,  0.f,  40.f,  1,    0.f,   35.f,   kNone, 0.f,   0.f,  0},
  { 25, "Crowbar",             3,   1.f,   0.f,  2.f,  0.f,  25.f,  1,    0.f,   45.f,   kNone, 0.f,   0.f,  0},
  { 26, "Big Heal",            1,   0.f,  -1.f,  0.f,  0.f, 100.f,  7,   10.f,  100.f,   kNone, 0.f,   0.f,  0},
  { 27, "NailPlank",           3,   1.f,   0.f,  2.f,  0.f,  20.f,  1,    0.f,   70.f,   kNone, 0.f,   0.f,  0},
  { 28, "Police Armor I",      1,   0.f,  -1.f,  0.f,  0.f, 100.f, 14,   -1.f,    0.f,   kNone, 0.f,   0.f,  0},
  { 29, "Police Helmet I",     1,   0.f,  -1.f,  0.f,  0.f, 100.f, 15,   -1.f,    0.f,   kNone, 0.f,   0.f,  0},
  { 30, "Myxa",                3, 400.f,   0.f,  1.f,  0.f,  90.f,  1,    0.f,  160.f,   kNone, 0.f,   0.f,  0},
  { 31, "Heal",                1,   0.f,  -1.f,  0.f,  0.f, 100.f,  7,    5.f,   30.f,   kNone, 0.f,   0.f,  0},
  { 32, "Armor 2",             1,   0.f,  -1.f,  0.f,  0.f, 100.f, 14,   -1.f,   40.f,   kNone, 0.f,   0.f,  0},
  { 33, "Armor 2 Helmet",      1,   0.f,  -1.f,  0.f,  0.f, 100.f, 15,   -1.f,   30.f,   kNone, 0.f,   0.f,  0},
  { 34, "TMPSMG",              3, 100.f,   0.f,  1.f,  0.f,  35.f,  1,    0.f,   20.f,   kNone, 0.f,   0.f,  0},
  { 35, "AWP",                 3, 300.f,   0.f,  1.f,  0.f, 100.f,  1,    0.f,  513.f,   kNone, 0.f,   0.f,  0},
  { 36, "Glock",               3, 150.f,   0.f,  1.f,  0.f,  25.f,  1,    0.f,   22.f,   kNone, 0.f,   0.f,  0},
  { 37, "ScarM16",             3, 400.f,   0.f,  1.f,  0.f,  70.f,  1,    0.f,   30.f,   kNone, 0.f,   0.f,  0},
  { 38, "M16",                 3, 400.f,   0.f,  1.f,  0.f,  72.f,  1,    0.f,   38.f,   kNone, 0.f,   0.f,  0},
  { 39, "Skovorodka",          3,   1.f,   0.f,  2.f,  0.f, 100.f,  1,    0.f,  450.f,   kNone, 0.f,   0.f,  0},
  { 40, "Armor II",            1,   0.f,  -1.f,  0.f,  0.f, 100.f, 14,   -1.f,   60.f,   kNone, 0.f,   0.f,  0},
  { 41, "AUG",                 3, 400.f,   0.f,  1.f,  0.f,  80.f,  1,    0.f,   48.f,   kNone, 0.f,   0.f,  0},
  { 42, "Armor Helmet II",     1,   0.f,  -1.f,  0.f,  0.f, 100.f, 15,   -1.f,   50.f,   kNone, 0.f,   0.f,  0},
  { 43, "Armor Helmet III",    1,   0.f,  -1.f,  0.f,  0.f, 100.f, 15,   -1.f,  110.f,   kNone, 0.f,   0.f,  0},
  { 44, "UMP-45",              3, 250.f,   0.f,  1.f,  0.f,  45.f,  1,    0.f,   24.f,   kNone, 0.f,   0.f,  0},
  { 45, "Scar s20",            3, 400.f,   0.f,  1.f,  0.f,  95.f,  1,    0.f,  320.f,   kNone, 0.f,   0.f,  0},
  { 46, "MAC-10",              3, 200.f,   0.f,  1.f,  0.f,  50.f,  1,    0.f,   40.f,   kNone, 0.f,   0.f,  0},
  { 47, "Famas",               3, 400.f,   0.f,  1.f,  0.f,  78.f,  1,    0.f,   46.f,   kNone, 0.f,   0.f,  0},
  { 48, "CrismasMine",         2,   0.f,  -1.f,  2.f,  0.f, 100.f, 16,   50.f,    1.f,   kNone, 0.f,   0.f,  0},
  { 49, "Armor III",           1,   0.f,  -1.f,  0.f,  0.f, 100.f, 14,   -1.f,  100.f,   kNone, 0.f,   0.f,  0},
  { 50, "PPSH",                3, 100.f,   0.f,  1.f,  0.f,  40.f,  1,    0.f,   22.f,   kNone, 0.f,   0.f,  0},
  { 51, "Thompson",            3, 250.f,   0.f,  1.f,  0.f,  50.f,  1,    0.f,   28.f,   kNone, 0.f,   0.f,  0},
  { 52, "AK-15",               3, 400.f,   0.f,  1.f,  0.f,  85.f,  1,    0.f,   60.f,   kNone, 0.f,   0.f,  0},
  { 53, "Mosin",               3, 400.f,   0.f,  1.f,  0.f,  95.f,  1,    0.f,  180.f,   kNone, 0.f,   0.f,  0},
  { 54, "M249",                3, 400.f,   0.f,  1.f,  0.f,  80.f,  1,    0.f,   40.f,   kNone, 0.f,   0.f,  0},
  { 55, "Armor 55",            1,   0.f,  -1.f,  0.f,  0.f, 100.f, 13,   -1.f,  552.f,   kNone, 0.f,   0.f,  0},
  { 56, "Armor 55 Helmet",     1,   0.f,  -1.f,  0.f,  0.f, 100.f, 13,   -1.f,  350.f,   kNone, 0.f,   0.f,  0},
  { 57, "Grenade М26",         1,  30.f,   9.f,  2.f,  0.f,  90.f,  1,    0.f,   85.f,   kNone, 0.f,   0.f,  4},
  { 58, "Grenade Mk II",       1,  30.f,  10.f,  2.f,  0.f, 100.f,  1,    0.f,  160.f,   kNone, 0.f,   0.f,  4},
  { 59, "Grenade M-24",        1,  30.f,  11.f,  2.f,  0.f, 100.f,  1,    0.f,  260.f,   kNone, 0.f,   0.f,  4},
  { 60, "RPG-7",               1,  50.f,   8.f,  2.f,  0.f, 100.f,  1,    0.f,  699.f,   kNone, 0.f,   0.f,  0},
  { 61, "FIM-92 Stinger",      1,  50.f,   8.f,  2.f,  0.f, 100.f,  1,    0.f, 1100.f,   kNone, 0.f,   0.f,  0},
  { 62, "M202A1",              1,  50.f,   8.f,  2.f,  0.f, 100.f,  1,    0.f,  900.f,   kNone, 0.f,   0.f,  0},
  { 63, "Older Armor",         1,   0.f,  -1.f,  0.f,  0.f, 100.f, 13,   -1.f,  100.f,   kNone, 0.f,   0.f,  0},
  { 64, "Older Helmet",        1,   0.f,  -1.f,  0.f,  0.f, 100.f, 13,   -1.f,   60.f,   kNone, 0.f,   0.f,  0},
  { 65, "M134 Minigun",        3, 400.f,   0.f,  1.f,  0.f,  85.f,  1,    0.f,   45.f,   kNone, 0.f,   0.f,  0},
  { 66, "Champion's Armor",    1,   0.f,  -1.f,  0.f,  0.f, 100.f, 13,   -1.f, 3011.f,   kNone, 0.f,   0.f,  0},
  { 67, "Champion's Helmet",   1,   0.f,  -1.f,  0.f,  0.f, 100.f, 13,   -1.f, 1900.f,   kNone, 0.f,   0.f,  0},
  { 68, "Barrett M82",         3, 400.f,   0.f,  1.f,  0.f, 100.f,  1,    0.f,  634.f,   kNone, 0.f,   0.f,  0},
  { 69, "Striker",             3, 150.f,   0.f,  1.f,  0.f,  60.f,  1,    0.f,  140.f,   kNone, 0.f,   0.f,  0},
  { 70, "Remington 870",       3, 200.f,   0.f,  1.f,  0.f,  65.f,  1,    0.f,  170.f,   kNone, 0.f,   0.f,  0},
  { 71, "Firebug",             3,  15.f,   0.f,  1.f,  0.f, 100.f,  1,    0.f,   82.f,   8,     126.f, 5.f,  0},
  { 72, "Nightmare",           3,  15.f,   0.f,  1.f,  0.f, 100.f,  1,    0.f,  126.f,   8,     265.f, 5.f,  0},
  { 73, "Burning hell",        3,  15.f,   0.f,  1.f,  0.f, 100.f,  1,    0.f,  192.f,   8,     480.f, 5.f,  0},
  { 74, "Bushmaster ACR",      3, 400.f,   0.f,  1.f,  0.f,  90.f,  1,    0.f,   70.f,   kNone, 0.f,   0.f,  0},
  { 75, "Energy shield",       1,   0.f,  -1.f,  0.f,  0.f, 100.f,  2,    5.f,  100.f,   kNone, 0.f,   0.f,  0},
  { 76, "Speed boots",         1,   0.f,  -1.f,  0.f,  0.f, 100.f,  3,    5.f,   10.f,   kNone, 0.f,   0.f,  0},
  { 77, "Jump boots",          1,   0.f,  -1.f,  0.f,  0.f, 100.f, 10,    5.f,    0.1f,  kNone, 0.f,   0.f,  0},
  { 78, "Mass heal 1",         1,   0.f,  12.f,  0.f,  0.f, 100.f,  7,    3.f,  156.f,   kNone, 0.f,   0.f,  0},
  { 79, "Mass heal 2",         1,   0.f,  15.f,  0.f,  0.f, 100.f,  7,    3.f,  328.f,   kNone, 0.f,   0.f,  0},
  { 80, "Mass heal 3",         1,   0.f,  20.f,  0.f,  0.f, 100.f,  7,    3.f,  630.f,   kNone, 0.f,   0.f,  0},
  { 81, "Turret 1",            1,   0.f,   0.f,  0.f,  0.f, 100.f, 17,    0.f,   40.f,   kNone, 0.f,   0.f,  0},
  { 82, "Turret 2",            1,   0.f,   0.f,  0.f,  0.f, 100.f, 17,    0.f,   41.f,   kNone, 0.f,   0.f,  0},
  { 83, "Turret 3",            1,   0.f,   0.f,  0.f,  0.f, 100.f, 17,    0.f,   42.f,   kNone, 0.f,   0.f,  0},
  { 84, "Weapon Turret 1",     3, 100.f,   0.f,  1.f,  0.f,  50.f,  1,    0.f,   26.f,   kNone, 0.f,   0.f,  0},
  { 85, "Weapon Turret 2",     3, 100.f,   0.f,  1.f,  0.f,  60.f,  1,    0.f,   52.f,   kNone, 0.f,   0.f,  0},
  { 86, "Weapon Turret 3",     3, 100.f,   0.f,  1.f,  0.f,  70.f,  1,    0.f,   90.f,   kNone, 0.f,   0.f,  0},
  { 87, "M79",                 1,  80.f,  11.f,  2.f,  0.f, 100.f,  1,    0.f, 1872.f,   kNone, 0.f,   0.f,  4},
  { 88, "Hammer",              3,   1.f,   0.f,  2.f,  0.f,  35.f,  1,    0.f,   55.f,   kNone, 0.f,   0.f,  0},
  { 89, "Remington 700",       3, 400.f,   0.f,  1.f,  0.f,  60.f,  1,    0.f,   60.f,   kNone, 0.f,   0.f,  0},
};
// clang-format on

}  // namespace

// Passes the rows to AddRow in array order, which keeps the ids ascending. The table behind
// db.bullet must exist first, since it is dereferenced for each row. Nothing here clears the table
// or looks for earlier rows, so a second call would hand over the same 80 rows again.
void Fill_bullet(Data& db) {
  using Sql2Cs::Cell;
  for (const BulletRow& r : kBullets) {
    // Standard C++ requires these named members to follow their order in `bullet`, so moving a
    // member there means moving it here too. Only interactor2_id can become an empty column: row
    // 12 has kNone and gets one, while row 71 gets a cell holding 8. For row 12, power2 and
    // interactor2_time still become cells holding 0.
    AddRow(*db.bullet, ::StaticData::bullet{
                           .id = Cell(r.id),
                           .name = Cell(r.name),
                           .bullet_type_id = Cell(r.bullet_type_id),
                           .speed = Cell(r.speed),
                           .explosion_radius = Cell(r.explosion_radius),
                           .life_time = Cell(r.life_time),
                           .life_time_random = Cell(r.life_time_random),
                           .armor_penetration = Cell(r.armor_penetration),
                           .interactor_id = Cell(r.interactor_id),
                           .interactor_time = Cell(r.interactor_time),
                           .power = Cell(r.power),
                           .interactor2_id = r.interactor2_id == kNone ? Sql2Cs::IntColumn()
                                                                       : Cell(r.interactor2_id),
                           .power2 = Cell(r.power2),
                           .interactor2_time = Cell(r.interactor2_time),
                           .trajectory_id = Cell(r.trajectory_id),
                       });
  }
}

}  // namespace StaticData
