#pragma once
// Value types of the reliable-UDP transport: delivery methods, connection states, disconnect
// reasons, socket errors, end points and the manager's settings.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Enum.h"

namespace platform::net {

// How a message travels. The values are those the connection layer passes through unchanged.
//   Unreliable         may be lost, duplicated or reordered
//   ReliableUnordered  always arrives (in order here: it has its own reliable channel)
//   Sequenced          may be lost; an older message never arrives after a newer one
//   ReliableOrdered    always arrives, in the order sent
//   ReliableSequenced  always arrives (in order here: it has its own reliable channel)
BASE_ENUM(DeliveryMethod, int32_t, Unreliable = 0, ReliableUnordered = 1, Sequenced = 2,
          ReliableOrdered = 3, ReliableSequenced = 4)

// Why a connection ended, as the side that reports it sees it.
//   ConnectionFailed       the connection never came up (no answer, no free slot, no admission)
//   Timeout                an established connection stopped answering for the time-out
//   HostUnreachable        the remote host could not be resolved or its end point is invalid
//   RemoteConnectionClose  the remote side disconnected or stopped
//   DisconnectPeerCalled   this side asked for the disconnect
//   ConnectionRejected     the serving side refused the connection request
//   InvalidProtocol        the remote side broke the transport's handshake
BASE_ENUM(DisconnectReason, int32_t, ConnectionFailed = 0, Timeout = 1, HostUnreachable = 2,
          RemoteConnectionClose = 3, DisconnectPeerCalled = 4, ConnectionRejected = 5,
          InvalidProtocol = 6)

// A remote peer's state. Outgoing: this side is connecting; Incoming: the remote side is
// connecting and waits for admission; ShutdownRequested: a local disconnect is being sent.
BASE_ENUM(ConnectionState, int32_t, Outgoing = 0, Incoming = 1, Connected = 2,
          ShutdownRequested = 3, Disconnected = 4)

// Socket errors, with the names and numbers of the common socket error table.
BASE_ENUM(SocketError, int32_t, SocketError = -1, Success = 0, Interrupted = 10004,
          AccessDenied = 10013, Fault = 10014, InvalidArgument = 10022, TooManyOpenSockets = 10024,
          WouldBlock = 10035, MessageSize = 10040, ProtocolNotSupported = 10043,
          AddressFamilyNotSupported = 10047, AddressAlreadyInUse = 10048,
          AddressNotAvailable = 10049, NetworkDown = 10050, NetworkUnreachable = 10051,
          ConnectionAborted = 10053, ConnectionReset = 10054, NoBufferSpaceAvailable = 10055,
          NotConnected = 10057, TimedOut = 10060, ConnectionRefused = 10061,
          HostUnreachable = 10065, HostNotFound = 11001)

// The socket error of an operating-system error number.
SocketError SocketErrorFromErrno(int err);

// Whether the operating system's socket layer can open an IPv6 datagram socket.
bool OSSupportsIPv6();

// The outcome of a send. Anything but Queued means that nothing was sent.
BASE_ENUM(SendResult, int32_t, Queued = 0, NotConnected = 1, TooLarge = 2)

// An IPv4 address in dotted form and a port.
struct NetEndPoint {
  std::string address;
  int port = 0;

  // "address:port"
  std::string ToString() const { return address + ":" + std::to_string(port); }
  friend bool operator==(const NetEndPoint&, const NetEndPoint&) = default;
};

struct DisconnectInfo {
  DisconnectReason reason = DisconnectReason::ConnectionFailed;
  SocketError socketError = SocketError::Success;
};

// Settings of one connection manager, read when it starts.
struct NetManagerSettings {
  // A connection that acknowledges nothing for this long is dropped; a connection attempt that is
  // not admitted within it fails.
  int disconnectTimeoutMs = 35000;
  // The longest the network thread waits idle between two passes over the connections; sends,
  // disconnects and stops wake it at once.
  int updateTimeMs = 33;
  // The largest message sent or received, in bytes; a larger one is refused whole.
  size_t maxMessageSize = 1024 * 1024;
  // The most connections at once (connecting, admitted or closing), 1 to 4095.
  int maxPeers = 256;
  // Accepted for the configuration's sake; the transport has IPv4 sockets only.
  bool ipv6Enabled = false;
};

}  // namespace platform::net
