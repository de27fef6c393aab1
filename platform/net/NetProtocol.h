#pragma once
// The transport's own bytes on top of ENet (internal; tests use it to play a foreign peer).
//
// Channel 0 carries control messages only, channels 1 to 5 the messages of the five delivery
// methods. Control messages: ConnectRequest (1) followed by the connection key's bytes, sent by
// the connecting side as soon as the ENet connection is up; ConnectAccept (1 byte, 2), sent by
// the serving side when its listener admits the peer. The serving side ignores application
// messages of a peer it has not admitted; the connecting side takes the first application message
// as an admission too, since channels are independent and it may overtake the ConnectAccept.
// A disconnect carries the reason the other side reports, tagged so that it differs from the 0
// that ENet gives for a time-out.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/net/NetTypes.h"

namespace platform::net::wire {

constexpr uint8_t kControlChannel = 0;
constexpr size_t kChannelCount = 6;

constexpr uint8_t kConnectRequest = 1;
constexpr uint8_t kConnectAccept = 2;

constexpr uint32_t kReasonTag = 0x46570000u;
constexpr uint32_t kReasonMask = 0xFFFF0000u;

constexpr uint32_t DisconnectData(DisconnectReason reason) {
  return kReasonTag | static_cast<uint32_t>(reason);
}

// The reason carried by a disconnect's data; none when the data is not tagged.
std::optional<DisconnectReason> ReasonOfDisconnectData(uint32_t data);

constexpr uint8_t ChannelOf(DeliveryMethod method) {
  switch (method) {
    case DeliveryMethod::Unreliable:
      return 1;
    case DeliveryMethod::Sequenced:
      return 2;
    case DeliveryMethod::ReliableUnordered:
      return 3;
    case DeliveryMethod::ReliableOrdered:
      return 4;
    case DeliveryMethod::ReliableSequenced:
      return 5;
  }
  return 0;
}

// The delivery method of an application channel; none for the control channel or beyond.
std::optional<DeliveryMethod> MethodOfChannel(uint8_t channel);

// ENet packet flags of a delivery method.
uint32_t PacketFlagsOf(DeliveryMethod method);

}  // namespace platform::net::wire
