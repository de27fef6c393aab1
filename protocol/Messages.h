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

// The bytes of a message: an array of its own, or received bytes read where they lie and copied
// into an array only when one is asked for.
class ReceivedBytes {
 public:
  ReceivedBytes() = default;
  explicit ReceivedBytes(ByteArray data) : m_array(std::move(data)) {}

  const ByteArray& Array() const {
    if (m_viewed && !m_array)
      m_array = base::New<std::vector<uint8_t>>(m_view.begin(), m_view.end());
    return m_array;
  }
  std::span<const uint8_t> Bytes() const { return m_viewed ? m_view : BytesOf(m_array); }
  void Set(ByteArray data) {
    m_array = std::move(data);
    m_view = {};
    m_viewed = false;
  }
  void View(std::span<const uint8_t> bytes) {
    m_array.reset();
    m_view = bytes;
    m_viewed = true;
  }
  void EndView() {
    m_view = {};
    m_viewed = false;
  }
  // A copy never refers to received bytes: it gets (and shares) the array.
  void Assign(const ReceivedBytes& other) { Set(other.Array()); }

 private:
  mutable ByteArray m_array;
  std::span<const uint8_t> m_view;
  bool m_viewed = false;
};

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

  OperationResponse(const OperationResponse& other) { *this = other; }
  OperationResponse& operator=(const OperationResponse& other) {
    m_operationCode = other.m_operationCode;
    m_returnCode = other.m_returnCode;
    m_parameters.Assign(other.m_parameters);
    m_uniqId = other.m_uniqId;
    m_dataOffset = other.m_dataOffset;
    return *this;
  }

  Common::EType OperationCode() const { return m_operationCode; }
  void SetOperationCode(Common::EType code) { m_operationCode = code; }
  Common::ReturnCode ReturnCode() const { return m_returnCode; }
  void SetReturnCode(Common::ReturnCode code) { m_returnCode = code; }
  // The whole message; for a received one, a copy of the bytes made on the first call.
  const ByteArray& Parameters() const { return m_parameters.Array(); }
  void SetParameters(ByteArray data) { m_parameters.Set(std::move(data)); }
  // The bytes where they lie: for a received response, the transport's message.
  std::span<const uint8_t> Bytes() const { return m_parameters.Bytes(); }
  // Refers to received bytes, which must outlive every use of this response but Parameters().
  void SetReceived(std::span<const uint8_t> bytes) { m_parameters.View(bytes); }
  int32_t UniqId() const { return m_uniqId; }
  void SetUniqId(int32_t id) { m_uniqId = id; }
  int32_t DataOffset() const { return m_dataOffset; }
  void SetDataOffset(int32_t offset) { m_dataOffset = offset; }

 private:
  Common::EType m_operationCode{};
  Common::ReturnCode m_returnCode = Common::ReturnCode::Ok;
  ReceivedBytes m_parameters;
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

  EventData(const EventData& other) { *this = other; }
  EventData& operator=(const EventData& other) {
    m_code = other.m_code;
    m_params.Assign(other.m_params);
    m_dataOffset = other.m_dataOffset;
    return *this;
  }

  void Init(uint8_t code, ByteArray data, int32_t offset) {
    m_code = code;
    m_params.Set(std::move(data));
    m_dataOffset = offset;
  }
  // The same with received bytes, which must outlive every use of the event but Parameters().
  void InitReceived(uint8_t code, std::span<const uint8_t> bytes, int32_t offset) {
    m_code = code;
    m_params.View(bytes);
    m_dataOffset = offset;
  }
  // Forgets received bytes that are about to go (a copy already made by Parameters() stays).
  void EndReceived() { m_params.EndView(); }

  uint8_t Code() const { return m_code; }
  // The whole message; for a received event, a copy of the bytes made on the first call.
  const ByteArray& Parameters() const { return m_params.Array(); }
  // The bytes where they lie: for a received event, the transport's message.
  std::span<const uint8_t> Bytes() const { return m_params.Bytes(); }
  int32_t DataOffset() const { return m_dataOffset; }

 private:
  uint8_t m_code = 0;
  ReceivedBytes m_params;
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
