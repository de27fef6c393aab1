#pragma once
// UTF-8 texts measured and cut in UTF-16 code units, where the game counts characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Number of UTF-16 code units of a UTF-8 text (a character beyond U+FFFF counts two).
// A malformed byte counts as one unit.
size_t Utf16Length(std::string_view utf8);

// The longest prefix of at most `units` UTF-16 code units; a character whose two units would be
// split by the cut is left out whole, so the result is always valid UTF-8.
std::string Utf16Cut(std::string_view utf8, size_t units);

std::u16string ToUtf16(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);

// ASCII-only case mapping and trimming of white space.
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
std::string_view Trim(std::string_view s);
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);

}  // namespace base
