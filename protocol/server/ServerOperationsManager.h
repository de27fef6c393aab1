#pragma once
// The serving side's operation manager: runs a request's handler and turns its result into the
// return code of the response. It takes no lock: operations are registered before requests
// arrive, and requests only read the registry, so several may run at once.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/Ptr.h"
#include "protocol/Messages.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/OperationTable.h"

namespace MMO::Network {

class ServerOperationsManager : public Common::IOperationsManager {
 public:
  ServerOperationsManager() = default;
  // Clears the back reference of every operation still registered.
  ~ServerOperationsManager() override;
  ServerOperationsManager(const ServerOperationsManager&) = delete;
  ServerOperationsManager& operator=(const ServerOperationsManager&) = delete;

  // Registers the operation under its code and makes this its manager; false (and nothing
  // changed) when the code has an operation already.
  bool Register(base::Ptr<Common::IOperation> operation) override;
  // Removes the operation of the code and clears its manager; false when there is none.
  bool UnRegister(Common::EType code) override;
  // Runs a new handler of the code's operation on the request body and returns the response
  // body, or an absent array. `returnCode`: OperationNotSupported (52) for an unregistered code
  // or a handler that cannot be made; from the handler's result FAULED gives InvalidOperation
  // (54), SUCCESS_NO_RESPONCE OnNoResponce (105), CLOSE_CONNECT Fatal (1), anything else Ok (0)
  // with the encoded response record. A result that would be Ok without a body (no response
  // record, or one that fails to encode) gives InvalidOperation instead. Failures are logged,
  // never thrown.
  ByteArray OnOperationRequested(Common::EType code, std::span<const uint8_t> data,
                                 int32_t dataOffset, Common::ReturnCode& returnCode) override;
  // Not supported on the serving side: throws base::NotImplemented.
  bool OnOperationResponsed(Common::EType code, int32_t id, std::span<const uint8_t> data,
                            int32_t dataOffset, Common::ReturnCode returnCode) override;

  const Packets::SendParameters& CurrSendParams() const { return m_currSendParams; }
  void SetCurrSendParams(const Packets::SendParameters& value) { m_currSendParams = value; }
  // Put before the manager's error lines.
  const std::string& DebugInfo() const { return m_debugInfo; }
  void SetDebugInfo(std::string value) { m_debugInfo = std::move(value); }

 private:
  Common::OperationTable m_arOperations{*this};
  Packets::SendParameters m_currSendParams;
  std::string m_debugInfo;
};

}  // namespace MMO::Network
