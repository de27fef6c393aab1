#pragma once
// The process-wide object whose stored fields live in the preference store under their own
// names ("DEF_VEHICLE", "m_accessToken"). It holds the device's account access token, which is
// never logged. Main thread only.

#include <string>

namespace Core {

class LocalStorage {
 public:
  // The single instance, loaded on first use.
  static LocalStorage& Instance();

  // Stores every field under its name, then saves the preference store.
  void Save();
  // Reads every field whose name the preference store holds; absent keys leave the field.
  void Load();

  // The default vehicle of the weapon-setup screen; nothing writes it.
  static int DEF_VEHICLE;
  // The device's account access token; empty until the start screen makes one.
  std::string m_accessToken;
};

}  // namespace Core
