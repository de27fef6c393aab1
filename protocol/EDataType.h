#pragma once
// Event codes: the one-byte code of every pushed event frame.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::Common {

// Codes 18 and 19 have no event record; COUNT ends the list.
BASE_ENUM(EDataType, uint8_t, NewObjectInVisibleArea = 0, ItemDestroyed = 1, ItemSubscribed = 2,
          ItemUnsubscribed = 3, WorldExited = 4, ItemMoved = 5, ItemLookToPoint = 6,
          ItemChangeState = 7, ItemTeleport = 8, ItemProperties = 9, ItemPropertiesChanged = 10,
          SceneObjectReplication = 11, SceneObjectEvent = 12, CreateInteractor = 13,
          DestroyInteractor = 14, Rc2Sv_AddPlayer = 15, Rc2Cl_JoinGame = 16, GameEnd = 17,
          Cl2Rc_StartRevardedAds = 18, Cl2Rc_FinishRevardedAds = 19, Rc2Sv_CreateWorld = 20,
          Rc2Cl_StartSale = 21, Rc2Cmd_Message = 22, Rc2Cl_ChatMessage = 23,
          Rc2Cl_AddFriendRequest = 24, Rc2Cl_ChangeFriendState = 25, Rc2Cl_ChangeGroupState = 26,
          Rc2Cl_GroupRequest = 27, Rc2Cl_ChangeItemUpgrade = 28, Sv2Cl_ShowEmoji = 29,
          Rc2Cl_UpdateStaticDb = 30, Rc2Cl_QuestionTask = 31, Rc2Cl_UpdateClanInfo = 32,
          ItemSynchPos = 33, ItemJump = 34, PlayerGameResult = 35, ItemChangeWeaponInSlot = 36,
          ItemWeaponChangeState = 37, Sv2Cl_DamageInfo = 38, Sv2Cl_AiChangeState = 39, COUNT = 40)

}  // namespace MMO::Common
