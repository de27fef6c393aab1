#pragma once
// The kind of a weapon by which the hangar's weapon lists filter; every weapon catalogue entry
// stores one.

#include <cstdint>

#include "base/Enum.h"

BASE_ENUM(EWeaponFilterType, int32_t, PISTOL = 0, UMP = 1, RIFLE = 2, SHOTGUN = 3, SNIPER = 4,
          MELEE = 5, GRENADE = 6)
