#pragma once
// The enumerations that event records carry.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::Common {

// The kind of a replicated item (every m_itemType member, carried in a byte).
BASE_ENUM(EItemType, uint8_t, Avatar = 0, Bullet = 1, Weapon = 2)

// The life state of an item (ItemChangeState, carried in int members).
BASE_ENUM(EItemStates, int32_t, Idle = 0, Death = 1, Hide = 2)

// Who drives an item (ItemReplicationSnapshot.m_aiType, carried in a byte).
BASE_ENUM(EAiType, uint8_t, None = 0, SimplePlayer = 1, Turret = 2)

// A change of the account's group (Rc2Cl_ChangeGroupState.m_state, carried in a byte).
BASE_ENUM(EGroupStateCommand, uint8_t, eCREATE_GROUP = 0, eDELETE_GROUP = 1, eADD_MEMBER = 2,
          eREMOVE_MEMBER = 3, eREADY = 4, eNOT_READY = 5, eSTART_LOBBY = 6)

}  // namespace MMO::Common
