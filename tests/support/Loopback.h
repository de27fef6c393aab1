#pragma once
// Loopback addresses for test servers that need a fixed port: each server takes the first of
// 127.0.0.2, 127.0.0.3, ... that it can bind. The bind itself is the reservation (a probe that
// binds and releases would race with other tests running at the same time).

#include <functional>
#include <string>

namespace support {

// The n-th address of the sequence: 0 is 127.0.0.2, 253 is 127.0.0.255, 254 is 127.0.1.0.
std::string LoopbackAddress(int index);

// Calls `tryBind` with 127.0.0.2, 127.0.0.3, ... until it answers true and returns that address;
// throws std::runtime_error after `maxTries` refusals.
std::string BindFirstFreeLoopback(const std::function<bool(const std::string& address)>& tryBind,
                                  int maxTries = 200);

}  // namespace support
