/*
 * Turns the bytes and numbers seen on the wire back into the transport's enums, and delivery
 * methods into ENet flags.
 */
#include "platform/net/NetProtocol.h"

#include <enet/enet.h>

namespace platform::net::wire {

std::optional<DisconnectReason> ReasonOfDisconnectData(uint32_t data) {
  if ((data & kReasonMask) != kReasonTag) return std::nullopt;
  auto reason = static_cast<DisconnectReason>(data & ~kReasonMask);
  // 0x46570005 yields ConnectionRejected (5); 0x46570009 is tagged but names no reason, so it
  // yields InvalidProtocol.
  if (!base::IsDefinedEnum(reason)) return DisconnectReason::InvalidProtocol;
  return reason;
}

std::optional<DeliveryMethod> MethodOfChannel(uint8_t channel) {
  // Searching through ChannelOf keeps both directions of the mapping in agreement: 4 gives
  // ReliableOrdered, 0 and 6 give none.
  for (const auto& entry : base::EnumEntries<DeliveryMethod>())
    if (ChannelOf(entry.value) == channel) return entry.value;
  return std::nullopt;
}

uint32_t PacketFlagsOf(DeliveryMethod method) {
  switch (method) {
    case DeliveryMethod::Unreliable:
      return ENET_PACKET_FLAG_UNSEQUENCED;
    case DeliveryMethod::Sequenced:
      // Without flags ENet may lose the packet but still discards one older than the last
      // delivered.
      return 0;
    case DeliveryMethod::ReliableUnordered:
    case DeliveryMethod::ReliableOrdered:
    case DeliveryMethod::ReliableSequenced:
      return ENET_PACKET_FLAG_RELIABLE;
  }
  return ENET_PACKET_FLAG_RELIABLE;
}

}  // namespace platform::net::wire
