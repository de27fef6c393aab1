#pragma once
// A text that may be absent: absent and "" are different values (they differ on the wire).

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "base/Failure.h"

namespace base {

class NullableString {
 public:
  NullableString() = default;  // absent
  NullableString(std::nullptr_t) {}
  NullableString(const char* text) {
    if (text) m_text = std::string(text);
  }
  NullableString(std::string text) : m_text(std::move(text)) {}
  NullableString(std::string_view text) : m_text(std::string(text)) {}

  bool IsNull() const { return !m_text.has_value(); }
  bool HasValue() const { return m_text.has_value(); }
  // The text; throws NullReference when absent.
  const std::string& Value() const {
    if (!m_text) throw NullReference();
    return *m_text;
  }
  // The text, or "" when absent.
  const std::string& ValueOrEmpty() const {
    static const std::string empty;
    return m_text ? *m_text : empty;
  }
  // True when absent or "" (the original's IsNullOrEmpty).
  bool IsNullOrEmpty() const { return !m_text || m_text->empty(); }

  friend bool operator==(const NullableString&, const NullableString&) = default;
  friend bool operator==(const NullableString& a, std::string_view b) {
    return a.m_text && *a.m_text == b;
  }
  friend bool operator==(const NullableString& a, const char* b) {
    return b ? a == std::string_view(b) : a.IsNull();
  }
  friend bool operator==(const NullableString& a, std::nullptr_t) { return a.IsNull(); }
  friend auto operator<=>(const NullableString&, const NullableString&) = default;

 private:
  std::optional<std::string> m_text;
};

}  // namespace base

template <>
struct std::hash<base::NullableString> {
  size_t operator()(const base::NullableString& s) const noexcept {
    return s.IsNull() ? 0x9e3779b9u : std::hash<std::string>()(s.Value());
  }
};
