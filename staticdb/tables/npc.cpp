// Rows of `npc`: the six bot grades of the battle server, all on the bot body 58.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

struct NpcRow {
  int32_t id;
  int32_t level;
  float accuracy;
};

constexpr NpcRow kRows[] = {
    {0, 1, 0.1f}, {1, 1, 0.2f}, {2, 2, 0.3f}, {3, 2, 0.5f}, {4, 3, 0.5f}, {5, 3, 0.8f},
};

}  // namespace

void Fill_npc(Data& db) {
  using Sql2Cs::Cell;
  for (const NpcRow& r : kRows) {
    AddRow(*db.npc, npc{
                        .id = Cell(r.id),
                        .level = Cell(r.level),
                        .vehicle_id = Cell(int32_t{58}),
                        .accuracy = Cell(r.accuracy),
                        .min_player_hp = Cell(int32_t{-1}),
                    });
  }
}

}  // namespace StaticData
