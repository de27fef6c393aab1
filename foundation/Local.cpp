#include "foundation/Local.h"

#include "engine/PlayerPrefs.h"

int32_t Local::Send(int64_t, const std::string&, const std::string&, int64_t) {
  return 0;
}

void Local::Remove(int32_t) {}

void Local::RemoveAll() {}

int32_t Local::GenUnicId() {
  const int32_t stored = engine::PlayerPrefs::GetInt(kIdKey, 1);
  // Wraps past the largest id, as the 32-bit counter of the preference does.
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(stored) + 1u);
  engine::PlayerPrefs::SetInt(kIdKey, next);
  engine::PlayerPrefs::Save();
  return next;
}
