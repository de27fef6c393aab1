/*
 * Answers a request by finding the operation registered for its code and running a new handler on
 * the body. The return code is set ahead of the steps that can fail, so an exception leaves behind
 * the code of the stage reached. Ok is set last, once the body exists, and a std::exception ends
 * in the log with no body returned.
 */
#include "protocol/server/ServerOperationsManager.h"

#include <exception>

#include "base/Enum.h"
#include "base/Failure.h"
#include "protocol/NetCore.h"
#include "protocol/OperationData.h"

namespace MMO::Network {

using Common::EOpRet;
using Common::ReturnCode;

ServerOperationsManager::~ServerOperationsManager() = default;

bool ServerOperationsManager::Register(base::Ptr<Common::IOperation> operation) {
  return m_arOperations.Register(std::move(operation));
}

bool ServerOperationsManager::UnRegister(Common::EType code) {
  return m_arOperations.UnRegister(code);
}

ByteArray ServerOperationsManager::OnOperationRequested(Common::EType code,
                                                        std::span<const uint8_t> data,
                                                        int32_t dataOffset,
                                                        ReturnCode& returnCode) {
  // Stands for an unknown code, and also remains when CreateHandler or Start throws.
  returnCode = ReturnCode::OperationNotSupported;
  const auto operation = m_arOperations.At(code);
  if (!operation) return nullptr;
  base::Ptr<Common::IOperationHandler> handler;
  try {
    handler = operation->CreateHandler();
    ByteArray body;
    try {
      // Only the default case produces a body; the other three return an empty one, and their
      // return code alone tells the caller what to do.
      switch (handler->Start(data, dataOffset)) {
        case EOpRet::FAULED:
          returnCode = ReturnCode::InvalidOperation;
          break;
        case EOpRet::SUCCESS_NO_RESPONCE:
          returnCode = ReturnCode::OnNoResponce;
          break;
        case EOpRet::CLOSE_CONNECT:
          returnCode = ReturnCode::Fatal;
          break;
        default: {
          // Ok only with a body: the client cannot decode an answer without one.
          returnCode = ReturnCode::InvalidOperation;
          const auto response = handler->GetResponse();
          if (!response) {
            NetCore::Log()->Error(m_debugInfo + "/OnOperationRequested - no response record:" +
                                  std::string(base::EnumName(code)));
            break;
          }
          // If To throws, the code is still InvalidOperation from above, because Ok is assigned
          // only after the encoding succeeds.
          body = base::New<std::vector<uint8_t>>(response->To());
          returnCode = ReturnCode::Ok;
          break;
        }
      }
    } catch (...) {
      // The handler is released on this path too, before the outer catch logs the failure.
      handler->Dispose();
      throw;
    }
    // Should this throw after a successful encoding, the code is already Ok; the outer catch then
    // turns it into InvalidOperation, since the body is lost.
    handler->Dispose();
    return body;
  } catch (const std::exception& e) {
    NetCore::Log()->Error(m_debugInfo + "/OnOperationRequested - FAULED:" +
                          std::string(base::EnumName(code)) + " E:" + base::ExceptionFullText(e));
    NetCore::Log()->Error(e.what());
    NetCore::Log()->Error(base::ExceptionTypeName(e));
    // A handler that cannot be made or fails to start leaves OperationNotSupported; nothing is
    // answered Ok without its body.
    if (returnCode == ReturnCode::Ok) returnCode = ReturnCode::InvalidOperation;
    return nullptr;
  }
}

bool ServerOperationsManager::OnOperationResponsed(Common::EType, int32_t, std::span<const uint8_t>,
                                                   int32_t, ReturnCode) {
  throw base::NotImplemented("The serving side receives no responses");
}

}  // namespace MMO::Network
