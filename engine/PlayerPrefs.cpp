/*
 * Forwards static preference calls to whichever store is installed, and implements the default
 * store, which keeps typed values in memory and can mirror them to a JSON file. Loading happens
 * once, in the constructor that takes a path; after that, reads and writes touch memory only until
 * a save. A load that fails leaves the store empty, and one flag then decides whether saving may
 * replace the file. That flag is not cleared again during the store's life.
 */
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/detail/Files.h"

namespace engine {

namespace {

// Returned by reference so that Install can replace the pointer itself. The in-memory default is
// made on first use.
std::shared_ptr<PreferenceStore>& Installed() {
  static std::shared_ptr<PreferenceStore> store = std::make_shared<JsonPreferenceStore>();
  return store;
}

using Json = nlohmann::ordered_json;

// Checks one stored entry ({"int": 1}, {"float": 0.5}, {"string": "x"}) and gives its value.
bool ReadEntry(const Json& entry, std::variant<int32_t, float, std::string>& out) {
  if (!entry.is_object() || entry.size() != 1) return false;
  auto it = entry.begin();
  const std::string& kind = it.key();
  const Json& v = it.value();
  if (kind == "int") {
    if (!v.is_number_integer()) return false;
    int64_t i = v.get<int64_t>();
    // An unsigned value above the int64_t range would wrap in the conversion: 18446744073709551615
    // becomes -1 and would pass the range test below. Checking the unsigned form first refuses it.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
      return false;
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (kind == "float") {
    // Any JSON number is accepted, so {"float": 1} reads as 1.0.
    if (v.is_number()) {
      out = static_cast<float>(v.get<double>());
      return true;
    }
    if (!v.is_string()) return false;
    // JSON has no number for these three values, so Serialize writes them as strings and they are
    // recognised here by exact spelling.
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "NaN")
      out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity")
      out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity")
      out = -std::numeric_limits<float>::infinity();
    else
      return false;
    return true;
  }
  if (kind == "string") {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
  }
  return false;
}

}  // namespace

// ---- Facade -------------------------------------------------------------------------------------

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return Current().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Current().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Current().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
  Current().SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  Current().SetFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Current().SetString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
  return Current().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
  Current().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
  Current().DeleteAll();
}
void PlayerPrefs::Save() {
  Current().Save();
}

// Values are not carried over from the old store, nor is it saved here; a caller that wants them
// kept must save first.
void PlayerPrefs::Install(std::shared_ptr<PreferenceStore> store) {
  Installed() = store ? std::move(store) : std::make_shared<JsonPreferenceStore>();
}

// The store is looked up on each call, so Install takes effect at once. A reference kept across an
// Install may dangle, since the old store can be freed by it.
PreferenceStore& PlayerPrefs::Current() {
  return *Installed();
}

// ---- JSON file store ----------------------------------------------------------------------------

JsonPreferenceStore::JsonPreferenceStore() = default;

JsonPreferenceStore::JsonPreferenceStore(std::filesystem::path file) : m_file(std::move(file)) {
  Load();
}

// Types are not converted: a key holding the float 2.0 gives the default here, not 2. The other
// two getters follow the same rule.
int JsonPreferenceStore::GetInt(const std::string& key, int defaultValue) {
  const Value* v = m_values.find(key);
  return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : defaultValue;
}

float JsonPreferenceStore::GetFloat(const std::string& key, float defaultValue) {
  const Value* v = m_values.find(key);
  return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string JsonPreferenceStore::GetString(const std::string& key,
                                           const std::string& defaultValue) {
  const Value* v = m_values.find(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

void JsonPreferenceStore::SetInt(const std::string& key, int value) {
  m_values.Set(key, Value(static_cast<int32_t>(value)));
}
void JsonPreferenceStore::SetFloat(const std::string& key, float value) {
  m_values.Set(key, Value(value));
}
void JsonPreferenceStore::SetString(const std::string& key, const std::string& value) {
  m_values.Set(key, Value(value));
}
// Ignores the type, so a key can exist while a getter of another type still gives its default.
bool JsonPreferenceStore::HasKey(const std::string& key) {
  return m_values.ContainsKey(key);
}
void JsonPreferenceStore::DeleteKey(const std::string& key) {
  m_values.Remove(key);
}
void JsonPreferenceStore::DeleteAll() {
  m_values.Clear();
}

// Drops the result, so a failure shows only in the log; call SaveToFile to learn of it.
void JsonPreferenceStore::Save() {
  SaveToFile();
}

// Each value is wrapped in an object naming its type, as in {"volume": {"float": 0.5}}, so that an
// int 1 and a float 1 stay distinct when read back by ReadEntry.
std::string JsonPreferenceStore::Serialize() const {
  Json root = Json::object();
  for (const auto& [key, value] : m_values) {
    Json entry = Json::object();
    if (const auto* i = std::get_if<int32_t>(&value)) {
      entry["int"] = *i;
    } else if (const auto* f = std::get_if<float>(&value)) {
      if (std::isnan(*f))
        entry["float"] = "NaN";
      else if (std::isinf(*f))
        entry["float"] = *f > 0 ? "Infinity" : "-Infinity";
      else
        entry["float"] = static_cast<double>(*f);  // exact: every float is a double
    } else {
      entry["string"] = std::get<std::string>(value);
    }
    root[key] = std::move(entry);
  }
  // With the replace handler, text that is not valid UTF-8 gets replacement characters instead of
  // making the dump throw, so one bad string does not prevent a save.
  return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void JsonPreferenceStore::Load() {
  if (m_file.empty()) return;
  std::error_code ec;
  std::filesystem::path temp = detail::TempPathFor(m_file);
  if (std::filesystem::exists(temp, ec)) std::filesystem::remove(temp, ec);  // a cut save
  if (!std::filesystem::exists(m_file, ec)) {
    // A file that is simply absent sets no error and leaves saving allowed. An error means its
    // existence is unknown, so saving is blocked rather than risk overwriting it.
    if (ec) {
      Debug::LogError("PlayerPrefs: cannot look at " + m_file.string() + ": " + ec.message() +
                      "; the preferences will not be saved over it.");
      m_blocked = true;
    }
    return;
  }
  std::string text;
  std::string error;
  if (!detail::ReadWholeFile(m_file, text, error)) {
    Debug::LogError("PlayerPrefs: cannot read " + m_file.string() + ": " + error +
                    "; the preferences will not be saved over it.");
    m_blocked = true;
    return;
  }
  // Exceptions are turned off, so a syntax error comes back as a discarded value.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return SetAside("not valid JSON");
  if (!root.is_object()) return SetAside("not a JSON object");
  // Entries are gathered separately and moved in at the end, so a bad entry halfway through does
  // not leave part of the file loaded.
  base::OrderedMap<std::string, Value> values;
  for (const auto& [key, entry] : root.items()) {
    Value v;
    if (!ReadEntry(entry, v)) return SetAside("bad entry \"" + key + "\"");
    values.Set(key, std::move(v));
  }
  m_values = std::move(values);
}

// Once the damaged file is moved, its path is free and later saves may create a new one. If the
// move fails, the file is still there and saving is blocked to preserve it.
void JsonPreferenceStore::SetAside(const std::string& reason) {
  std::string error;
  std::filesystem::path aside = detail::MoveAside(m_file, ".damaged", error);
  if (aside.empty()) {
    Debug::LogError("PlayerPrefs: the file " + m_file.string() + " is damaged (" + reason +
                    ") and could not be moved aside (" + error +
                    "); the preferences start empty and will not be saved over it.");
    m_blocked = true;
    return;
  }
  m_setAside = aside;
  Debug::LogError("PlayerPrefs: the file " + m_file.string() + " is damaged (" + reason +
                  "); it was moved to " + aside.string() + " and the preferences start empty.");
}

bool JsonPreferenceStore::SaveToFile() {
  // A store without a file has nothing to write, and this counts as success.
  if (m_file.empty()) return true;
  if (m_blocked) {
    Debug::LogError("PlayerPrefs: not saved: " + m_file.string() +
                    " could not be read or set aside, so it is left as it is.");
    return false;
  }
  std::string error;
  // On failure the values in memory are unchanged, so the save can be tried again.
  if (!detail::WriteFileAtomically(m_file, Serialize(), m_beforeRename, error)) {
    Debug::LogError("PlayerPrefs: cannot save " + m_file.string() + ": " + error);
    return false;
  }
  return true;
}

}  // namespace engine
