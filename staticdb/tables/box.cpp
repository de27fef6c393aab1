// Rows of `box`: the six shop boxes (1 to 6), the six daily chests (7 to 12), the daily reward
// list (13) and the graded roll boxes (101 to 404), in stored order. Only the shop boxes have a
// gold range: 68 times 1, 2, 3, 5, 10 and 20 golds at least, twice that at most.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

struct BoxRow {
  int32_t id;
  const char* name;
  int32_t open_cost;
  int32_t is_hard_price;
  int32_t gold_min;
  int32_t type;
};

constexpr BoxRow kRows[] = {
    {1, "Simple box", 18, 0, 68, 0},       {2, "Rare box", 45, 0, 136, 0},
    {3, "Legendary box", 65, 0, 204, 0},   {4, "Box of Fortune", 750, 0, 340, 0},
    {5, "Box of Kings", 2000, 0, 680, 0},  {6, "SWAT's Box", 6000, 0, 1360, 0},
    {7, "Daily chest 1", 10, 0, 0, 0},     {8, "Daily chest 3", 15, 0, 0, 0},
    {9, "Daily chest 7", 30, 0, 0, 0},     {10, "Daily chest 14", 60, 0, 0, 0},
    {11, "Daily chest 21", 80, 0, 0, 0},   {12, "Daily chest 28", 110, 0, 0, 0},
    {13, "Daily Reward List", 0, 0, 0, 0}, {101, "Common I", 10, 0, 0, 1},
    {102, "Common II", 10, 0, 0, 1},       {103, "Common III", 10, 0, 0, 1},
    {201, "Rare I", 100, 0, 0, 2},         {202, "Rare II", 100, 0, 0, 2},
    {203, "Rare III", 100, 0, 0, 2},       {301, "Epic I", 30, 1, 0, 3},
    {302, "Epic II", 30, 1, 0, 3},         {303, "Epic III", 30, 1, 0, 3},
    {401, "Theme I", 80, 1, 0, 4},         {402, "Theme II", 80, 1, 0, 4},
    {403, "Theme III", 80, 1, 0, 4},       {404, "Theme IV", 80, 1, 0, 4},
};

}  // namespace

void Fill_box(Data& db) {
  using Sql2Cs::Cell;
  for (const BoxRow& r : kRows) {
    AddRow(*db.box, box{
                        .id = Cell(r.id),
                        .name = Cell(r.name),
                        .open_time = Cell(int32_t{0}),
                        .open_cost = Cell(r.open_cost),
                        .is_hard_price = Cell(r.is_hard_price),
                        .level = Cell(int32_t{1}),
                        .gold_min = Cell(r.gold_min),
                        .gold_max = Cell(r.gold_min * 2),
                        .type = Cell(r.type),
                    });
  }
}

}  // namespace StaticData
