/*
 * Relays UDP datagrams between clients and one IPv4 target, and can delay, lose, duplicate or
 * reorder them on the way. A single thread does the forwarding: clients send to the front socket,
 * and each client address gets its own socket connected to the target, so an answer's socket tells
 * which client it is for. An arriving datagram gets a due time and is held until then. Impairments
 * and counts are shared with callers under m_mutex, while the client list and the held datagrams
 * belong to the thread alone.
 */
#include "platform/net/testing/UdpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace platform::net::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Both values must already be in network byte order; they are stored as given.
sockaddr_in EndPoint(uint32_t address, uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = address;
  addr.sin_port = port;
  return addr;
}

uint32_t ParseAddress(const std::string& text) {
  in_addr addr{};
  // Only dotted addresses parse; a host name such as localhost throws.
  if (inet_pton(AF_INET, text.c_str(), &addr) != 1)
    throw std::runtime_error("UdpRelay: not an IPv4 address: " + text);
  return addr.s_addr;
}

bool SameEndPoint(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

UdpRelay::UdpRelay(int targetPort) {
  Open("127.0.0.1", targetPort, "127.0.0.1", 0);
}

UdpRelay::UdpRelay(const std::string& targetAddress, int targetPort,
                   const std::string& frontAddress, int frontPort, uint64_t seed)
    : m_seed(seed) {
  Open(targetAddress, targetPort, frontAddress, frontPort);
}

void UdpRelay::Open(const std::string& targetAddress, int targetPort,
                    const std::string& frontAddress, int frontPort) {
  m_targetAddress = ParseAddress(targetAddress);
  m_targetPort = htons(static_cast<uint16_t>(targetPort));
  m_front = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  sockaddr_in front = EndPoint(ParseAddress(frontAddress), htons(static_cast<uint16_t>(frontPort)));
  socklen_t length = sizeof front;
  if (m_front < 0 || m_wake < 0 ||
      bind(m_front, reinterpret_cast<sockaddr*>(&front), sizeof front) != 0 ||
      getsockname(m_front, reinterpret_cast<sockaddr*>(&front), &length) != 0) {
    // The destructor does not run when a constructor throws, so the descriptors are closed here.
    if (m_front >= 0) close(m_front);
    if (m_wake >= 0) close(m_wake);
    throw std::runtime_error("UdpRelay: cannot open its sockets on " + frontAddress + ":" +
                             std::to_string(frontPort));
  }
  // getsockname has overwritten the requested address with the bound one, so a frontPort of 0
  // gives the port the system chose.
  m_port = ntohs(front.sin_port);
  // Started last, because Run uses the sockets and the target address at once.
  m_thread = std::thread([this] { Run(); });
}

UdpRelay::~UdpRelay() {
  // The flag is set before the wake-up, so the thread finds it when poll returns instead of
  // sleeping on for up to a second. The sockets are closed only after the join, as Run uses them
  // until its end.
  m_stop = true;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(m_wake, &one, sizeof one);
  m_thread.join();
  close(m_front);
  close(m_wake);
}

void UdpRelay::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Changes the latency of both directions and keeps their other impairments. Datagrams already
  // held keep their due times.
  for (auto& impairment : m_impairment) impairment.latency = delay;
}

void UdpRelay::SetImpairment(const Impairment& toTarget, const Impairment& fromTarget) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_impairment[0] = toTarget;
  m_impairment[1] = fromTarget;
}

UdpRelay::Counts UdpRelay::ToTarget() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_counts[0];
}

UdpRelay::Counts UdpRelay::FromTarget() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_counts[1];
}

// Each pass waits for input or the next due time, reads at most one datagram per ready socket,
// then sends what is due. Datagrams still held at the stop are discarded.
void UdpRelay::Run() {
  struct Client {
    sockaddr_in address;
    int back;  // connected to the target
  };
  struct Held {
    int direction;  // 0 towards the target, 1 back to the client
    size_t client;
    std::vector<uint8_t> bytes;
  };
  std::vector<Client> clients;
  // Datagrams waiting for their moment; equal moments leave in the order they came.
  std::multimap<Clock::time_point, Held> held;
  // The latest due time given to a datagram in order, per direction; it keeps jitter alone from
  // reordering.
  Clock::time_point lastDue[2] = {Clock::time_point::min(), Clock::time_point::min()};
  // Each direction draws from its own generator, so traffic one way does not shift the other's
  // sequence. Seed 3 gives 7 and 8, seed 4 gives 9 and 10, so neighbouring seeds share none.
  std::mt19937_64 random[2] = {std::mt19937_64(m_seed * 2 + 1), std::mt19937_64(m_seed * 2 + 2)};
  std::vector<uint8_t> buffer(65536);

  auto chance = [&](int direction, double p) {
    // Returns without drawing, so an impairment that is off uses up no random numbers.
    if (p <= 0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random[direction]) < p;
  };
  auto spread = [&](int direction, std::chrono::milliseconds jitter) {
    if (jitter.count() <= 0) return std::chrono::microseconds(0);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(jitter).count();
    return std::chrono::microseconds(
        std::uniform_int_distribution<int64_t>(-us, us)(random[direction]));
  };
  // Decides the fate of a datagram that just came in.
  auto pass = [&](int direction, size_t client, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Impairment& impairment = m_impairment[direction];
    Counts& counts = m_counts[direction];
    ++counts.received;
    if (chance(direction, impairment.loss)) {
      ++counts.dropped;
      return;
    }
    const auto now = Clock::now();
    auto delay = std::chrono::duration_cast<std::chrono::microseconds>(impairment.latency) +
                 spread(direction, impairment.jitter);
    if (delay.count() < 0) delay = std::chrono::microseconds(0);
    // With 50 ms latency, a datagram at 0 ms with +20 jitter is due at 70; one at 10 ms with -20
    // would be due at 40 but is raised to 70 and leaves second.
    auto due = std::max(now + delay, lastDue[direction]);
    const bool reorder = chance(direction, impairment.reorder);
    // A reordered datagram leaves lastDue alone, so that later ones can overtake it during its
    // extra delay.
    if (reorder) {
      ++counts.reordered;
      due += impairment.reorderDelay;
    } else {
      lastDue[direction] = due;
    }
    std::vector<uint8_t> bytes(buffer.begin(), buffer.begin() + static_cast<long>(size));
    if (chance(direction, impairment.duplicate)) {
      ++counts.duplicated;
      auto later = spread(direction, impairment.jitter);
      // The copy's extra delay is made positive, so it is never due before the original.
      if (later.count() < 0) later = -later;
      held.emplace(due + later, Held{direction, client, bytes});
    }
    held.emplace(due, Held{direction, client, std::move(bytes)});
  };
  auto forward = [&](const Held& datagram) {
    // Tested on leaving, not on arrival, so datagrams held before the switch are discarded too.
    if (m_dropping) {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_counts[datagram.direction].dropped;
      return;
    }
    const Client& client = clients[datagram.client];
    if (datagram.direction == 0)
      send(client.back, datagram.bytes.data(), datagram.bytes.size(), 0);
    else
      sendto(m_front, datagram.bytes.data(), datagram.bytes.size(), 0,
             reinterpret_cast<const sockaddr*>(&client.address), sizeof client.address);
  };
  auto clientOf = [&](const sockaddr_in& from) -> long {
    for (size_t i = 0; i < clients.size(); ++i)
      if (SameEndPoint(clients[i].address, from)) return static_cast<long>(i);
    const int back = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The caller skips the datagram on -1; the client's next one tries again.
    if (back < 0) return -1;
    const sockaddr_in target = EndPoint(m_targetAddress, m_targetPort);
    if (connect(back, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      close(back);
      return -1;
    }
    clients.push_back({from, back});
    return static_cast<long>(clients.size() - 1);
  };

  std::vector<pollfd> fds;
  while (!m_stop) {
    int timeout = 1000;
    if (!held.empty()) {
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(held.begin()->first - Clock::now());
      // The cast cuts off fractions, so 2.4 ms becomes 2 and the extra 1 makes it 3; without it
      // poll would wake early and spin until the due time.
      timeout = wait.count() < 0 ? 0 : static_cast<int>(wait.count()) + 1;
    }
    fds.clear();
    fds.push_back({m_front, POLLIN, 0});
    // Never read: its only use is to end poll so that the loop tests m_stop.
    fds.push_back({m_wake, POLLIN, 0});
    for (const auto& client : clients) fds.push_back({client.back, POLLIN, 0});
    const int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
    if (ready > 0) {
      if ((fds[0].revents & POLLIN) != 0) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(m_front, buffer.data(), buffer.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
        // Zero is a valid empty datagram and is relayed as well.
        if (n >= 0) {
          const long client = clientOf(from);
          if (client >= 0) pass(0, static_cast<size_t>(client), static_cast<size_t>(n));
        }
      }
      // Entry i belongs to client i - 2, since clients are only appended. One added just above has
      // no entry yet and is polled in the next pass.
      for (size_t i = 2; i < fds.size(); ++i) {
        // A connected UDP socket reports an unreachable target port as an error; recv then fails
        // and clears it, or poll would keep returning at once.
        if ((fds[i].revents & (POLLIN | POLLERR)) == 0) continue;
        const ssize_t n = recv(fds[i].fd, buffer.data(), buffer.size(), 0);
        if (n >= 0) {
          m_bytesFromTarget += static_cast<uint64_t>(n);
          pass(1, i - 2, static_cast<size_t>(n));
        }
      }
    }
    const auto now = Clock::now();
    while (!held.empty() && held.begin()->first <= now) {
      forward(held.begin()->second);
      held.erase(held.begin());
    }
  }
  for (const auto& client : clients) close(client.back);
}

}  // namespace platform::net::testing
