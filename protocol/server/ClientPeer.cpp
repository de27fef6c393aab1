/*
 * Answers the requests of one connected client and sends it events. A request goes to the current
 * handler, and the response is checked, framed with the request's code and UniqId, sent, counted
 * and reported to OnOperationAnswered. Requests that lead to a disconnect skip that last call.
 * Events share one path, SendEventFrame, whether for one client or many. The handler pointer is
 * guarded by m_handlerLock, which is never held while the handler runs.
 */
#include "protocol/server/ClientPeer.h"

#include <algorithm>
#include <exception>

#include "base/Enum.h"
#include "base/Failure.h"
#include "protocol/EventDataReader.h"
#include "protocol/Frames.h"
#include "protocol/NetCore.h"

namespace MMO::Network {

namespace {

platform::net::DeliveryMethod ToTransport(Delivery method) {
  // The cast goes by number, so the values of Delivery must stay equal to those of the transport's
  // enumeration.
  return static_cast<platform::net::DeliveryMethod>(static_cast<int32_t>(method));
}

}  // namespace

ClientPeer::ClientPeer(const InitRequest& request)
    : m_connectionTime(std::chrono::steady_clock::now()), m_config(request.Config()) {
  m_peer = request.NativePeer();
  // The admitted key is no longer kept; the server puts this peer on the handle once the
  // application has returned it.
  if (m_peer) m_peer->SetTag(std::any());
}

void ClientPeer::SetCurrentOperationHandler(base::Ptr<IReceiveOperationHandler> handler) {
  std::lock_guard lock(m_handlerLock);
  m_opHandler = std::move(handler);
}

base::Ptr<IReceiveOperationHandler> ClientPeer::CurrentOperationHandler() const {
  std::lock_guard lock(m_handlerLock);
  return m_opHandler;
}

void ClientPeer::ReceiveOperation(const Packets::OperationRequest& request, Delivery deliveryMethod,
                                  const base::Ptr<ServerConfig>& config) {
  const std::string opName(base::EnumName(request.OperationCode()));
  // Takes its own pointer for the whole request, so replacing the handler meanwhile affects later
  // requests and not this one.
  const auto handler = CurrentOperationHandler();
  if (!handler) {
    NetCore::Log()->Error("Null operations handler! OP:" + opName + " [Disconnect]");
    Disconnect();
    return;
  }
  auto response = handler->OnOperationRequest(*this, request, nullptr);
  if (!response) {
    NetCore::Log()->Warn("Null operation responce! OP:" + opName + " [Disconnect]");
    Disconnect();
    return;
  }
  // Tested before the body check below, because such a response may rightly have no parameters.
  if (response->ReturnCode() == Common::ReturnCode::OnNoResponce) {
    OnOperationAnswered(request, *response, false);
    return;
  }
  const auto body = BytesOf(response->Parameters());
  // The body starts at the data offset, and a negative offset counts as 0. With 10 bytes and
  // offset 4, 6 bytes are sent; with offset 10 nothing is left and the answer becomes a failure.
  const size_t offset = static_cast<size_t>(std::max(0, response->DataOffset()));
  Common::ReturnCode returnCode = response->ReturnCode();
  // "Ok" without a body cannot be decoded by the client, which would never hear of its
  // request again: such an answer goes out as a failure.
  if (returnCode == Common::ReturnCode::Ok && (!response->Parameters() || offset >= body.size())) {
    NetCore::Log()->Warn("Empty operation responce! OP:" + opName);
    returnCode = Common::ReturnCode::InvalidOperation;
    // The response object is changed too, so OnOperationAnswered sees the code the client gets.
    // The span in body must not be read after the parameters are dropped.
    response->SetReturnCode(returnCode);
    response->SetParameters(nullptr);
  }
  std::vector<uint8_t> frame;
  Packets::WriteResponseFrame(
      frame, returnCode, request.OperationCode(), request.UniqId(),
      returnCode == Common::ReturnCode::Ok ? body.subspan(offset) : std::span<const uint8_t>());
  if (!m_peer) {
    NetCore::Log()->Error("Peer is null OP:" + opName);
    OnOperationAnswered(request, *response, false);
    return;
  }
  // True means the transport queued the frame, not that the client has received it.
  const bool sent =
      m_peer->Send(frame, ToTransport(deliveryMethod)) == platform::net::SendResult::Queued;
  // The configuration passed in wins; the peer's own is the fallback and may be null by now.
  const auto counters = config ? config : Config();
  if (sent && counters && counters->m_benchmark)
    counters->m_benchmark->AddOperationBytes(request.OperationCode(),
                                             static_cast<int64_t>(frame.size()));
  OnOperationAnswered(request, *response, sent);
}

void ClientPeer::OnOperationAnswered(const Packets::OperationRequest&,
                                     const Packets::OperationResponse&, bool) {}

bool ClientPeer::SendEvent(const Common::Data& record,
                           const Packets::SendParameters& sendParameters) {
  if (!m_peer) return false;
  std::vector<uint8_t> frame;
  Packets::WriteEventFrame(frame, record.EventDataId(), record.To());
  return SendEventFrame(frame, record.EventDataId(), sendParameters.DeliveryMethod());
}

bool ClientPeer::SendEventFrame(const std::vector<uint8_t>& frame, uint8_t code, Delivery method) {
  if (!m_peer) return false;
  if (m_peer->Send(frame, ToTransport(method)) != platform::net::SendResult::Queued) return false;
  if (const auto config = Config(); config && config->m_benchmark)
    config->m_benchmark->AddEventBytes(code, static_cast<int64_t>(frame.size()));
  return true;
}

bool ClientPeer::BroadcastEvent(const std::vector<base::Ptr<ClientPeer>>& clients,
                                const Common::Data& record,
                                const Packets::SendParameters& sendParameters) {
  std::vector<uint8_t> frame;
  Packets::WriteEventFrame(frame, record.EventDataId(), record.To());
  for (const auto& client : clients) {
    // Null and disconnected entries are skipped, and a failed send does not stop the loop, so the
    // result does not tell who was reached.
    if (!client || !client->IsConnected()) continue;
    client->SendEventFrame(frame, record.EventDataId(), sendParameters.DeliveryMethod());
  }
  return true;
}

void ClientPeer::OnDisconnect(DisconnectReason reason, const std::string& detail) {
  // The cast cuts off fractions: 59.9 seconds is logged as 59.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - m_connectionTime)
                           .count();
  NetCore::Log()->Info("OnDisconnect:" + std::string(base::EnumName(reason)) + " Detail:" + detail +
                       " ConTime:" + std::to_string(seconds));
}

}  // namespace MMO::Network
