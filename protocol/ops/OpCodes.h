#pragma once
// The operation codes with their names, and the enumerations that operation records carry.

#include <cstdint>

#include "base/Enum.h"
#include "protocol/EType.h"

namespace MMO::Common {

// The one-byte operation code; code 12 is unused. Code 59 is handled by the operation class
// Cl2Rc_TryBuyBundle.
BASE_ENUM(EType, uint8_t, Login = 0, EnterToWorld = 1, ExitWorld = 2, Move = 3, LookToPoint = 4,
          TryAttack = 5, CreateExplosion = 6, GetProperties = 7, TryPickUp = 8, GameRequest = 9,
          Sv2Rc_GameResult = 10, TryBuyVehicle = 11, Cl2Rc_TryChangeName = 13,
          Sv2Rc_BalansingStateChange = 14, Cl2Sv_BuyGolds = 15, Cmd2Rc_ExecCommand = 16,
          Sv2Rc_GameEnd = 17, Cl2Rc_ChatState = 18, Cl2Rc_ChatMessage = 19, Cl2Rc_ChatBan = 20,
          Cl2Rc_FindFriend = 21, Cl2Rc_GetUserInfo = 22, Cl2Rc_TryAddFriend = 23,
          Cl2Rc_AddFriendSuccess = 24, Cl2Rc_TryAddToGroup = 25, Cl2Rc_AddToGroupSuccess = 26,
          Cl2Rc_GroupAction = 27, Cl2Rc_TryStartUpgrade = 28, Cl2Rc_TryEndUpgrade = 29,
          Cl2Sv_AiRequest = 30, Cl2Rc_GetReward = 31, Cl2Rc_GetTopInfo = 32, Cl2Sv_EquipWeapon = 33,
          Cl2Sv_ChangeWeaponState = 34, Cl2Sv_TryChangeVehicle = 35, Cl2Sv_TrySpawn = 36,
          Cl2Rc_BuyVip = 37, Cl2Sv_SendEmojiMessage = 38, Cl2Rc_TrySaveLoadAcc = 39,
          Cl2Rc_GetGameServersList = 40, Cl2Rc_UpdateGameServersInfo = 41,
          Cl2Rc_CreateCustomGame = 42, Cl2Rc_GetOpenGameRooms = 43, Cl2Rc_JoinToCustomGame = 44,
          Cl2Rc_TryCreateClan = 45, Cl2Rc_GetTopClans = 46, Cl2Rc_GetClanInfo = 47,
          Cl2Rc_KickFromClan = 48, Cl2Rc_ServerQuestionResult = 49, Cl2Rc_InviteToClan = 50,
          Cl2Rc_TryBuyWeapon = 51, Cl2Sv_Jump = 52, Cl2Sv_ChangeActiveWeapon = 53,
          Cl2Sv_SendGameRulesEvent = 54, Cl2Rc_TryBuyCustomItem = 55, Cl2Rc_DeleteFriend = 56,
          Cl2Sv_DropWeapon = 57, Cl2Rc_ConsumeWeapon = 58, Cl2Sv_BuyBundle = 59,
          Cl2Rc_GetBundles = 60, Cl2Rc_TryChangeEquipSlot = 61, Cl2Rc_GetBoxesState = 62,
          Cl2Rc_TryStartOpenBox = 63, Cl2Rc_TryEndOpenBox = 64, Cl2Rc_TryReleaseBox = 65,
          Cl2Rc_GetNextRewardInfo = 66, Cl2Rc_DeveloperHack = 67, Cl2Rc_GetSpecialOffers = 68,
          Cl2Rc_TryExecAccountEvent = 69, Cl2Rc_TryOpenRollBox = 70, Cl2Rc_ChangeCustomItem = 71,
          Cl2Rc_ChangeVehicle = 72, Cl2Rc_GetAccountInfo = 73, Sv2Rc_PlayerGameResult = 74,
          Cl2Sv_TrySelectSpawnPoint = 75, Cl2Rc_ChangeWeaponSkin = 76, Cl2Rc_BuyTimeByVideoAds = 77)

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
