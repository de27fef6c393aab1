#pragma once
// Enumerations that the vehicle, effect and cosmetic tables hold as plain integers.
//
// This namespace is the second one named StaticData; the records and the database are in
// `::StaticData`, so code in here names them with the leading `::`.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::DbProxy::StaticData {

// The grade of a vehicle (`vehicle.grade`) and of a cosmetic (`custom_item.grade`). Screens index
// the grade list (name and colour) by the value.
BASE_ENUM(EItemGrade, int32_t, COMMON = 0, RARE = 1, EPIC = 2)

// The effect kinds that bullets apply and the battle server attaches to avatars; each value is the
// id of its `interactor` row.
BASE_ENUM(EInteractorTypes, int32_t, APPLY_DAMAGE = 1, SHIELD = 2, SPEED = 3, ADD_HP = 4,
          REVIVE_OBJ = 5, DAMAGE_MULT = 6, MASS_HEAL = 7, BURNING = 8, ROOT = 9, JUMP = 10,
          MODULE_REPAIR = 11, MULT_RELOAD_TIME = 12, ADD_MAX_HP = 13, ADD_BODY_ARMOR = 14,
          ADD_HEAD_ARMOR = 15, AIR_DROP = 16, PLACE_TURRET = 17)

// The kind of a cosmetic (`custom_item.type`), equal to the ids of `custom_item_type`.
BASE_ENUM(ECustomeItemTypeId, int32_t, HAT = 1, WEAPON_SKIN = 2)

}  // namespace MMO::DbProxy::StaticData
