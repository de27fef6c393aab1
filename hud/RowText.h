#pragma once
// Names received from the server are shown as text: a "<" gets a zero-width space after it, so
// no name can open a rich-text tag and restyle the row it sits in.

#include <string>

namespace UI {

std::string PlainRowText(const std::string& text);

}  // namespace UI
