/*
 * Builds the battle client's requests and handles their answers. Each SendRequest creates a
 * handler bound to the given client, fills the handler's request and passes it on through Send,
 * which returns the same handler to the caller. OnStart is the answer side: it reads the response
 * where there is something to read and turns it into a result code. Move and LookToPoint go out as
 * unreliable, the other operations as reliable. State outside the handlers is changed in two
 * places: entering the world fills the client's world data, and Move keeps the client's count of
 * unanswered moves.
 */
#include "client/BattleOperations.h"

#include "base/Failure.h"
#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/Time.h"

namespace Operations {

using MMO::Common::EOpRet;
using MMO::Common::EType;

namespace {

// Converts an engine vector into a newly allocated protocol vector, so the request holds its own
// copy and the caller's vector may change afterwards.
base::Ptr<Mathv::Vec3> NewVec3(const engine::Vector3& v) {
  return base::New<Mathv::Vec3>(v.x, v.y, v.z);
}

// Hands the filled request to the battle client and returns the handler either way.
template <class H>
base::Ptr<H> Send(NetGame& game, EType code, base::Ptr<H> handler, FinishCallback callback,
                  bool reliable) {
  // The handler is passed without a move because it is still needed for the return value, while
  // the callback is given up here. The request must be completely filled before this point.
  game.RequestOperation(code, handler, std::move(callback), reliable);
  return handler;
}

}  // namespace

// Creates the empty request and response along with the handler, which is why the SendRequest
// methods can write to Request() straight away. shared_from_this needs the client to be owned by a
// shared pointer already, so requests can't be sent from the constructor of NetGame or for a
// client on the stack.
template <class Op>
BattleHandler<Op>::BattleHandler(NetGame& game)
    : MMO::Common::ClBaseOperationHandler<typename Op::Request, typename Op::Response>(
          base::New<typename Op::Request>(), base::New<typename Op::Response>()),
      m_game(base::Ptr<NetGame>(game.shared_from_this())) {}

// Gives the client that sent this request. An answer can be handled after that client has been
// destroyed, so the reference is checked at each use, and a missing client ends in NullReference
// instead of a null pointer being passed on.
template <class Op>
base::Ptr<NetGame> BattleHandler<Op>::Game() const {
  auto game = m_game.Obj();
  if (!game) throw base::NullReference("The request's battle client has gone");
  return game;
}

// ---- EnterToWorld ----

EOpRet EnterToWorld::Handler::OnStart() {
  auto game = Game();
  const auto& r = *m_response;
  // Taken by reference, so the setters below write into the client's own world data and not into a
  // copy.
  auto& world = game->WorldData();
  world.SetName(r.m_strWorldName);
  world.SetTileDimensions({r.m_fTileDimensionsX, r.m_fTileDimensionsY, r.m_fTileDimensionsZ});
  world.SetTopLeftCorner({r.m_fTopLeftX, r.m_fTopLeftY, r.m_fTopLeftZ});
  world.SetBottomRightCorner({r.m_fBottomRightX, r.m_fBottomRightY, r.m_fBottomRightZ});
  // Called after the world's name, tile size and corners are set, so that whatever the client does
  // on entering can already rely on them. Moving this call up would let it run with the previous
  // world data.
  game->OnEnterToWorld(r.m_itemId, engine::Vector3(r.m_fPositionX, r.m_fPositionY, r.m_fPositionZ),
                       r.m_rotate, r.m_equip);
  return EOpRet::SUCCESS;
}

// The account id and the token are the whole request; position, rotation and equipment come back
// in the response and are read in OnStart.
base::Ptr<EnterToWorld::Handler> EnterToWorld::SendRequest(NetGame& game, int32_t iAccountId,
                                                           const base::NullableString& strToken,
                                                           FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_iAccountId = iAccountId;
  handler->Request()->m_strToken = strToken;
  return Send(game, EType::EnterToWorld, handler, std::move(callback), true);
}

// ---- Move ----

EOpRet Move::Handler::OnStart() {
  // Uses the current battle client and not the one that sent the request, because SendRequest
  // raises the counter on the current client too. Both sides must go on using the same object, or
  // the count would never return to zero.
  auto game = NetGame::Instance();
  if (!game) throw base::NullReference("There is no battle client");
  // One answer clears the whole count, not just its own request. After three moves without an
  // answer the count is 3, and the next answer sets it to 0, whichever of the three it belongs to.
  game->LostMoveFrame = 0;
  game->MoveSuccessTime = engine::Time::time();
  return EOpRet::SUCCESS;
}

// Sent as unreliable, so single moves may be lost. LostMoveFrame makes that visible: each call
// adds one and each handled answer resets it, so a growing number means that moves go out and
// nothing comes back.
base::Ptr<Move::Handler> Move::SendRequest(NetGame& game, float dt, const engine::Vector3& pos,
                                           uint8_t flags, FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_dt = dt;
  handler->Request()->m_pos = NewVec3(pos);
  handler->Request()->m_flags = flags;
  Send(game, EType::Move, handler, std::move(callback), false);
  auto current = NetGame::Instance();
  if (!current) throw base::NullReference("There is no battle client");
  current->LostMoveFrame += 1;
  return handler;
}

// ---- LookToPoint ----

EOpRet LookToPoint::Handler::OnStart() {
  // The response isn't read: an answer that gets this far counts as success.
  return EOpRet::SUCCESS;
}

// Sends the point the item looks at as three plain floats, without allocating a vector as Move
// does. It is unreliable like Move, but no count of unanswered requests is kept.
base::Ptr<LookToPoint::Handler> LookToPoint::SendRequest(NetGame& game, const Item& item,
                                                         const engine::Vector3& vTarget,
                                                         FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  auto& r = *handler->Request();
  r.m_itemId = item.Id();
  r.m_itemType = static_cast<uint8_t>(item.Type());
  r.m_fTargetPosX = vTarget.x;
  r.m_fTargetPosY = vTarget.y;
  r.m_fTargetPosZ = vTarget.z;
  return Send(game, EType::LookToPoint, handler, std::move(callback), false);
}

// ---- TryAttack ----

EOpRet TryAttack::Handler::OnStart() {
  // The server's verdict becomes the result code, so a refused attack is reported as FAULED even
  // though the request itself was answered.
  return m_response->m_bSuccess ? EOpRet::SUCCESS : EOpRet::FAULED;
}

// The item is identified by id and type together. The list of hits is taken by value and moved
// into the request, so a caller that has no more use for its list can move it in too.
base::Ptr<TryAttack::Handler> TryAttack::SendRequest(NetGame& game, const Item& item,
                                                     int32_t iWeaponId, int32_t weaponSlotId,
                                                     const engine::Vector3& vFrom,
                                                     const engine::Vector3& vDir,
                                                     MMO::Common::NetList<base::Ptr<HitInfo>> hits,
                                                     int32_t spendingBullets,
                                                     FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  auto& r = *handler->Request();
  r.m_itemId = item.Id();
  r.m_itemType = static_cast<uint8_t>(item.Type());
  // Weapon and slot ids are narrowed to 16 bits, so they must lie between 0 and 65535. A -1
  // meaning no weapon would go out as 65535.
  r.m_iWeaponId = static_cast<uint16_t>(iWeaponId);
  r.m_iSlotId = static_cast<uint16_t>(weaponSlotId);
  r.m_fSpawnPosX = vFrom.x;
  r.m_fSpawnPosY = vFrom.y;
  r.m_fSpawnPosZ = vFrom.z;
  r.m_fSpawnDirX = vDir.x;
  r.m_fSpawnDirY = vDir.y;
  r.m_fSpawnDirZ = vDir.z;
  r.m_hits = std::move(hits);
  // One byte on the wire: the count must be between 0 and 255, since 300 would go out as 44.
  r.m_spendingBullets = static_cast<uint8_t>(spendingBullets);
  return Send(game, EType::TryAttack, handler, std::move(callback), true);
}

// ---- CreateExplosion ----

EOpRet CreateExplosion::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// Only the item's id is sent here, without the type that LookToPoint and TryAttack add. Bullet,
// target and weapon are passed on unchanged as 32-bit ids, so no range has to be kept.
base::Ptr<CreateExplosion::Handler> CreateExplosion::SendRequest(NetGame& game, const Item& item,
                                                                 const engine::Vector3& vPos,
                                                                 int32_t bulletId, int32_t targetId,
                                                                 int32_t weaponId,
                                                                 FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  auto& r = *handler->Request();
  r.m_itemId = item.Id();
  r.m_fPosX = vPos.x;
  r.m_fPosY = vPos.y;
  r.m_fPosZ = vPos.z;
  r.m_bulletItemId = bulletId;
  r.m_targetItemId = targetId;
  r.m_weaponDbId = weaponId;
  return Send(game, EType::CreateExplosion, handler, std::move(callback), true);
}

// ---- GetProperties ----

EOpRet GetProperties::Handler::OnStart() {
  // The received properties aren't applied here, so success says only that an answer came.
  return EOpRet::SUCCESS;
}

base::Ptr<GetProperties::Handler> GetProperties::SendRequest(NetGame& game, const Item& item,
                                                             FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  auto& r = *handler->Request();
  r.m_itemId = item.Id();
  r.m_itemType = static_cast<uint8_t>(item.Type());
  // Read from the item at the moment of sending. If the item's revision changes before the answer
  // comes, the request still carries the older number.
  r.m_revision = item.PropertyRevision();
  return Send(game, EType::GetProperties, handler, std::move(callback), true);
}

// ---- TryPickUp ----

EOpRet TryPickUp::Handler::OnStart() {
  // As with TryAttack, a refusal by the server becomes FAULED and not SUCCESS.
  return m_response->m_bSuccess ? EOpRet::SUCCESS : EOpRet::FAULED;
}

// The order of the two items matters: `who` picks up and is sent with id and type, `what` is the
// thing picked up and is sent by id alone. Both are Item references, so the compiler won't notice
// if they are swapped.
base::Ptr<TryPickUp::Handler> TryPickUp::SendRequest(NetGame& game, const Item& who,
                                                     const Item& what, uint16_t slotId,
                                                     FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  auto& r = *handler->Request();
  r.m_itemId = who.Id();
  r.m_itemType = static_cast<uint8_t>(who.Type());
  r.m_weaponItemId = what.Id();
  r.m_weaponSlotId = slotId;
  return Send(game, EType::TryPickUp, handler, std::move(callback), true);
}

// ---- Cl2Sv_AiRequest ----

EOpRet Cl2Sv_AiRequest::Handler::OnStart() {
  // The item is looked up and nothing is done with it.
  base::Ptr<Item> item;
  // Even with the result unused, Game() throws NullReference when the client has gone, so this
  // line can still keep the handler from reaching SUCCESS.
  Game()->TryGetItem(MMO::Common::EItemType::Avatar, m_request->m_itemId, item);
  return EOpRet::SUCCESS;
}

// The position and the target are always sent as newly created vectors, while the path is
// optional. The path is only read during the call, so the caller keeps ownership and may free it
// afterwards.
base::Ptr<Cl2Sv_AiRequest::Handler> Cl2Sv_AiRequest::SendRequest(
    NetGame& game, const Item& item, const engine::Vector3& clPos, EAiReqType type,
    int32_t messageId, const engine::Vector3& target, int32_t targetItemId,
    const std::vector<engine::Vector3>* path, FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  auto& r = *handler->Request();
  r.m_itemId = item.Id();
  r.m_clPos = NewVec3(clPos);
  r.m_type = static_cast<uint8_t>(type);
  r.m_messageId = messageId;
  r.m_target = NewVec3(target);
  r.m_targetItemId = targetItemId;
  // No path and an empty path are different requests: a null pointer leaves the list null, while
  // an empty vector sends a list with no points. A path of three points gives a list of three new
  // vectors in the same order.
  if (path) {
    r.m_path = MMO::Common::NewList<base::Ptr<Mathv::Vec3>>();
    for (const auto& point : *path) r.m_path->push_back(NewVec3(point));
  } else {
    r.m_path = nullptr;
  }
  return Send(game, EType::Cl2Sv_AiRequest, handler, std::move(callback), true);
}

// ---- Cl2Sv_EquipWeapon ----

EOpRet Cl2Sv_EquipWeapon::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// Names the weapon and the slot but no item, unlike the attack and pick-up requests. Success in
// OnStart doesn't depend on anything in the response.
base::Ptr<Cl2Sv_EquipWeapon::Handler> Cl2Sv_EquipWeapon::SendRequest(NetGame& game,
                                                                     int32_t weaponId,
                                                                     int32_t slotId,
                                                                     FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_weaponId = weaponId;
  handler->Request()->m_slotId = slotId;
  return Send(game, EType::Cl2Sv_EquipWeapon, handler, std::move(callback), true);
}

// ---- Cl2Sv_ChangeWeaponState ----

EOpRet Cl2Sv_ChangeWeaponState::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// The slot is already a byte in the parameter list, so a wider slot number is narrowed at the call
// and not in this body. The state is cast to a byte for the wire, so its enum values must stay
// within 0 to 255.
base::Ptr<Cl2Sv_ChangeWeaponState::Handler> Cl2Sv_ChangeWeaponState::SendRequest(
    NetGame& game, int32_t weaponId, uint8_t slotId, MMO::Common::EWeaponState state,
    FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_weaponId = weaponId;
  handler->Request()->m_slotId = slotId;
  handler->Request()->m_state = static_cast<uint8_t>(state);
  return Send(game, EType::Cl2Sv_ChangeWeaponState, handler, std::move(callback), true);
}

// ---- Cl2Sv_TryChangeVehicle ----

EOpRet Cl2Sv_TryChangeVehicle::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// Nothing changes on the client when this is sent or answered here; a caller that has to react to
// the answer does so through its callback.
base::Ptr<Cl2Sv_TryChangeVehicle::Handler> Cl2Sv_TryChangeVehicle::SendRequest(
    NetGame& game, int32_t vehicleId, FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_vehicleId = vehicleId;
  return Send(game, EType::Cl2Sv_TryChangeVehicle, handler, std::move(callback), true);
}

// ---- Cl2Sv_TrySpawn ----

EOpRet Cl2Sv_TrySpawn::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// There are no fields to fill, so the handler is created directly in the call. The request object
// still exists, made by the handler's constructor.
base::Ptr<Cl2Sv_TrySpawn::Handler> Cl2Sv_TrySpawn::SendRequest(NetGame& game,
                                                               FinishCallback callback) {
  return Send(game, EType::Cl2Sv_TrySpawn, base::New<Handler>(game), std::move(callback), true);
}

// ---- Cl2Sv_SendEmojiMessage ----

EOpRet Cl2Sv_SendEmojiMessage::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// The emoji is passed on as a string without any check of its content or length.
base::Ptr<Cl2Sv_SendEmojiMessage::Handler> Cl2Sv_SendEmojiMessage::SendRequest(
    NetGame& game, const base::NullableString& emoji, FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_emoji = emoji;
  return Send(game, EType::Cl2Sv_SendEmojiMessage, handler, std::move(callback), true);
}

// ---- Cl2Sv_Jump ----

EOpRet Cl2Sv_Jump::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// Carries no data, like Cl2Sv_TrySpawn, but is sent as reliable although Move is not, so a jump
// isn't treated as replaceable by the next one.
base::Ptr<Cl2Sv_Jump::Handler> Cl2Sv_Jump::SendRequest(NetGame& game, FinishCallback callback) {
  return Send(game, EType::Cl2Sv_Jump, base::New<Handler>(game), std::move(callback), true);
}

// ---- Cl2Sv_ChangeActiveWeapon ----

EOpRet Cl2Sv_ChangeActiveWeapon::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// Only the slot is sent, not the weapon in it, in contrast to Cl2Sv_EquipWeapon and
// Cl2Sv_DropWeapon, which name both.
base::Ptr<Cl2Sv_ChangeActiveWeapon::Handler> Cl2Sv_ChangeActiveWeapon::SendRequest(
    NetGame& game, int32_t slotId, FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_slotId = slotId;
  return Send(game, EType::Cl2Sv_ChangeActiveWeapon, handler, std::move(callback), true);
}

// ---- Cl2Sv_SendGameRulesEvent ----

EOpRet Cl2Sv_SendGameRulesEvent::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// The meaning of the parameters depends on the event id, and neither is checked here. The map is
// taken by value and moved into the request.
base::Ptr<Cl2Sv_SendGameRulesEvent::Handler> Cl2Sv_SendGameRulesEvent::SendRequest(
    NetGame& game, int32_t eventId, MMO::Common::NetMap<std::string, base::NullableString> param,
    FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_eventId = eventId;
  handler->Request()->m_params = std::move(param);
  return Send(game, EType::Cl2Sv_SendGameRulesEvent, handler, std::move(callback), true);
}

// ---- Cl2Sv_DropWeapon ----

EOpRet Cl2Sv_DropWeapon::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// Weapon and slot are sent as a pair, and nothing is removed locally at this point.
base::Ptr<Cl2Sv_DropWeapon::Handler> Cl2Sv_DropWeapon::SendRequest(NetGame& game, int32_t weaponId,
                                                                   int32_t slotId,
                                                                   FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_weaponId = weaponId;
  handler->Request()->m_slotId = slotId;
  return Send(game, EType::Cl2Sv_DropWeapon, handler, std::move(callback), true);
}

// ---- Cl2Sv_TrySelectSpawnPoint ----

EOpRet Cl2Sv_TrySelectSpawnPoint::Handler::OnStart() {
  return EOpRet::SUCCESS;
}

// The point's id travels in the field m_spawnId. It is a separate request from Cl2Sv_TrySpawn,
// which carries no point of its own.
base::Ptr<Cl2Sv_TrySelectSpawnPoint::Handler> Cl2Sv_TrySelectSpawnPoint::SendRequest(
    NetGame& game, int32_t pointId, FinishCallback callback) {
  auto handler = base::New<Handler>(game);
  handler->Request()->m_spawnId = pointId;
  return Send(game, EType::Cl2Sv_TrySelectSpawnPoint, handler, std::move(callback), true);
}

// Each call creates a new set of 18 operations, default constructed and not tied to a client; the
// client comes in later, when SendRequest builds a handler. A new battle operation has to be added
// to this list as well as getting its SendRequest and OnStart above, or it will be absent from the
// set the caller receives.
std::vector<base::Ptr<MMO::Common::IOperation>> MakeBattleOperations() {
  return {
      base::New<EnterToWorld>(),
      base::New<Move>(),
      base::New<LookToPoint>(),
      base::New<TryAttack>(),
      base::New<CreateExplosion>(),
      base::New<GetProperties>(),
      base::New<TryPickUp>(),
      base::New<Cl2Sv_AiRequest>(),
      base::New<Cl2Sv_EquipWeapon>(),
      base::New<Cl2Sv_ChangeWeaponState>(),
      base::New<Cl2Sv_TryChangeVehicle>(),
      base::New<Cl2Sv_TrySpawn>(),
      base::New<Cl2Sv_SendEmojiMessage>(),
      base::New<Cl2Sv_Jump>(),
      base::New<Cl2Sv_ChangeActiveWeapon>(),
      base::New<Cl2Sv_SendGameRulesEvent>(),
      base::New<Cl2Sv_DropWeapon>(),
      base::New<Cl2Sv_TrySelectSpawnPoint>(),
  };
}

}  // namespace Operations
