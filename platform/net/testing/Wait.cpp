/*
 * Rechecks a condition about once a millisecond until a steady-clock deadline; the manager variant
 * drains events before each check, on the calling thread.
 */
#include "platform/net/testing/Wait.h"

#include <thread>
#include <vector>

namespace platform::net::testing {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Tested before the deadline, so a condition that already holds succeeds even with a zero
    // bound.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool PollUntil(std::initializer_list<NetManager*> managers, const std::function<bool()>& done,
               std::chrono::milliseconds bound) {
  std::vector<NetManager*> list(managers);
  return WaitUntil(
      [&] {
        for (auto* manager : list) manager->PollEvents();
        return done();
      },
      bound);
}

}  // namespace platform::net::testing
