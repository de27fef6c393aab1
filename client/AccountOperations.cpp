/*
 * Fills a connection's operation manager with the account operations by creating one instance of
 * each class and handing it over. The list in the function body is the whole content: the includes
 * above supply the classes, and a small template does the creating and registering. Nothing is
 * kept here between calls, so a second manager gets instances of its own.
 */
#include "client/AccountOperations.h"

#include "base/Ptr.h"
#include "client/Login.h"
#include "client/ops/AccountQuestionOperations.h"
#include "client/ops/BoxOperations.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "client/ops/ClanOperations.h"
#include "client/ops/InventoryOperations.h"
#include "client/ops/MatchOperations.h"
#include "client/ops/RewardOperations.h"
#include "client/ops/ShopOperations.h"
#include "client/ops/SocialOperations.h"
#include "client/ops/UpgradeOperations.h"

namespace Reseption {

namespace {

// Op is named explicitly by the caller, since it can't be deduced from the manager argument. The
// instance is made without arguments, so an operation class must be default constructible to be
// listed below.
template <class Op>
void Add(MMO::Network::Operations::ClientOperationsManager& manager) {
  manager.Register(base::New<Op>());
}

}  // namespace

// An operation that gets its own class needs a line here as well as its include, or this function
// won't register it. The using directive stays inside the body, which lets the list use short
// names without opening that namespace to the rest of the file.
void RegisterAccountOperations(MMO::Network::Operations::ClientOperationsManager& manager) {
  using namespace Operations;
  // The 53 account operations in their registration order.
  Add<Login>(manager);
  Add<GameRequest>(manager);
  Add<TryBuyVehicle>(manager);
  Add<Cl2Rc_TryChangeName>(manager);
  Add<Cl2Sv_BuyGolds>(manager);
  Add<Cl2Rc_ChatMessage>(manager);
  Add<Cl2Rc_ChatState>(manager);
  Add<Cl2Rc_ChatBan>(manager);
  Add<Cl2Rc_FindFriend>(manager);
  Add<Cl2Rc_GetUserInfo>(manager);
  Add<Cl2Rc_TryAddFriend>(manager);
  Add<Cl2Rc_AddFriendSuccess>(manager);
  Add<Cl2Rc_TryAddToGroup>(manager);
  Add<Cl2Rc_AddToGroupSuccess>(manager);
  Add<Cl2Rc_GroupAction>(manager);
  Add<Cl2Rc_TryStartUpgrade>(manager);
  Add<Cl2Rc_TryEndUpgrade>(manager);
  Add<Cl2Rc_GetReward>(manager);
  Add<Cl2Rc_GetTopInfo>(manager);
  Add<Cl2Rc_BuyVip>(manager);
  Add<Cl2Rc_TrySaveLoadAcc>(manager);
  Add<Cl2Rc_GetGameServersList>(manager);
  Add<Cl2Rc_UpdateGameServersInfo>(manager);
  Add<Cl2Rc_CreateCustomGame>(manager);
  Add<Cl2Rc_GetOpenGameRooms>(manager);
  Add<Cl2Rc_JoinToCustomGame>(manager);
  Add<Cl2Rc_TryCreateClan>(manager);
  Add<Cl2Rc_GetTopClans>(manager);
  Add<Cl2Rc_GetClanInfo>(manager);
  Add<Cl2Rc_KickFromClan>(manager);
  Add<Cl2Rc_ServerQuestionResult>(manager);
  Add<Cl2Rc_InviteToClan>(manager);
  Add<Cl2Rc_TryBuyWeapon>(manager);
  Add<Cl2Rc_TryBuyCustomItem>(manager);
  Add<Cl2Rc_DeleteFriend>(manager);
  Add<Cl2Rc_ConsumeWeapon>(manager);
  Add<Cl2Rc_TryBuyBundle>(manager);
  Add<Cl2Rc_GetBundles>(manager);
  Add<Cl2Rc_TryChangeEquipSlot>(manager);
  Add<Cl2Rc_GetBoxesState>(manager);
  Add<Cl2Rc_TryStartOpenBox>(manager);
  Add<Cl2Rc_TryEndOpenBox>(manager);
  Add<Cl2Rc_TryReleaseBox>(manager);
  Add<Cl2Rc_GetNextRewardInfo>(manager);
  Add<Cl2Rc_DeveloperHack>(manager);
  Add<Cl2Rc_GetSpecialOffers>(manager);
  Add<Cl2Rc_TryExecAccountEvent>(manager);
  Add<Cl2Rc_TryOpenRollBox>(manager);
  Add<Cl2Rc_ChangeCustomItem>(manager);
  Add<Cl2Rc_ChangeVehicle>(manager);
  Add<Cl2Rc_GetAccountInfo>(manager);
  Add<Cl2Rc_ChangeWeaponSkin>(manager);
  Add<Cl2Rc_BuyTimeByVideoAds>(manager);
}

}  // namespace Reseption
