#pragma once
// The interfaces shared by the operation managers and the operation classes.

#include <cstdint>
#include <span>

#include "base/Enum.h"
#include "base/Ptr.h"
#include "protocol/EType.h"
#include "protocol/Messages.h"

namespace MMO::Common {

// The result of an exchange, handed to the completion callback.
BASE_ENUM(EOpRet, int32_t, SUCCESS = 0, FAULED = 1, SUCCESS_NO_RESPONCE = 2, CLOSE_CONNECT = 3)

class OperationData;
class IOperationsManager;

// One request/response exchange.
class IOperationHandler {
 public:
  virtual ~IOperationHandler() = default;
  // Decodes the body found in `data` from `dataOffset` to the end, applies it and returns the
  // result.
  virtual EOpRet Start(std::span<const uint8_t> data, int32_t dataOffset) = 0;
  virtual base::Ptr<OperationData> GetRequest() = 0;
  virtual base::Ptr<OperationData> GetResponse() = 0;
  // The exchange failed with that return code.
  virtual void OnFauled(ReturnCode code) = 0;
  // Ends the exchange.
  virtual void Dispose() = 0;
};

// One operation kind, registered with a manager under its code.
class IOperation {
 public:
  virtual ~IOperation() = default;
  virtual EType OpType() const = 0;
  // The manager the operation is registered with, or null. A back reference that the manager
  // sets on registration and clears on removal (and when it is destroyed); it does not own it.
  virtual IOperationsManager* OpManager() const = 0;
  virtual void SetOpManager(IOperationsManager* manager) = 0;
  // A new handler for an exchange that no request of this side started.
  virtual base::Ptr<IOperationHandler> CreateHandler() = 0;
  virtual void Dispose() = 0;
};

class IOperationsManager {
 public:
  virtual ~IOperationsManager() = default;
  virtual bool Register(base::Ptr<IOperation> operation) = 0;
  virtual bool UnRegister(EType code) = 0;
  // The serving side's entry: runs the request found in `data` from `dataOffset` and returns
  // the response body, or an absent array when there is none.
  virtual Network::ByteArray OnOperationRequested(EType code, std::span<const uint8_t> data,
                                                  int32_t dataOffset, ReturnCode& returnCode) = 0;
  // The client side's entry for a received response.
  virtual bool OnOperationResponsed(EType code, int32_t id, std::span<const uint8_t> data,
                                    int32_t dataOffset, ReturnCode returnCode) = 0;
};

}  // namespace MMO::Common
