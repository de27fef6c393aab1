#pragma once
// A text that may be absent: absent and "" are different values (they differ on the wire).

#include <compare>
#include <string>
#include <string_view>

#include "base/Failure.h"

namespace base {

class NullableString {
 public:
  NullableString() = default;  // absent
  NullableString(std::nullptr_t) {}
  NullableString(const char* text) : m_present(text != nullptr) {
    if (text) m_text = text;
  }
  NullableString(std::string text) : m_text(std::move(text)), m_present(true) {}
  NullableString(std::string_view text) : m_text(text), m_present(true) {}

  bool IsNull() const { return !m_present; }
  bool HasValue() const { return m_present; }
  // The text; throws NullReference when absent.
  const std::string& Value() const {
    if (!m_present) throw NullReference();
    return m_text;
  }
  // The text, or "" when absent.
  const std::string& ValueOrEmpty() const { return m_text; }
  // True when absent or "" (the original's IsNullOrEmpty).
  bool IsNullOrEmpty() const { return m_text.empty(); }

  friend bool operator==(const NullableString& a, const NullableString& b) {
    return a.m_present == b.m_present && a.m_text == b.m_text;
  }
  friend bool operator==(const NullableString& a, std::string_view b) {
    return a.m_present && a.m_text == b;
  }
  friend bool operator==(const NullableString& a, const char* b) {
    return b ? a == std::string_view(b) : a.IsNull();
  }
  friend bool operator==(const NullableString& a, std::nullptr_t) { return a.IsNull(); }
  // Absent sorts before every text.
  friend std::strong_ordering operator<=>(const NullableString& a, const NullableString& b) {
    if (a.m_present != b.m_present)
      return a.m_present ? std::strong_ordering::greater : std::strong_ordering::less;
    return a.m_text.compare(b.m_text) <=> 0;
  }

 private:
  std::string m_text;  // "" while absent
  bool m_present = false;
};

}  // namespace base

template <>
struct std::hash<base::NullableString> {
  size_t operator()(const base::NullableString& s) const noexcept {
    return s.IsNull() ? 0x9e3779b9u : std::hash<std::string>()(s.Value());
  }
};
