/*
 * Plays the server side of a battle match. CreatePeer gives each connection a session with the
 * operation table, and a request then runs its handler, which typically takes the world's lock,
 * finds the session's own avatar, changes the shared world and broadcasts the change. EnterToWorld
 * has to come first: until it has stored an avatar id in the session, most handlers answer FAULED.
 * Damage turns hits into kills, scores and respawns, and EndMatch hands out the results and resets
 * the same world for the next match.
 */
#include "tools/standin/BattleStandin.h"

#include <algorithm>
#include <limits>

#include "base/Enum.h"
#include "protocol/WorldRules.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/events/SceneEvents.h"
#include "protocol/ops/BattleOps.h"
#include "staticdb/WeaponEnums.h"
#include "tools/standin/BattleBots.h"
#include "tools/standin/BattleScores.h"

namespace standin {

using ::Mathv::Vec3;
using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Network::Delivery;
using MMO::Network::InitRequest;
namespace Ops = MMO::Common;
using Rules = World::Rules::Base;

namespace {

// Item kinds in the one-byte form that the requests and events carry.
constexpr auto kAvatar = static_cast<uint8_t>(EItemType::Avatar);
constexpr auto kBullet = static_cast<uint8_t>(EItemType::Bullet);
constexpr auto kWeapon = static_cast<uint8_t>(EItemType::Weapon);
// Only told to the clients as a rules property; Damage brings a dead avatar back at once.
constexpr float kSpawnDelaySeconds = 3;
constexpr int32_t kGoldsPerKill = 10;
constexpr int32_t kXpPerKill = 20;
constexpr int32_t kXpPerMatch = 10;
// The weapon a slot holds until a real one is picked up; it cannot be dropped.
constexpr int32_t kPlaceholderWeaponId = 1;

// Value is read only when the text is not null; a null one becomes an empty string.
std::string TextOf(const base::NullableString& text) {
  return text.IsNull() ? std::string() : std::string(text.Value());
}

// A database cell can be absent in two ways, as a missing cell or as one holding null, and both
// give `otherwise`.
template <class C>
int32_t IntOr(const C& cell, int32_t otherwise) {
  return cell && !cell->IsNull() ? cell->Value() : otherwise;
}

// shared_from_this works only on a session already owned by a shared pointer, which CreatePeer
// ensures by building it with make_shared.
std::shared_ptr<BattleSession> SharedOf(BattleSession& session) {
  return std::static_pointer_cast<BattleSession>(session.shared_from_this());
}

// The avatar of the session's player, or null before it entered the world (under the lock).
BattleAvatar* OwnAvatar(BattleSession& session) {
  // Id 0 stands for "not in the world": it is the value before entry, and OnDisconnect puts it
  // back. The pointer leads into the world's avatar map, so it must not be kept after the lock is
  // released.
  return session.AvatarId() ? session.World().Avatar(session.AvatarId()) : nullptr;
}

// An unknown id gives a null row, so callers test the pointer before they read a column.
template <class R>
base::Ptr<R> RowOf(const StaticData::Table<R>& table, int64_t id) {
  base::Ptr<R> row;
  table.TryGetValue(id, row);
  return row;
}

// The result is the same info object that the equipment holds, not a copy: OnTryAttack and
// OnChangeWeaponState change the avatar's ammunition through it. It is null when the slot is
// empty.
base::Ptr<Ops::ItemEquipmentSlotInfo> SlotOf(BattleAvatar& avatar, int32_t slot) {
  base::Ptr<Ops::ItemEquipmentSlotInfo> info;
  avatar.equipment.TryGetValue(slot, info);
  return info;
}

// ---- The operation handlers, one per row ----

EOpRet OnEnterToWorld(BattleSession& session, const Ops::EnterToWorld::Request& request,
                      Ops::EnterToWorld::Response& response) {
  auto& world = session.World();
  auto lock = world.Lock();
  // A session enters once. A second entry would overwrite the session's avatar id and leave the
  // first avatar in the match with nobody to move or remove it.
  if (session.AvatarId() != 0) return EOpRet::FAULED;
  const auto loadout = world.TicketBook().Redeem(request.m_iAccountId, TextOf(request.m_strToken));
  if (!loadout) {
    world.Log().Warn("EnterToWorld refused account:" + std::to_string(request.m_iAccountId));
    return EOpRet::FAULED;
  }
  BattleAvatar avatar;
  avatar.itemId = world.NextItemId();
  avatar.accountId = request.m_iAccountId;
  avatar.name = loadout->userName;
  avatar.vehicleId = loadout->vehicleId;
  avatar.hp = BattleWorld::kMaxHp;
  avatar.equipment = world.EquipmentOf(*loadout);
  // The avatar refers to its session weakly, so it does not keep a closed connection alive.
  // Dummies leave this field empty, which is how Players and EndMatch tell them from real players.
  avatar.session = SharedOf(session);
  // AddAvatar chooses the team and the position and the local avatar is moved from, so the answer
  // below has to be filled from `entered`.
  const auto& entered = world.AddAvatar(std::move(avatar));
  session.SetAvatarId(entered.itemId);

  response.m_itemId = entered.itemId;
  response.m_fPositionX = entered.position.x;
  response.m_fPositionY = entered.position.y;
  response.m_fPositionZ = entered.position.z;
  response.m_rotate = entered.rotation;
  response.m_strWorldName = world.Settings().worldName;
  response.m_fBottomRightX = -100000;
  response.m_fBottomRightY = 100000;
  response.m_fBottomRightZ = -100000;
  response.m_fTopLeftX = 100000;
  response.m_fTopLeftY = -100000;
  response.m_fTopLeftZ = 100000;
  response.m_fTileDimensionsX = 20;
  response.m_fTileDimensionsY = 20;
  response.m_fTileDimensionsZ = 20;
  response.m_equip = base::New<MMO::Common::EquipmentReplication>(entered.equipment);
  world.Log().Info("EnterToWorld account:" + std::to_string(entered.accountId) +
                   " avatar:" + std::to_string(entered.itemId));
  // Start puts the match clock's callback here. It runs with the world's lock held, when the new
  // avatar is already in the match.
  if (world.onWorldEntered) world.onWorldEntered();

  // After the answer: the avatars already there to the newcomer, the newcomer to the others, and
  // the rule object's state.
  session.AfterResponse([&session] {
    // This runs after the handler has returned and its lock is gone, so it locks again and looks
    // the avatar up anew; the player may have left in the meantime.
    auto& world = session.World();
    auto lock = world.Lock();
    const auto* own = OwnAvatar(session);
    if (!own) return;
    for (const auto* other : world.Avatars())
      if (other->itemId != own->itemId) session.SendEvent(world.SubscribedOf(*other));
    // The newcomer is left out because it learned its own item id and position from the answer.
    world.Broadcast(world.SubscribedOf(*own), &session);
    world.SendRulesState(&session);
    SendTeamScores(world, &session);
  });
  return EOpRet::SUCCESS;
}

EOpRet OnMove(BattleSession& session, const Ops::Move::Request& request, Ops::Move::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  const int32_t id = session.CurrentRequestId();
  // Request ids must rise. If move 8 was handled and move 7 comes late, or 8 comes twice, the
  // request is answered with SUCCESS but dropped, so the avatar does not jump back to an older
  // place.
  if (id <= avatar->lastMoveId) return EOpRet::SUCCESS;
  avatar->lastMoveId = id;
  // A move without a position keeps the old one, and the event below still goes out with it.
  if (request.m_pos) avatar->position = *request.m_pos;
  Ops::ItemMoved moved;
  moved.m_itemId = avatar->itemId;
  moved.m_position = base::New<Vec3>(avatar->position);
  moved.m_dt = request.m_dt;
  world.Broadcast(moved, &session, Delivery::Sequenced);
  return EOpRet::SUCCESS;
}

// The look point is passed on and not stored, so a player who enters later does not learn it until
// the next look request.
EOpRet OnLookToPoint(BattleSession& session, const Ops::LookToPoint::Request& request,
                     Ops::LookToPoint::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  Ops::ItemLookToPoint look;
  look.m_itemId = avatar->itemId;
  look.m_itemType = kAvatar;
  look.m_fTargetX = request.m_fTargetPosX;
  look.m_fTargetY = request.m_fTargetPosY;
  look.m_fTargetZ = request.m_fTargetPosZ;
  world.Broadcast(look, &session, Delivery::Sequenced);
  return EOpRet::SUCCESS;
}

// Checks that the named slot holds the named weapon, then that the magazine holds enough bullets,
// and then either damages the hits in the request or launches a projectile. A refused shot is
// still answered with SUCCESS, with m_bSuccess false; FAULED is kept for a session without an
// avatar.
EOpRet OnTryAttack(BattleSession& session, const Ops::TryAttack::Request& request,
                   Ops::TryAttack::Response& response) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  // Recorded before the checks, so the list also holds shots that are refused below.
  if (world.Settings().recordWeaponRequests) world.attackRequests.push_back(request);
  const int32_t weaponId = request.m_iWeaponId;
  const auto slot = SlotOf(*avatar, request.m_iSlotId);
  const auto weapon = RowOf(*world.Data().weapon, weaponId);
  if (!slot || slot->m_weaponId != weaponId || !weapon) {
    response.m_bSuccess = false;
    return EOpRet::SUCCESS;
  }
  // Weapons without a magazine (melee) never run dry.
  if (IntOr(weapon->bullets_count, -1) >= 0 && slot->m_params) {
    // With 5 bullets in the magazine, a shot spending 6 is refused and takes nothing, while one
    // spending 2 leaves 3.
    if (slot->m_params->m_armoredBullets < request.m_spendingBullets) {
      response.m_bSuccess = false;
      return EOpRet::SUCCESS;
    }
    slot->m_params->m_armoredBullets -= request.m_spendingBullets;
  }
  response.m_bSuccess = true;
  // The counts are read after the subtraction, so the client gets what is left. A slot without
  // parameters leaves the answer's fields as they were.
  if (slot->m_params) {
    response.m_bulletsCount = static_cast<int16_t>(slot->m_params->m_armoredBullets);
    response.m_storateBulletsCount = static_cast<int16_t>(slot->m_params->m_storageBullets);
  }
  const int32_t casterId = avatar->itemId;
  // A request with hits is settled at once and makes no bullet item.
  if (request.m_hits && !request.m_hits->empty()) {
    for (const auto& hit : *request.m_hits) {
      // Empty entries and hits on the shooter itself are skipped, and an id that is no avatar of
      // the match does nothing. Each remaining hit takes the weapon's full damage, so two hits on
      // one avatar count twice.
      if (!hit || hit->m_itemId == casterId) continue;
      if (auto* target = world.Avatar(hit->m_itemId))
        world.Damage(casterId, *target, world.DamageOf(weaponId), weaponId, hit->m_chunkId);
    }
    return EOpRet::SUCCESS;
  }
  // A projectile: a bullet item that every client flies; the shooter's client reports where it
  // exploded.
  const auto bullet = RowOf(*world.Data().bullet, IntOr(weapon->bullet_id, -1));
  using MMO::DbProxy::StaticData::EBulletType;
  // A ray weapon, or one without a bullet row, flies nothing: without hits the shot is simply a
  // miss, and its bullets stay spent.
  if (!bullet || IntOr(bullet->bullet_type_id, 0) == static_cast<int32_t>(EBulletType::RAY))
    return EOpRet::SUCCESS;
  const int32_t bulletId = world.NextItemId();
  // The shooter and the weapon are kept because the explosion request comes later:
  // OnCreateExplosion checks the first and works out the damage from the second.
  world.bullets[bulletId] = {casterId, weaponId};
  Ops::ItemSubscribed item;
  item.m_itemId = bulletId;
  item.m_itemType = kBullet;
  item.m_positionX = request.m_fSpawnPosX;
  item.m_positionY = request.m_fSpawnPosY;
  item.m_positionZ = request.m_fSpawnPosZ;
  item.m_propertiesRevision = -1;
  item.m_avatarsItemId = casterId;
  item.m_replication = base::New<Ops::ItemReplicationSnapshot>();
  // The snapshot names the bullet's database row; the item id is the subscription's.
  item.m_replication->m_id = IntOr(bullet->id, -1);
  item.m_replication->m_casterId = casterId;
  item.m_replication->m_targetId = -1;
  item.m_replication->m_weaponId = weaponId;
  item.m_replication->m_slotId = request.m_iSlotId;
  item.m_replication->m_forward =
      base::New<Vec3>(request.m_fSpawnDirX, request.m_fSpawnDirY, request.m_fSpawnDirZ);
  world.Broadcast(item);
  world.Log().Info("Bullet:" + std::to_string(bulletId) + " caster:" + std::to_string(casterId) +
                   " weapon:" + std::to_string(weaponId));
  return EOpRet::SUCCESS;
}

// Second half of a projectile shot: OnTryAttack made the bullet, and this ends it and damages the
// target named in the request.
EOpRet OnCreateExplosion(BattleSession& session, const Ops::CreateExplosion::Request& request,
                         Ops::CreateExplosion::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  const auto bullet = world.bullets.find(request.m_bulletItemId);
  // Only the shooter ends its bullet; a bullet already gone is answered all the same.
  if (bullet == world.bullets.end() || bullet->second.first != avatar->itemId)
    return EOpRet::SUCCESS;
  // Read before the erase, which invalidates the iterator.
  const int32_t weaponId = bullet->second.second;
  // The bullet is gone before the damage is dealt, so a repeated report of the same explosion
  // finds no bullet and cannot hit twice.
  world.bullets.erase(bullet);
  Ops::ItemDestroyed destroyed;
  destroyed.m_itemId = request.m_bulletItemId;
  destroyed.m_itemType = kBullet;
  world.Broadcast(destroyed);
  // An explosion that names no avatar, or the shooter itself, only removes the bullet.
  if (auto* target = world.Avatar(request.m_targetItemId);
      target && target->itemId != avatar->itemId)
    world.Damage(avatar->itemId, *target, world.DamageOf(weaponId), weaponId, 0);
  return EOpRet::SUCCESS;
}

EOpRet OnGetProperties(BattleSession& session, const Ops::GetProperties::Request& request,
                       Ops::GetProperties::Response& response) {
  auto& world = session.World();
  auto lock = world.Lock();
  // Only avatars have properties here; a bullet, a dropped weapon or an unknown id is answered
  // with m_bSuccess false and no event follows.
  const auto* avatar = request.m_itemType == kAvatar ? world.Avatar(request.m_itemId) : nullptr;
  response.m_bSuccess = avatar != nullptr;
  if (!avatar) return EOpRet::SUCCESS;
  // The values are copied out under the lock, so the callback can send them later without taking
  // it and without touching the avatar, which may be gone by then.
  auto properties = std::make_shared<Ops::ItemProperties>(world.PropertiesOf(*avatar));
  // The properties follow the answer.
  session.AfterResponse([&session, properties] {
    session.SendEvent(*properties);
    session.Log().Info("ItemProperties item:" + std::to_string(properties->m_itemId) +
                       " revision:" + std::to_string(properties->m_revisionId));
  });
  return EOpRet::SUCCESS;
}

EOpRet OnTryPickUp(BattleSession& session, const Ops::TryPickUp::Request& request,
                   Ops::TryPickUp::Response& response) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  const auto dropped = world.droppedWeapons.find(request.m_weaponItemId);
  response.m_bSuccess = dropped != world.droppedWeapons.end();
  if (!response.m_bSuccess) return EOpRet::SUCCESS;
  const int32_t weaponId = dropped->second;
  // Look-up and erase happen under one lock, so when two players reach for the same weapon, the
  // first gets it and the second is answered with m_bSuccess false.
  world.droppedWeapons.erase(dropped);
  Ops::ItemDestroyed destroyed;
  destroyed.m_itemId = request.m_weaponItemId;
  destroyed.m_itemType = kWeapon;
  world.Broadcast(destroyed);
  // A dropped weapon is remembered only by its id. A loadout of this one weapon goes through
  // EquipmentOf to build a complete slot, which therefore comes with a full magazine and storage
  // from the database.
  Loadout one;
  one.weapons.emplace_back(static_cast<uint8_t>(request.m_weaponSlotId), weaponId);
  auto slot = world.EquipmentOf(one).begin()->second;
  // Replaces whatever the slot held; the old weapon is not dropped.
  avatar->equipment.Set(request.m_weaponSlotId, slot);
  Ops::ItemChangeWeaponInSlot changed;
  changed.m_itemId = avatar->itemId;
  changed.m_slot = request.m_weaponSlotId;
  changed.m_value = slot;
  world.Broadcast(changed);
  return EOpRet::SUCCESS;
}

EOpRet OnAiRequest(BattleSession& session, const Ops::Cl2Sv_AiRequest::Request& request,
                   Ops::Cl2Sv_AiRequest::Response& response) {
  {
    // The lock covers only the bots' part, since the answer is made from the request alone.
    auto lock = session.World().Lock();
    session.World().Bots().OnRequest(session, request);
  }
  // The answer repeats the client's own position, or a default vector when the request has none.
  response.m_pos = base::New<Vec3>(request.m_clPos ? *request.m_clPos : Vec3());
  return EOpRet::SUCCESS;
}

// Only confirms that the player is in the match; the active slot changes in OnChangeActiveWeapon.
EOpRet OnEquipWeapon(BattleSession& session, const Ops::Cl2Sv_EquipWeapon::Request&,
                     Ops::Cl2Sv_EquipWeapon::Response&) {
  auto lock = session.World().Lock();
  return OwnAvatar(session) ? EOpRet::SUCCESS : EOpRet::FAULED;
}

// Passes a weapon's state on to the players and, for a reload, first moves bullets from the
// storage to the magazine. The weapon must be the one in the slot, otherwise the request is
// FAULED.
EOpRet OnChangeWeaponState(BattleSession& session,
                           const Ops::Cl2Sv_ChangeWeaponState::Request& request,
                           Ops::Cl2Sv_ChangeWeaponState::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  if (world.Settings().recordWeaponRequests) world.weaponStateRequests.push_back(request);
  const auto slot = SlotOf(*avatar, request.m_slotId);
  if (!slot || slot->m_weaponId != request.m_weaponId) return EOpRet::FAULED;
  const bool reload = request.m_state == static_cast<uint8_t>(Ops::EWeaponState::RELOAD);
  const auto weapon = RowOf(*world.Data().weapon, request.m_weaponId);
  if (reload && weapon && slot->m_params) {
    auto& params = *slot->m_params;
    const int32_t magazine = std::max(0, IntOr(weapon->bullets_count, 0));
    // A reload fills only what is missing and only from what is stored. For a magazine of 30 with
    // 12 loaded, a storage of 100 gives 18 (30 and 82 afterwards), and a storage of 10 gives 10
    // (22 and 0).
    const int32_t taken = std::min(magazine - params.m_armoredBullets, params.m_storageBullets);
    // Nothing moves when the magazine is full, the storage is empty or the weapon has no magazine,
    // whose count was raised to 0 above. The state event is sent in these cases too.
    if (taken > 0) {
      params.m_armoredBullets += taken;
      params.m_storageBullets -= taken;
    }
  }
  Ops::ItemWeaponChangeState state;
  state.m_itemId = avatar->itemId;
  state.m_slot = request.m_slotId;
  state.m_state = request.m_state;
  if (slot->m_params) {
    state.m_bullets = slot->m_params->m_armoredBullets;
    state.m_bulletsInStorage = slot->m_params->m_storageBullets;
  }
  // A reload changes the player's own magazine too; firing and idling only the others' view.
  world.Broadcast(state, reload ? nullptr : &session);
  return EOpRet::SUCCESS;
}

EOpRet OnTryChangeVehicle(BattleSession& session,
                          const Ops::Cl2Sv_TryChangeVehicle::Request& request,
                          Ops::Cl2Sv_TryChangeVehicle::Response& response) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  // The only condition is that the vehicle exists in the database.
  response.m_success = world.Data().vehicle->ContainsKey(request.m_vehicleId);
  // Choosing the current vehicle again succeeds without an event, so the avatar's revision does
  // not rise for nothing.
  if (response.m_success && avatar->vehicleId != request.m_vehicleId) {
    avatar->vehicleId = request.m_vehicleId;
    world.ChangeProperties(*avatar, {{"vehicleId", request.m_vehicleId}});
  }
  return EOpRet::SUCCESS;
}

// Nothing is left to do for a spawn, because Damage has already put the avatar back with full
// health; the answer only tells whether the player has an avatar.
EOpRet OnTrySpawn(BattleSession& session, const Ops::Cl2Sv_TrySpawn::Request&,
                  Ops::Cl2Sv_TrySpawn::Response&) {
  auto lock = session.World().Lock();
  return OwnAvatar(session) ? EOpRet::SUCCESS : EOpRet::FAULED;
}

EOpRet OnSendEmojiMessage(BattleSession& session,
                          const Ops::Cl2Sv_SendEmojiMessage::Request& request,
                          Ops::Cl2Sv_SendEmojiMessage::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  Ops::Sv2Cl_ShowEmoji emoji;
  emoji.m_itemId = avatar->itemId;
  emoji.m_emoji = request.m_emoji;
  // Sent to the sender as well, unlike a move or a jump.
  world.Broadcast(emoji);
  return EOpRet::SUCCESS;
}

EOpRet OnJump(BattleSession& session, const Ops::Cl2Sv_Jump::Request&, Ops::Cl2Sv_Jump::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  Ops::ItemJump jump;
  jump.m_itemId = avatar->itemId;
  jump.m_itemType = kAvatar;
  // Nothing is stored for a jump; the avatar's position changes only through OnMove and the
  // respawn in Damage.
  world.Broadcast(jump, &session);
  return EOpRet::SUCCESS;
}

EOpRet OnChangeActiveWeapon(BattleSession& session,
                            const Ops::Cl2Sv_ChangeActiveWeapon::Request& request,
                            Ops::Cl2Sv_ChangeActiveWeapon::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  if (avatar->activeSlot != request.m_slotId) {
    avatar->activeSlot = request.m_slotId;
    // The name must be the one PropertiesOf uses for the active slot, so that this change and a
    // later full property set speak of the same value.
    world.ChangeProperties(*avatar, {{"$wpn_atv", request.m_slotId}});
  }
  return EOpRet::SUCCESS;
}

// Takes no lock, since it only logs the event and touches nothing of the world.
EOpRet OnSendGameRulesEvent(BattleSession& session,
                            const Ops::Cl2Sv_SendGameRulesEvent::Request& request,
                            Ops::Cl2Sv_SendGameRulesEvent::Response& response) {
  session.Log().Info("Rules event from a client:" + std::to_string(request.m_eventId));
  response.m_success = true;
  return EOpRet::SUCCESS;
}

// Turns an equipped weapon into an item lying at the avatar's position, in two steps for the
// clients: first the slot becomes empty, then the weapon appears under a new item id.
EOpRet OnDropWeapon(BattleSession& session, const Ops::Cl2Sv_DropWeapon::Request& request,
                    Ops::Cl2Sv_DropWeapon::Response&) {
  auto& world = session.World();
  auto lock = world.Lock();
  auto* avatar = OwnAvatar(session);
  if (!avatar) return EOpRet::FAULED;
  const auto slot = SlotOf(*avatar, request.m_slotId);
  if (!slot || slot->m_weaponId != request.m_weaponId) return EOpRet::FAULED;
  if (request.m_weaponId == kPlaceholderWeaponId) return EOpRet::FAULED;
  avatar->equipment.Remove(request.m_slotId);
  // The event carries no slot info, which is what marks the slot as empty; OnTryPickUp sends the
  // same event with the info filled.
  Ops::ItemChangeWeaponInSlot emptied;
  emptied.m_itemId = avatar->itemId;
  emptied.m_slot = request.m_slotId;
  world.Broadcast(emptied);
  const int32_t itemId = world.NextItemId();
  // Only the weapon's id is kept, so the ammunition left in the slot is lost with it.
  world.droppedWeapons[itemId] = request.m_weaponId;
  Ops::ItemSubscribed item;
  item.m_itemId = itemId;
  item.m_itemType = kWeapon;
  item.m_positionX = avatar->position.x;
  item.m_positionY = avatar->position.y;
  item.m_positionZ = avatar->position.z;
  item.m_propertiesRevision = -1;
  item.m_avatarsItemId = itemId;
  item.m_replication = base::New<Ops::ItemReplicationSnapshot>();
  item.m_replication->m_id = itemId;
  item.m_replication->m_weaponId = request.m_weaponId;
  world.Broadcast(item);
  return EOpRet::SUCCESS;
}

// The requested point is not used: positions come from SpawnPoint, by the order of entries and
// respawns.
EOpRet OnTrySelectSpawnPoint(BattleSession& session, const Ops::Cl2Sv_TrySelectSpawnPoint::Request&,
                             Ops::Cl2Sv_TrySelectSpawnPoint::Response&) {
  auto lock = session.World().Lock();
  return OwnAvatar(session) ? EOpRet::SUCCESS : EOpRet::FAULED;
}

// Ties each request type to its handler. A handler without a row here is not registered with the
// sessions.
const OperationRow<BattleSession> kRows[] = {
    Row<Ops::EnterToWorld>(&OnEnterToWorld),
    Row<Ops::Move>(&OnMove),
    Row<Ops::LookToPoint>(&OnLookToPoint),
    Row<Ops::TryAttack>(&OnTryAttack),
    Row<Ops::CreateExplosion>(&OnCreateExplosion),
    Row<Ops::GetProperties>(&OnGetProperties),
    Row<Ops::TryPickUp>(&OnTryPickUp),
    Row<Ops::Cl2Sv_AiRequest>(&OnAiRequest),
    Row<Ops::Cl2Sv_EquipWeapon>(&OnEquipWeapon),
    Row<Ops::Cl2Sv_ChangeWeaponState>(&OnChangeWeaponState),
    Row<Ops::Cl2Sv_TryChangeVehicle>(&OnTryChangeVehicle),
    Row<Ops::Cl2Sv_TrySpawn>(&OnTrySpawn),
    Row<Ops::Cl2Sv_SendEmojiMessage>(&OnSendEmojiMessage),
    Row<Ops::Cl2Sv_Jump>(&OnJump),
    Row<Ops::Cl2Sv_ChangeActiveWeapon>(&OnChangeActiveWeapon),
    Row<Ops::Cl2Sv_SendGameRulesEvent>(&OnSendGameRulesEvent),
    Row<Ops::Cl2Sv_DropWeapon>(&OnDropWeapon),
    Row<Ops::Cl2Sv_TrySelectSpawnPoint>(&OnTrySelectSpawnPoint),
};

}  // namespace

// The span refers to the table above, which lives as long as the program, so callers may keep it.
std::span<const OperationRow<BattleSession>> BattleRows() {
  return kRows;
}

// ---- The match ----

BattleWorld::BattleWorld(BattleSettings settings, std::shared_ptr<Tickets> tickets,
                         std::shared_ptr<const StaticData::Data> data, base::Ptr<StandinLog> log)
    : m_settings(std::move(settings)),
      m_tickets(std::move(tickets)),
      m_data(std::move(data)),
      m_log(std::move(log)),
      m_bots(std::make_shared<BattleBots>()) {
  // EquipmentOf reads the database through m_data, so this work has to follow the member
  // initialisers. No lock is needed, because nobody else has the world yet.
  const auto kit = ChooseStarterKit(*m_data);
  Loadout loadout;
  loadout.vehicleId = kit.vehicleId;
  loadout.weapons = kit.weapons;
  // With 2 dummies the accounts are -1 and -2, named "Dummy 1" and "Dummy 2"; a setting of 0 makes
  // none. Having no session, they receive no events but can be hit and killed like players.
  for (int32_t n = 1; n <= m_settings.dummies; ++n) {
    BattleAvatar dummy;
    dummy.itemId = NextItemId();
    dummy.accountId = -n;
    dummy.name = "Dummy " + std::to_string(n);
    dummy.vehicleId = kit.vehicleId;
    dummy.hp = kMaxHp;
    dummy.equipment = EquipmentOf(loadout);
    AddAvatar(std::move(dummy));
  }
}

// Gives a pointer into the map, or null for an unknown id. It may be used only under the lock,
// since RemoveAvatar destroys the avatar behind it.
BattleAvatar* BattleWorld::Avatar(int32_t itemId) {
  const auto it = m_avatars.find(itemId);
  return it == m_avatars.end() ? nullptr : &it->second;
}

// Overwrites the team and position the caller may have set. Successive numbers alternate between
// teams 0 and 1; the respawn in Damage draws from the same counter.
BattleAvatar& BattleWorld::AddAvatar(BattleAvatar avatar) {
  const int32_t n = m_spawned++;
  avatar.team = n % 2;
  avatar.position = SpawnPoint(n);
  const int32_t id = avatar.itemId;
  return m_avatars[id] = std::move(avatar);
}

// Also forgets the bullets the avatar had in flight: OnCreateExplosion accepts only the shooter's
// report, so nobody could end them any more. Erasing returns the next iterator, which keeps the
// loop valid.
void BattleWorld::RemoveAvatar(int32_t itemId) {
  m_avatars.erase(itemId);
  for (auto it = bullets.begin(); it != bullets.end();)
    it = it->second.first == itemId ? bullets.erase(it) : std::next(it);
}

std::vector<BattleAvatar*> BattleWorld::Avatars() {
  std::vector<BattleAvatar*> out;
  for (auto& [id, avatar] : m_avatars) out.push_back(&avatar);
  return out;
}

// Locking the weak reference gives a shared one, so the sessions stay alive while the caller sends
// to them. Dummies and closed sessions give null and are left out.
std::vector<std::shared_ptr<BattleSession>> BattleWorld::Players(const BattleSession* except) {
  std::vector<std::shared_ptr<BattleSession>> out;
  for (auto& [id, avatar] : m_avatars)
    if (auto session = avatar.session.lock(); session && session.get() != except)
      out.push_back(std::move(session));
  return out;
}

// With `except` null every player gets the record; a handler passes its own session when the
// sender should not hear of its own action.
void BattleWorld::Broadcast(const MMO::Common::Data& record, const BattleSession* except,
                            Delivery delivery) {
  const MMO::Network::Packets::SendParameters parameters(delivery);
  std::vector<base::Ptr<MMO::Network::ClientPeer>> peers;
  for (auto& player : Players(except)) peers.emplace_back(std::move(player));
  MMO::Network::ClientPeer::BroadcastEvent(peers, record, parameters);
}

// Describes the avatar to a client that does not know it yet. Of the properties only the revision
// number is included; the values themselves come from PropertiesOf when the client asks with
// GetProperties.
MMO::Common::ItemSubscribed BattleWorld::SubscribedOf(const BattleAvatar& avatar) const {
  Ops::ItemSubscribed item;
  item.m_itemId = avatar.itemId;
  item.m_itemType = kAvatar;
  item.m_positionX = avatar.position.x;
  item.m_positionY = avatar.position.y;
  item.m_positionZ = avatar.position.z;
  item.m_rotation = avatar.rotation;
  item.m_propertiesRevision = avatar.revision;
  item.m_avatarsItemId = avatar.itemId;
  item.m_replication = base::New<Ops::ItemReplicationSnapshot>();
  item.m_replication->m_id = avatar.itemId;
  item.m_replication->m_aiType = avatar.aiType;
  // A fixed direction along z; the avatar's real turn is in m_rotation.
  item.m_replication->m_forward = base::New<Vec3>(0.0f, 0.0f, 1.0f);
  item.m_equipment = base::New<MMO::Common::EquipmentReplication>(avatar.equipment);
  return item;
}

// Builds the full property set from the avatar's fields, stamped with its current revision. Later
// changes travel singly through ChangeProperties under the same names, so a name changed here must
// be changed there too.
MMO::Common::ItemProperties BattleWorld::PropertiesOf(const BattleAvatar& avatar) const {
  Ops::ItemProperties properties;
  properties.m_itemId = avatar.itemId;
  properties.m_itemType = kAvatar;
  properties.m_revisionId = avatar.revision;
  auto& bag = *properties.m_properties;
  const std::pair<const char*, int32_t> ints[] = {
      {"vehicleId", avatar.vehicleId},
      {"parId", -1},
      {"hatId", -1},
      {"hp", avatar.hp},
      {"hp.max", kMaxHp},
      {"move_speed", 10},
      {"move_speed.max", 100},
      {"damage_mult", 1000},
      {"damage_mult.max", 1000},
      {"damage", 1000},
      {"damage.max", 1000},
      {"attack_cd", 10000},
      {"attack_cd.max", 10000},
      {"arm_h", 0},
      {"arm_h.max", 0},
      {"arm_b", 0},
      {"arm_b.max", 0},
      {"$wpn_atv", avatar.activeSlot},
  };
  for (const auto& [name, value] : ints) bag.SetInt(name, value);
  bag.SetInt(std::string(Rules::Property_ItemTeam), avatar.team);
  bag.SetInt(std::string(Rules::Property_ItemKills), avatar.kills);
  bag.SetInt(std::string(Rules::Property_ItemDeads), avatar.deaths);
  bag.SetInt(std::string(Rules::Property_AccountId), avatar.accountId);
  bag.SetInt(std::string(MMO::Common::ItemPropertiesName::Xp), 0);
  bag.SetString(std::string(MMO::Common::ItemPropertiesName::Name), avatar.name);
  bag.FromHashtable(avatar.extraProperties);
  return properties;
}

// Builds fresh slots with full ammunition from the database. It serves dummies, players who enter
// and weapons that are picked up.
MMO::Common::EquipmentReplication BattleWorld::EquipmentOf(const Loadout& loadout) const {
  MMO::Common::EquipmentReplication equipment;
  for (const auto& [slot, weaponId] : loadout.weapons) {
    const auto weapon = RowOf(*m_data->weapon, weaponId);
    auto info = base::New<Ops::ItemEquipmentSlotInfo>();
    // Slot 2 gets instance id 1002. The number is unique within one avatar only, as two avatars
    // with the same slots share it.
    info->m_itemInstanceId = 1000 + slot;
    info->m_weaponId = weaponId;
    info->m_count = 1;
    info->m_params = base::New<Ops::ItemEquipmentWeaponParams>();
    // An unknown weapon, an empty cell or a negative count gives 0 bullets.
    info->m_params->m_armoredBullets = weapon ? std::max(0, IntOr(weapon->bullets_count, 0)) : 0;
    info->m_params->m_storageBullets = weapon ? std::max(0, IntOr(weapon->bullets_storage, 0)) : 0;
    info->m_upgrades = base::New<Ops::ItemEquipmentSlotUpgrades>();
    equipment.Set(slot, info);
  }
  return equipment;
}

Vec3 BattleWorld::SpawnPoint(int32_t n) {
  // Around the spot where the maps place a lone player, three units apart.
  const float step = 3.0f;
  // The points form a grid of four by four. Number 6 is column 2, row 1, so x is 123.8056 + 6 and
  // z is 240.2679 + 3; number 16 comes back to the place of number 0.
  const auto column = static_cast<float>(n % 4);
  const auto row = static_cast<float>(n / 4 % 4);
  return Vec3(123.8056f + column * step, 33.6f, 240.2679f + row * step);
}

// Only announces a change: the caller has already written the new value into the avatar. Values
// passed in one call share one new revision, so those that belong together should be sent
// together.
void BattleWorld::ChangeProperties(BattleAvatar& avatar,
                                   const std::vector<std::pair<std::string, int32_t>>& values) {
  Ops::ItemPropertiesChanged changed;
  changed.m_itemId = avatar.itemId;
  changed.m_itemType = kAvatar;
  changed.m_revisionId = ++avatar.revision;
  for (const auto& [name, value] : values) changed.m_newValues->SetInt(name, value);
  Broadcast(changed);
}

int32_t BattleWorld::DamageOf(int32_t weaponId) const {
  const auto weapon = RowOf(*m_data->weapon, weaponId);
  const auto bullet = weapon ? RowOf(*m_data->bullet, IntOr(weapon->bullet_id, -1)) : nullptr;
  const float power =
      bullet && bullet->power && !bullet->power->IsNull() ? bullet->power->Value() : 0.0f;
  return std::max(1, static_cast<int32_t>(power));
}

// Deals one hit, with the world's lock held by the caller. A target that survives only gets its
// new health sent. Otherwise the order is: count the death and the kill, send the kill event and
// the team scores, then restore the target and teleport it.
void BattleWorld::Damage(int32_t casterItemId, BattleAvatar& target, int32_t damage,
                         int32_t weaponId, uint8_t chunkId) {
  target.hp -= damage;
  Ops::Sv2Cl_DamageInfo info;
  info.casterItemId = casterItemId;
  info.chunkId = chunkId;
  // The event's field holds 16 bits, so a damage of 40000 is shown as 32767, while the target
  // loses the full 40000.
  info.damage =
      static_cast<int16_t>(std::min<int32_t>(damage, std::numeric_limits<int16_t>::max()));
  info.targetItemId = target.itemId;
  Broadcast(info);
  if (target.hp > 0) {
    // Health of 0 or below is not sent; after a deadly hit the clients next see the restored value
    // together with the new death count.
    ChangeProperties(target, {{"hp", target.hp}});
    return;
  }
  ++target.deaths;
  auto* caster = Avatar(casterItemId);
  // Without a caster in the match the death still counts, but nobody gets the kill and the event
  // below names no killer.
  if (caster) {
    // Counted before SendTeamScores runs, because that adds up the avatars' kills and must include
    // this one.
    ++caster->kills;
    ChangeProperties(*caster, {{std::string(Rules::Property_ItemKills), caster->kills}});
  }
  MMO::Common::ItemCustomProperties params;
  if (caster) params.SetString("killer", caster->name);
  params.SetString("target", target.name);
  params.SetInt("wid", weaponId);
  SendRulesEvent(static_cast<int32_t>(Rules::EEvents::ON_KILL), params);
  SendTeamScores(*this, nullptr);
  m_log->Info("Kill caster:" + std::to_string(casterItemId) +
              " target:" + std::to_string(target.itemId) + " weapon:" + std::to_string(weaponId));
  // Back to its spawn point with full health.
  target.hp = kMaxHp;
  // Each respawn takes the next number, so an avatar usually comes back at another point than the
  // one it started from.
  target.position = SpawnPoint(m_spawned++);
  ChangeProperties(target,
                   {{"hp", target.hp}, {std::string(Rules::Property_ItemDeads), target.deaths}});
  Ops::ItemTeleport teleport;
  teleport.m_itemId = target.itemId;
  teleport.m_itemType = kAvatar;
  teleport.m_fTargetX = target.position.x;
  teleport.m_fTargetY = target.position.y;
  teleport.m_fTargetZ = target.position.z;
  teleport.m_fRotation = target.rotation;
  Broadcast(teleport);
}

// Tells one player, or everyone when `to` is null, that the battle is on and how much time is
// left. With 300 seconds set and 40 gone it sends 260; past the end it sends 0, not a negative
// time.
void BattleWorld::SendRulesState(BattleSession* to) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - m_matchStart)
                           .count();
  Ops::SceneObjectReplication state;
  state.m_id = m_settings.rulesObjectId;
  state.m_properties->SetInt(std::string(Rules::State),
                             static_cast<int32_t>(Rules::EStates::BATTLE));
  state.m_properties->SetInt(
      std::string(Rules::RoundTime),
      std::max<int32_t>(0, m_settings.matchSeconds - static_cast<int32_t>(elapsed)));
  state.m_properties->SetFloat(std::string(Rules::SpawnDelay), kSpawnDelaySeconds);
  if (to)
    to->SendEvent(state);
  else
    Broadcast(state);
}

// Uses the id of the same rules object that SendRulesState describes.
void BattleWorld::SendRulesEvent(int32_t eventId, const MMO::Common::ItemCustomProperties& params) {
  Ops::SceneObjectEvent event;
  event.m_id = m_settings.rulesObjectId;
  event.m_eventId = eventId;
  *event.m_params = params;
  Broadcast(event);
}

// Closes the match under one lock: finds the winner, sends the common result, then each player's
// own, and only then clears the counters those results were read from. The players stay in the
// world and go straight on to the next match.
void BattleWorld::EndMatch() {
  auto lock = Lock();
  // The winning team has the most kills (team 0 on a tie).
  std::map<int32_t, int32_t> teamKills;
  for (const auto& [id, avatar] : m_avatars) teamKills[avatar.team] += avatar.kills;
  int32_t winner = 0;
  // The strict comparison makes 4 against 4 stay with team 0 and 4 against 5 go to team 1. Reading
  // teamKills[0] may add a zero entry during the loop, which std::map allows without harm to the
  // iteration.
  for (const auto& [team, kills] : teamKills)
    if (kills > teamKills[winner]) winner = team;

  Ops::GameEnd end;
  end.m_winnerTeamId = winner;
  end.m_results = base::New<std::vector<base::Ptr<Ops::GameEndPlayerResult>>>();
  end.m_clansRespectAdd = base::New<base::OrderedMap<int32_t, int32_t>>();
  // Only avatars with a live session get a result; the others still counted for their team above.
  std::vector<BattleAvatar*> players;
  for (auto& [id, avatar] : m_avatars)
    if (!avatar.session.expired()) players.push_back(&avatar);
  for (const auto* player : players) {
    auto result = base::New<Ops::GameEndPlayerResult>();
    result->m_accountId = player->accountId;
    // For 3 kills this gives 30 golds and 10 + 60 = 70 xp. The personal result below repeats the
    // same sums, so the two must be changed together.
    result->m_golds = player->kills * kGoldsPerKill;
    result->m_xp = kXpPerMatch + player->kills * kXpPerKill;
    result->m_kills = player->kills;
    result->m_death = player->deaths;
    result->m_winner = player->team == winner;
    end.m_results->push_back(result);
  }
  Broadcast(end);
  for (const auto* player : players) {
    Ops::PlayerGameResult result;
    result.m_kills = player->kills;
    result.m_addGolds = player->kills * kGoldsPerKill;
    result.m_addXp = kXpPerMatch + player->kills * kXpPerKill;
    // The place is one more than the number of players with more kills, so equal kills share a
    // place: kills of 5, 3, 3 and 1 give places 1, 2, 2 and 4.
    result.m_place = 1 + static_cast<int32_t>(std::count_if(players.begin(), players.end(),
                                                            [&](const BattleAvatar* other) {
                                                              return other->kills > player->kills;
                                                            }));
    // The session may have closed since the list was made, so it is locked again before use.
    if (const auto session = player->session.lock()) session->SendEvent(result);
  }
  m_log->Info("Match end winner team:" + std::to_string(winner) +
              " players:" + std::to_string(players.size()));

  // The next match.
  m_matchStart = std::chrono::steady_clock::now();
  for (auto& [id, avatar] : m_avatars) {
    // An untouched avatar is skipped, which saves an event and a new revision.
    if (avatar.kills == 0 && avatar.deaths == 0 && avatar.hp == kMaxHp) continue;
    avatar.kills = 0;
    avatar.deaths = 0;
    avatar.hp = kMaxHp;
    // Only health, kills and deaths start again; team, position, vehicle and equipment carry over,
    // including the ammunition left.
    ChangeProperties(avatar, {{"hp", avatar.hp},
                              {std::string(Rules::Property_ItemKills), 0},
                              {std::string(Rules::Property_ItemDeads), 0}});
  }
  // Sent after the match start was reset, so the players get the full time again, and before the
  // start event, so that they have the new state when the match begins.
  SendRulesState(nullptr);
  SendRulesEvent(static_cast<int32_t>(Rules::EEvents::ON_START_GAME),
                 MMO::Common::ItemCustomProperties());
}

// ---- Sessions and the server ----

BattleSession::BattleSession(const InitRequest& request, base::Ptr<StandinLog> log,
                             std::shared_ptr<BattleWorld> world)
    : Session(request, std::move(log)), m_world(std::move(world)) {}

// Takes the player's avatar out of the match and tells the others.
void BattleSession::OnDisconnect(MMO::Network::DisconnectReason reason, const std::string& detail) {
  Session::OnDisconnect(reason, detail);
  auto lock = m_world->Lock();
  // A client that never entered the world has no avatar to remove, and the reset to 0 at the end
  // makes a second call stop here.
  if (m_avatarId == 0) return;
  // Removed before the broadcast, so the leaving avatar is no longer among those the world sends
  // to.
  m_world->RemoveAvatar(m_avatarId);
  Ops::ItemDestroyed gone;
  gone.m_itemId = m_avatarId;
  gone.m_itemType = kAvatar;
  m_world->Broadcast(gone, this);
  m_world->Log().Info("Left avatar:" + std::to_string(m_avatarId));
  m_avatarId = 0;
}

// A ticket book given in the settings is shared, so tickets issued through it elsewhere can be
// redeemed here; without one the server makes its own.
BattleStandin::BattleStandin(BattleSettings settings)
    : StandinServer("BATTLE", settings),
      m_tickets(settings.tickets ? settings.tickets : std::make_shared<Tickets>()) {
  // Read out before the settings are moved into the world below.
  auto data = settings.data ? settings.data : MakeStandinData();
  m_world =
      std::make_shared<BattleWorld>(std::move(settings), m_tickets, std::move(data), LogPtr());
}

// Stops the clock and clears its callback while the members they use still exist.
BattleStandin::~BattleStandin() {
  Stop();
}

bool BattleStandin::Start() {
  if (!StandinServer::Start()) return false;
  // Made only once the server has started, so a failed start leaves no clock behind.
  m_matchClock = std::make_unique<MatchClock>(m_world);
  {
    auto lock = m_world->Lock();
    // The callback holds a plain pointer to the clock, so it must be cleared before the clock
    // goes; Stop does that. The lock keeps the change apart from an entry that is just calling it.
    m_world->onWorldEntered = [clock = m_matchClock.get()] { clock->OnWorldEntered(); };
  }
  // The lock above is already released here, so the clock does not start under it.
  m_matchClock->Start(m_world->Settings().clockAtFirstEntry);
  return true;
}

void BattleStandin::Stop() {
  if (m_matchClock) {
    // Stopped before the lock is taken, because EndMatch needs the same lock. The clock object
    // itself is kept, so an entry arriving before the callback is cleared still finds it.
    m_matchClock->Stop();
    auto lock = m_world->Lock();
    m_world->onWorldEntered = nullptr;
  }
  StandinServer::Stop();
}

void BattleStandin::EndMatch() {
  m_world->EndMatch();
}

base::Ptr<MMO::Network::PeerBase> BattleStandin::CreatePeer(const InitRequest& request) {
  auto session = std::make_shared<BattleSession>(request, LogPtr(), m_world);
  // The rows are registered before the operation handler is set, so the session knows its
  // operations when it begins to handle requests. All sessions share the one world.
  RegisterRows<BattleSession>(session->Operations(), BattleRows(), session);
  session->SetCurrentOperationHandler(Session::SharedHandler());
  Log().Info("Client connected " + request.RemoteIP() + ":" + std::to_string(request.LocalPort()));
  return base::Ptr<MMO::Network::PeerBase>(session);
}

}  // namespace standin
