// Rows of `bullet_trajectory`: 5 rows in ascending id.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {
namespace {

struct NameRow {
  int32_t id;
  const char* name;
};

// Bullet rows refer to these entries by id, using 0 and 4: row 12 takes "Line" and row 57 takes
// "Grenate". Renumbering an entry here would therefore mean changing those rows.
constexpr NameRow kRows[] = {
    {0, "Line"}, {1, "Homing missiles"}, {2, "Nuke missle"}, {3, "Morta"}, {4, "Grenate"},
};

}  // namespace

void Fill_bullet_trajectory(Data& db) {
  using Sql2Cs::Cell;
  for (const NameRow& r : kRows)
    AddRow(*db.bullet_trajectory,
           ::StaticData::bullet_trajectory{.id = Cell(r.id), .name = Cell(r.name)});
}

}  // namespace StaticData
