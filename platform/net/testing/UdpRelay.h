#pragma once
// A UDP relay on loopback for tests: a client talks to the relay's port, the relay forwards each
// datagram to the target port and back. Dropping makes the target vanish without a word, as a
// lost server or a cut cable does; a delay holds each datagram back, as a long route does.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

namespace platform::net::testing {

class UdpRelay {
 public:
  // Forwards to 127.0.0.1:targetPort; the first datagram's sender is the client.
  explicit UdpRelay(int targetPort);
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  // The port the client sends to (on 127.0.0.1).
  int Port() const { return m_port; }
  // Drop every datagram in both directions from now on (true) or forward again (false).
  void SetDropping(bool dropping) { m_dropping = dropping; }
  // Hold every datagram back this long in each direction (set before traffic starts).
  void SetDelay(std::chrono::milliseconds delay) { m_delayMs = static_cast<int>(delay.count()); }
  // Payload bytes of every datagram that came from the target, forwarded or dropped.
  uint64_t BytesFromTarget() const { return m_bytesFromTarget.load(); }

 private:
  struct Held {
    std::chrono::steady_clock::time_point due;
    bool toTarget;
    std::vector<uint8_t> bytes;
  };

  void Run();

  int m_front = -1;  // faces the client
  int m_back = -1;   // connected to the target
  int m_wake = -1;
  int m_port = 0;
  std::atomic<bool> m_dropping{false};
  std::atomic<int> m_delayMs{0};
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_bytesFromTarget{0};
  std::thread m_thread;
};

}  // namespace platform::net::testing
