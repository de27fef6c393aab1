/*
 * Derives resource names from project paths, accepting either separator.
 */
#include "staticdb/assets/Export.h"

#include <string_view>

#include "engine/Debug.h"

namespace StaticAssets {

std::string ValidResourcePath(const std::string& path) {
  constexpr std::string_view folder = "Resources";
  size_t slash = path.rfind("Resources/");
  size_t backslash = path.rfind("Resources\\");
  // The later match wins, so "Resources/a/Resources\b.png" gives "b".
  size_t at = slash == std::string::npos       ? backslash
              : backslash == std::string::npos ? slash
              : slash > backslash              ? slash
                                               : backslash;
  if (at == std::string::npos) {
    // Not below a resources folder ("Resources" missing, or not followed by a separator).
    engine::Debug::LogError("Not an object in a resources folder.");
    engine::Debug::LogError(path);
    return path;
  }
  // The 1 skips the separator: 9 + 1 characters after the match.
  std::string rest = path.substr(at + folder.size() + 1);
  size_t dot = rest.rfind('.');
  size_t lastSeparator = rest.find_last_of("/\\");
  // A dot before the last separator belongs to a folder, so "v1.2/gun" stays whole.
  if (dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator))
    rest.resize(dot);
  return rest;
}

}  // namespace StaticAssets
