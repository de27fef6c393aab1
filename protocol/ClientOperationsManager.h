#pragma once
// The client's operation manager of one connection: the registry of operations it may send and
// the table of requests waiting for their responses. Ids start at 1 with every manager.
//
// One lock guards the registry and the table; numbering, storing, encoding and sending a request
// happen inside it, so ids reach the wire in the order they are given out. Handlers, completion
// callbacks and Dispose run outside it, so a callback may send the next request.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <unordered_map>

#include "base/Ptr.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/OperationTable.h"
#include "protocol/ServerPeer.h"

namespace MMO::Network::Operations {

// The completion callback of a request: the handler that consumed the response, and its result.
using FinishCallback =
    std::function<void(const base::Ptr<Common::IOperationHandler>&, Common::EOpRet)>;

// One waiting request.
struct ActiveOperationData {
  base::Ptr<Common::IOperationHandler> m_handler;
  FinishCallback m_finishCallback;  // may be empty
};

class ClientOperationsManager : public Common::IOperationsManager {
 public:
  // The manager sends through `peer`, which owns it or outlives it.
  explicit ClientOperationsManager(ServerPeer& peer);
  // Clears the back reference of every operation still registered.
  ~ClientOperationsManager() override;
  ClientOperationsManager(const ClientOperationsManager&) = delete;
  ClientOperationsManager& operator=(const ClientOperationsManager&) = delete;

  // Registers the operation under its code and makes this its manager; false (and nothing
  // changed) when the code has an operation already.
  bool Register(base::Ptr<Common::IOperation> operation) override;
  // Removes the operation of the code and clears its manager; false when there is none.
  bool UnRegister(Common::EType code) override;
  // Not supported on the client: throws base::NotImplemented.
  ByteArray OnOperationRequested(Common::EType code, std::span<const uint8_t> data,
                                 int32_t dataOffset, Common::ReturnCode& returnCode) override;
  // Hands a received response to the handler of the request it answers (id -1: to a new
  // handler of the registered operation, without a callback), then to its callback, then
  // disposes of the handler. False, and the response dropped, when no request waits for the id
  // (or, for id -1, no operation is registered for the code). A failure of the handler or the
  // callback reaches the caller after the handler is disposed.
  bool OnOperationResponsed(Common::EType code, int32_t id, std::span<const uint8_t> data,
                            int32_t dataOffset, Common::ReturnCode returnCode) override;

  // Numbers the request, keeps the handler and callback until the response, encodes the
  // handler's request record and sends it through the peer. False, with nothing sent and no id
  // used, when no operation is registered for the code. A failure while encoding or sending
  // reaches the caller; the id is then used up and the request stays waiting.
  bool RequestOperation(Common::EType code, base::Ptr<Common::IOperationHandler> handler,
                        FinishCallback finishCallback, bool reliable);

  // The requests sent and still waiting for their response.
  size_t WaitingCount();

  // The id of an unsolicited response.
  static constexpr int32_t kUnsolicitedId = -1;

 private:
  int32_t m_iNextOperationId = 0;
  ServerPeer* m_peer;
  std::recursive_mutex m_locker;
  Common::OperationTable m_arOperations{*this};
  std::unordered_map<int32_t, ActiveOperationData> m_arActiveOperations;
};

}  // namespace MMO::Network::Operations
