#pragma once
// Operation codes and the return codes of operation responses.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::Common {

// The one-byte operation code of a request and of its response (codes 0 to 77; 12 is unused).
// Code 59 is handled by the operation class Cl2Rc_TryBuyBundle.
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

// The one-byte result of every response frame.
BASE_ENUM(ReturnCode, uint8_t, Ok = 0, Fatal = 1, ParameterOutOfRange = 51,
          OperationNotSupported = 52, InvalidOperationParameter = 53, InvalidOperation = 54,
          ItemAccessDenied = 55, InterestAreaNotFound = 56, InterestAreaAlreadyExists = 57,
          WorldAlreadyExists = 101, WorldNotFound = 102, ItemAlreadyExists = 103,
          ItemNotFound = 104, OnNoResponce = 105)

}  // namespace MMO::Common
