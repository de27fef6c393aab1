// The remote-settings reader: the input is the settings file. Every typed read of every key
// answers (a value or the default), and the values read, written to a file of their own and read
// again, read the same.

#include <bit>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/RemoteSettings.h"

namespace {

struct Reading {
  std::string key;
  bool has;
  int i1, i2;
  int64_t l1, l2;
  uint32_t f1, f2;  // bits: NaN reads compare equal
  bool b1, b2;
  std::string s1, s2;
  friend bool operator==(const Reading&, const Reading&) = default;
};

std::vector<Reading> ReadAll() {
  using engine::RemoteSettings;
  std::vector<Reading> out;
  for (const std::string& key : RemoteSettings::GetKeys()) {
    out.push_back({key, RemoteSettings::HasKey(key), RemoteSettings::GetInt(key, 1),
                   RemoteSettings::GetInt(key, 2), RemoteSettings::GetLong(key, 1),
                   RemoteSettings::GetLong(key, 2),
                   std::bit_cast<uint32_t>(RemoteSettings::GetFloat(key, 1.0f)),
                   std::bit_cast<uint32_t>(RemoteSettings::GetFloat(key, 2.0f)),
                   RemoteSettings::GetBool(key, false), RemoteSettings::GetBool(key, true),
                   RemoteSettings::GetString(key, "1"), RemoteSettings::GetString(key, "2")});
    fuzzing::Check(out.back().has);
  }
  fuzzing::Check(RemoteSettings::GetCount() == static_cast<int>(out.size()));
  return out;
}

void WriteFile(const std::filesystem::path& file, const void* data, size_t size) {
  std::ofstream out(file, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzzing::QuietEngineLog(), true);
  static fuzzing::ScratchFolder folder("remote");
  (void)quiet;
  folder.Reset();
  const std::filesystem::path file = folder.Path() / "settings.json";
  WriteFile(file, data, size);
  auto source = std::make_shared<engine::FileRemoteSettings>(file);
  engine::RemoteSettings::Install(source);
  const std::vector<Reading> first = ReadAll();
  // A fetch again reads the same file.
  source->ForceUpdate();
  source->Poll();
  fuzzing::Check(ReadAll() == first);

  // The text values only (structured values read as defaults under every typed read).
  nlohmann::json copy = nlohmann::json::object();
  for (const std::string& key : source->Keys()) {
    const nlohmann::json* v = source->Find(key);
    fuzzing::Check(v != nullptr);
    copy[key] = v->is_structured() ? nlohmann::json::object() : *v;
  }
  const std::string text = copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  WriteFile(file, text.data(), text.size());
  auto written = std::make_shared<engine::FileRemoteSettings>(file);
  engine::RemoteSettings::Install(written);
  std::vector<Reading> again = ReadAll();
  engine::RemoteSettings::Install(nullptr);
  // Texts that are not UTF-8 are written with replacements; their readings may differ.
  if (text.find("\xEF\xBF\xBD") == std::string::npos) fuzzing::Check(again == first);
  return 0;
}
