#pragma once
// Enumerations mirrored by the weapon and bullet name tables: their values are the ids of the
// rows of `weapon_type`, `weapon_slot_type`, `bullet_type` and `bullet_trajectory`, which code
// tests against these numbers instead of reading the tables.
//
// This namespace is the second one named StaticData; the records and the database are in
// `::StaticData`.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::DbProxy::StaticData {

// `weapon.weapon_type_id`. A PASSIVE weapon (armour) never fires.
BASE_ENUM(EWeaponType, int32_t, SIMPLE = 1, VULCAN = 2, GUIDED = 3, PASSIVE = 4)

// `weapon.weapon_slot_type_id`: the equipment slot a weapon occupies. A battle inventory has
// one slot per member, identified by its value.
BASE_ENUM(EWeaponSlotType, int32_t, AUTO1 = 0, PISTOL = 1, MELEE = 2, GRENADE = 3, ARMOR_HEAD = 4,
          ARMOR_BODY = 5, ITEM = 6, AUTO2 = 7)

// `bullet.bullet_type_id`: how a projectile reacts to contact. The table's row 4 "grenade" has
// no member.
BASE_ENUM(EBulletType, int32_t, SIMPLE = 1, MINE = 2, RAY = 3)

// `bullet.trajectory_id`: how a projectile flies.
BASE_ENUM(EBulletTrajectory, int32_t, LINE = 0, HOMING_MISSILES = 1, NUKE_MISSLE = 2, MORTA = 3,
          GRENATE = 4)

}  // namespace MMO::DbProxy::StaticData
