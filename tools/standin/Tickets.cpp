/*
 * Keeps one random token and loadout per account under a mutex. Issue overwrites the account's
 * entry; Redeem compares without removing it, so a token stays valid until the next Issue.
 */
#include "tools/standin/Tickets.h"

#include <random>

namespace standin {

std::string RandomToken() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string token;
  token.reserve(32);
  while (token.size() < 32) {
    // One draw yields eight digits, lowest four bits first: bits ending in 0x2f give 'f', then
    // '2'. Four draws fill the token.
    uint32_t bits = device();
    for (int i = 0; i < 8 && token.size() < 32; ++i, bits >>= 4)
      token.push_back(kDigits[bits & 15]);
  }
  return token;
}

std::string Tickets::Issue(int32_t accountId, Loadout loadout) {
  std::string token = RandomToken();
  std::lock_guard lock(m_mutex);
  m_tickets[accountId] = Ticket{token, std::move(loadout)};
  return token;
}

bool Tickets::Check(int32_t accountId, const std::string& token) const {
  return Redeem(accountId, token).has_value();
}

std::optional<Loadout> Tickets::Redeem(int32_t accountId, const std::string& token) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_tickets.find(accountId);
  if (it == m_tickets.end() || token.empty() || it->second.token != token) return std::nullopt;
  return it->second.loadout;
}

}  // namespace standin
