// Rows of `weapon`: 86 rows in ascending id. Every cell of every row is present.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

// Publishes the weapon list as `weapon` rows: each entry of kWeapons passes once through
// Fill_weapon, which wraps its fields one for one in Cells and hands the result to AddRow. The
// array is filled by position, so the field order below is the column order of the table. Two
// neighbouring int fields swapped on one side alone still compile and quietly exchange their data.
// A decimal literal in an int field does not compile, but values left out at the end of a row
// become 0.
struct WeaponRow {
  // Has gaps (5 is followed by 14, 15 by 17, 25 by 32, 42 by 44), so an id is not an array
  // position: id 14 sits at index 5. The vehicle rows name ids 23, 96, 97, 98 and 100, so
  // renumbering one of these means changing vehicle.cpp too.
  int32_t id;
  // Points to a string literal, which lives as long as the program. Row 63 needs care in
  // comparisons: its first letter takes two bytes in UTF-8, so the three visible characters are
  // four bytes and do not equal an all-Latin spelling.
  const char* name;
  // 0 for the armour and helmet rows (type 4) and positive for the rest, so code that divides by
  // it has to leave out type 4. It shrinks as the tier rises: the shields, boots and mass heals go
  // 30, 15, 10 for I, II, III, and the auto turrets 30, 20, 15.
  float cooldown;
  // Has to be read together with is_reload_per_bullet. The three rows with that flag hold 0.6, 0.6
  // and 1, while the other type 2 rows that use ammunition hold 2 to 3.2. It is 0 for armour, for
  // the grenades 63 to 65 and for the boosters 81 to 95.
  float reload_time;
  // 6 for rows 18, 19 and 20, 8 for row 21 and 1 for the rest. The name does not settle it:
  // Striker and Remington 870 have 1.
  int32_t rays_per_attack;
  // 1 in every row. It is separate from rays_per_attack: the SPAS-12 pairs 8 rays with 1 bullet.
  int32_t bullets_per_attack;
  // -1 in the five melee rows, ids 1 to 5, so the value must not be taken for a plain count before
  // its sign is checked. The four turret weapons have 10000, the consumables and armour 1, and the
  // largest among the player guns is 500 for the M134 Minigun.
  int32_t bullets_count;
  // -1 goes with the melee rows and with the turret weapons, whose bullets_count is 10000; 0 is a
  // separate value, used by the consumables among others. It need not be a multiple of
  // bullets_count, or even reach it: row 49 has 20 and 15, row 74 has 10 and 14. Six armour rows
  // also carry a number here: 70, 120 or 250, the same for the armour and the helmet of a set.
  int32_t bullets_storage;
  int32_t bullet_id;
  // Takes the values 1, 2 and 4 here; 3 does not occur. 4 covers exactly the armour and helmet
  // rows, and 2 the melee weapons, firearms and flamethrowers. 1 takes in the rest, from heals and
  // grenades to rocket launchers and turret weapons, so it is no test for a consumable.
  int32_t weapon_type_id;
  // 3 for the machine guns 59, 60 and 71, and 0 for the rest.
  float scatter;
  // Never below scatter in the same row. The machine guns go from 3 to 5, the long-zoom rifles
  // from 0 to 5 and the automatic guns from 0 to 3, while shotguns, pistols and flamethrowers stay
  // at 0.
  float scatter_in_move;
  // Independent of weapon_type_id apart from armour: type 4 splits into slot 4 for helmets and
  // slot 5 for body armour. Slot 1 mixes types, with the Glock as type 2 next to the shields and
  // boots as type 1. Melee rows have 2, the two heals 6, and grenades, the mine and the M79 have
  // 3.
  int32_t weapon_slot_type_id;
  // A 0 does not drop the row: Fill_weapon adds it like the others, with its price and level. Rows
  // 81 to 100 have 0, as do the machine guns, the rocket launchers and a few single rows such as
  // the Crowbar and the AWP.
  int32_t show_in_game;
  // Nonzero in seven rows: 1.28 for the grenades 63 to 65, 1 for the launchers 66 to 68 and 1.15
  // for the M79. It may exceed the cooldown of its row: a grenade has delay 1.28 and cooldown 1.
  float shoot_delay;
  // 1 is the neutral value. Seven rows go above it: 10 for the SVD, AWP and Barrett M82, 7 for
  // rows 49 and 102, 5 for the Mosin and 3 for the AUG.
  float reticle_zoom;
  // 0 in row 100 alone, the second weapon of turret body 42. The turret weapons 96 to 98 have 1,
  // although the bodies that carry them have speed 0.
  int32_t can_move;
  // 1 in every row, row 100 included, which therefore can turn but not move.
  int32_t can_rotate;
  // 1, the neutral factor, in every row. A new row needs it written out: as a factor, 0 would
  // cancel the speed instead of leaving it alone.
  float move_speed_mult;
  // Means nothing without is_hard_price, so prices of different rows compare only when that flag
  // is equal. AK-47 and M4A1 are both level 6, yet one costs 14000 with flag 0 and the other 950
  // with flag 1.
  int32_t price;
  // Chooses how price is to be read, as 0 or 1. The twelve rows with 1 are spread over levels 1 to
  // 8, so neither the level nor the size of the price tells the two kinds apart: the PPSH has 40
  // with flag 1, the Glock 70 with flag 0.
  int32_t is_hard_price;
  // 10 exactly where is_consumable is 1, otherwise 1. A new consumable that should follow this
  // pattern needs both columns set, since nothing here derives one from the other.
  int32_t buy_count;
  // May hold a line break: "[RPG]\n-20% move speed" is two lines of text. Spaces are kept as
  // written, both the single space in rows 63 to 65 and 93 to 99 and the one that ends the
  // flamethrower texts, so a length test counts them.
  const char* description;
  // Runs from 0 to 10, not from 1 to 11 as the ids of `levelup` do. Only Heal, row 36, has 0, and
  // code that uses the level as an index must allow for it.
  int32_t level;
  // 2 for the upgradable rows except row 52, which has 1 like the rows that cannot be upgraded. A
  // nonzero time is thus no sign that an upgrade exists; is_upgradable is.
  int32_t upgrade_time;
  // Equal to upgrade_time in every row, either 2 and 2 or 1 and 1, but stored on its own, so
  // changing one does not move the other.
  int32_t upgrade_time_add;
  // 1 in every row, also where is_upgradable is 0.
  float upgrade_price_mult;
  // Set in 21 rows: the two heals, the grenades 63 to 65, the boosters 81 to 95 and the M79. They
  // all have bullets_count 1 and bullets_storage 0. The reverse does not hold: the mine in row 52
  // has the same two numbers and flag 0.
  int32_t is_consumable;
  // Never 1 together with is_consumable. Both flags are 0 for armour, helmets and the four turret
  // weapons, so one cannot be computed as the opposite of the other.
  int32_t is_upgradable;
  // 1 for rows 20, 21 and 102. If reload_time then counts for one bullet, filling the SPAS-12 from
  // empty takes 8 * 0.6 = 4.8. As the last field it is the one that silently becomes 0 when a row
  // is a value short.
  int32_t is_reload_per_bullet;
};

// Row 63's name begins with the Cyrillic capital Em (U+041C), not the Latin M.
// clang-format off
constexpr WeaponRow kWeapons[] = {
//  id   name                    cooldown reload rays bpa count  store bullet type scat  move slot show delay  zoom  mv rot mult   price   hard buy description                                   lvl ut uta upm  cons upg rpb
  {   1, "Hands",                0.8f,   0.5f,  1,   1,  -1,    -1,   14,    2,  0.f,  0.f, 2,   1,   0.f,   1.f,  1, 1,  1.f,       10, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {   2, "AXE",                  0.8f,   0.5f,  1,   1,  -1,    -1,   23,    2,  0.f,  0.f, 2,   1,   0.f,   1.f,  1, 1,  1.f,       10, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {   3, "Crowbar",              0.8f,   0.5f,  1,   1,  -1,    -1,   25,    2,  0.f,  0.f, 2,   0,   0.f,   1.f,  1, 1,  1.f,       10, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {   4, "Knife",                0.8f,   0.5f,  1,   1,  -1,    -1,   24,    2,  0.f,  0.f, 2,   1,   0.f,   1.f,  1, 1,  1.f,       10, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {   5, "Hammer",               0.8f,   0.5f,  1,   1,  -1,    -1,   88,    2,  0.f,  0.f, 2,   1,   0.f,   1.f,  1, 1,  1.f,       10, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {  14, "AK-47",                0.1f,   3.13f, 1,   1,  30,    60,   12,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    14000, 0,  1, "",                                            6, 2, 2,  1.f, 0,   1,  0},
  {  15, "M4A1",                 0.085f, 3.1f,  1,   1,  25,    50,   13,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,      950, 1,  1, "",                                            6, 2, 2,  1.f, 0,   1,  0},
  {  17, "DesertEagle",          0.4f,   2.2f,  1,   1,   7,    14,   15,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    12000, 0,  1, "",                                            6, 2, 2,  1.f, 0,   1,  0},
  {  18, "Sawn-off",             0.8f,   2.5f,  6,   1,   2,    10,   16,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,      300, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {  19, "Double-barreled",      0.9f,   2.6f,  6,   1,   2,    14,   17,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     2000, 0,  1, "",                                            3, 2, 2,  1.f, 0,   1,  0},
  {  20, "XM1014 Shotgun",       0.3f,   0.6f,  6,   1,   6,    16,    7,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     5800, 0,  1, "",                                            5, 2, 2,  1.f, 0,   1,  1},
  {  21, "SPAS-12",              0.7f,   0.6f,  8,   1,   8,    24,   18,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    30000, 0,  1, "",                                            7, 2, 2,  1.f, 0,   1,  1},
  {  22, "MP-5",                 0.09f,  2.4f,  1,   1,  30,    90,   19,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,      450, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {  23, "Glock",                0.3f,   2.1f,  1,   1,  10,    20,   36,    2,  0.f,  0.f, 1,   1,   0.f,   1.f,  1, 1,  1.f,       70, 0,  1, "",                                            1, 2, 2,  1.f, 0,   1,  0},
  {  24, "Beretta 92FS",         0.3f,   2.1f,  1,   1,  10,    20,   21,    2,  0.f,  0.f, 1,   1,   0.f,   1.f,  1, 1,  1.f,      920, 0,  1, "",                                            3, 2, 2,  1.f, 0,   1,  0},
  {  25, "Magnum",               0.6f,   2.5f,  1,   1,   6,    12,   20,    2,  0.f,  0.f, 1,   1,   0.f,   1.f,  1, 1,  1.f,     5800, 0,  1, "",                                            5, 2, 2,  1.f, 0,   1,  0},
  {  32, "Big Heal",             10.f,   10.f,  1,   1,   1,     0,   26,    1,  0.f,  0.f, 6,   1,   0.f,   1.f,  1, 1,  1.f,      770, 0, 10, "Recovers 400 health",                         1, 1, 1,  1.f, 1,   0,  0},
  {  33, "Police Armor I",       0.f,    0.f,   1,   1,   1,    70,   28,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,     1000, 0,  1, "",                                            3, 1, 1,  1.f, 0,   0,  0},
  {  34, "Police Helmet I",      0.f,    0.f,   1,   1,   1,    70,   29,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,      440, 0,  1, "",                                            3, 1, 1,  1.f, 0,   0,  0},
  {  35, "SVD",                  0.8f,   2.8f,  1,   1,  10,    30,   30,    2,  0.f,  5.f, 0,   1,   0.f,  10.f,  1, 1,  1.f,     3500, 0,  1, "",                                            4, 2, 2,  1.f, 0,   1,  0},
  {  36, "Heal",                 10.f,   10.f,  1,   1,   1,     0,   31,    1,  0.f,  0.f, 6,   1,   0.f,   1.f,  1, 1,  1.f,      200, 0, 10, "Recovers 100 health",                         0, 1, 1,  1.f, 1,   0,  0},
  {  37, "Swat Armor",           0.f,    0.f,   1,   1,   1,     0,   32,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,     3000, 0,  1, "",                                            4, 1, 1,  1.f, 0,   0,  0},
  {  38, "Swat Helmet",          0.f,    0.f,   1,   1,   1,     0,   33,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,     1400, 0,  1, "",                                            4, 1, 1,  1.f, 0,   0,  0},
  {  39, "TMPSMG",               0.08f,  2.2f,  1,   1,  20,    60,   34,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     1900, 0,  1, "",                                            2, 2, 2,  1.f, 0,   1,  0},
  {  40, "AWP",                  2.5f,   2.f,   1,   1,   5,    15,   35,    2,  0.f,  5.f, 0,   0,   0.f,  10.f,  1, 1,  1.f,      710, 1,  1, "",                                            5, 2, 2,  1.f, 0,   1,  0},
  {  41, "Scar M16",             0.11f,  2.9f,  1,   1,  30,    90,   37,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     4200, 0,  1, "",                                            4, 2, 2,  1.f, 0,   1,  0},
  {  42, "M16",                  0.1f,   3.f,   1,   1,  30,    90,   38,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     6500, 0,  1, "",                                            5, 2, 2,  1.f, 0,   1,  0},
  {  44, "Military Armor II",    0.f,    0.f,   1,   1,   1,   120,   40,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,    12000, 0,  1, "",                                            6, 1, 1,  1.f, 0,   0,  0},
  {  45, "AUG",                  0.09f,  2.9f,  1,   1,  30,    90,   41,    2,  0.f,  3.f, 0,   1,   0.f,   3.f,  1, 1,  1.f,     1200, 1,  1, "",                                            7, 2, 2,  1.f, 0,   1,  0},
  {  46, "Military Helmet II",   0.f,    0.f,   1,   1,   1,   120,   42,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,     6000, 0,  1, "",                                            6, 1, 1,  1.f, 0,   0,  0},
  {  47, "Power Helmet III",     0.f,    0.f,   1,   1,   1,   250,   43,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,    28000, 0,  1, "",                                            8, 1, 1,  1.f, 0,   0,  0},
  {  48, "UMP-45",               0.1f,   2.3f,  1,   1,  25,    75,   44,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     1800, 0,  1, "",                                            3, 2, 2,  1.f, 0,   1,  0},
  {  49, "Scar s20",             1.2f,   3.2f,  1,   1,  20,    15,   45,    2,  0.f,  5.f, 0,   1,   0.f,   7.f,  1, 1,  1.f,     1900, 1,  1, "",                                            8, 2, 2,  1.f, 0,   1,  0},
  {  50, "MAC-10",               0.06f,  2.f,   1,   1,  32,    96,   46,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    26000, 0,  1, "",                                            7, 2, 2,  1.f, 0,   1,  0},
  {  51, "Famas",                0.08f,  2.8f,  1,   1,  25,    75,   47,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    34000, 0,  1, "",                                            7, 2, 2,  1.f, 0,   1,  0},
  {  52, "CrismasMine",          10.f,   10.f,  1,   1,   1,     0,   48,    1,  0.f,  0.f, 3,   0,   0.f,   1.f,  1, 1,  1.f,      960, 1,  1, "",                                            1, 1, 1,  1.f, 0,   1,  0},
  {  53, "Power Armor III",      0.f,    0.f,   1,   1,   1,   250,   49,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,    60000, 0,  1, "",                                            8, 1, 1,  1.f, 0,   0,  0},
  {  54, "DesertEagle Gold",     0.4f,   2.2f,  1,   1,   7,    21,   15,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,      800, 1,  1, "",                                            6, 2, 2,  1.f, 0,   1,  0},
  {  55, "PPSH",                 0.07f,  2.9f,  1,   1,  71,   142,   50,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,       40, 1,  1, "",                                            2, 2, 2,  1.f, 0,   1,  0},
  {  56, "Thompson",             0.09f,  2.7f,  1,   1,  30,    90,   51,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,      300, 1,  1, "",                                            4, 2, 2,  1.f, 0,   1,  0},
  {  57, "AK-15",                0.1f,   2.9f,  1,   1,  30,    90,   52,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    70000, 0,  1, "",                                            8, 2, 2,  1.f, 0,   1,  0},
  {  58, "Mosin",                1.5f,   3.f,   1,   1,   5,    20,   53,    2,  0.f,  5.f, 0,   1,   0.f,   5.f,  1, 1,  1.f,      150, 1,  1, "",                                            3, 2, 2,  1.f, 0,   1,  0},
  {  59, "Thompson 100",         0.08f,  3.f,   1,   1, 100,   200,   51,    2,  3.f,  5.f, 0,   0,   0.f,   1.f,  1, 1,  1.f,     2600, 0,  1, "[Machine gun]\n-20% move speed",             3, 2, 2,  1.f, 0,   1,  0},
  {  60, "M249",                 0.1f,   2.f,   1,   1, 150,   450,   54,    2,  3.f,  5.f, 0,   0,   0.f,   1.f,  1, 1,  1.f,    18000, 0,  1, "[Machine gun]\n-20% move speed",             6, 2, 2,  1.f, 0,   1,  0},
  {  61, "Mercenary Armor",      0.f,    0.f,   1,   1,   1,     0,   55,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,   150000, 0,  1, "",                                            9, 1, 1,  1.f, 0,   0,  0},
  {  62, "Mercenary Helmet",     0.f,    0.f,   1,   1,   1,     0,   56,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,    70000, 0,  1, "",                                            9, 1, 1,  1.f, 0,   0,  0},
  {  63, "М26",                  1.f,    0.f,   1,   1,   1,     0,   57,    1,  0.f,  0.f, 3,   1,   1.28f, 1.f,  1, 1,  1.f,      150, 0, 10, " ",                                           1, 1, 1,  1.f, 1,   0,  0},
  {  64, "Mk II",                1.f,    0.f,   1,   1,   1,     0,   58,    1,  0.f,  0.f, 3,   1,   1.28f, 1.f,  1, 1,  1.f,      600, 0, 10, " ",                                           4, 1, 1,  1.f, 1,   0,  0},
  {  65, "M-24",                 1.f,    0.f,   1,   1,   1,     0,   59,    1,  0.f,  0.f, 3,   1,   1.28f, 1.f,  1, 1,  1.f,     2400, 0, 10, " ",                                           7, 1, 1,  1.f, 1,   0,  0},
  {  66, "RPG-7",                2.f,    2.f,   1,   1,   1,    10,   60,    1,  0.f,  0.f, 0,   0,   1.f,   1.f,  1, 1,  1.f,     3200, 0,  1, "[RPG]\n-20% move speed",                     4, 2, 2,  1.f, 0,   1,  0},
  {  67, "FIM-92 Stinger",       2.f,    2.f,   1,   1,   1,     8,   61,    1,  0.f,  0.f, 0,   0,   1.f,   1.f,  1, 1,  1.f,    20000, 0,  1, "[RPG]\n-20% move speed",                     6, 2, 2,  1.f, 0,   1,  0},
  {  68, "M202A1",               1.f,    2.f,   1,   1,   4,     8,   62,    1,  0.f,  0.f, 0,   0,   1.f,   1.f,  1, 1,  1.f,   110000, 0,  1, "[RPG]\n-20% move speed",                     9, 2, 2,  1.f, 0,   1,  0},
  {  69, "Older Armor",          0.f,    0.f,   1,   1,   1,     0,   63,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,      140, 0,  1, "",                                            1, 1, 1,  1.f, 0,   0,  0},
  {  70, "Older Helmet",         0.f,    0.f,   1,   1,   1,     0,   64,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,       60, 0,  1, "",                                            1, 1, 1,  1.f, 0,   0,  0},
  {  71, "M134 Minigun",         0.05f,  2.f,   1,   1, 500,   500,   65,    2,  3.f,  5.f, 0,   0,   0.f,   1.f,  1, 1,  1.f,   550000, 0,  1, "[Machine gun]\n-50% move speed",            10, 2, 2,  1.f, 0,   1,  0},
  {  72, "Champion's Armor",     0.f,    0.f,   1,   1,   1,     0,   66,    4,  0.f,  0.f, 5,   1,   0.f,   1.f,  1, 1,  1.f,   620000, 0,  1, "",                                           10, 1, 1,  1.f, 0,   0,  0},
  {  73, "Champion's Helmet",    0.f,    0.f,   1,   1,   1,     0,   67,    4,  0.f,  0.f, 4,   1,   0.f,   1.f,  1, 1,  1.f,   270000, 0,  1, "",                                           10, 1, 1,  1.f, 0,   0,  0},
  {  74, "Barrett M82",          2.f,    3.2f,  1,   1,  10,    14,   68,    2,  0.f,  5.f, 0,   1,   0.f,  10.f,  1, 1,  1.f,   400000, 0,  1, "",                                           10, 2, 2,  1.f, 0,   1,  0},
  {  75, "Striker",              0.5f,   2.8f,  1,   1,  12,    36,   69,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    80000, 0,  1, "",                                            8, 2, 2,  1.f, 0,   1,  0},
  {  76, "Remington 870",        0.9f,   2.5f,  1,   1,   8,    24,   70,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,   130000, 0,  1, "",                                            9, 2, 2,  1.f, 0,   1,  0},
  {  77, "Firebug",              0.1f,   2.5f,  1,   1,  50,   150,   71,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     7500, 0,  1, "[Flamethrower]\nSets the target on fire ",   5, 2, 2,  1.f, 0,   1,  0},
  {  78, "Nightmare",            0.1f,   2.5f,  1,   1,  60,   180,   72,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,    42000, 0,  1, "[Flamethrower]\nSets the target on fire ",   7, 2, 2,  1.f, 0,   1,  0},
  {  79, "Burning hell",         0.1f,   2.5f,  1,   1,  80,   240,   73,    2,  0.f,  0.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,   190000, 0,  1, "[Flamethrower]\nSets the target on fire ",   9, 2, 2,  1.f, 0,   1,  0},
  {  80, "Bushmaster ACR",       0.09f,  3.f,   1,   1,  30,    30,   74,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,   150000, 0,  1, "",                                            9, 2, 2,  1.f, 0,   1,  0},
  {  81, "Energy shield I",      30.f,   0.f,   1,   1,   1,     0,   75,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,      200, 0, 10, "Absorbs damage",                              3, 1, 1,  1.f, 1,   0,  0},
  {  82, "Energy shield II",     15.f,   0.f,   1,   1,   1,     0,   75,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     1500, 0, 10, "Absorbs damage",                              6, 1, 1,  1.f, 1,   0,  0},
  {  83, "Energy shield III",    10.f,   0.f,   1,   1,   1,     0,   75,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     5200, 0, 10, "Absorbs damage",                              8, 1, 1,  1.f, 1,   0,  0},
  {  84, "Speed boots I",        30.f,   0.f,   1,   1,   1,     0,   76,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,      200, 0, 10, "Increases movement speed",                    3, 1, 1,  1.f, 1,   0,  0},
  {  85, "Speed boots II",       15.f,   0.f,   1,   1,   1,     0,   76,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     1500, 0, 10, "Increases movement speed",                    6, 1, 1,  1.f, 1,   0,  0},
  {  86, "Speed boots III",      10.f,   0.f,   1,   1,   1,     0,   76,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     5200, 0, 10, "Increases movement speed",                    8, 1, 1,  1.f, 1,   0,  0},
  {  87, "Jump boots I",         30.f,   0.f,   1,   1,   1,     0,   77,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,      200, 0, 10, "Increases jump height",                       3, 1, 1,  1.f, 1,   0,  0},
  {  88, "Jump boots II",        15.f,   0.f,   1,   1,   1,     0,   77,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     1500, 0, 10, "Increases jump height",                       6, 1, 1,  1.f, 1,   0,  0},
  {  89, "Jump boots III",       10.f,   0.f,   1,   1,   1,     0,   77,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     5200, 0, 10, "Increases jump height",                       8, 1, 1,  1.f, 1,   0,  0},
  {  90, "Mass heal I",          30.f,   0.f,   1,   1,   1,     0,   78,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,      200, 0, 10, "Heals allies around you",                     3, 1, 1,  1.f, 1,   0,  0},
  {  91, "Mass heal II",         15.f,   0.f,   1,   1,   1,     0,   79,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     1500, 0, 10, "Heals allies around you",                     6, 1, 1,  1.f, 1,   0,  0},
  {  92, "Mass heal III",        10.f,   0.f,   1,   1,   1,     0,   80,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     5200, 0, 10, "Heals allies around you",                     8, 1, 1,  1.f, 1,   0,  0},
  {  93, "Auto turret I",        30.f,   0.f,   1,   1,   1,     0,   81,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,      200, 0, 10, " ",                                           4, 1, 1,  1.f, 1,   0,  0},
  {  94, "Auto turret II",       20.f,   0.f,   1,   1,   1,     0,   82,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     1500, 0, 10, " ",                                           7, 1, 1,  1.f, 1,   0,  0},
  {  95, "Auto turret III",      15.f,   0.f,   1,   1,   1,     0,   83,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,     5200, 0, 10, " ",                                           9, 1, 1,  1.f, 1,   0,  0},
  {  96, "Turret Weapon I",      0.2f,   2.f,   1,   1, 10000,  -1,   84,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,       64, 0,  1, " ",                                           1, 1, 1,  1.f, 0,   0,  0},
  {  97, "Turret Weapon II",     0.1f,   2.f,   1,   1, 10000,  -1,   85,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,       64, 0,  1, " ",                                           1, 1, 1,  1.f, 0,   0,  0},
  {  98, "Turret Weapon III",    0.1f,   2.f,   1,   1, 10000,  -1,   86,    1,  0.f,  0.f, 1,   0,   0.f,   1.f,  1, 1,  1.f,       64, 0,  1, " ",                                           1, 1, 1,  1.f, 0,   0,  0},
  {  99, "M79",                  6.f,    2.f,   1,   1,   1,     0,   87,    1,  0.f,  0.f, 3,   0,   1.15f, 1.f,  1, 1,  1.f,       80, 1, 10, " ",                                           8, 1, 1,  1.f, 1,   0,  0},
  { 100, "Turret SecWeapon III", 2.f,    2.f,   1,   1, 10000,  -1,   60,    1,  0.f,  0.f, 0,   0,   0.f,   1.f,  0, 1,  1.f,     1700, 0,  1, "",                                            1, 1, 1,  1.f, 0,   0,  0},
  { 101, "Golden AK-47",         0.1f,   3.13f, 1,   1,  30,    90,   12,    2,  0.f,  3.f, 0,   1,   0.f,   1.f,  1, 1,  1.f,     2500, 1,  1, "",                                            8, 2, 2,  1.f, 0,   1,  0},
  { 102, "Remington 700",        1.2f,   1.f,   1,   1,   5,    20,   89,    2,  0.f,  5.f, 0,   1,   0.f,   7.f,  1, 1,  1.f,     4500, 1,  1, "-10% move speed",                             7, 2, 2,  1.f, 0,   1,  1},
};
// clang-format on

}  // namespace

// Needs db.weapon to point to a table already, because it is dereferenced for each row. Nothing
// here remembers an earlier call: a second one passes all 86 rows to AddRow again.
void Fill_weapon(Data& db) {
  using Sql2Cs::Cell;
  // Goes through the rows by reference, without copying the thirty fields, and keeps the ascending
  // order of ids as the order of insertion.
  for (const WeaponRow& r : kWeapons) {
    // The initialisers are named, so a value cannot slip into a neighbouring column here as it can
    // in kWeapons; they still have to follow the declaration order of `weapon`. A new column needs
    // a field in WeaponRow, a value in every row and a line here. If the line is left out, the
    // cell takes its default instead of the row's value.
    AddRow(*db.weapon, ::StaticData::weapon{
                           .id = Cell(r.id),
                           .name = Cell(r.name),
                           .cooldown = Cell(r.cooldown),
                           .reload_time = Cell(r.reload_time),
                           .rays_per_attack = Cell(r.rays_per_attack),
                           .bullets_per_attack = Cell(r.bullets_per_attack),
                           .bullets_count = Cell(r.bullets_count),
                           .bullets_storage = Cell(r.bullets_storage),
                           .bullet_id = Cell(r.bullet_id),
                           .weapon_type_id = Cell(r.weapon_type_id),
                           .scatter = Cell(r.scatter),
                           .scatter_in_move = Cell(r.scatter_in_move),
                           .weapon_slot_type_id = Cell(r.weapon_slot_type_id),
                           .show_in_game = Cell(r.show_in_game),
                           .shoot_delay = Cell(r.shoot_delay),
                           .reticle_zoom = Cell(r.reticle_zoom),
                           .can_move = Cell(r.can_move),
                           .can_rotate = Cell(r.can_rotate),
                           .move_speed_mult = Cell(r.move_speed_mult),
                           .price = Cell(r.price),
                           .is_hard_price = Cell(r.is_hard_price),
                           .buy_count = Cell(r.buy_count),
                           .description = Cell(r.description),
                           .level = Cell(r.level),
                           .upgrade_time = Cell(r.upgrade_time),
                           .upgrade_time_add = Cell(r.upgrade_time_add),
                           .upgrade_price_mult = Cell(r.upgrade_price_mult),
                           .is_consumable = Cell(r.is_consumable),
                           .is_upgradable = Cell(r.is_upgradable),
                           .is_reload_per_bullet = Cell(r.is_reload_per_bullet),
                       });
  }
}

}  // namespace StaticData
