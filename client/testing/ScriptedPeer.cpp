/*
 * Plays the network side of a client connection through one queue of messages. Requests, statuses
 * and pushed events only add to the queue; Service takes messages off it and Deliver turns each
 * into a listener call. Responses and events are written as real frames and parsed again on
 * delivery. Two flags follow the connection at different moments: m_open changes when a status is
 * queued, m_connected when it is delivered. A reply is chosen at the moment of the request, so it
 * has to be scripted before that.
 */
#include "client/testing/ScriptedPeer.h"

#include <exception>
#include <utility>

#include "protocol/Frames.h"
#include "protocol/NetCore.h"

namespace client::testing {

using MMO::Common::EType;
using MMO::Common::ReturnCode;
using MMO::Network::StatusCode;
namespace Packets = MMO::Network::Packets;

ScriptedPeer::ScriptedPeer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener,
                           bool bToRc)
    : Peer(listener, bToRc), m_eventData(base::New<Packets::EventData>()) {}

ScriptedPeer::~ScriptedPeer() = default;

// The arguments are recorded even when the connection is refused. After a success m_connected is
// still false until Service delivers the status, so a request sent straight after Connect throws.
bool ScriptedPeer::Connect(const std::string& address, int port, const std::string& key) {
  m_address = address;
  m_port = port;
  m_key = key;
  if (!m_acceptConnect) return false;
  PushStatus(StatusCode::Connect);
  return true;
}

bool ScriptedPeer::RequestOperation(const Packets::OperationRequest& request, bool reliable) {
  if (m_stopped || !m_connected)
    throw base::InvalidOperation("A request was sent on a peer that is not connected");
  SentRequest sent;
  sent.code = request.OperationCode();
  sent.id = request.UniqId();
  const auto body = MMO::Network::BytesOf(request.Parameters());
  const size_t offset = static_cast<size_t>(request.DataOffset());
  // Keeps only the bytes after the offset: with 10 bytes and offset 3, 7 are stored. An offset at
  // or past the end leaves the body empty.
  if (offset < body.size()) sent.body.assign(body.begin() + offset, body.end());
  sent.reliable = reliable;
  m_requests.push_back(sent);

  std::optional<Reply> reply;
  auto answers = m_answers.find(sent.code);
  // A code keeps its map entry after its last answer is used up, so the emptiness check is what
  // lets later requests reach the responder.
  if (answers != m_answers.end() && !answers->second.empty()) {
    reply = std::move(answers->second.front());
    answers->second.pop_front();
  } else if (auto responder = m_responders.find(sent.code); responder != m_responders.end()) {
    reply = responder->second(sent);
  }
  if (reply) PushResponse(sent.code, sent.id, reply->returnCode, reply->body);
  return true;
}

void ScriptedPeer::Service() {
  // Held for the whole call: a callback may release the peer.
  const auto self = weak_from_this().lock();
  // The count is fixed before the loop: if two messages wait and the first handler's request
  // queues a third, this call delivers two and the third stays.
  size_t budget = m_queue.size();
  while (budget-- > 0 && !m_stopped && !m_queue.empty()) {
    // The message leaves the queue before it is handled, so a callback may add to the queue or
    // clear it through Stop, and a message whose handler throws is not delivered twice.
    Message message = std::move(m_queue.front());
    m_queue.pop_front();
    try {
      Deliver(message);
    } catch (const std::exception& e) {
      MMO::Network::NetCore::Log()->Error(std::string(e.what()) + " \r\n" +
                                          base::ExceptionTypeName(e));
    }
  }
}

void ScriptedPeer::Deliver(Message& message) {
  const auto listener = Listener();
  // Without a listener the message is dropped, and a status then leaves m_connected unchanged.
  if (!listener) return;
  switch (message.kind) {
    case Message::Kind::Status:
      if (message.status == StatusCode::Connect) {
        m_connected = true;
      } else {
        // Cleared before the listener is told, so a request sent from within SetDisconnected
        // already throws.
        m_connected = false;
        listener->SetDisconnected(message.status);
      }
      listener->OnStatusChanged(message.status);
      return;
    case Message::Kind::Response: {
      auto frame = base::New<std::vector<uint8_t>>(std::move(message.frame));
      Packets::OperationResponse response;
      const auto returnCode = static_cast<ReturnCode>((*frame)[1]);
      response.SetReturnCode(returnCode);
      response.SetOperationCode(static_cast<EType>((*frame)[2]));
      response.SetUniqId(Packets::ReadInt32(frame->data() + 3));
      // For any other return code the parameters stay unset, even if PushResponse was given a
      // body.
      if (returnCode == ReturnCode::Ok) {
        response.SetParameters(frame);
        response.SetDataOffset(static_cast<int32_t>(Packets::kResponseHeaderSize));
      }
      listener->OnOperationResponse(response);
      return;
    }
    case Message::Kind::Event: {
      auto frame = base::New<std::vector<uint8_t>>(std::move(message.frame));
      const uint8_t code = (*frame)[1];
      // The same event object is filled again for each event, so a listener can't rely on its
      // contents after OnEvent returns.
      m_eventData->Init(code, frame, static_cast<int32_t>(Packets::kEventHeaderSize));
      listener->OnEvent(*m_eventData);
      return;
    }
  }
}

void ScriptedPeer::Stop() {
  // Nothing sets this back to false, so a stopped peer can't be used again; messages queued later
  // stay undelivered.
  m_stopped = true;
  m_connected = false;
  m_open = false;
  m_queue.clear();
  Peer::Stop();
}

void ScriptedPeer::Disconnect() {
  // Works before the Connect has been delivered, because m_open is set on queuing; the listener
  // then gets Connect followed by Disconnect.
  if (!m_stopped && m_open) PushStatus(StatusCode::Disconnect);
}

void ScriptedPeer::Answer(EType code, const MMO::Common::OperationData& response) {
  // The record is encoded now, so later changes to it don't reach the reply.
  m_answers[code].push_back(Reply{ReturnCode::Ok, response.To()});
}

void ScriptedPeer::Fail(EType code, ReturnCode returnCode) {
  m_answers[code].push_back(Reply{returnCode, {}});
}

void ScriptedPeer::SetResponder(EType code, Responder responder) {
  m_responders[code] = std::move(responder);
}

// The connection state is not checked, so an event pushed ahead of a Connect is also delivered
// ahead of it.
void ScriptedPeer::Push(const MMO::Common::Data& event) {
  Message message{Message::Kind::Event, {}, {}};
  Packets::WriteEventFrame(message.frame, event.EventDataId(), event.To());
  m_queue.push_back(std::move(message));
}

void ScriptedPeer::PushResponse(EType code, int32_t id, ReturnCode returnCode,
                                std::span<const uint8_t> body) {
  Message message{Message::Kind::Response, {}, {}};
  Packets::WriteResponseFrame(message.frame, returnCode, code, id, body);
  m_queue.push_back(std::move(message));
}

void ScriptedPeer::PushStatus(StatusCode status) {
  m_open = status == StatusCode::Connect;
  m_queue.push_back(Message{Message::Kind::Status, status, {}});
}

std::vector<ScriptedPeer::SentRequest> ScriptedPeer::RequestsOf(EType code) const {
  std::vector<SentRequest> out;
  for (const auto& r : m_requests)
    if (r.code == code) out.push_back(r);
  return out;
}

// The reference points into m_requests, and the next request may move that storage; copy the entry
// if it must last longer.
const ScriptedPeer::SentRequest& ScriptedPeer::Last(EType code) const {
  for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
    if (it->code == code) return *it;
  throw base::KeyNotFound("No request of " + std::string(base::EnumName(code)) + " was sent");
}

}  // namespace client::testing
