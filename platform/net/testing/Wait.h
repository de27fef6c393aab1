#pragma once
// Bounded waits for tests on real sockets: they check a condition again and again, never sleep
// for a result, and give up after the bound.

#include <chrono>
#include <functional>
#include <initializer_list>

#include "platform/net/NetManager.h"

namespace platform::net::testing {

constexpr std::chrono::milliseconds kWaitBound{15000};

// Checks `done` until it holds or the bound passes; true when it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound);

// Drains the managers' events (budget -1) until `done` holds or the bound passes.
bool PollUntil(std::initializer_list<NetManager*> managers, const std::function<bool()>& done,
               std::chrono::milliseconds bound = kWaitBound);

}  // namespace platform::net::testing
