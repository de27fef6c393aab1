// Rows of `interactor`: one effect kind per value of EInteractorTypes, in id order.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

namespace {

// Turns a fixed list of effect kinds into `interactor` rows: Fill_interactor copies kRows in
// order, with one AddRow per entry.
struct InteractorRow {
  int32_t id;
  const char* name;
  // Either -1 or 1 in these rows: burning has 1, apply_damage has -1.
  int32_t max_stack;
  // A 0/1 flag kept as an integer, set for apply_damage and burning only.
  int32_t is_damage;
};

constexpr InteractorRow kRows[] = {
    {1, "apply_damage", -1, 1}, {2, "shield", -1, 0},         {3, "speed", 1, 0},
    {4, "add_hp", -1, 0},       {5, "revive_objects", -1, 0}, {6, "damage_mult", -1, 0},
    {7, "mass_heal", -1, 0},    {8, "burning", 1, 1},         {9, "root", 1, 0},
    {10, "jump", 1, 0},         {11, "module_repair", 1, 0},  {12, "module_reload", 1, 0},
    {13, "add_max_hp", -1, 0},  {14, "armor_body", 1, 0},     {15, "armor_head", 1, 0},
    {16, "air_drop", 1, 0},     {17, "place_turret", 1, 0},
};

}  // namespace

void Fill_interactor(Data& db) {
  using Sql2Cs::Cell;
  // Ids come from the rows, not from the position, so reordering kRows changes only the order of
  // insertion.
  for (const InteractorRow& r : kRows) {
    AddRow(*db.interactor, interactor{
                               .id = Cell(r.id),
                               .name = Cell(r.name),
                               .max_stack = Cell(r.max_stack),
                               .is_damage = Cell(r.is_damage),
                           });
  }
}

}  // namespace StaticData
