#pragma once
// A bounded poll for results written by other threads.

#include <chrono>
#include <functional>
#include <thread>

namespace worldtest {

// Polls until the condition holds or ten seconds of real time have passed.
inline bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace worldtest
