/*
 * Answers typed setting lookups from one installed source, giving the caller's default when a key
 * is absent or holds another kind of value. In the sources defined here ForceUpdate just notes a
 * request; a later Poll completes it and raises the shared Updated event. The file source adds a
 * JSON read at construction and at each such poll, and keeps its old keys when the read fails.
 */
#include "engine/RemoteSettings.h"

#include <cmath>
#include <limits>

#include "engine/Debug.h"
#include "engine/detail/Files.h"

namespace engine {

namespace {

std::shared_ptr<RemoteSettingsSource>& Installed() {
  static std::shared_ptr<RemoteSettingsSource> source = std::make_shared<MemoryRemoteSettings>();
  return source;
}

bool WholeNumber(const nlohmann::json& v, int64_t min, int64_t max, int64_t& out) {
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // int64_t range would wrap there. No check against min is needed, as both callers pass a
  // negative one.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(max)) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < min || i > max) return false;
    out = i;
    return true;
  }
  if (v.is_number_float()) {
    // Accepts 3.0 and refuses 3.5. The upper bound comes from min because int64_t's max rounds up
    // to 2^63 as a double; NaN fails the trunc comparison.
    double d = v.get<double>();
    // [min, -min) holds exactly the values of a two's complement range.
    if (std::trunc(d) != d || d < static_cast<double>(min) || d >= -static_cast<double>(min))
      return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

}  // namespace

void RemoteSettings::ForceUpdate() {
  Current().ForceUpdate();
}

bool RemoteSettings::HasKey(const std::string& key) {
  return Current().Find(key) != nullptr;
}

int RemoteSettings::GetInt(const std::string& key, int defaultValue) {
  const nlohmann::json* v = Current().Find(key);
  int64_t out = 0;
  if (!v || !WholeNumber(*v, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max(), out))
    return defaultValue;
  return static_cast<int>(out);
}

int64_t RemoteSettings::GetLong(const std::string& key, int64_t defaultValue) {
  const nlohmann::json* v = Current().Find(key);
  int64_t out = 0;
  if (!v || !WholeNumber(*v, std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), out))
    return defaultValue;
  return out;
}

float RemoteSettings::GetFloat(const std::string& key, float defaultValue) {
  const nlohmann::json* v = Current().Find(key);
  if (!v || !v->is_number()) return defaultValue;
  return static_cast<float>(v->get<double>());
}

bool RemoteSettings::GetBool(const std::string& key, bool defaultValue) {
  const nlohmann::json* v = Current().Find(key);
  if (!v || !v->is_boolean()) return defaultValue;
  return v->get<bool>();
}

std::string RemoteSettings::GetString(const std::string& key, const std::string& defaultValue) {
  const nlohmann::json* v = Current().Find(key);
  if (!v || !v->is_string()) return defaultValue;
  return v->get<std::string>();
}

std::vector<std::string> RemoteSettings::GetKeys() {
  return Current().Keys();
}

int RemoteSettings::GetCount() {
  return static_cast<int>(Current().Keys().size());
}

// The event belongs to no source, so handlers stay subscribed across Install.
base::Event<>& RemoteSettings::Updated() {
  static base::Event<> event;
  return event;
}

void RemoteSettings::Install(std::shared_ptr<RemoteSettingsSource> source) {
  Installed() = source ? std::move(source) : std::make_shared<MemoryRemoteSettings>();
}

RemoteSettingsSource& RemoteSettings::Current() {
  return *Installed();
}

// ---- In memory ----------------------------------------------------------------------------------

MemoryRemoteSettings::MemoryRemoteSettings(nlohmann::json document) {
  if (document.is_object()) m_values = std::move(document);
}

void MemoryRemoteSettings::Poll() {
  if (m_requested == 0) return;
  // Requests made before a poll merge into one: three calls raise Updated once. The reset comes
  // before Raise so that a ForceUpdate from a handler is kept for the next poll.
  m_requested = 0;
  ++m_forceUpdates;
  RemoteSettings::Updated().Raise();
}

// The pointer leads into m_values, so it holds only until the key is removed or the document
// replaced.
const nlohmann::json* MemoryRemoteSettings::Find(const std::string& key) {
  auto it = m_values.find(key);
  return it == m_values.end() ? nullptr : &*it;
}

std::vector<std::string> MemoryRemoteSettings::Keys() {
  std::vector<std::string> keys;
  for (const auto& [key, value] : m_values.items()) keys.push_back(key);
  return keys;
}

// ---- File ---------------------------------------------------------------------------------------

FileRemoteSettings::FileRemoteSettings(std::filesystem::path file) : m_file(std::move(file)) {
  // This first read neither raises Updated nor counts as a forced update.
  Read();
}

bool FileRemoteSettings::Read() {
  std::string text, error;
  if (!detail::ReadWholeFile(m_file, text, error)) {
    Debug::LogWarning("RemoteSettings: cannot read " + m_file.string() + ": " + error);
    return false;
  }
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Debug::LogWarning("RemoteSettings: " + m_file.string() + " is not a JSON object");
    return false;
  }
  // Replaces the whole document, so keys added through Set are dropped.
  m_values = std::move(doc);
  return true;
}

void FileRemoteSettings::Poll() {
  if (m_requested == 0) return;
  m_requested = 0;
  Read();
  ++m_forceUpdates;
  RemoteSettings::Updated().Raise();
}

}  // namespace engine
