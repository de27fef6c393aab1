/*
 * Runs one client connection on top of a polled network manager. Connect starts the manager and
 * stores it with the remote peer; Service then polls it, which runs the handlers registered by
 * MakeEventsListener. Received bytes pass through OnNetworkReceive to ReadMessage, where the first
 * byte decides between an event and an operation response. The listener may stop or release the
 * peer during a callback, so handlers ask Gone before they work, and those that call the listener
 * ask it again afterwards.
 */
#include "protocol/ServerPeer.h"

#include <exception>
#include <vector>

#include "base/Enum.h"
#include "base/Failure.h"
#include "protocol/ByteBuffer.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"

namespace MMO::Network {

using platform::net::DeliveryMethod;
using platform::net::NetManager;
using platform::net::NetManagerSettings;
using platform::net::NetPeerPtr;

ServerPeer::ServerPeer(const base::Ptr<IClietNetworkListener>& listener)
    : m_listener(listener),
      m_netEventsListener(MakeEventsListener()),
      m_eventData(base::New<Packets::EventData>()) {}

ServerPeer::~ServerPeer() {
  // The handlers capture a bare this, so the manager must be stopped before the members are
  // destroyed.
  ServerPeer::Stop();
}

std::shared_ptr<platform::net::EventBasedNetListener> ServerPeer::MakeEventsListener() {
  auto events = std::make_shared<platform::net::EventBasedNetListener>();
  // The manager that raises these is owned by this peer and stopped before the peer goes.
  events->PeerConnectedEvent.Add([this](const NetPeerPtr& peer) { OnPeerConnected(peer); });
  events->PeerDisconnectedEvent.Add(
      [this](const NetPeerPtr& peer, const platform::net::DisconnectInfo& info) {
        OnPeerDisconnected(peer, info);
      });
  events->NetworkReceiveEvent.Add([this](const NetPeerPtr&, std::span<const uint8_t> data,
                                         DeliveryMethod) { OnNetworkReceive(data); });
  events->NetworkErrorEvent.Add(
      [this](const platform::net::NetEndPoint& endPoint, platform::net::SocketError error) {
        OnNetworkError(endPoint, error);
      });
  return events;
}

void ServerPeer::SetClietNetworkListener(const base::Ptr<IClietNetworkListener>& listener) {
  m_listener = listener;
}

bool ServerPeer::Connect(const std::string& address, int port, const std::string& key) {
  const auto config = NetCore::Config();
  if (!config)
    throw base::InvalidOperation("The network layer is used before NetCore::InitLibriry");
  // Stop drops the event listener, so connecting again after Stop needs a new one.
  if (!m_netEventsListener) m_netEventsListener = MakeEventsListener();
  NetManagerSettings settings;
  settings.disconnectTimeoutMs = config->m_disconnectTimeoutMs;
  settings.updateTimeMs = NetConfig::kUpdateTimeMs;
  settings.ipv6Enabled = config->m_supportIpV6;
  auto client = std::make_shared<NetManager>(m_netEventsListener, settings);
  if (!client->Start(0)) {
    NetCore::Log()->Error("Cant bind soket!");
    return false;
  }
  NetCore::Log()->Info("Start connect: " + address + ":" + std::to_string(port));
  // Stored only once Start has succeeded: a failed bind leaves m_client and m_peer as they were.
  m_client = client;
  m_peer = client->Connect(address, port, key);
  return true;
}

bool ServerPeer::RequestOperation(const Packets::OperationRequest& request, bool reliable) {
  // One frame buffer per thread: requests may be sent from several threads.
  thread_local std::vector<uint8_t> frame;
  Packets::WriteRequestFrame(frame, request.OperationCode(), request.UniqId(),
                             BytesOf(request.Parameters()));
  m_peer->Send(frame, reliable ? DeliveryMethod::ReliableOrdered : DeliveryMethod::Sequenced);
  return true;
}

void ServerPeer::Service() {
  // Held for the whole call: a callback may release the peer or stop it.
  const auto self = weak_from_this().lock();
  // This copy keeps the manager alive through PollEvents even when a callback calls Stop, which
  // empties m_client.
  const auto client = m_client;
  if (!client) return;
  // Counted only while `self` keeps the peer alive.
  struct Hold {
    long* holds;
    explicit Hold(long* h) : holds(h) {
      if (holds) ++*holds;
    }
    // Locals go in reverse order, so this runs before self lets go; declared the other way round,
    // it could write into a freed peer.
    ~Hold() {
      if (holds) --*holds;
    }
  } hold(self ? &m_serviceHolds : nullptr);
  client->PollEvents(kServiceMaxEvents, kServiceOverflowThreshold);
}

// Each Service call in progress holds one reference and counts one in m_serviceHolds, so a use
// count no greater than the holds means that no owner is left. With one owner and one Service
// running, the count is 2 against 1 and the peer goes on; once the owner lets go, it is 1 against
// 1 and the peer stops itself.
bool ServerPeer::Gone() {
  if (!m_client) return true;
  if (m_serviceHolds > 0 && weak_from_this().use_count() <= m_serviceHolds) {
    Stop();
    return true;
  }
  return false;
}

void ServerPeer::Stop() {
  // Emptied before the manager stops, so a handler raised by that stop finds Gone true and
  // returns, and a second Stop has nothing left to stop.
  const auto client = std::move(m_client);
  m_client.reset();
  if (client) client->Stop();
  m_netEventsListener.reset();
}

// Stop keeps m_peer, so after it the answer comes from the state that peer reports.
bool ServerPeer::IsDisconnected() const {
  return !m_peer || m_peer->State() == platform::net::ConnectionState::Disconnected;
}

// Each handler ends with Gone(): a peer stopped or released inside a callback stops there, so
// the poll ends and nothing more is delivered.

void ServerPeer::OnPeerConnected(const NetPeerPtr& peer) {
  if (Gone()) return;
  if (m_peer.get() != peer.get()) m_peer = peer;
  NetCore::Log()->Info("Connection success");
  if (const auto listener = Listener()) listener->OnStatusChanged(StatusCode::Connect);
  // The result is not needed: the call stops the manager now if the owner let go during the
  // callback.
  Gone();
}

void ServerPeer::OnPeerDisconnected(const NetPeerPtr& peer,
                                    const platform::net::DisconnectInfo& info) {
  if (Gone()) return;
  NetCore::Log()->Info("Peer disconnected:" + peer->EndPoint().ToString() +
                       " Result:" + std::string(base::EnumName(info.reason)) +
                       " Error:" + std::string(base::EnumName(info.socketError)));
  if (const auto listener = Listener()) listener->SetDisconnected(StatusCode::Disconnect);
  // SetDisconnected may have stopped or released the peer, or set another listener, so both are
  // looked up again before the status is sent.
  if (Gone()) return;
  if (const auto listener = Listener()) listener->OnStatusChanged(StatusCode::Disconnect);
  Gone();
}

void ServerPeer::OnNetworkError(const platform::net::NetEndPoint& endPoint,
                                platform::net::SocketError error) {
  // Errors are only logged; as the listener is not called, nothing can change here and no second
  // Gone is needed.
  if (Gone()) return;
  NetCore::Log()->Error("NET Error: " + endPoint.ToString() +
                        " Soket err:" + std::string(base::EnumName(error)));
}

void ServerPeer::OnNetworkReceive(std::span<const uint8_t> data) {
  if (Gone()) return;
  // A failure while one message is read or handled drops that message only.
  try {
    ReadMessage(data);
  } catch (const std::exception& e) {
    NetCore::Log()->Error(std::string(e.what()) + " \r\n" + base::ExceptionTypeName(e));
  } catch (...) {
    NetCore::Log()->Error("An exception of an unknown type \r\n(unknown type)");
  }
  // Placed after the try so that it also runs when the listener stops the peer and then throws.
  Gone();
}

void ServerPeer::ReadMessage(std::span<const uint8_t> data) {
  // Messages still queued when the transport reports the peer disconnected are dropped unread.
  if (IsDisconnected()) return;
  Serialization::ByteReader reader(data);
  const uint8_t kind = reader.ReadByte();
  if (kind == Packets::kEventKind) {
    const uint8_t code = reader.ReadByte();
    // Read where it lies: the bytes are valid for the listener call only.
    m_eventData->InitReceived(code, data, static_cast<int32_t>(reader.Position()));
    // A destructor ends the event even when the listener throws, so the reused m_eventData does
    // not go on referring to bytes that are no longer valid.
    struct End {
      Packets::EventData& event;
      ~End() { event.EndReceived(); }
    } end{*m_eventData};
    if (const auto listener = Listener()) listener->OnEvent(*m_eventData);
    return;
  }
  if (kind != Packets::kOperationKind) return;  // any other kind is dropped without a word
  const auto returnCode = static_cast<Common::ReturnCode>(reader.ReadByte());
  const auto code = static_cast<Common::EType>(reader.ReadByte());
  const int32_t id = Packets::ReadInt32(reader.ReadExact(4));
  Packets::OperationResponse response;
  response.SetOperationCode(code);
  response.SetReturnCode(returnCode);
  response.SetUniqId(id);
  // Only an Ok response is given the message bytes, with offset 7: kind, return code, operation
  // code and four id bytes come first. Otherwise the listener gets just the codes and the id.
  if (returnCode == Common::ReturnCode::Ok) {
    response.SetReceived(data);
    response.SetDataOffset(static_cast<int32_t>(reader.Position()));
  }
  if (const auto listener = Listener()) listener->OnOperationResponse(response);
}

}  // namespace MMO::Network
