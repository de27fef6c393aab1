#pragma once
// The game's links and its share text: its own page in the store, the maker's developer page and
// the text that goes with a shared screenshot, read from a JSON document
// {"StorePage": text, "DeveloperPage": text, "ShareText": text} (content/data/links.json in the
// source tree). The app loads the document and sets it as the current links; tests set their own.

#include <filesystem>
#include <string>

struct GameLinks {
  std::string StorePage;
  std::string DeveloperPage;
  std::string ShareText;

  // The message of a shared screenshot: the share text, a line break and the store page.
  std::string ShareMessage() const { return ShareText + "\n" + StorePage; }

  // Reads the document; throws base::FormatError when the file cannot be read, is not JSON, or
  // lacks one of the texts.
  static GameLinks Load(const std::filesystem::path& file);
  // The links in use (empty texts until set).
  static const GameLinks& Current();
  static void Set(GameLinks links);
};
