/*
 * Converts between byte vectors and hex text. Input may be spaced freely and use either case,
 * while output is upper-case pairs with single spaces, so expected strings compared with it must
 * have exactly that form.
 */
#pragma once
// Hexadecimal byte strings for the serializer tests: Hex("00 0A 43") and ToHex(bytes).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace protocol_test {

inline std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> out;
  int hi = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (v < 0) continue;
    // hi is -1 while no digit waits: for 4D it holds 4, then 4 * 16 + 13 gives 77. An unpaired
    // last digit is dropped.
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 0xF];
  }
  return s;
}

}  // namespace protocol_test
