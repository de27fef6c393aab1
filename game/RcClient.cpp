/*
 * Pairs an account client with the peer that carries it and turns their connection changes into
 * one event. Instance() builds and initialises the holder, Connect() starts the client over the
 * peer, and OnUpdate() drives it from then on. The client answers through the listener methods,
 * which raise the event with the state read at that moment.
 */
#include "game/RcClient.h"

#include "base/Enum.h"
#include "base/Format.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"

namespace Reseption {

base::Ptr<RcClient> RcClient::s_rc;

const base::Ptr<Core::GameSettings>& RcClient::Settings() {
  static const base::Ptr<Core::GameSettings> settings = base::New<Core::GameSettings>();
  return settings;
}

base::Ptr<RcClient> RcClient::Instance() {
  if (!s_rc) {
    s_rc = base::New<RcClient>();
    // Init() calls shared_from_this(), so it must run after a shared pointer owns the holder and
    // cannot move into the constructor.
    s_rc->Init();
  }
  return s_rc;
}

void RcClient::SetInstance(const base::Ptr<RcClient>&) {
  // Nobody services a cleared holder any more: its connection ends here rather than by time-out.
  const base::Ptr<RcClient> old = std::move(s_rc);
  s_rc.reset();
  if (old && old->m_peer) old->m_peer->Stop();
}

void RcClient::Init() {
  m_rc = ::Reseption::Rc::Create(shared_from_this(), Settings());
  // Stopped before the assignment below drops this reference to it; on the first run there is
  // none.
  if (m_peer) m_peer->Stop();
  m_peer = base::New<Peer>(m_rc, true);
}

bool RcClient::Connect() {
  engine::Debug::Log(base::Format("Start connecting to <{0}>", Settings()->ServerAddress()));
  const bool started = m_rc->Init(m_peer);
  OnChangeConnectState.Raise(m_rc->ConnectState());
  return started;
}

void RcClient::OnUpdate() {
  // Held for the call: a notification inside may replace the client.
  const base::Ptr<::Reseption::Rc> rc = m_rc;
  rc->Update();
}

ERcConnectState RcClient::ConnectState() const {
  return m_rc->ConnectState();
}

void RcClient::Disconnect() {
  m_peer->Disconnect();
}

void RcClient::OnQuit() {
  if (m_peer) m_peer->Stop();
}

void RcClient::OnConnect() {
  engine::Debug::Log("Connected to reseption.");
  OnChangeConnectState.Raise(m_rc->ConnectState());
}

// A login result changes nothing here and raises no event.
void RcClient::OnLogining(int32_t, const base::NullableString&) {}

void RcClient::OnDisconnect(MMO::Network::StatusCode status) {
  engine::Debug::Log("Disconnect from reseption. Code:" + base::EnumName(status));
  // Subscribers get the state before the scene load is requested.
  OnChangeConnectState.Raise(m_rc->ConnectState());
  engine::SceneManager::LoadScene("Start");
}

}  // namespace Reseption
