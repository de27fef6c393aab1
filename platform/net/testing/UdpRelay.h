#pragma once
// A UDP relay on loopback for tests: clients talk to the relay's port, the relay forwards each
// datagram to the target and back. Dropping makes the target vanish without a word, as a lost
// server or a cut cable does; a delay holds each datagram back, as a long route does; an
// impairment makes the route a bad one: seeded loss, duplicates, reordering, latency and jitter,
// set for each direction on its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace platform::net::testing {

// How one direction of the relay mistreats datagrams. Each datagram is first dropped with
// `loss`; one that survives is held back `latency` plus an even draw from -`jitter` to +`jitter`
// (never less than nothing), and no earlier datagram of its direction leaves after it, unless it
// is picked (with `reorder`) to be held back `reorderDelay` longer, so that the datagrams behind
// it overtake it; with `duplicate` a copy follows it, up to `jitter` later. Every draw comes from
// the relay's seeded generator of that direction.
struct Impairment {
  double loss = 0;
  double duplicate = 0;
  double reorder = 0;
  std::chrono::milliseconds latency{0};
  std::chrono::milliseconds jitter{0};
  std::chrono::milliseconds reorderDelay{60};
};

class UdpRelay {
 public:
  // What one direction did so far.
  struct Counts {
    uint64_t received = 0;    // datagrams that came in
    uint64_t dropped = 0;     // lost by the impairment or while dropping
    uint64_t duplicated = 0;  // extra copies sent
    uint64_t reordered = 0;   // held back behind later ones
  };

  // Forwards to 127.0.0.1:targetPort from an ephemeral port of 127.0.0.1.
  explicit UdpRelay(int targetPort);
  // Forwards to targetAddress:targetPort from frontAddress:frontPort (0: any free port). Each
  // client (sender address and port) gets its own socket towards the target, so the target sees
  // one end point per client. Throws std::runtime_error when a socket cannot be opened or the
  // front cannot be bound (the address and port are in use).
  UdpRelay(const std::string& targetAddress, int targetPort, const std::string& frontAddress,
           int frontPort, uint64_t seed = 1);
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  // The port the clients send to.
  int Port() const { return m_port; }
  // Drop every datagram in both directions from now on (true) or forward again (false).
  void SetDropping(bool dropping) { m_dropping = dropping; }
  // Hold every datagram back this long in each direction (set before traffic starts).
  void SetDelay(std::chrono::milliseconds delay);
  // The impairment of datagrams towards the target, and of those back to the clients.
  void SetImpairment(const Impairment& toTarget, const Impairment& fromTarget);
  // Payload bytes of every datagram that came from the target, forwarded or dropped.
  uint64_t BytesFromTarget() const { return m_bytesFromTarget.load(); }
  Counts ToTarget() const;
  Counts FromTarget() const;

 private:
  void Open(const std::string& targetAddress, int targetPort, const std::string& frontAddress,
            int frontPort);
  void Run();

  int m_front = -1;  // faces the clients
  int m_wake = -1;
  int m_port = 0;
  uint64_t m_seed = 1;
  uint32_t m_targetAddress = 0;  // network order
  uint16_t m_targetPort = 0;     // network order
  std::atomic<bool> m_dropping{false};
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_bytesFromTarget{0};
  mutable std::mutex m_mutex;  // the impairments and the counts
  Impairment m_impairment[2];  // [0] towards the target, [1] back to the clients
  Counts m_counts[2];
  std::thread m_thread;
};

}  // namespace platform::net::testing
