/*
 * Mirrors two fields to the preference store: the first Instance() call loads them, and changed
 * values reach the store only when Save is called.
 */
#include "game/LocalStorage.h"

#include "engine/PlayerPrefs.h"

namespace Core {

using engine::PlayerPrefs;

namespace {
constexpr const char* kDefVehicle = "DEF_VEHICLE";
constexpr const char* kAccessToken = "m_accessToken";
}  // namespace

int LocalStorage::DEF_VEHICLE = 0;

LocalStorage& LocalStorage::Instance() {
  // The object is never deleted, so it stays usable while other statics are torn down at exit.
  static LocalStorage* s_storage = [] {
    auto* storage = new LocalStorage();
    storage->Load();
    return storage;
  }();
  return *s_storage;
}

// The fields in declaration order.
void LocalStorage::Save() {
  PlayerPrefs::SetInt(kDefVehicle, DEF_VEHICLE);
  PlayerPrefs::SetString(kAccessToken, m_accessToken);
  PlayerPrefs::Save();
}

void LocalStorage::Load() {
  if (PlayerPrefs::HasKey(kDefVehicle)) DEF_VEHICLE = PlayerPrefs::GetInt(kDefVehicle, 0);
  if (PlayerPrefs::HasKey(kAccessToken)) m_accessToken = PlayerPrefs::GetString(kAccessToken, "");
}

}  // namespace Core
