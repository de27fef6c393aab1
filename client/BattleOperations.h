/*
 * Gives the battle client one typed entry point for each request it can make to the server. A
 * caller such as BaseWeapon::TryAttack passes plain values to SendRequest with an optional
 * callback, and that callback later receives the Handler together with the result.
 * GameStates::Connected registers the objects from MakeBattleOperations when it becomes active and
 * unregisters them by its own list of codes, so an operation added here has to appear in both.
 * Each class repeats the name of its MMO::Common base, which is why the bases are written fully
 * qualified.
 */
#pragma once
// The client halves of the 18 battle operations. Per operation: the client operation class that
// the connected state registers, its Handler that receives the answer, and SendRequest, which
// fills a fresh request, hands it to NetGame::RequestOperation and returns the handler whether or
// not the request was accepted. Move and LookToPoint go sequenced, the others reliable ordered.
//
// A handler refers to its battle client weakly (a request that is never answered keeps its
// handler in the peer's manager; the handler must not keep the client alive).

#include <cstdint>
#include <string>
#include <vector>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/WPtr.h"
#include "engine/Vector3.h"
#include "protocol/ClientOperationsManager.h"
#include "protocol/OperationData.h"
#include "protocol/ops/BattleOps.h"

// Forward declarations are enough because the signatures below take both types by reference; a
// source file that uses their members has to include their headers itself.
class NetGame;
class Item;

namespace Operations {

using FinishCallback = MMO::Network::Operations::FinishCallback;

// The handler base of every battle operation: a fresh request and response, and the game.
template <class Op>
class BattleHandler
    : public MMO::Common::ClBaseOperationHandler<typename Op::Request, typename Op::Response> {
 public:
  // Each Handler inherits this constructor through its using-declaration, so a handler cannot be
  // default constructed: it needs a game from the start.
  explicit BattleHandler(NetGame& game);
  // The battle client; throws base::NullReference once it has gone.
  base::Ptr<NetGame> Game() const;

  // Can be expired by the time an answer arrives. Code in a handler should go through Game(),
  // which throws in that case, rather than read this field and use an empty pointer.
  base::WPtr<NetGame> m_game;
};

// Takes no Item, unlike several operations below: the caller is identified by the account id and
// the token alone.
class EnterToWorld : public MMO::Common::EnterToWorld {
 public:
  // The pattern repeated by every operation below: the template argument is the shared operation,
  // which supplies the Request and Response types, and OnStart is the one function a Handler
  // overrides.
  class Handler : public BattleHandler<MMO::Common::EnterToWorld> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  // The returned handler is no proof that the request went out, so a caller must not read it as
  // success.
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t iAccountId,
                                        const base::NullableString& strToken,
                                        FinishCallback callback = {});
};

// Sequenced delivery drops a packet that arrives behind a newer one, so a caller must not count on
// each Move being processed or answered.
class Move : public MMO::Common::Move {
 public:
  class Handler : public BattleHandler<MMO::Common::Move> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  // Adds 1 to NetGame::Instance()'s LostMoveFrame, whether or not the request was accepted.
  static base::Ptr<Handler> SendRequest(NetGame& game, float dt, const engine::Vector3& pos,
                                        uint8_t flags, FinishCallback callback = {});
};

// Sequenced like Move: of two targets sent in quick succession, an older one that arrives late
// cannot replace the newer one.
class LookToPoint : public MMO::Common::LookToPoint {
 public:
  class Handler : public BattleHandler<MMO::Common::LookToPoint> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, const Item& item,
                                        const engine::Vector3& vTarget,
                                        FinishCallback callback = {});
};

// The narrowing is silent, so values have to fit before the call: a weapon id of 70000 would
// travel as 4464 (70000 - 65536), and a bullet count of 300 as 44 (300 - 256).
class TryAttack : public MMO::Common::TryAttack {
 public:
  // HitInfo in the signature below is the type nested in MMO::Common::TryAttack, found through the
  // base class. The hit list is taken by value, so a caller that is done with its list can move it
  // in.
  class Handler : public BattleHandler<MMO::Common::TryAttack> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  // The weapon id and the slot travel as their low 16 bits, the bullet count as its low 8 bits.
  static base::Ptr<Handler> SendRequest(NetGame& game, const Item& item, int32_t iWeaponId,
                                        int32_t weaponSlotId, const engine::Vector3& vFrom,
                                        const engine::Vector3& vDir,
                                        MMO::Common::NetList<base::Ptr<HitInfo>> hits,
                                        int32_t spendingBullets, FinishCallback callback = {});
};

// The bullet, target and weapon ids are three neighbouring arguments of the same type; the
// compiler accepts them in any order, so check each call against the signature.
class CreateExplosion : public MMO::Common::CreateExplosion {
 public:
  class Handler : public BattleHandler<MMO::Common::CreateExplosion> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, const Item& item,
                                        const engine::Vector3& vPos, int32_t bulletId,
                                        int32_t targetId, int32_t weaponId,
                                        FinishCallback callback = {});
};

// Connected sends this for every avatar it adds, and for a known item that is not the player's own
// when the revision in a subscription differs from the item's.
class GetProperties : public MMO::Common::GetProperties {
 public:
  class Handler : public BattleHandler<MMO::Common::GetProperties> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  // Carries the item's PropertyRevision.
  static base::Ptr<Handler> SendRequest(NetGame& game, const Item& item,
                                        FinishCallback callback = {});
};

// Both items have the same type, so swapping who and what still compiles. The slot is 16 bits wide
// in the signature itself: a wider value is cut at the call, 65537 becoming 1.
class TryPickUp : public MMO::Common::TryPickUp {
 public:
  class Handler : public BattleHandler<MMO::Common::TryPickUp> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, const Item& who, const Item& what,
                                        uint16_t slotId, FinishCallback callback = {});
};

// The path is a pointer so that null can mean no path, while a pointer to an empty vector means a
// path without points. Keep the two cases apart when changing the callers.
class Cl2Sv_AiRequest : public MMO::Common::Cl2Sv_AiRequest {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_AiRequest> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  // An absent path travels as absent, not as an empty list.
  static base::Ptr<Handler> SendRequest(NetGame& game, const Item& item,
                                        const engine::Vector3& clPos, EAiReqType type,
                                        int32_t messageId, const engine::Vector3& target,
                                        int32_t targetItemId,
                                        const std::vector<engine::Vector3>* path,
                                        FinishCallback callback = {});
};

// The weapon id comes before the slot id, as in Cl2Sv_DropWeapon; both are int32_t, so a swapped
// pair compiles.
class Cl2Sv_EquipWeapon : public MMO::Common::Cl2Sv_EquipWeapon {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_EquipWeapon> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t weaponId, int32_t slotId,
                                        FinishCallback callback = {});
};

// The slot is only 8 bits wide here, against 32 in Cl2Sv_EquipWeapon: a slot of 256 would arrive
// as 0.
class Cl2Sv_ChangeWeaponState : public MMO::Common::Cl2Sv_ChangeWeaponState {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_ChangeWeaponState> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t weaponId, uint8_t slotId,
                                        MMO::Common::EWeaponState state,
                                        FinishCallback callback = {});
};

// Names only the vehicle; the signature has no argument for the avatar that changes to it.
class Cl2Sv_TryChangeVehicle : public MMO::Common::Cl2Sv_TryChangeVehicle {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_TryChangeVehicle> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t vehicleId,
                                        FinishCallback callback = {});
};

// Carries no spawn point, because the choice of one has its own operation,
// Cl2Sv_TrySelectSpawnPoint.
class Cl2Sv_TrySpawn : public MMO::Common::Cl2Sv_TrySpawn {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_TrySpawn> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, FinishCallback callback = {});
};

// The sender is not an argument. Emojis to display arrive separately as the Sv2Cl_ShowEmoji event,
// which Connected passes to the avatar whose id the event holds.
class Cl2Sv_SendEmojiMessage : public MMO::Common::Cl2Sv_SendEmojiMessage {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_SendEmojiMessage> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, const base::NullableString& emoji,
                                        FinishCallback callback = {});
};

// Jumps to show on avatars come in through the ItemJump event, not through this handler.
class Cl2Sv_Jump : public MMO::Common::Cl2Sv_Jump {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_Jump> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, FinishCallback callback = {});
};

// Takes a slot and no weapon id, unlike Cl2Sv_EquipWeapon, which needs both.
class Cl2Sv_ChangeActiveWeapon : public MMO::Common::Cl2Sv_ChangeActiveWeapon {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_ChangeActiveWeapon> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t slotId,
                                        FinishCallback callback = {});
};

// The parameters are taken by value, so a caller can build the map in place or move it in. Keys
// are plain strings, while the values use the nullable type.
class Cl2Sv_SendGameRulesEvent : public MMO::Common::Cl2Sv_SendGameRulesEvent {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_SendGameRulesEvent> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(
      NetGame& game, int32_t eventId, MMO::Common::NetMap<std::string, base::NullableString> param,
      FinishCallback callback = {});
};

// Shares the argument list of Cl2Sv_EquipWeapon, so a call to the wrong one of the two compiles
// without complaint.
class Cl2Sv_DropWeapon : public MMO::Common::Cl2Sv_DropWeapon {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_DropWeapon> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t weaponId, int32_t slotId,
                                        FinishCallback callback = {});
};

// Takes the id of the point alone and sends it apart from Cl2Sv_TrySpawn, so a caller that wants a
// certain point needs both operations.
class Cl2Sv_TrySelectSpawnPoint : public MMO::Common::Cl2Sv_TrySelectSpawnPoint {
 public:
  class Handler : public BattleHandler<MMO::Common::Cl2Sv_TrySelectSpawnPoint> {
   public:
    using BattleHandler::BattleHandler;
    MMO::Common::EOpRet OnStart() override;
  };
  static base::Ptr<Handler> SendRequest(NetGame& game, int32_t pointId,
                                        FinishCallback callback = {});
};

// One new client operation object of each battle operation, in the order of registration.
std::vector<base::Ptr<MMO::Common::IOperation>> MakeBattleOperations();

}  // namespace Operations
