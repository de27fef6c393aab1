/*
 * Pairs each response with the request that caused it, using the id as the key. RequestOperation
 * files the handler and callback under a fresh id and sends the frame. OnOperationResponsed takes
 * that entry out again under the lock, then runs the handler and callback with the lock released.
 * An entry is used once, so a second response with the same id finds nothing and is dropped.
 */
#include "protocol/ClientOperationsManager.h"

#include <exception>
#include <utility>

#include "base/Failure.h"
#include "protocol/OperationData.h"

namespace MMO::Network::Operations {

using Common::EOpRet;
using Common::EType;
using Common::ReturnCode;

ClientOperationsManager::ClientOperationsManager(ServerPeer& peer) : m_peer(&peer) {}

ClientOperationsManager::~ClientOperationsManager() = default;

bool ClientOperationsManager::Register(base::Ptr<Common::IOperation> operation) {
  std::lock_guard lock(m_locker);
  return m_arOperations.Register(std::move(operation));
}

bool ClientOperationsManager::UnRegister(EType code) {
  std::lock_guard lock(m_locker);
  return m_arOperations.UnRegister(code);
}

ByteArray ClientOperationsManager::OnOperationRequested(EType, std::span<const uint8_t>, int32_t,
                                                        ReturnCode&) {
  throw base::NotImplemented();
}

bool ClientOperationsManager::RequestOperation(EType code,
                                               base::Ptr<Common::IOperationHandler> handler,
                                               FinishCallback finishCallback, bool reliable) {
  std::lock_guard lock(m_locker);
  if (!m_arOperations.At(code)) return false;
  // Wraps around as a 32-bit counter would.
  const auto id = static_cast<int32_t>(static_cast<uint32_t>(m_iNextOperationId) + 1u);
  // The sum is done unsigned because signed overflow is undefined: after 2147483647 comes
  // -2147483648.
  m_iNextOperationId = id;
  // A second reference, because the next line moves the parameter into the table and the request
  // record is still to be encoded.
  const auto waiting = handler;
  // Stored before the send, so a response delivered on this same thread during the send finds its
  // entry; the recursive lock lets it in.
  m_arActiveOperations[id] = ActiveOperationData{std::move(handler), std::move(finishCallback)};
  auto body = base::New<std::vector<uint8_t>>(waiting->GetRequest()->To());
  return m_peer->RequestOperation(Packets::OperationRequest(code, id, std::move(body), 0),
                                  reliable);
}

bool ClientOperationsManager::OnOperationResponsed(EType code, int32_t id,
                                                   std::span<const uint8_t> data,
                                                   int32_t dataOffset, ReturnCode returnCode) {
  ActiveOperationData active;
  {
    std::lock_guard lock(m_locker);
    if (id == kUnsolicitedId) {
      const auto& operation = m_arOperations.At(code);
      if (!operation) return false;
      // No callback is set here, so the checks further down skip it.
      active.m_handler = operation->CreateHandler();
    } else {
      const auto it = m_arActiveOperations.find(id);
      if (it == m_arActiveOperations.end()) return false;
      // Moved out and erased before anything runs, since a callback may send a request and so
      // change the table.
      active = std::move(it->second);
      m_arActiveOperations.erase(it);
    }
  }
  const auto& handler = active.m_handler;
  try {
    if (returnCode != ReturnCode::Ok) {
      // The response data is not passed on for a failed request; the handler learns just the
      // return code.
      handler->OnFauled(returnCode);
      if (active.m_finishCallback) active.m_finishCallback(handler, EOpRet::FAULED);
    } else {
      const EOpRet result = handler->Start(data, dataOffset);
      if (active.m_finishCallback) active.m_finishCallback(handler, result);
    }
  } catch (...) {
    // The handler goes first; the failure that ended the exchange is the one reported.
    try {
      if (handler) handler->Dispose();
    } catch (...) {
    }
    throw;
  }
  handler->Dispose();
  return true;
}

size_t ClientOperationsManager::WaitingCount() {
  std::lock_guard lock(m_locker);
  return m_arActiveOperations.size();
}

}  // namespace MMO::Network::Operations
