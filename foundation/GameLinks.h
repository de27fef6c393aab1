#pragma once
// The game's links: its own page in the store and the maker's developer page, read from a JSON
// document {"StorePage": text, "DeveloperPage": text} (content/data/links.json in the source
// tree). The app loads the document and sets it as the current links; tests set their own.

#include <filesystem>
#include <string>

struct GameLinks {
  std::string StorePage;
  std::string DeveloperPage;

  // Reads the document; throws base::FormatError when the file cannot be read, is not JSON, or
  // lacks one of the texts.
  static GameLinks Load(const std::filesystem::path& file);
  // The links in use (empty texts until set).
  static const GameLinks& Current();
  static void Set(GameLinks links);
};
