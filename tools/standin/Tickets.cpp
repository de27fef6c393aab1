#include "tools/standin/Tickets.h"

#include <random>

namespace standin {

std::string RandomToken() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string token;
  token.reserve(32);
  while (token.size() < 32) {
    uint32_t bits = device();
    for (int i = 0; i < 8 && token.size() < 32; ++i, bits >>= 4)
      token.push_back(kDigits[bits & 15]);
  }
  return token;
}

std::string Tickets::Issue(int32_t accountId) {
  std::string token = RandomToken();
  std::lock_guard lock(m_mutex);
  m_tokens[accountId] = token;
  return token;
}

bool Tickets::Check(int32_t accountId, const std::string& token) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_tokens.find(accountId);
  return it != m_tokens.end() && !token.empty() && it->second == token;
}

}  // namespace standin
