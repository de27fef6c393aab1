#pragma once
// The preference store: typed values by key, kept in memory and, when the store has a file, saved
// to it on Save (the app also saves at quit). A read of a missing key, or of a key that holds
// another type, gives the default.
//
// JsonPreferenceStore writes one JSON file atomically (a temporary file beside it, flushed to
// disk, then renamed over it), owner-only (mode 0600), so a save cut at any point leaves the old
// file or the new one, whole. A file that cannot be parsed is reported and moved aside
// ("<file>.damaged", ".damaged.1", ...) before the store starts empty; when it can be neither read
// nor moved aside, it is reported and the store never saves over it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "base/OrderedMap.h"

namespace engine {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int GetInt(const std::string& key, int defaultValue) = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Save() = 0;
};

class PlayerPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();

  // The default is an in-memory JsonPreferenceStore (no file).
  static void Install(std::shared_ptr<PreferenceStore> store);  // null: the default
  static PreferenceStore& Current();
};

class JsonPreferenceStore : public PreferenceStore {
 public:
  // In memory only: Save keeps nothing.
  JsonPreferenceStore();
  // Loads `file` when it exists; Save writes it (making missing folders, owner-only).
  explicit JsonPreferenceStore(std::filesystem::path file);

  int GetInt(const std::string& key, int defaultValue) override;
  float GetFloat(const std::string& key, float defaultValue) override;
  std::string GetString(const std::string& key, const std::string& defaultValue) override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override;

  // The same as Save; false (and logged) when the file could not be written.
  bool SaveToFile();
  const std::filesystem::path& file() const { return m_file; }
  // Where a damaged file was moved to (empty when none was).
  const std::filesystem::path& setAside() const { return m_setAside; }
  // False when the file could be neither read nor moved aside.
  bool canSave() const { return !m_blocked; }
  // The store's contents in the file's form.
  std::string Serialize() const;
  // Called after the temporary file is written and before it is renamed (tests cut saves
  // there).
  void SetBeforeRename(std::function<void()> hook) { m_beforeRename = std::move(hook); }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  void Load();
  void SetAside(const std::string& reason);

  std::filesystem::path m_file;
  std::filesystem::path m_setAside;
  base::OrderedMap<std::string, Value> m_values;
  bool m_blocked = false;
  std::function<void()> m_beforeRename;
};

}  // namespace engine
