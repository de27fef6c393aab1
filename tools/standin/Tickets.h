#pragma once
// The connection tokens the account stand-in hands out at login, and the battle stand-in's check
// of the token a client enters the world with. Shared by the two stand-ins of one process.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// What an account brings into a match.
struct Loadout {
  std::string userName;
  int32_t vehicleId = 0;
  // (slot type, weapon id) of the equipped weapons, in slot order.
  std::vector<std::pair<uint8_t, int32_t>> weapons;
};

class Tickets {
 public:
  // A new random token for the account, replacing the one it had, with what it brings along.
  std::string Issue(int32_t accountId, Loadout loadout = {});
  // True when `token` is the account's present token.
  bool Check(int32_t accountId, const std::string& token) const;
  // The loadout of the account when `token` is its present token.
  std::optional<Loadout> Redeem(int32_t accountId, const std::string& token) const;

 private:
  struct Ticket {
    std::string token;
    Loadout loadout;
  };
  mutable std::mutex m_mutex;
  std::map<int32_t, Ticket> m_tickets;
};

// 32 random hexadecimal digits.
std::string RandomToken();

}  // namespace standin
