/*
 * Hashes the input in one OpenSSL call and spells the digest as hex, high half of each byte first.
 */
#include "base/Md5.h"

#include <openssl/evp.h>

#include "base/Failure.h"

namespace base {

std::array<uint8_t, 16> Md5(std::string_view data) {
  std::array<uint8_t, 16> digest{};
  unsigned int len = 0;
  // A failed call or unexpected length throws, so callers never receive a partial digest.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_md5(), nullptr) != 1 ||
      len != digest.size())
    throw InvalidOperation("MD5 digest failed");
  return digest;
}

std::string Md5Hex(std::string_view data) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (uint8_t b : Md5(data)) {
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  return out;
}

}  // namespace base
