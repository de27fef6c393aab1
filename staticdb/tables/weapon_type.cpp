// Rows of `weapon_type`: 4 rows, stored in the order 3, 4, 1, 2.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

struct NameRow {
  int32_t id;
  const char* name;
};

constexpr NameRow kRows[] = {
    {3, "guided"},
    {4, "passive"},
    {1, "simple"},
    {2, "vulcan"},
};

}  // namespace

void Fill_weapon_type(Data& db) {
  using Sql2Cs::Cell;
  for (const NameRow& r : kRows)
    AddRow(*db.weapon_type, ::StaticData::weapon_type{.id = Cell(r.id), .name = Cell(r.name)});
}

}  // namespace StaticData
