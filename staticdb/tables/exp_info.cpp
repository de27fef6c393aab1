// Rows of `exp_info`: match and kill rewards of levels 1 to 11, in id order.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Feeds the `exp_info` table from a compile-time array: Fill_exp_info walks kRows and wraps each
// number in a Cell for AddRow. The rows are initialised by position, so the field order here must
// match the columns of kRows.
struct ExpInfoRow {
  int32_t id;
  int32_t exp;
  int32_t gold;
  int32_t exp_winner;
  int32_t exp_looser;
  int32_t gold_winner;
  int32_t gold_looser;
};

// Match experience is linear in the level: exp_winner is 64 * (id + 1) and exp_looser a quarter of
// that. Level 4 gives 64 * 5 = 320 and 80.
constexpr ExpInfoRow kRows[] = {
    {1, 34, 11, 128, 32, 41, 10},     {2, 51, 16, 192, 48, 61, 15},
    {3, 69, 22, 256, 64, 82, 20},     {4, 86, 27, 320, 80, 102, 26},
    {5, 103, 33, 384, 96, 123, 31},   {6, 120, 38, 448, 112, 143, 36},
    {7, 137, 44, 512, 128, 164, 41},  {8, 154, 49, 576, 144, 184, 46},
    {9, 171, 55, 640, 160, 205, 51},  {10, 189, 60, 704, 176, 225, 56},
    {11, 206, 66, 768, 192, 246, 61},
};

}  // namespace

// db.exp_info must already point to a table.
void Fill_exp_info(Data& db) {
  using Sql2Cs::Cell;
  for (const ExpInfoRow& r : kRows) {
    AddRow(*db.exp_info, exp_info{
                             .id = Cell(r.id),
                             .exp = Cell(r.exp),
                             .gold = Cell(r.gold),
                             .exp_winner = Cell(r.exp_winner),
                             .exp_looser = Cell(r.exp_looser),
                             .gold_winner = Cell(r.gold_winner),
                             .gold_looser = Cell(r.gold_looser),
                         });
  }
}

}  // namespace StaticData
