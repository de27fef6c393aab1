#pragma once
// A stand-in for the servers inside the client's own process: a client peer whose requests never
// leave the process but are answered by a small table of local operations, with the events those
// operations produce delivered back as if a server had pushed them. It stands for the account
// server (login only) or for a battle server (entering the world and picking up weapons).
//
// Everything runs on the main thread, inside Service. Own the peer through a base::Ptr (the
// local operations reach it through its shared reference).

#include <cstdint>
#include <string>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "client/Peer.h"
#include "protocol/Messages.h"
#include "protocol/OperationData.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/ops/LoginOp.h"
#include "protocol/server/ServerOperationsManager.h"

namespace LocalGame {

class PeerLocalServer;

// The local operation table of one peer.
class LocalServer {
 public:
  // Registers the login when `bToRc`, else entering the world and the pick-up; each operation
  // answers for `peer`, which owns this table.
  LocalServer(PeerLocalServer& peer, bool bToRc);

  // Runs the request through the operation manager: an unregistered code, or a handler that
  // fails, gives OperationNotSupported (52) and no body; otherwise the handler's result gives the
  // return code and the encoded response.
  MMO::Network::ByteArray InvokeOp(const MMO::Network::Packets::OperationRequest& request,
                                   MMO::Common::ReturnCode& returnCode);

  MMO::Network::ServerOperationsManager& OpManager() { return m_opManager; }

 private:
  MMO::Network::ServerOperationsManager m_opManager;
};

class PeerLocalServer : public Peer {
 public:
  // One answer waiting to be delivered.
  struct OpResponce {
    MMO::Common::ReturnCode code = MMO::Common::ReturnCode::Ok;
    int32_t uniqId = 0;
    MMO::Network::ByteArray data;  // the encoded response body, or none
    MMO::Common::EType op{};
    int32_t offset = 0;
  };

  using ItemMap = base::OrderedMap<int32_t, base::Ptr<MMO::Common::ItemSubscribed>>;

  // The preference keys of the two currencies.
  static constexpr const char* kMoneyKey = "sv_m_money";
  static constexpr const char* kGoldKey = "sv_m_gold";

  // Reads both currencies from the preference store (0 when absent) and sets the fixed token.
  PeerLocalServer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener, bool bToRc);

  // Only schedules the Connect status for the next Service; no address is used. Always true.
  bool Connect(const std::string& address, int port, const std::string& key) override;
  // Logs and changes nothing: the local game has no connection state.
  void Disconnect() override;
  // Queues the request for the next Service; the reliability is not used. Always true.
  bool RequestOperation(const MMO::Network::Packets::OperationRequest& request,
                        bool reliable) override;
  // Reports a pending connect, answers every queued request through the local table, hands the
  // answers to this peer's own operation manager, then delivers the queued events to the
  // listener: the answers to the requests queued before a Service reach the client before the
  // events their handlers produced. A failure of one request, answer or event is logged as an
  // error and the others go on.
  void Service() override;

  // Queues the record as an event for the client.
  void SendEvent2Client(const MMO::Common::Data& record);
  // Stores a weapon item the local battle side made; an id already present throws
  // base::ArgumentError.
  void AddSvItem(const base::Ptr<MMO::Common::ItemSubscribed>& item);
  const ItemMap& Items() const { return m_svItems; }
  // The next item id of the process; the first is 10000.
  static int32_t NextItemId();

  void AddMoney(int32_t n) { m_money += n; }
  void AddGold(int32_t n) { m_gold += n; }
  // Stores both currencies in the preference store and saves it.
  void WriteToDb();

  // The connection token the local account side hands out. Never log it.
  const std::string& Token() const { return m_token; }
  void SetToken(std::string token) { m_token = std::move(token); }

  int32_t m_money = 0;  // hard currency
  int32_t m_gold = 0;   // soft currency

 private:
  static int32_t s_itemId;

  LocalServer m_server;
  std::vector<MMO::Network::Packets::OperationRequest> m_queue2Server;
  std::vector<MMO::Network::Packets::EventData> m_incommingEvents;
  bool m_connetRequest = false;
  ItemMap m_svItems;
  std::string m_token;
};

// The base of the local operations: the operation class of the catalogue, answering for the
// peer that owns its table.
template <class Op>
class LocalOperation : public Op {
 public:
  explicit LocalOperation(PeerLocalServer& peer) : m_svPeer(&peer) {}

  PeerLocalServer& SvPeer() const { return *m_svPeer; }
  void Dispose() override {}

 protected:
  // The peer as a shared reference, for a new handler; throws base::NullReference when the peer
  // is not held by one.
  base::Ptr<PeerLocalServer> SharedPeer() const;

 private:
  // The peer owns the table that owns this operation, so it outlives it.
  PeerLocalServer* m_svPeer;
};

namespace RC {

class Login : public LocalOperation<MMO::Common::Login> {
 public:
  class Handler : public MMO::Common::SvBaseOperationHandler<Request, Response, PeerLocalServer> {
   public:
    using SvBaseOperationHandler::SvBaseOperationHandler;
    // A normal login of account 0 named "LP" with the peer's token and currencies.
    MMO::Common::EOpRet OnStart() override;
  };

  using LocalOperation::LocalOperation;
  base::Ptr<MMO::Common::IOperationHandler> CreateHandler() override;
};

}  // namespace RC

namespace SV {

class EnterToWorld : public LocalOperation<MMO::Common::EnterToWorld> {
 public:
  // The local avatar and its world.
  static constexpr int32_t kAvatarId = 31;
  static constexpr int32_t kWeaponId = 57;
  // The other avatar that the local world shows.
  static constexpr int32_t kForeignAvatarId = 0;

  class Handler : public MMO::Common::SvBaseOperationHandler<Request, Response, PeerLocalServer> {
   public:
    using SvBaseOperationHandler::SvBaseOperationHandler;
    // Answers avatar 31 with weapon 57 in slot 0 and queues the foreign avatar 0, the property
    // set of avatar 31, a weapon item for each bonus generator of the active map that holds a
    // bonus, and the weapon of the foreign avatar's slot 0.
    MMO::Common::EOpRet OnStart() override;

   private:
    void SpawnBonuses();
  };

  using LocalOperation::LocalOperation;
  base::Ptr<MMO::Common::IOperationHandler> CreateHandler() override;
};

class TryPickUp : public LocalOperation<MMO::Common::TryPickUp> {
 public:
  class Handler : public MMO::Common::SvBaseOperationHandler<Request, Response, PeerLocalServer> {
   public:
    using SvBaseOperationHandler::SvBaseOperationHandler;
    // Puts the weapon of the stored weapon item into the requested slot of avatar 0 (a change
    // of "$weapon_<slot>"); an item the peer does not hold throws base::KeyNotFound.
    MMO::Common::EOpRet OnStart() override;
  };

  using LocalOperation::LocalOperation;
  base::Ptr<MMO::Common::IOperationHandler> CreateHandler() override;
};

}  // namespace SV

}  // namespace LocalGame
