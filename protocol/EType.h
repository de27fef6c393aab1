#pragma once
// Operation codes and the return codes of operation responses.

#include <cstdint>

#include "base/Enum.h"

namespace MMO::Common {

// The one-byte operation code of a request and of its response (codes 0 to 77). The operation
// catalogue completes this declaration with its members and name table.
enum class EType : uint8_t;

// The one-byte result of every response frame.
BASE_ENUM(ReturnCode, uint8_t, Ok = 0, Fatal = 1, ParameterOutOfRange = 51,
          OperationNotSupported = 52, InvalidOperationParameter = 53, InvalidOperation = 54,
          ItemAccessDenied = 55, InterestAreaNotFound = 56, InterestAreaAlreadyExists = 57,
          WorldAlreadyExists = 101, WorldNotFound = 102, ItemAlreadyExists = 103,
          ItemNotFound = 104, OnNoResponce = 105)

}  // namespace MMO::Common
