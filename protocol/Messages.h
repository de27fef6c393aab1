#pragma once
// The message objects of the connection layer: operation requests and responses, events, send
// parameters, and the enumerations the transport reports with.

#include <cstdint>
#include <span>
#include <vector>

#include "base/Enum.h"
#include "base/Ptr.h"
#include "protocol/EType.h"

namespace MMO::Common {
class Data;
}

namespace MMO::Network {

// Delivery methods; the values are the transport's own and are handed to it unchanged.
BASE_ENUM(Delivery, int32_t, Unreliable = 0, ReliableUnordered = 1, Sequenced = 2,
          ReliableOrdered = 3, ReliableSequenced = 4)

// Connection states reported to a listener; the peer never produces TimeoutDisconnect.
BASE_ENUM(StatusCode, int32_t, Connect = 0, Disconnect = 1, TimeoutDisconnect = 2)

// Why a connection ended; the values are the transport's own.
BASE_ENUM(DisconnectReason, int32_t, ConnectionFailed = 0, Timeout = 1, HostUnreachable = 2,
          RemoteConnectionClose = 3, DisconnectPeerCalled = 4, ConnectionRejected = 5,
          InvalidProtocol = 6)

// A byte array that may be absent. Shared, so a received buffer is handed on without a copy.
using ByteArray = base::Ptr<std::vector<uint8_t>>;

// The bytes of `data` (empty when absent).
inline std::span<const uint8_t> BytesOf(const ByteArray& data) {
  if (!data) return {};
  return std::span<const uint8_t>(data->data(), data->size());
}

}  // namespace MMO::Network

namespace MMO::Network::Packets {

// A request to send, or one received by a serving side: the body is `Parameters` from
// `DataOffset` to the end.
class OperationRequest {
 public:
  OperationRequest() = default;
  OperationRequest(Common::EType code, int32_t id, ByteArray data, int32_t offset)
      : m_uniqId(id), m_operationCode(code), m_parameters(std::move(data)), m_dataOffset(offset) {}

  int32_t UniqId() const { return m_uniqId; }
  void SetUniqId(int32_t id) { m_uniqId = id; }
  Common::EType OperationCode() const { return m_operationCode; }
  void SetOperationCode(Common::EType code) { m_operationCode = code; }
  const ByteArray& Parameters() const { return m_parameters; }
  void SetParameters(ByteArray data) { m_parameters = std::move(data); }
  int32_t DataOffset() const { return m_dataOffset; }
  void SetDataOffset(int32_t offset) { m_dataOffset = offset; }

 private:
  int32_t m_uniqId = 0;
  Common::EType m_operationCode{};
  ByteArray m_parameters;
  int32_t m_dataOffset = 0;
};

// A received or outgoing response. `Parameters` holds the body from `DataOffset` on, and is
// absent when the return code is not Ok.
class OperationResponse {
 public:
  OperationResponse() = default;
  // Takes the operation code and the id from the request it answers.
  OperationResponse(const OperationRequest& request, Common::ReturnCode returnCode, ByteArray body,
                    int32_t offset)
      : m_operationCode(request.OperationCode()),
        m_returnCode(returnCode),
        m_parameters(std::move(body)),
        m_uniqId(request.UniqId()),
        m_dataOffset(offset) {}

  Common::EType OperationCode() const { return m_operationCode; }
  void SetOperationCode(Common::EType code) { m_operationCode = code; }
  Common::ReturnCode ReturnCode() const { return m_returnCode; }
  void SetReturnCode(Common::ReturnCode code) { m_returnCode = code; }
  const ByteArray& Parameters() const { return m_parameters; }
  void SetParameters(ByteArray data) { m_parameters = std::move(data); }
  int32_t UniqId() const { return m_uniqId; }
  void SetUniqId(int32_t id) { m_uniqId = id; }
  int32_t DataOffset() const { return m_dataOffset; }
  void SetDataOffset(int32_t offset) { m_dataOffset = offset; }

 private:
  Common::EType m_operationCode{};
  Common::ReturnCode m_returnCode = Common::ReturnCode::Ok;
  ByteArray m_parameters;
  int32_t m_uniqId = 0;
  int32_t m_dataOffset = 0;
};

// A received or outgoing event: its code and the body in `Parameters` from `DataOffset` on. A
// peer refills one object for every event it receives.
class EventData {
 public:
  EventData() = default;
  EventData(uint8_t code, ByteArray data, int32_t offset)
      : m_code(code), m_params(std::move(data)), m_dataOffset(offset) {}
  // The record's event code and its encoding, offset 0.
  explicit EventData(const Common::Data& record);

  void Init(uint8_t code, ByteArray data, int32_t offset) {
    m_code = code;
    m_params = std::move(data);
    m_dataOffset = offset;
  }

  uint8_t Code() const { return m_code; }
  const ByteArray& Parameters() const { return m_params; }
  int32_t DataOffset() const { return m_dataOffset; }

 private:
  uint8_t m_code = 0;
  ByteArray m_params;
  int32_t m_dataOffset = 0;
};

class SendParameters {
 public:
  SendParameters() = default;
  explicit SendParameters(Delivery method) : m_deliveryMethod(method) {}

  Delivery DeliveryMethod() const { return m_deliveryMethod; }
  void SetDeliveryMethod(Delivery method) { m_deliveryMethod = method; }

 private:
  Delivery m_deliveryMethod = Delivery::ReliableOrdered;
};

}  // namespace MMO::Network::Packets
