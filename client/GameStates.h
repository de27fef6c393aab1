#pragma once
// The three states of the battle connection. Each refers to its battle client weakly; the client
// keeps itself and its current state alive while a state's method runs.

#include "base/Ptr.h"
#include "base/WPtr.h"
#include "client/NetGame.h"
#include "protocol/EventDataReader.h"
#include "protocol/events/Events.h"

namespace GameStates {

// The common part of the states: the battle client and the refusal of everything.
class StateBase : public IGameState {
 public:
  explicit StateBase(const base::Ptr<NetGame>& game) : m_game(game) {}

  void OnActivate() override {}
  void OnDeactivate() override {}
  bool OnEventReceive(const MMO::Network::Packets::EventData&) override { return false; }
  bool OnOperationResponse(const MMO::Network::Packets::OperationResponse&) override {
    return false;
  }
  bool OnStatusChanged(MMO::Network::StatusCode) override { return false; }
  void OnUpdate() override {}

 protected:
  // The battle client; throws base::NullReference once it has gone.
  base::Ptr<NetGame> Game() const;

  base::WPtr<NetGame> m_game;
};

// Refuses everything.
class Disconnected : public StateBase {
 public:
  using StateBase::StateBase;
  static base::Ptr<IGameState> Create(const base::Ptr<NetGame>& game);
  GameState State() const override { return GameState::Disconnected; }
};

// Waits for the outcome of the connect.
class WaitingForConnect : public StateBase {
 public:
  using StateBase::StateBase;
  static base::Ptr<IGameState> Create(const base::Ptr<NetGame>& game);
  GameState State() const override { return GameState::WaitForConnect; }
  // Logs every status; Connect enters Connected, the others end the connection.
  bool OnStatusChanged(MMO::Network::StatusCode s) override;
};

// The connection is up: the battle operations are registered and the server's events handled.
class Connected : public StateBase, public MMO::Common::IEventDataDb {
 public:
  using StateBase::StateBase;
  static base::Ptr<IGameState> Create(const base::Ptr<NetGame>& game);
  GameState State() const override { return GameState::Connected; }
  // Registers one new client operation object of each battle operation.
  void OnActivate() override;
  // Unregisters the same codes in the same order.
  void OnDeactivate() override;
  bool OnEventReceive(const MMO::Network::Packets::EventData& e) override;
  bool OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override;
  bool OnStatusChanged(MMO::Network::StatusCode s) override;
  // A new handler bound to this state's method for each battle event; none for other codes.
  base::Ptr<MMO::Common::IEventHandler> Instance(MMO::Common::EDataType code) override;

  // The battle operation codes in the order of their registration.
  static const std::array<MMO::Common::EType, 18>& OperationCodes();

  // ---- Event handlers ----
  void OnEventItemDestroyed(const base::Ptr<MMO::Common::ItemDestroyed>& data);
  void OnEventItemSubscribed(const base::Ptr<MMO::Common::ItemSubscribed>& data);
  void OnEventItemUnsubscribed(const base::Ptr<MMO::Common::ItemUnsubscribed>& data);
  void OnEventItemMoved(const base::Ptr<MMO::Common::ItemMoved>& data);
  void OnEventItemLookToPoint(const base::Ptr<MMO::Common::ItemLookToPoint>& data);
  void OnEventItemChangeState(const base::Ptr<MMO::Common::ItemChangeState>& data);
  void OnEventItemTeleport(const base::Ptr<MMO::Common::ItemTeleport>& data);
  void OnEventItemProperties(const base::Ptr<MMO::Common::ItemProperties>& data);
  void OnEventItemPropertiesChanged(const base::Ptr<MMO::Common::ItemPropertiesChanged>& data);
  void OnEventSceneObjectReplication(const base::Ptr<MMO::Common::SceneObjectReplication>& data);
  void OnEventSceneObjectEvent(const base::Ptr<MMO::Common::SceneObjectEvent>& data);
  void OnEventCreateInteractor(const base::Ptr<MMO::Common::CreateInteractor>& data);
  void OnEventDestroyInteractor(const base::Ptr<MMO::Common::DestroyInteractor>& data);
  void OnEventGameEnd(const base::Ptr<MMO::Common::GameEnd>& data);
  void OnEventSv2Cl_ShowEmoji(const base::Ptr<MMO::Common::Sv2Cl_ShowEmoji>& data);
  void OnEvent_ItemJump(const base::Ptr<MMO::Common::ItemJump>& data);
  void OnEvent_PlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data);
  void OnEvent_ItemChangeWeaponInSlot(const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>& data);
  void OnEvent_ItemWeaponChangeState(const base::Ptr<MMO::Common::ItemWeaponChangeState>& data);
  void OnEvent_Sv2Cl_DamageInfo(const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data);
  void OnEvent_Sv2Cl_AiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& data);

 private:
  // ItemDestroyed and ItemUnsubscribed.
  void RemoveKnownItem(MMO::Common::EItemType type, int32_t id);
  base::Ptr<Item> FindAvatar(int32_t id) const;
  base::Ptr<Item> FindItem(uint8_t type, int32_t id) const;
};

}  // namespace GameStates
