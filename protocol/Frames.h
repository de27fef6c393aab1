#pragma once
// The three message frames of the connection layer. All integers are little-endian; a body is
// one encoded record and runs to the end of the message, without a length of its own.
//
//   request   6F | operation code | request id (int32) | body
//   response  6F | return code | operation code | request id (int32) | body (return code 0 only)
//   event     65 | event code | body

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/EType.h"

namespace MMO::Network::Packets {

// The first byte of every message: its kind ('o' and 'e').
constexpr uint8_t kOperationKind = 0x6F;
constexpr uint8_t kEventKind = 0x65;

// The fixed part of each frame, before the body.
constexpr size_t kRequestHeaderSize = 6;
constexpr size_t kResponseHeaderSize = 7;
constexpr size_t kEventHeaderSize = 2;

// Each writer replaces the content of `out` with the frame.
void WriteRequestFrame(std::vector<uint8_t>& out, Common::EType code, int32_t id,
                       std::span<const uint8_t> body);
// The body is written only when the return code is Ok; otherwise the frame ends after the id.
void WriteResponseFrame(std::vector<uint8_t>& out, Common::ReturnCode returnCode,
                        Common::EType code, int32_t id, std::span<const uint8_t> body);
void WriteEventFrame(std::vector<uint8_t>& out, uint8_t code, std::span<const uint8_t> body);

// A little-endian 32-bit integer at `p`.
inline int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace MMO::Network::Packets
