// The preference file loader: the input is the file's content. Whatever the file holds, the
// store loads what it can (or sets the file aside), and what it then holds, saved and loaded
// again, is the same.

#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzzing::QuietEngineLog(), true);
  static fuzzing::ScratchFolder folder("prefs");
  (void)quiet;
  folder.Reset();
  const std::filesystem::path file = folder.Path() / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::JsonPreferenceStore store(file);
  if (!store.canSave()) return 0;
  const std::string held = store.Serialize();
  // Reads of keys that may or may not be there never fail.
  store.GetInt("k", 1);
  store.GetFloat("k", 1.0f);
  store.GetString("k", "d");
  fuzzing::Check(store.SaveToFile());
  engine::JsonPreferenceStore again(file);
  fuzzing::Check(again.setAside().empty());
  fuzzing::Check(again.Serialize() == held);
  return 0;
}
