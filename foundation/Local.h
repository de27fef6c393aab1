#pragma once
// Local notifications. Nothing is scheduled or shown: `Send` gives 0, `Remove` and `RemoveAll`
// do nothing. `GenUnicId` hands out ids from the preference "local_pop_id" (1 on a fresh
// device, so the first id is 2), saved at each call.

#include <cstdint>
#include <string>

class Local {
 public:
  static constexpr const char* kIdKey = "local_pop_id";

  static int32_t Send(int64_t delaySec, const std::string& title, const std::string& message,
                      int64_t repeatingDelaySec);
  static void Remove(int32_t id);
  static void RemoveAll();
  static int32_t GenUnicId();
};
