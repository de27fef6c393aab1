/*
 * Translates the operating system's error numbers into the transport's portable ones and probes
 * for IPv6 by opening a socket.
 */
#include "platform/net/NetTypes.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform::net {

// Several errors may share one result, so the mapping cannot be reversed: EACCES and EPERM both
// become AccessDenied (10013).
SocketError SocketErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return SocketError::Success;
    case EINTR:
      return SocketError::Interrupted;
    case EACCES:
    case EPERM:
      return SocketError::AccessDenied;
    case EFAULT:
      return SocketError::Fault;
    case EINVAL:
      return SocketError::InvalidArgument;
    case EMFILE:
    case ENFILE:
      return SocketError::TooManyOpenSockets;
    // On Linux EAGAIN has the same value, so it lands here too; a separate case for it would not
    // compile there.
    case EWOULDBLOCK:
      return SocketError::WouldBlock;
    case EMSGSIZE:
      return SocketError::MessageSize;
    case EPROTONOSUPPORT:
      return SocketError::ProtocolNotSupported;
    case EAFNOSUPPORT:
      return SocketError::AddressFamilyNotSupported;
    case EADDRINUSE:
      return SocketError::AddressAlreadyInUse;
    case EADDRNOTAVAIL:
      return SocketError::AddressNotAvailable;
    case ENETDOWN:
      return SocketError::NetworkDown;
    case ENETUNREACH:
      return SocketError::NetworkUnreachable;
    case ECONNABORTED:
      return SocketError::ConnectionAborted;
    case ECONNRESET:
      return SocketError::ConnectionReset;
    case ENOBUFS:
    case ENOMEM:
      return SocketError::NoBufferSpaceAvailable;
    case ENOTCONN:
      return SocketError::NotConnected;
    case ETIMEDOUT:
      return SocketError::TimedOut;
    case ECONNREFUSED:
      return SocketError::ConnectionRefused;
    case EHOSTUNREACH:
      return SocketError::HostUnreachable;
    // An error without a case of its own becomes the general SocketError (-1), never Success.
    default:
      return SocketError::SocketError;
  }
}

// Nothing is bound or sent, so true says only that such a socket can be created, not that an IPv6
// route exists.
bool OSSupportsIPv6() {
  const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace platform::net
