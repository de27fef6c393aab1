// The level-description XML reader: the input is the document. A document that reads is
// written again, and that text reads to a description that writes the same text.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/Failure.h"
#include "client/LevelDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  base::Ptr<World::SceneSerializeWrapper> description;
  try {
    description = World::SceneDescriptionFromXml(text);
  } catch (const base::FormatError&) {
    return 0;
  }
  fuzzing::Check(description != nullptr);
  const std::string first = World::SceneDescriptionToXml(*description);
  base::Ptr<World::SceneSerializeWrapper> again;
  try {
    again = World::SceneDescriptionFromXml(first);
  } catch (const base::FormatError&) {
    fuzzing::Finding();  // the reader refuses what the writer wrote
  }
  fuzzing::Check(again != nullptr && World::SceneDescriptionToXml(*again) == first);
  return 0;
}
