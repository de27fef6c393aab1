/*
 * Drives the battle client through its connection states and, while connected, turns server events
 * into calls on items, the scene and the game. WaitingForConnect reacts to the first status, and
 * Connected then registers the battle operations and receives all traffic. An event goes from
 * OnEventReceive through Instance, which picks the handler for its code, to an OnEvent method that
 * looks up the item and passes the data on. Answers to requests take the other path, through the
 * operation manager. Events for items the client does not know are dropped without an error,
 * except a subscription, which creates the item.
 */
#include "client/GameStates.h"

#include <string>

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "client/ClientEnv.h"
#include "client/Item.h"
#include "client/Scene.h"
#include "engine/Debug.h"

namespace GameStates {

using MMO::Common::EDataType;
using MMO::Common::EItemType;
using MMO::Common::EType;
using MMO::Common::EventDataReader;
using MMO::Common::EventHandler;
using MMO::Network::StatusCode;

namespace {

// Ends the profile sample of one event, also when its handler fails.
class ProfileSample {
 public:
  explicit ProfileSample(const std::string& name) { ClientEnv::BeginProfileSample(name); }
  ~ProfileSample() { ClientEnv::EndProfileSample(); }
  ProfileSample(const ProfileSample&) = delete;
  ProfileSample& operator=(const ProfileSample&) = delete;
};

}  // namespace

// The state holds its game weakly, so this can fail. Callers get a strong pointer that keeps the
// game alive for as long as they hold it.
base::Ptr<NetGame> StateBase::Game() const {
  auto game = m_game.Obj();
  if (!game) throw base::NullReference("The state's battle client has gone");
  return game;
}

base::Ptr<IGameState> Disconnected::Create(const base::Ptr<NetGame>& game) {
  return base::New<Disconnected>(game);
}

base::Ptr<IGameState> WaitingForConnect::Create(const base::Ptr<NetGame>& game) {
  return base::New<WaitingForConnect>(game);
}

// Treats any status other than Connect as a failed attempt and hands it on as the reason for the
// disconnect. It returns true in both cases.
bool WaitingForConnect::OnStatusChanged(StatusCode s) {
  engine::Debug::Log("WaitingForConnect::OnStatusChanged - " + base::EnumName(s));
  auto game = Game();
  if (s == StatusCode::Connect) {
    game->SetConnected();
  } else {
    game->SetDisconnected(s);
  }
  return true;
}

base::Ptr<IGameState> Connected::Create(const base::Ptr<NetGame>& game) {
  return base::New<Connected>(game);
}

// OnDeactivate walks this list, so it has to name the same operations that MakeBattleOperations
// creates; a code left out here would stay registered. The array size is part of the type and has
// to change with the list.
const std::array<EType, 18>& Connected::OperationCodes() {
  static const std::array<EType, 18> codes = {
      EType::EnterToWorld,
      EType::Move,
      EType::LookToPoint,
      EType::TryAttack,
      EType::CreateExplosion,
      EType::GetProperties,
      EType::TryPickUp,
      EType::Cl2Sv_AiRequest,
      EType::Cl2Sv_EquipWeapon,
      EType::Cl2Sv_ChangeWeaponState,
      EType::Cl2Sv_TryChangeVehicle,
      EType::Cl2Sv_TrySpawn,
      EType::Cl2Sv_SendEmojiMessage,
      EType::Cl2Sv_Jump,
      EType::Cl2Sv_ChangeActiveWeapon,
      EType::Cl2Sv_SendGameRulesEvent,
      EType::Cl2Sv_DropWeapon,
      EType::Cl2Sv_TrySelectSpawnPoint,
  };
  return codes;
}

// Needs a game whose operation manager is available; each activation registers fresh operation
// objects, which OnDeactivate takes out again by code.
void Connected::OnActivate() {
  auto& manager = Game()->OpManager();
  for (const auto& operation : Operations::MakeBattleOperations()) manager.Register(operation);
}

void Connected::OnDeactivate() {
  auto game = Game();
  // Without a peer there is no manager to clean up, so this test has to come before OpManager().
  if (!game->GetPeer()) return;
  auto& manager = game->OpManager();
  for (EType code : OperationCodes()) manager.UnRegister(code);
}

bool Connected::OnEventReceive(const MMO::Network::Packets::EventData& e) {
  const auto code = static_cast<EDataType>(e.Code());
  // Passes the state itself as the source of handlers: Instance below supplies the one that
  // matches the code.
  auto handler = EventDataReader::ReadData(*this, code, e.Bytes(), e.DataOffset());
  // A code that Instance does not list ends here: it is logged and reported as not handled, and no
  // profile sample is opened.
  if (!handler) {
    Game()->LogError(EventDataReader::InvalidEventText(EventDataReader::kBattlePrefix, code));
    return false;
  }
  // Opened after the data is read, so the sample times only the handler. An event with code 7 is
  // measured as "NetEvent.7".
  ProfileSample sample("NetEvent." + std::to_string(e.Code()));
  return handler->Exec();
}

// Nothing is decoded here; the manager gets the operation code to know the kind of operation and
// the unique id to tell apart several requests of that kind.
bool Connected::OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) {
  return Game()->OpManager().OnOperationResponsed(r.OperationCode(), r.UniqId(), r.Bytes(),
                                                  r.DataOffset(), r.ReturnCode());
}

bool Connected::OnStatusChanged(StatusCode s) {
  // Connect is no news in this state, so it is reported as not handled. Any other status ends the
  // connection.
  if (s == StatusCode::Connect) return false;
  Game()->SetDisconnected(s);
  return true;
}

namespace {

// A new handler of record T bound to a method of the state.
template <class T>
base::Ptr<MMO::Common::IEventHandler> Bind(Connected* state,
                                           void (Connected::*method)(const base::Ptr<T>&)) {
  // The lambda keeps a bare pointer to the state, so the handler must not outlive it. T appears in
  // both the record and the method, so a pair that does not match fails to compile.
  return base::New<EventHandler<T>>(
      [state, method](const base::Ptr<T>& data) { (state->*method)(data); });
}

}  // namespace

// To add an event, add a case here with its record type and a method that takes that record. A
// code without a case gives null, which OnEventReceive logs as invalid.
base::Ptr<MMO::Common::IEventHandler> Connected::Instance(EDataType code) {
  using namespace MMO::Common;
  switch (code) {
    case EDataType::ItemDestroyed:
      return Bind<ItemDestroyed>(this, &Connected::OnEventItemDestroyed);
    case EDataType::ItemSubscribed:
      return Bind<ItemSubscribed>(this, &Connected::OnEventItemSubscribed);
    case EDataType::ItemUnsubscribed:
      return Bind<ItemUnsubscribed>(this, &Connected::OnEventItemUnsubscribed);
    case EDataType::ItemMoved:
      return Bind<ItemMoved>(this, &Connected::OnEventItemMoved);
    case EDataType::ItemLookToPoint:
      return Bind<ItemLookToPoint>(this, &Connected::OnEventItemLookToPoint);
    case EDataType::ItemChangeState:
      return Bind<ItemChangeState>(this, &Connected::OnEventItemChangeState);
    case EDataType::ItemTeleport:
      return Bind<ItemTeleport>(this, &Connected::OnEventItemTeleport);
    case EDataType::ItemProperties:
      return Bind<ItemProperties>(this, &Connected::OnEventItemProperties);
    case EDataType::ItemPropertiesChanged:
      return Bind<ItemPropertiesChanged>(this, &Connected::OnEventItemPropertiesChanged);
    case EDataType::SceneObjectReplication:
      return Bind<SceneObjectReplication>(this, &Connected::OnEventSceneObjectReplication);
    case EDataType::SceneObjectEvent:
      return Bind<SceneObjectEvent>(this, &Connected::OnEventSceneObjectEvent);
    case EDataType::CreateInteractor:
      return Bind<CreateInteractor>(this, &Connected::OnEventCreateInteractor);
    case EDataType::DestroyInteractor:
      return Bind<DestroyInteractor>(this, &Connected::OnEventDestroyInteractor);
    case EDataType::GameEnd:
      return Bind<GameEnd>(this, &Connected::OnEventGameEnd);
    case EDataType::Sv2Cl_ShowEmoji:
      return Bind<Sv2Cl_ShowEmoji>(this, &Connected::OnEventSv2Cl_ShowEmoji);
    case EDataType::ItemJump:
      return Bind<ItemJump>(this, &Connected::OnEvent_ItemJump);
    case EDataType::PlayerGameResult:
      return Bind<PlayerGameResult>(this, &Connected::OnEvent_PlayerGameResult);
    case EDataType::ItemChangeWeaponInSlot:
      return Bind<ItemChangeWeaponInSlot>(this, &Connected::OnEvent_ItemChangeWeaponInSlot);
    case EDataType::ItemWeaponChangeState:
      return Bind<ItemWeaponChangeState>(this, &Connected::OnEvent_ItemWeaponChangeState);
    case EDataType::Sv2Cl_DamageInfo:
      return Bind<Sv2Cl_DamageInfo>(this, &Connected::OnEvent_Sv2Cl_DamageInfo);
    case EDataType::Sv2Cl_AiChangeState:
      return Bind<Sv2Cl_AiChangeState>(this, &Connected::OnEvent_Sv2Cl_AiChangeState);
    default:
      return nullptr;
  }
}

// ---- Item lookup ----

base::Ptr<Item> Connected::FindAvatar(int32_t id) const {
  // Stays null when the game does not know the id, so every caller tests the result before using
  // it.
  base::Ptr<Item> item;
  Game()->TryGetItem(EItemType::Avatar, id, item);
  return item;
}

// The type arrives as a raw byte and is cast without a range check; a value that matches no item
// ends in a failed lookup.
base::Ptr<Item> Connected::FindItem(uint8_t type, int32_t id) const {
  base::Ptr<Item> item;
  Game()->TryGetItem(static_cast<EItemType>(type), id, item);
  return item;
}

// ---- Event handlers ----

void Connected::RemoveKnownItem(EItemType type, int32_t id) {
  auto game = Game();
  base::Ptr<Item> item;
  // An id that is already gone is ignored, so a destroy that follows an unsubscribe for the same
  // item does no harm.
  if (!game->TryGetItem(type, id, item)) return;
  const bool removed = game->RemoveItem(item);
  // The item is marked with the outcome of the removal, so code that still holds a pointer to it
  // can tell that it has left the game.
  item->SetIsDestroyed(removed);
}

void Connected::OnEventItemDestroyed(const base::Ptr<MMO::Common::ItemDestroyed>& data) {
  RemoveKnownItem(static_cast<EItemType>(data->m_itemType), data->m_itemId);
}

// Handled exactly like a destroy: an item the client no longer follows is removed, and a later
// subscription builds a new one.
void Connected::OnEventItemUnsubscribed(const base::Ptr<MMO::Common::ItemUnsubscribed>& data) {
  RemoveKnownItem(static_cast<EItemType>(data->m_itemType), data->m_itemId);
}

void Connected::OnEventItemSubscribed(const base::Ptr<MMO::Common::ItemSubscribed>& data) {
  auto game = Game();
  const engine::Vector3 position(data->m_positionX, data->m_positionY, data->m_positionZ);
  const auto type = static_cast<EItemType>(data->m_itemType);
  base::Ptr<Item> existing;
  if (game->TryGetItem(type, data->m_itemId, existing)) {
    // The player's own item is left alone, so a subscription neither moves it nor asks for its
    // properties.
    if (existing->IsMine()) return;
    // Properties are fetched only when the revisions differ: with 5 stored and 5 sent there is no
    // request, with 6 sent there is one.
    if (data->m_propertiesRevision != existing->PropertyRevision())
      Operations::GetProperties::SendRequest(*game, *existing);
    existing->Teleport(position, data->m_rotation);
    return;
  }
  base::Ptr<Item> item;
  switch (type) {
    case EItemType::Weapon:
      item = base::New<Items::Weapon>(data->m_itemId, type, game, data->m_avatarsItemId,
                                      data->m_replication);
      break;
    case EItemType::Bullet:
      item = base::New<Items::Bullet>(data->m_itemId, type, game, data->m_avatarsItemId,
                                      data->m_replication);
      break;
    case EItemType::Avatar: {
      // Checked here because the AI type is read from the snapshot on the next line; the other two
      // item types take the pointer as it comes.
      if (!data->m_replication)
        throw base::NullReference("The subscription carries no replication snapshot");
      const auto aiType = static_cast<MMO::Common::EAiType>(data->m_replication->m_aiType);
      item = base::New<ForeignItem>(data->m_itemId, type, aiType, game, data->m_avatarsItemId,
                                    data->m_replication);
      break;
    }
    default:
      // Thrown before AddItem, so an unknown type leaves the game's items unchanged.
      throw base::ArgumentOutOfRange("Unknown item type " + std::to_string(data->m_itemType),
                                     "m_itemType");
  }
  // Placed before it is added, so the item already has its position when the game first sees it.
  item->Teleport(position, data->m_rotation);
  game->AddItem(item);
  // Weapons and bullets are finished at this point; equipment and the property request concern
  // avatars only.
  if (type != EItemType::Avatar) return;
  // Equipment is optional. The item is already in the game here, so a failure in InitEquip does
  // not take it out again.
  if (data->m_equipment) base::Cast<AvatarItem>(item)->InitEquip(*game, data->m_equipment);
  // Sent without comparing revisions, unlike the branch for known items, since a new avatar has
  // not had its properties from the server yet.
  Operations::GetProperties::SendRequest(*game, *item);
}

// The event is looked up among avatars only, so a move with the id of a weapon or bullet has no
// effect.
void Connected::OnEventItemMoved(const base::Ptr<MMO::Common::ItemMoved>& data) {
  if (auto item = FindAvatar(data->m_itemId)) item->Move(data);
}

void Connected::OnEventItemLookToPoint(const base::Ptr<MMO::Common::ItemLookToPoint>& data) {
  if (auto item = FindItem(data->m_itemType, data->m_itemId))
    item->LookTo(engine::Vector3(data->m_fTargetX, data->m_fTargetY, data->m_fTargetZ));
}

// The new state goes first and the old one second; both have the same type, so a swap would
// compile.
void Connected::OnEventItemChangeState(const base::Ptr<MMO::Common::ItemChangeState>& data) {
  if (auto item = FindItem(data->m_itemType, data->m_itemId))
    item->OnChangeState(static_cast<MMO::Common::EItemStates>(data->m_iNewState),
                        static_cast<MMO::Common::EItemStates>(data->m_iOldState));
}

void Connected::OnEventItemTeleport(const base::Ptr<MMO::Common::ItemTeleport>& data) {
  if (auto item = FindItem(data->m_itemType, data->m_itemId))
    item->Teleport(engine::Vector3(data->m_fTargetX, data->m_fTargetY, data->m_fTargetZ),
                   data->m_fRotation);
}

// Hands over the properties together with their revision. That revision matters later, when a new
// subscription compares it to decide whether to ask again.
void Connected::OnEventItemProperties(const base::Ptr<MMO::Common::ItemProperties>& data) {
  if (auto item = FindItem(data->m_itemType, data->m_itemId))
    item->OnSetPropertiesFromSv(data->m_properties->ToHashtable(), data->m_revisionId);
}

// Carries new values and goes to a different method of the item than the event above, so the two
// must not be merged.
void Connected::OnEventItemPropertiesChanged(
    const base::Ptr<MMO::Common::ItemPropertiesChanged>& data) {
  if (auto item = FindItem(data->m_itemType, data->m_itemId))
    item->OnChangePropertiesFromSv(data->m_newValues->ToHashtable(), data->m_revisionId);
}

// The four scene events are not matched to an item here; the scene that is active on arrival gets
// the whole record.
void Connected::OnEventSceneObjectReplication(
    const base::Ptr<MMO::Common::SceneObjectReplication>& data) {
  Game()->ActiveScene().OnReplicationEvent(*data);
}

void Connected::OnEventSceneObjectEvent(const base::Ptr<MMO::Common::SceneObjectEvent>& data) {
  Game()->ActiveScene().OnSceneObjectEvent(*data);
}

void Connected::OnEventCreateInteractor(const base::Ptr<MMO::Common::CreateInteractor>& data) {
  Game()->ActiveScene().OnCreateInteractor(*data);
}

void Connected::OnEventDestroyInteractor(const base::Ptr<MMO::Common::DestroyInteractor>& data) {
  Game()->ActiveScene().OnDestroyInteractor(*data);
}

void Connected::OnEventGameEnd(const base::Ptr<MMO::Common::GameEnd>& data) {
  Game()->OnGameEnd(data);
}

void Connected::OnEventSv2Cl_ShowEmoji(const base::Ptr<MMO::Common::Sv2Cl_ShowEmoji>& data) {
  if (auto item = FindAvatar(data->m_itemId)) item->OnShowEmoji(data->m_emoji);
}

// Raises the avatar's onJump directly and changes nothing else in this method.
void Connected::OnEvent_ItemJump(const base::Ptr<MMO::Common::ItemJump>& data) {
  if (auto item = FindAvatar(data->m_itemId)) item->onJump();
}

void Connected::OnEvent_PlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data) {
  Game()->OnPlayerGameResult(data);
}

void Connected::OnEvent_ItemChangeWeaponInSlot(
    const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>& data) {
  if (auto item = FindAvatar(data->m_itemId)) item->ChangeWeaponInSlot(data);
}

void Connected::OnEvent_ItemWeaponChangeState(
    const base::Ptr<MMO::Common::ItemWeaponChangeState>& data) {
  if (auto item = FindAvatar(data->m_itemId)) item->ChangeWeaponState(data);
}

void Connected::OnEvent_Sv2Cl_DamageInfo(const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) {
  Game()->OnPlayerDamageInfo(data);
}

// This record names its id field itemId, without the m_ prefix the others use.
void Connected::OnEvent_Sv2Cl_AiChangeState(
    const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& data) {
  if (auto item = FindAvatar(data->itemId)) item->OnAiChangeState(data);
}

}  // namespace GameStates
