// Rows of `custom_item_type`: the two kinds of cosmetic, numbered as ECustomeItemTypeId.
#include <cstdint>

#include "staticdb/Data.h"
#include "staticdb/tables/Tables.h"

namespace StaticData {

void Fill_custom_item_type(Data& db) {
  using Sql2Cs::Cell;
  AddRow(*db.custom_item_type, custom_item_type{.id = Cell(int32_t{1}), .name = Cell("HAT")});
  AddRow(*db.custom_item_type,
         custom_item_type{.id = Cell(int32_t{2}), .name = Cell("WEAPON_SKIN")});
}

}  // namespace StaticData
