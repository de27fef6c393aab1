#pragma once
// One connected client of a stand-in server: its peer, its own operation manager (one operation
// per table row) and the events to send once the response to the request in hand has gone out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Ptr.h"
#include "protocol/server/ClientPeer.h"
#include "protocol/server/ServerOperationsManager.h"
#include "tools/standin/StandinLog.h"

namespace standin {

class Session : public MMO::Network::ClientPeer {
 public:
  Session(const MMO::Network::InitRequest& request, base::Ptr<StandinLog> log);

  MMO::Network::ServerOperationsManager& Operations() { return m_operations; }
  StandinLog& Log() const { return *m_log; }

  // Runs `fn` right after the response to the request being handled on this thread has been
  // sent (events that must reach the client after the answer); outside a request, at once.
  void AfterResponse(std::function<void()> fn);
  // The id of the request being handled on this thread (0 outside a request). Requests of one
  // client run on several workers at once, so a handler tells a late request by its id.
  int32_t CurrentRequestId() const;

  // The request handler that every session of a stand-in shares: runs the request through the
  // session's operation manager.
  static base::Ptr<MMO::Network::IReceiveOperationHandler> SharedHandler();

 protected:
  void OnOperationAnswered(const MMO::Network::Packets::OperationRequest& request,
                           const MMO::Network::Packets::OperationResponse& response,
                           bool sent) override;

 private:
  friend class SessionHandler;

  MMO::Network::ServerOperationsManager m_operations;
  base::Ptr<StandinLog> m_log;
};

}  // namespace standin
