/*
 * Parses the links from JSON and keeps one process-wide set. Load only returns a value; nothing
 * changes for callers of Current until that value is passed to Set.
 */
#include "foundation/GameLinks.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "base/Failure.h"

namespace {

// Built on first call, so it is ready even for code that runs during static initialisation.
GameLinks& Links() {
  static GameLinks links;
  return links;
}

std::string Text(const nlohmann::json& root, const std::filesystem::path& file, const char* key) {
  const auto v = root.find(key);
  if (v != root.end() && v->is_string()) return v->get<std::string>();
  throw base::FormatError("The game's links " + file.string() + " have no text \"" + key + "\"");
}

}  // namespace

GameLinks GameLinks::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw base::FormatError("Cannot read the game's links " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad JSON gives a discarded value, which the next check turns into
  // a FormatError.
  const auto root = nlohmann::json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object())
    throw base::FormatError("The game's links " + file.string() + " are not a JSON object");
  GameLinks links;
  links.StorePage = Text(root, file, "StorePage");
  links.DeveloperPage = Text(root, file, "DeveloperPage");
  links.ShareText = Text(root, file, "ShareText");
  return links;
}

const GameLinks& GameLinks::Current() {
  return Links();
}

void GameLinks::Set(GameLinks links) {
  // Assigns into the same object, so references obtained earlier from Current see the new texts.
  Links() = std::move(links);
}
