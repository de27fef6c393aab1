#include "protocol/EventDataReader.h"
#include "protocol/events/Events.h"

namespace MMO::Common {

// The 38 event records; codes 18 and 19 have none.
std::span<const base::TypeFn> EventRecordTypes() {
  static constexpr base::TypeFn types[] = {
      &base::TypeOf<NewObjectInVisibleArea>,
      &base::TypeOf<ItemDestroyed>,
      &base::TypeOf<ItemSubscribed>,
      &base::TypeOf<ItemUnsubscribed>,
      &base::TypeOf<WorldExited>,
      &base::TypeOf<ItemMoved>,
      &base::TypeOf<ItemLookToPoint>,
      &base::TypeOf<ItemChangeState>,
      &base::TypeOf<ItemTeleport>,
      &base::TypeOf<ItemProperties>,
      &base::TypeOf<ItemPropertiesChanged>,
      &base::TypeOf<SceneObjectReplication>,
      &base::TypeOf<SceneObjectEvent>,
      &base::TypeOf<CreateInteractor>,
      &base::TypeOf<DestroyInteractor>,
      &base::TypeOf<Rc2Sv_AddPlayer>,
      &base::TypeOf<Rc2Cl_JoinGame>,
      &base::TypeOf<GameEnd>,
      &base::TypeOf<Rc2Sv_CreateWorld>,
      &base::TypeOf<Rc2Cl_StartSale>,
      &base::TypeOf<Rc2Cmd_Message>,
      &base::TypeOf<Rc2Cl_ChatMessage>,
      &base::TypeOf<Rc2Cl_AddFriendRequest>,
      &base::TypeOf<Rc2Cl_ChangeFriendState>,
      &base::TypeOf<Rc2Cl_ChangeGroupState>,
      &base::TypeOf<Rc2Cl_GroupRequest>,
      &base::TypeOf<Rc2Cl_ChangeItemUpgrade>,
      &base::TypeOf<Sv2Cl_ShowEmoji>,
      &base::TypeOf<Rc2Cl_UpdateStaticDb>,
      &base::TypeOf<Rc2Cl_QuestionTask>,
      &base::TypeOf<Rc2Cl_UpdateClanInfo>,
      &base::TypeOf<ItemSynchPos>,
      &base::TypeOf<ItemJump>,
      &base::TypeOf<PlayerGameResult>,
      &base::TypeOf<ItemChangeWeaponInSlot>,
      &base::TypeOf<ItemWeaponChangeState>,
      &base::TypeOf<Sv2Cl_DamageInfo>,
      &base::TypeOf<Sv2Cl_AiChangeState>,
  };
  return types;
}

}  // namespace MMO::Common
