/*
 * Turns an index into a 127.x.y.z address by spreading index + 2 over the last three octets, and
 * walks the indexes from 0 until the caller's bind succeeds.
 */
#include "tests/support/Loopback.h"

#include <stdexcept>

namespace support {

std::string LoopbackAddress(int index) {
  if (index < 0 || index >= 254 * 256 * 256)
    throw std::out_of_range("no loopback address with index " + std::to_string(index));
  int n = index + 2;  // 127.0.0.0 and 127.0.0.1 are never handed out
  return "127." + std::to_string(n >> 16) + "." + std::to_string((n >> 8) & 0xFF) + "." +
         std::to_string(n & 0xFF);
}

std::string BindFirstFreeLoopback(const std::function<bool(const std::string& address)>& tryBind,
                                  int maxTries) {
  for (int i = 0; i < maxTries; ++i) {
    std::string address = LoopbackAddress(i);
    if (tryBind(address)) return address;
  }
  throw std::runtime_error("no free loopback address after " + std::to_string(maxTries) +
                           " tries (127.0.0.2 to " + LoopbackAddress(maxTries - 1) + ")");
}

}  // namespace support
