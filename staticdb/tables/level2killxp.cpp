// Rows of `level2killxp`, keyed by the killer's level (1 to 11): per victim level 1 to 11 the
// factor on the victim's kill experience.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Converts an 11 by 11 matrix of factors into `level2killxp` rows. The outer index is the killer's
// level minus 1 and becomes caster_level through a counter; the inner index is the victim's level
// minus 1 and selects the target_level column. The diagonal is 1, and factors never fall from left
// to right or rise from top to bottom. For example, kFactors[3][6] = 2.5 belongs to a level 4
// killer and a level 7 victim.
constexpr float kFactors[11][11] = {
    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f},
    {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f},
    {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f},
    {0.1f, 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f},
    {0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f},
    {0.01f, 0.05f, 0.05f, 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 3.5f, 4.0f},
    {0.01f, 0.01f, 0.01f, 0.1f, 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f},
    {0.01f, 0.01f, 0.01f, 0.01f, 0.1f, 0.2f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f},
    {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.1f, 0.2f, 0.5f, 1.0f, 1.5f, 2.0f},
    {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.1f, 0.1f, 0.5f, 1.0f, 1.5f},
    {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.1f, 0.1f, 0.2f, 0.7f, 1.0f},
};

}  // namespace

void Fill_level2killxp(Data& db) {
  using Sql2Cs::Cell;
  // Starts at 1 because levels count from 1 while the array index counts from 0.
  int32_t caster = 1;
  for (const auto& f : kFactors) {
    AddRow(*db.level2killxp, level2killxp{
                                 .caster_level = Cell(caster),
                                 .target_level_1 = Cell(f[0]),
                                 .target_level_2 = Cell(f[1]),
                                 .target_level_3 = Cell(f[2]),
                                 .target_level_4 = Cell(f[3]),
                                 .target_level_5 = Cell(f[4]),
                                 .target_level_6 = Cell(f[5]),
                                 .target_level_7 = Cell(f[6]),
                                 .target_level_8 = Cell(f[7]),
                                 .target_level_9 = Cell(f[8]),
                                 .target_level_10 = Cell(f[9]),
                                 .target_level_11 = Cell(f[10]),
                             });
    // Must follow AddRow: stepping first would label the rows 2 to 12.
    ++caster;
  }
}

}  // namespace StaticData
