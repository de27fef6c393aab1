/*
 * Reads the ids in two separate steps: Load builds a complete value or throws, and Apply passes
 * that value on. Load touches neither manager, so a bad document leaves their ids as they were.
 */
#include "foundation/ServiceIds.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Failure.h"

namespace {

std::string Text(const nlohmann::json& root, const std::filesystem::path& file, const char* section,
                 const char* key) {
  // A missing section, a section that is no object, a missing key and a value that is no text all
  // reach the one throw below. With {"Ads": {"AppId": 5}} the message names "Ads.AppId". An empty
  // text is accepted.
  const auto s = root.find(section);
  if (s != root.end() && s->is_object()) {
    const auto v = s->find(key);
    if (v != s->end() && v->is_string()) return v->get<std::string>();
  }
  throw base::FormatError("The service ids " + file.string() + " have no text \"" + section + "." +
                          key + "\"");
}

}  // namespace

ServiceIds ServiceIds::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw base::FormatError("Cannot read the service ids " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  // The last argument turns parser exceptions off, so bad syntax or an empty file yields a
  // discarded value and is reported like a document of the wrong shape.
  const auto root = nlohmann::json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object())
    throw base::FormatError("The service ids " + file.string() + " are not a JSON object");
  ServiceIds ids;
  ids.achievements.FirstBlood = Text(root, file, "Achievements", "FirstBlood");
  ids.achievements.Survivor = Text(root, file, "Achievements", "Survivor");
  ids.achievements.OpenChests1 = Text(root, file, "Achievements", "OpenChests1");
  ids.achievements.OpenChests2 = Text(root, file, "Achievements", "OpenChests2");
  ids.ads.AppId = Text(root, file, "Ads", "AppId");
  ids.ads.RewardedId = Text(root, file, "Ads", "RewardedId");
  ids.ads.FullscreenId = Text(root, file, "Ads", "FullscreenId");
  return ids;
}

void ServiceIds::Apply() const {
  Achievements::Manager::SetIds(achievements);
  NetworkAdmob::SetIds(ads);
}
