#pragma once
// The connection tokens the account stand-in hands out at login, and the battle stand-in's check
// of the token a client enters the world with. Shared by the two stand-ins of one process.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace standin {

class Tickets {
 public:
  // A new random token for the account, replacing the one it had.
  std::string Issue(int32_t accountId);
  // True when `token` is the account's present token.
  bool Check(int32_t accountId, const std::string& token) const;

 private:
  mutable std::mutex m_mutex;
  std::map<int32_t, std::string> m_tokens;
};

// 32 random hexadecimal digits.
std::string RandomToken();

}  // namespace standin
