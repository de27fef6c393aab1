#pragma once
// An in-memory client peer for tests of the server clients: no socket, no thread. It records
// every request the client sends, answers requests with the records a test scripts for their
// operation code, and delivers connection changes, answers and pushed events to the listener
// only inside Service, in the order they were queued, as the network peer does.
//
//   auto peer = base::New<client::testing::ScriptedPeer>(rc, true);
//   peer->Answer(EType::Cl2Rc_GetBoxesState, response);   // the next request of code 62
//   peer->Fail(EType::Cl2Rc_TryStartOpenBox, ReturnCode::Fatal);
//   rc->Init(peer);
//   peer->Service();  // connected
//
// A failure raised while one queued message is handled is logged through the network layer's
// logger and the next message is still delivered, as the network peer does.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "base/Ptr.h"
#include "client/Peer.h"
#include "protocol/EType.h"
#include "protocol/EventDataReader.h"
#include "protocol/Messages.h"
#include "protocol/OperationData.h"

namespace client::testing {

class ScriptedPeer : public Peer {
 public:
  // One request the client handed to the peer.
  struct SentRequest {
    MMO::Common::EType code{};
    int32_t id = 0;
    std::vector<uint8_t> body;  // the encoded request record
    bool reliable = false;

    // The body decoded as the request record T.
    template <class T>
    base::Ptr<T> As() const {
      return MMO::Common::OperationData::From<T>(body, 0);
    }
  };

  // What the peer answers to one request: a return code and, for Ok, the response body.
  struct Reply {
    MMO::Common::ReturnCode returnCode = MMO::Common::ReturnCode::Ok;
    std::vector<uint8_t> body;
  };
  // Makes the reply to a request of its code; no reply leaves the request waiting.
  using Responder = std::function<std::optional<Reply>(const SentRequest&)>;

  ScriptedPeer(const base::Ptr<MMO::Network::IClietNetworkListener>& listener, bool bToRc);
  ~ScriptedPeer() override;

  // --- The peer's side -------------------------------------------------------------------------

  // Records the address, the port and the key; when connections are accepted, queues the
  // status Connect and returns true, else returns false.
  bool Connect(const std::string& address, int port, const std::string& key) override;
  // Records the request and queues the scripted reply of its code, if any. Throws
  // base::InvalidOperation when the peer is not connected.
  bool RequestOperation(const MMO::Network::Packets::OperationRequest& request,
                        bool reliable) override;
  // Delivers what was queued before the call; what the handlers queue meanwhile (answers to
  // requests sent from a callback) waits for the next call. Nothing once stopped.
  void Service() override;
  // Drops everything queued; nothing is delivered afterwards.
  void Stop() override;
  // Queues the disconnection (SetDisconnected, then the status Disconnect) of an open
  // connection; nothing once it is lost, or its loss queued, as the network peer does.
  void Disconnect() override;

  // --- The script ------------------------------------------------------------------------------

  // Whether Connect succeeds (true by default).
  void SetAcceptConnect(bool accept) { m_acceptConnect = accept; }
  // The next request of the code is answered with the record (queued behind earlier answers of
  // the same code).
  void Answer(MMO::Common::EType code, const MMO::Common::OperationData& response);
  // The next request of the code is answered with that return code and no body.
  void Fail(MMO::Common::EType code, MMO::Common::ReturnCode returnCode);
  // Requests of the code without a queued answer go to the responder.
  void SetResponder(MMO::Common::EType code, Responder responder);
  // Queues a pushed event.
  void Push(const MMO::Common::Data& event);
  // Queues a response frame as the server would send it, for any id (-1: unsolicited).
  void PushResponse(MMO::Common::EType code, int32_t id, MMO::Common::ReturnCode returnCode,
                    std::span<const uint8_t> body = {});
  // Queues a status change: Connect raises OnStatusChanged only; Disconnect and
  // TimeoutDisconnect raise SetDisconnected first. A queued Connect opens the connection, any
  // other status ends it.
  void PushStatus(MMO::Network::StatusCode status);

  // --- What happened ---------------------------------------------------------------------------

  const std::vector<SentRequest>& Requests() const { return m_requests; }
  // The requests of one code, in order.
  std::vector<SentRequest> RequestsOf(MMO::Common::EType code) const;
  // The last request of the code; throws base::KeyNotFound when none was sent.
  const SentRequest& Last(MMO::Common::EType code) const;
  // Messages queued and not delivered yet.
  size_t Queued() const { return m_queue.size(); }
  bool Stopped() const { return m_stopped; }
  bool Connected() const { return m_connected; }
  const std::string& Address() const { return m_address; }
  int Port() const { return m_port; }
  // The key given to Connect (tests check it arrived; nothing logs it).
  const std::string& Key() const { return m_key; }

 private:
  struct Message {
    enum class Kind { Status, Response, Event } kind;
    MMO::Network::StatusCode status{};
    std::vector<uint8_t> frame;
  };

  void Deliver(Message& message);

  bool m_acceptConnect = true;
  bool m_connected = false;
  // Connected, or its connect queued, and no loss queued since.
  bool m_open = false;
  bool m_stopped = false;
  std::string m_address;
  int m_port = 0;
  std::string m_key;
  std::map<MMO::Common::EType, std::deque<Reply>> m_answers;
  std::map<MMO::Common::EType, Responder> m_responders;
  std::deque<Message> m_queue;
  std::vector<SentRequest> m_requests;
  base::Ptr<MMO::Network::Packets::EventData> m_eventData;
};

}  // namespace client::testing
