/*
 * Copies the text byte by byte, which suits UTF-8, as no multi-byte character contains a "<" byte.
 */
#include "hud/RowText.h"

namespace UI {

std::string PlainRowText(const std::string& text) {
  static constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '<') out += kZeroWidthSpace;
  }
  return out;
}

}  // namespace UI
