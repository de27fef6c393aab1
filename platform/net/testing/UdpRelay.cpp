#include "platform/net/testing/UdpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace platform::net::testing {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

}  // namespace

UdpRelay::UdpRelay(int targetPort) {
  m_front = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  m_back = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  sockaddr_in front = Loopback(0);
  sockaddr_in target = Loopback(targetPort);
  socklen_t length = sizeof front;
  if (m_front < 0 || m_back < 0 || m_wake < 0 ||
      bind(m_front, reinterpret_cast<sockaddr*>(&front), sizeof front) != 0 ||
      getsockname(m_front, reinterpret_cast<sockaddr*>(&front), &length) != 0 ||
      connect(m_back, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    if (m_front >= 0) close(m_front);
    if (m_back >= 0) close(m_back);
    if (m_wake >= 0) close(m_wake);
    throw std::runtime_error("UdpRelay: cannot open its sockets");
  }
  m_port = ntohs(front.sin_port);
  m_thread = std::thread([this] { Run(); });
}

UdpRelay::~UdpRelay() {
  m_stop = true;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(m_wake, &one, sizeof one);
  m_thread.join();
  close(m_front);
  close(m_back);
  close(m_wake);
}

void UdpRelay::Run() {
  std::vector<uint8_t> buffer(65536);
  std::deque<Held> held;  // in due order: the delay is the same for every datagram
  sockaddr_in client{};
  bool haveClient = false;
  auto forward = [&](bool toTarget, const uint8_t* data, size_t size) {
    if (m_dropping) return;
    if (toTarget)
      send(m_back, data, size, 0);
    else if (haveClient)
      sendto(m_front, data, size, 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
  };
  auto pass = [&](bool toTarget, size_t size) {
    const int delay = m_delayMs;
    if (delay <= 0) {
      forward(toTarget, buffer.data(), size);
      return;
    }
    held.push_back(
        {std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), toTarget,
         std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(size))});
  };
  while (!m_stop) {
    int timeout = 1000;
    if (!held.empty()) {
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
          held.front().due - std::chrono::steady_clock::now());
      timeout = wait.count() < 0 ? 0 : static_cast<int>(wait.count()) + 1;
    }
    pollfd fds[3] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    const auto now = std::chrono::steady_clock::now();
    while (!held.empty() && held.front().due <= now) {
      forward(held.front().toTarget, held.front().bytes.data(), held.front().bytes.size());
      held.pop_front();
    }
    if (ready <= 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t n = recvfrom(m_front, buffer.data(), buffer.size(), 0,
                           reinterpret_cast<sockaddr*>(&from), &length);
      if (n >= 0) {
        if (!haveClient) {
          client = from;
          haveClient = true;
        }
        pass(true, static_cast<size_t>(n));
      }
    }
    if ((fds[1].revents & (POLLIN | POLLERR)) != 0) {
      ssize_t n = recv(m_back, buffer.data(), buffer.size(), 0);
      if (n >= 0) {
        m_bytesFromTarget += static_cast<uint64_t>(n);
        pass(false, static_cast<size_t>(n));
      }
    }
  }
}

}  // namespace platform::net::testing
