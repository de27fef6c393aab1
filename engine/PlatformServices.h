#pragma once
// The main-thread poll of the platform services (ads, game services, store, HTTP, ...). A
// service registers a poll; the frame loop runs every registered poll once per frame, in step 1
// after the remote-settings poll, in registration order. A poll that throws is logged as an
// exception and the others still run. A service's callbacks are delivered only from its poll,
// never inside the call that started the request.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

namespace engine {

class PlatformServices {
 public:
  using Token = uint64_t;

  // Registers `poll` (an empty function is refused with base::ArgumentError); the token removes
  // it. A poll registered during a round is first run in the next frame.
  static Token Register(std::function<void()> poll);
  // False when the token is unknown or already removed. A poll removed during a round is not run
  // in the rest of that round.
  static bool Unregister(Token token);
  // Runs every registered poll once (the frame loop calls this; main thread only).
  static void Poll();
  static size_t Count();
};

// The work a service hands back at its next poll, in the order it was queued. Work queued while
// the due work runs waits for the poll after; a piece that throws is logged and the rest still
// run.
class DueCalls {
 public:
  // An empty function is ignored.
  void Later(std::function<void()> fn);
  // Runs what was queued before the call (main thread, from the service's poll).
  void RunDue();
  size_t size() const { return m_due.size(); }

 private:
  std::deque<std::function<void()>> m_due;
};

}  // namespace engine
