#pragma once
// The enumerations that operation records carry (the operation codes are in protocol/EType.h).

#include <cstdint>

#include "base/Enum.h"
#include "protocol/EType.h"

namespace MMO::Common {

// The game mode of a match.
BASE_ENUM(EGameRules, int32_t, TEAM_DEATHMATCH = 0, CTF = 1, DEATHMATCH = 2, DOMINATION = 3,
          TEAM_BATTLE_ROYALE = 4, UNDEFINED = 5)

// The result of a login.
BASE_ENUM(ELoginType, int32_t, eFAULED = -1, ePROTOCOL_ERROR = -2, eINVALID_DB_VERSION = -3,
          eNORMAL = 0, eADMIN = 777)

// The kind of an account (carried in int members).
BASE_ENUM(EAccountType, int32_t, eNORMAL = 0, eADMIN = 777, eCHAT_MODERATOR = 999)

// The device platform (carried in a byte member).
BASE_ENUM(Platform, int32_t, ANDROID = 1, IOS = 2)

BASE_ENUM(EChatSatet, uint8_t, ENTER = 0, LEAVE = 1)

BASE_ENUM(EChatMessageType, uint8_t, eGLOBAL = 0, ePRIVATE = 1)

BASE_ENUM(EGroupAction, uint8_t, eEXIT = 0, eREADY = 1, eNOT_READY = 2, eSTART_LOBBY = 3)

// The account store to synchronise with (carried in a byte member).
BASE_ENUM(EAccSynchType, int32_t, NONE = 0, GOOGLE_PLAY = 1)

// The state of a weapon (carried in a byte member of the weapon-state request).
BASE_ENUM(EWeaponState, int32_t, IDLE = 0, FIRE = 1, RELOAD = 2)

// The match-making state of a battle server (carried in a byte member).
BASE_ENUM(EBalansingState, int32_t, eOPEN = 0, eCLOSE = 1, eINVALID_WORLD = 2)

}  // namespace MMO::Common
