// Rows of `weapon_upgrade`: levels 1 to 5 for each of 40 weapons, 200 rows stored by ascending
// weapon id and, within a weapon, by ascending level. They are expanded from one line per group
// of weapons that share their prices and times: the row of weapon w at level L has the id
// w * 10 + L, the group's price of L and the time  time1 + (L - 1) * step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

struct UpgradeGroup {
  int32_t weapons[3];  // 0: no weapon
  int32_t price[5];    // golds for levels 1 to 5
  int32_t time1;       // seconds for level 1
  int32_t step;        // seconds added per level
};

// clang-format off
constexpr UpgradeGroup kGroups[] = {
//  weapons         L1     L2     L3      L4      L5       time1   step
  {{18, 22, 23},  {   17,    22,    26,     31,     36},     10,      60},
  {{39,  0,  0},  {   46,    79,   113,    146,    179},   1200,    3600},
  {{55,  0,  0},  {   56,   100,   144,    187,    231},   1200,    1200},
  {{58,  0,  0},  {   62,   112,   162,    212,    262},   1200,    1200},
  {{19, 24, 48},  {  173,   334,   495,    656,    816},   3600,   10800},
  {{59,  0,  0},  {  192,   371,   550,    729,    909},   3600,   10800},
  {{35, 56,  0},  {  221,   430,   639,    848,   1057},   3600,   10800},
  {{41, 66,  0},  {  482,   951,  1420,   1890,   2359},  10800,   21600},
  {{20, 25, 42},  { 1000,  1988,  2976,   3963,   4951},  21600,   28800},
  {{77,  0,  0},  { 1313,  2613,  3913,   5214,   6514},  21600,   28800},
  {{40,  0,  0},  { 1964,  3915,  5867,   7818,   9770},  43200,   86400},
  {{101, 0,  0},  { 2198,  4384,  6570,   8756,  10942},  57600,  120960},
  {{17, 54,  0},  { 2390,  4767,  7145,   9522,  11900},  28800,   43200},
  {{14,  0,  0},  { 2390,  4767,  7145,   9522,  11900},  43200,   86400},
  {{15,  0,  0},  { 2597,  5181,  7766,  10350,  12934},  43200,   86400},
  {{60, 67,  0},  { 3114,  6216,  9317,  12419,  15521},  43200,   86400},
  {{21, 50, 51},  { 5996, 11980, 17964,  23948,  29932},  86400,  604800},
  {{45, 78,  0},  { 7707, 15401, 23095,  30789,  38483},  86400,  604800},
  {{49,  0,  0},  { 9987, 19961, 29936,  39910,  49885}, 604800, 1209600},
  {{57, 75,  0},  {13983, 27954, 41925,  55895,  69866},  86400,  604800},
  {{68,  0,  0},  {18020, 36027, 54034,  72042,  90049},  86400,  604800},
  {{76, 80,  0},  {24608, 49203, 73798,  98393, 122989}, 172800, 1209600},
  {{79,  0,  0},  {33175, 66338, 99501, 132664, 165826}, 172800, 1209600},
  {{71, 74,  0},  {43647, 87282, 130917, 174551, 218186}, 259200, 1814400},
};
// clang-format on

}  // namespace

void Fill_weapon_upgrade(Data& db) {
  using Sql2Cs::Cell;
  struct Member {
    int32_t weaponId;
    const UpgradeGroup* group;
  };
  std::vector<Member> members;
  for (const UpgradeGroup& g : kGroups)
    for (int32_t w : g.weapons)
      if (w > 0) members.push_back({w, &g});
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.weaponId < b.weaponId; });

  for (const Member& m : members) {
    for (int32_t level = 1; level <= 5; ++level) {
      AddRow(*db.weapon_upgrade, ::StaticData::weapon_upgrade{
                                     .id = Cell(m.weaponId * 10 + level),
                                     .weapon_id = Cell(m.weaponId),
                                     .upgrade_level = Cell(level),
                                     .price = Cell(m.group->price[level - 1]),
                                     .time = Cell(m.group->time1 + (level - 1) * m.group->step),
                                 });
    }
  }
}

}  // namespace StaticData
