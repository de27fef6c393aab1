/*
 * Builds one constant table that ties an operation code to its class name, its two record types
 * and a factory, and answers lookups in it. Callers either walk the whole table through
 * OperationCatalog or fetch one row with FindOperation, then use the row's function pointers to
 * describe a record or create an operation. The table is fixed at compile time and lives as long
 * as the program, so spans and pointers into it stay valid.
 */
#include "protocol/ops/Operations.h"

#include <array>

namespace MMO::Common {

namespace {

// Op must have nested types named Request and Response and be creatable by base::New without
// arguments; a class lacking one of them fails to compile here.
template <class Op>
constexpr OperationEntry Entry(EType code, std::string_view name) {
  // Stores the addresses of the TypeOf functions without calling them, which keeps the row a
  // constant. The lambda captures nothing, so it converts to the plain function pointer of
  // OperationEntry::make, and its declared return type turns the new Op into a pointer to
  // BaseOperation.
  return OperationEntry{code, name, &base::TypeOf<typename Op::Request>,
                        &base::TypeOf<typename Op::Response>,
                        []() -> base::Ptr<BaseOperation> { return base::New<Op>(); }};
}

// Takes class and code separately because they can differ: the Cl2Rc_TryBuyBundle class is filed
// under the code Cl2Sv_BuyBundle. The name is made from the class, as a literal that outlives the
// string_view on it.
#define FERRO_OP(Class, Code) Entry<Class>(EType::Code, #Class)

// The array length follows from the rows, so adding an operation takes one new line. Put it at its
// place by code, because the header promises ascending order to those who walk the catalogue.
constexpr std::array kCatalog = {
    FERRO_OP(Login, Login),
    FERRO_OP(EnterToWorld, EnterToWorld),
    FERRO_OP(ExitWorld, ExitWorld),
    FERRO_OP(Move, Move),
    FERRO_OP(LookToPoint, LookToPoint),
    FERRO_OP(TryAttack, TryAttack),
    FERRO_OP(CreateExplosion, CreateExplosion),
    FERRO_OP(GetProperties, GetProperties),
    FERRO_OP(TryPickUp, TryPickUp),
    FERRO_OP(GameRequest, GameRequest),
    FERRO_OP(Sv2Rc_GameResult, Sv2Rc_GameResult),
    FERRO_OP(TryBuyVehicle, TryBuyVehicle),
    FERRO_OP(Cl2Rc_TryChangeName, Cl2Rc_TryChangeName),
    FERRO_OP(Sv2Rc_BalansingStateChange, Sv2Rc_BalansingStateChange),
    FERRO_OP(Cl2Sv_BuyGolds, Cl2Sv_BuyGolds),
    FERRO_OP(Cmd2Rc_ExecCommand, Cmd2Rc_ExecCommand),
    FERRO_OP(Sv2Rc_GameEnd, Sv2Rc_GameEnd),
    FERRO_OP(Cl2Rc_ChatState, Cl2Rc_ChatState),
    FERRO_OP(Cl2Rc_ChatMessage, Cl2Rc_ChatMessage),
    FERRO_OP(Cl2Rc_ChatBan, Cl2Rc_ChatBan),
    FERRO_OP(Cl2Rc_FindFriend, Cl2Rc_FindFriend),
    FERRO_OP(Cl2Rc_GetUserInfo, Cl2Rc_GetUserInfo),
    FERRO_OP(Cl2Rc_TryAddFriend, Cl2Rc_TryAddFriend),
    FERRO_OP(Cl2Rc_AddFriendSuccess, Cl2Rc_AddFriendSuccess),
    FERRO_OP(Cl2Rc_TryAddToGroup, Cl2Rc_TryAddToGroup),
    FERRO_OP(Cl2Rc_AddToGroupSuccess, Cl2Rc_AddToGroupSuccess),
    FERRO_OP(Cl2Rc_GroupAction, Cl2Rc_GroupAction),
    FERRO_OP(Cl2Rc_TryStartUpgrade, Cl2Rc_TryStartUpgrade),
    FERRO_OP(Cl2Rc_TryEndUpgrade, Cl2Rc_TryEndUpgrade),
    FERRO_OP(Cl2Sv_AiRequest, Cl2Sv_AiRequest),
    FERRO_OP(Cl2Rc_GetReward, Cl2Rc_GetReward),
    FERRO_OP(Cl2Rc_GetTopInfo, Cl2Rc_GetTopInfo),
    FERRO_OP(Cl2Sv_EquipWeapon, Cl2Sv_EquipWeapon),
    FERRO_OP(Cl2Sv_ChangeWeaponState, Cl2Sv_ChangeWeaponState),
    FERRO_OP(Cl2Sv_TryChangeVehicle, Cl2Sv_TryChangeVehicle),
    FERRO_OP(Cl2Sv_TrySpawn, Cl2Sv_TrySpawn),
    FERRO_OP(Cl2Rc_BuyVip, Cl2Rc_BuyVip),
    FERRO_OP(Cl2Sv_SendEmojiMessage, Cl2Sv_SendEmojiMessage),
    FERRO_OP(Cl2Rc_TrySaveLoadAcc, Cl2Rc_TrySaveLoadAcc),
    FERRO_OP(Cl2Rc_GetGameServersList, Cl2Rc_GetGameServersList),
    FERRO_OP(Cl2Rc_UpdateGameServersInfo, Cl2Rc_UpdateGameServersInfo),
    FERRO_OP(Cl2Rc_CreateCustomGame, Cl2Rc_CreateCustomGame),
    FERRO_OP(Cl2Rc_GetOpenGameRooms, Cl2Rc_GetOpenGameRooms),
    FERRO_OP(Cl2Rc_JoinToCustomGame, Cl2Rc_JoinToCustomGame),
    FERRO_OP(Cl2Rc_TryCreateClan, Cl2Rc_TryCreateClan),
    FERRO_OP(Cl2Rc_GetTopClans, Cl2Rc_GetTopClans),
    FERRO_OP(Cl2Rc_GetClanInfo, Cl2Rc_GetClanInfo),
    FERRO_OP(Cl2Rc_KickFromClan, Cl2Rc_KickFromClan),
    FERRO_OP(Cl2Rc_ServerQuestionResult, Cl2Rc_ServerQuestionResult),
    FERRO_OP(Cl2Rc_InviteToClan, Cl2Rc_InviteToClan),
    FERRO_OP(Cl2Rc_TryBuyWeapon, Cl2Rc_TryBuyWeapon),
    FERRO_OP(Cl2Sv_Jump, Cl2Sv_Jump),
    FERRO_OP(Cl2Sv_ChangeActiveWeapon, Cl2Sv_ChangeActiveWeapon),
    FERRO_OP(Cl2Sv_SendGameRulesEvent, Cl2Sv_SendGameRulesEvent),
    FERRO_OP(Cl2Rc_TryBuyCustomItem, Cl2Rc_TryBuyCustomItem),
    FERRO_OP(Cl2Rc_DeleteFriend, Cl2Rc_DeleteFriend),
    FERRO_OP(Cl2Sv_DropWeapon, Cl2Sv_DropWeapon),
    FERRO_OP(Cl2Rc_ConsumeWeapon, Cl2Rc_ConsumeWeapon),
    FERRO_OP(Cl2Rc_TryBuyBundle, Cl2Sv_BuyBundle),
    FERRO_OP(Cl2Rc_GetBundles, Cl2Rc_GetBundles),
    FERRO_OP(Cl2Rc_TryChangeEquipSlot, Cl2Rc_TryChangeEquipSlot),
    FERRO_OP(Cl2Rc_GetBoxesState, Cl2Rc_GetBoxesState),
    FERRO_OP(Cl2Rc_TryStartOpenBox, Cl2Rc_TryStartOpenBox),
    FERRO_OP(Cl2Rc_TryEndOpenBox, Cl2Rc_TryEndOpenBox),
    FERRO_OP(Cl2Rc_TryReleaseBox, Cl2Rc_TryReleaseBox),
    FERRO_OP(Cl2Rc_GetNextRewardInfo, Cl2Rc_GetNextRewardInfo),
    FERRO_OP(Cl2Rc_DeveloperHack, Cl2Rc_DeveloperHack),
    FERRO_OP(Cl2Rc_GetSpecialOffers, Cl2Rc_GetSpecialOffers),
    FERRO_OP(Cl2Rc_TryExecAccountEvent, Cl2Rc_TryExecAccountEvent),
    FERRO_OP(Cl2Rc_TryOpenRollBox, Cl2Rc_TryOpenRollBox),
    FERRO_OP(Cl2Rc_ChangeCustomItem, Cl2Rc_ChangeCustomItem),
    FERRO_OP(Cl2Rc_ChangeVehicle, Cl2Rc_ChangeVehicle),
    FERRO_OP(Cl2Rc_GetAccountInfo, Cl2Rc_GetAccountInfo),
    FERRO_OP(Sv2Rc_PlayerGameResult, Sv2Rc_PlayerGameResult),
    FERRO_OP(Cl2Sv_TrySelectSpawnPoint, Cl2Sv_TrySelectSpawnPoint),
    FERRO_OP(Cl2Rc_ChangeWeaponSkin, Cl2Rc_ChangeWeaponSkin),
    FERRO_OP(Cl2Rc_BuyTimeByVideoAds, Cl2Rc_BuyTimeByVideoAds),
};

#undef FERRO_OP

}  // namespace

std::span<const OperationEntry> OperationCatalog() {
  // The span refers to the table itself; nothing is copied.
  return kCatalog;
}

// Compares row by row, so it does not depend on the order and copes with gaps in the codes. Login
// matches at the first row, while Cl2Sv_BuyBundle yields the row whose className is
// Cl2Rc_TryBuyBundle.
const OperationEntry* FindOperation(EType code) {
  for (const OperationEntry& e : kCatalog)
    if (e.code == code) return &e;
  // Reached for a code without a row, so a caller must test the result before using it, above all
  // when the code came from received data.
  return nullptr;
}

}  // namespace MMO::Common
