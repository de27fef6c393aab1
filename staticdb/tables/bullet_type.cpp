// Rows of `bullet_type`: 4 rows, stored in the order 4, 2, 3, 1.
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
    {4, "grenade"},
    {2, "mine"},
    {3, "ray"},
    {1, "simple"},
};

}  // namespace

void Fill_bullet_type(Data& db) {
  using Sql2Cs::Cell;
  for (const NameRow& r : kRows)
    AddRow(*db.bullet_type, ::StaticData::bullet_type{.id = Cell(r.id), .name = Cell(r.name)});
}

}  // namespace StaticData
