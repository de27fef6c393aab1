#pragma once
// Remote settings: keys read with typed defaults from a source that the app names on its command
// line (a JSON document of key/value pairs). ForceUpdate asks the source to fetch again; a fetch
// completes at the start of a later frame (when the loop polls the source), so keys may appear
// after a while, and `Updated` is raised each time one completes.
//
// Typed reads take the value when it has the asked kind and the default otherwise: GetInt wants
// an integer in the int range (or a number with no fraction), GetFloat any number, GetBool true or
// false, GetString a text.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Event.h"

namespace engine {

class RemoteSettingsSource {
 public:
  virtual ~RemoteSettingsSource() = default;
  virtual void ForceUpdate() = 0;
  // Called once per frame on the main thread, where a fetch completes.
  virtual void Poll() {}
  // The value of a key, or null.
  virtual const nlohmann::json* Find(const std::string& key) = 0;
  virtual std::vector<std::string> Keys() = 0;
};

class RemoteSettings {
 public:
  static void ForceUpdate();
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static int64_t GetLong(const std::string& key, int64_t defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static std::vector<std::string> GetKeys();
  static int GetCount();
  // Raised on the main thread after each completed fetch.
  static base::Event<>& Updated();

  // The default source holds no keys until code sets them (MemoryRemoteSettings).
  static void Install(std::shared_ptr<RemoteSettingsSource> source);  // null: the default
  static RemoteSettingsSource& Current();
};

// Keys set by code; a ForceUpdate completes at the next poll.
class MemoryRemoteSettings : public RemoteSettingsSource {
 public:
  MemoryRemoteSettings() = default;
  explicit MemoryRemoteSettings(nlohmann::json document);
  void Set(const std::string& key, nlohmann::json value) { m_values[key] = std::move(value); }
  void Remove(const std::string& key) { m_values.erase(key); }

  void ForceUpdate() override { ++m_requested; }
  void Poll() override;
  const nlohmann::json* Find(const std::string& key) override;
  std::vector<std::string> Keys() override;
  int forceUpdates() const { return m_forceUpdates; }

 protected:
  nlohmann::json m_values = nlohmann::json::object();
  int m_requested = 0;
  int m_forceUpdates = 0;  // completed
};

// A JSON file, read when made and again at the poll after each ForceUpdate. A file that is
// missing or not a JSON object is reported and the keys stay as they were.
class FileRemoteSettings : public MemoryRemoteSettings {
 public:
  explicit FileRemoteSettings(std::filesystem::path file);
  void Poll() override;

 private:
  bool Read();
  std::filesystem::path m_file;
};

}  // namespace engine
