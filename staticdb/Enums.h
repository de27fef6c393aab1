#pragma once
// Enumerations of the database namespace that belong to no table with rows.
//
// This namespace is the second one named StaticData; the records and the database are in
// `::StaticData`, so code in here names them with the leading `::`.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::DbProxy::StaticData {

// The default weapon (row 1, "Hands") and the default vehicle.
BASE_ENUM(EConst, int32_t, DEFAULT_WEAPON_ID = 1, DEFAULT_VEHICLE_ID = 49)

// The zone of a vehicle that a shot struck; 0 when it struck neither.
BASE_ENUM(EChunks, int32_t, HEAD = 1, BODY = 2)

// The event ids of the account-event operation.
BASE_ENUM(EAccountEvents, int32_t, FB_LIKE = 1, TW_LIKE = 2, REWARDED_VIDEO = 3, DAILY_BOX_OPEN = 4)

}  // namespace MMO::DbProxy::StaticData
