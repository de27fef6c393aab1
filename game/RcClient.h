#pragma once
// The process-wide holder of the account-server connection: the connection settings, the
// current account client and its peer. Every connection attempt gets a fresh client and a fresh
// peer (the previous peer is stopped, so its late notifications reach nobody). The application
// entry services it every 0.25 s; a lost connection always leads back to the scene "Start".
// Main thread only: the client's notifications arrive inside OnUpdate.

#include "base/Event.h"
#include "base/Ptr.h"
#include "client/Peer.h"
#include "client/Rc.h"
#include "game/GameSettings.h"

namespace Reseption {

class RcClient : public IRcListener, public std::enable_shared_from_this<RcClient> {
 public:
  // The account server's connection settings, made once with the GameSettings defaults; the
  // start screen writes the address and port before each login attempt.
  static const base::Ptr<Core::GameSettings>& Settings();

  // The single holder, made (and initialised) on first use.
  static base::Ptr<RcClient> Instance();
  // Ignores the value and clears the holder (its peer is stopped), so that the next Instance()
  // makes a new holder with a new client.
  static void SetInstance(const base::Ptr<RcClient>& ignored);

  // Use Instance().
  RcClient() = default;
  RcClient(const RcClient&) = delete;
  RcClient& operator=(const RcClient&) = delete;

  // A new account client over Settings() (it becomes Rc::Instance()), the previous peer stopped
  // and a new account peer made for the new client. Nothing is sent and nothing connects.
  void Init();
  // Logs "Start connecting to <address>", starts the client's connection over the peer, raises
  // OnChangeConnectState with the client's state (whatever the result) and gives the result.
  bool Connect();
  // Services the account connection.
  void OnUpdate();
  ERcConnectState ConnectState() const;
  // Asks the peer to close the connection; OnDisconnect follows in a later servicing.
  void Disconnect();
  // At application quit: stops the peer.
  void OnQuit();

  // The current account client.
  const base::Ptr<::Reseption::Rc>& Rc() const { return m_rc; }
  const base::Ptr<Peer>& GetPeer() const { return m_peer; }

  // IRcListener
  void OnConnect() override;
  void OnLogining(int32_t accountId, const base::NullableString& token) override;
  void OnDisconnect(MMO::Network::StatusCode status) override;

  // Raised with the client's state after a connect attempt, on connect and on disconnect.
  base::Event<ERcConnectState> OnChangeConnectState;

  // The current account client (screens read it directly).
  base::Ptr<::Reseption::Rc> m_rc;

 private:
  base::Ptr<Peer> m_peer;

  static base::Ptr<RcClient> s_rc;
};

}  // namespace Reseption
