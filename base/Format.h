#pragma once
// Numbers, booleans and texts printed as the original printed them, and its "{0}" composite
// formats: "{index[,alignment][:format]}", with "{{" and "}}" for literal braces.
//
//   ToText(true) == "True"; ToText(0.1f) == "0.1" (shortest round-trip form);
//   Format("{0} of {1:D3}", "x", 7) == "x of 007"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/NullableString.h"

namespace base {

std::string ToText(bool v);
std::string ToText(int64_t v);
std::string ToText(uint64_t v);
std::string ToText(float v);   // shortest text that reads back as the same float
std::string ToText(double v);  // shortest text that reads back as the same double
inline std::string ToText(int32_t v) {
  return ToText(static_cast<int64_t>(v));
}
inline std::string ToText(int16_t v) {
  return ToText(static_cast<int64_t>(v));
}
inline std::string ToText(int8_t v) {
  return ToText(static_cast<int64_t>(v));
}
inline std::string ToText(uint32_t v) {
  return ToText(static_cast<uint64_t>(v));
}
inline std::string ToText(uint16_t v) {
  return ToText(static_cast<uint64_t>(v));
}
inline std::string ToText(uint8_t v) {
  return ToText(static_cast<uint64_t>(v));
}
inline std::string ToText(long long v) {
  return ToText(static_cast<int64_t>(v));
}
inline std::string ToText(unsigned long long v) {
  return ToText(static_cast<uint64_t>(v));
}
inline std::string ToText(std::string_view v) {
  return std::string(v);
}
inline std::string ToText(const std::string& v) {
  return v;
}
inline std::string ToText(const char* v) {
  return v ? std::string(v) : std::string();
}
inline std::string ToText(char v) {
  return std::string(1, v);
}
// An absent text prints as "".
inline std::string ToText(const NullableString& v) {
  return v.ValueOrEmpty();
}
// "MM/dd/yyyy HH:mm:ss", the invariant culture's form.
std::string ToText(const DateTime& v);
inline std::string ToText(const TimeSpan& v) {
  return v.ToString();
}
template <class E>
requires std::is_enum_v<E> std::string ToText(E v) {
  return EnumName(v);
}

// One value of a composite format, converted when the format is applied.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Single, Double, Bool, Text, Date, Span };

  FormatArg(bool v) : m_kind(Kind::Bool), m_i(v) {}
  template <class T>
  requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char>) FormatArg(T v)
      : m_kind(Kind::Signed), m_i(v) {}
  template <class T>
  requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) FormatArg(T v)
      : m_kind(Kind::Unsigned), m_u(v) {}
  FormatArg(float v) : m_kind(Kind::Single), m_d(v) {}
  FormatArg(double v) : m_kind(Kind::Double), m_d(v) {}
  FormatArg(char v) : m_kind(Kind::Text), m_text(1, v) {}
  FormatArg(const char* v) : m_kind(Kind::Text), m_text(v ? v : "") {}
  FormatArg(std::string_view v) : m_kind(Kind::Text), m_text(v) {}
  FormatArg(const std::string& v) : m_kind(Kind::Text), m_text(v) {}
  FormatArg(const NullableString& v) : m_kind(Kind::Text), m_text(v.ValueOrEmpty()) {}
  FormatArg(const DateTime& v) : m_kind(Kind::Date), m_date(v) {}
  FormatArg(const TimeSpan& v) : m_kind(Kind::Span), m_span(v) {}
  template <class E>
  requires std::is_enum_v<E> FormatArg(E v) : m_kind(Kind::Text), m_text(EnumName(v)) {}

  // The value formatted with a format string ("" for the default form): numbers take the
  // standard forms D, N, F, G, X, P, E with an optional precision and the custom forms made of
  // 0, #, '.', ',' and literals; dates take the custom date patterns.
  std::string Apply(std::string_view format) const;

 private:
  Kind m_kind;
  int64_t m_i = 0;
  uint64_t m_u = 0;
  double m_d = 0;
  std::string m_text;
  DateTime m_date;
  TimeSpan m_span;
};

std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args);

// Composite format; throws FormatError for a malformed format or an index without an argument.
template <class... A>
std::string Format(std::string_view format, const A&... args) {
  return FormatComposite(format, std::vector<FormatArg>{FormatArg(args)...});
}

// A number formatted with a format string, as Format("{0:fmt}", v) would.
template <class T>
std::string FormatValue(const T& v, std::string_view fmt) {
  return FormatArg(v).Apply(fmt);
}

}  // namespace base
