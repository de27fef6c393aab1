// Rows of `weapon_slot_type`: 8 rows, stored in the order 5, 4, 0, 7, 3, 6, 2, 1.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

struct NameRow {
  int32_t id;
  const char* name;
};

// Rows are added in this order, so an id is not a position: id 0 comes third. The ids 0 to 7 each
// occur once, and 0 is a real id.
constexpr NameRow kRows[] = {
    {5, "armor_body"}, {4, "armor_head"}, {0, "auto1"}, {7, "auto2"},
    {3, "grenade"},    {6, "item"},       {2, "melee"}, {1, "pistol"},
};

}  // namespace

void Fill_weapon_slot_type(Data& db) {
  using Sql2Cs::Cell;
  for (const NameRow& r : kRows)
    AddRow(*db.weapon_slot_type,
           ::StaticData::weapon_slot_type{.id = Cell(r.id), .name = Cell(r.name)});
}

}  // namespace StaticData
