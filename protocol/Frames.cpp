/*
 * Builds each outgoing message in a buffer the caller supplies: the kind byte, the codes, the id
 * where there is one, then the body. The buffer is cleared first, so a body must not be a view
 * into it.
 */
#include "protocol/Frames.h"

namespace MMO::Network::Packets {

namespace {

// Lowest byte first: 258 becomes 02 01 00 00, and -1 becomes FF FF FF FF.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 24));
}

}  // namespace

void WriteRequestFrame(std::vector<uint8_t>& out, Common::EType code, int32_t id,
                       std::span<const uint8_t> body) {
  out.clear();
  out.reserve(kRequestHeaderSize + body.size());
  out.push_back(kOperationKind);
  out.push_back(static_cast<uint8_t>(code));
  PutInt32(out, id);
  out.insert(out.end(), body.begin(), body.end());
}

void WriteResponseFrame(std::vector<uint8_t>& out, Common::ReturnCode returnCode,
                        Common::EType code, int32_t id, std::span<const uint8_t> body) {
  // With a 5-byte body an Ok response takes 12 bytes; with another return code it takes 7.
  const bool withBody = returnCode == Common::ReturnCode::Ok;
  out.clear();
  out.reserve(kResponseHeaderSize + (withBody ? body.size() : 0));
  out.push_back(kOperationKind);
  out.push_back(static_cast<uint8_t>(returnCode));
  out.push_back(static_cast<uint8_t>(code));
  PutInt32(out, id);
  if (withBody) out.insert(out.end(), body.begin(), body.end());
}

void WriteEventFrame(std::vector<uint8_t>& out, uint8_t code, std::span<const uint8_t> body) {
  out.clear();
  out.reserve(kEventHeaderSize + body.size());
  out.push_back(kEventKind);
  out.push_back(code);
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace MMO::Network::Packets
