#pragma once
// Enumerations with a name table, for logs and for parsing by exact member name.
//
//   BASE_ENUM(EOpRet, int32_t, SUCCESS = 0, FAULED = 1, SUCCESS_NO_RESPONCE = 2)
//
// declares `enum class EOpRet : int32_t { ... }` at namespace scope together with its names;
// BASE_NESTED_ENUM does the same inside a class. EnumName(v) gives the member's name, or the
// number when no member has that value; TryParseEnum matches member names exactly.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Preprocessor.h"

namespace base {

template <class E>
struct EnumEntry {
  std::string_view name;
  E value;
};

namespace detail {

template <class E>
struct EatAssign {
  E value;
  constexpr explicit EatAssign(E v) : value(v) {}
  template <class Any>
  constexpr const EatAssign& operator=(const Any&) const {
    return *this;
  }
  constexpr operator E() const { return value; }
};

constexpr std::string_view EnumMemberName(std::string_view decl) {
  size_t n = 0;
  while (n < decl.size()) {
    char c = decl[n];
    bool ident =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ident) break;
    ++n;
  }
  return decl.substr(0, n);
}

}  // namespace detail

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  BaseEnumEntries(e);
};

// The declared members, in declaration order (empty for an enumeration without a name table).
template <class E>
std::span<const EnumEntry<E>> EnumEntries() {
  if constexpr (NamedEnum<E>) {
    static constexpr auto entries = BaseEnumEntries(E{});
    return std::span<const EnumEntry<E>>(entries.data(), entries.size());
  } else {
    return {};
  }
}

template <class E>
std::string EnumName(E value) {
  for (const auto& entry : EnumEntries<E>())
    if (entry.value == value) return std::string(entry.name);
  return std::to_string(static_cast<std::underlying_type_t<E>>(value) + 0);
}

// Parses a member name exactly (case-sensitive; numbers are not accepted).
template <class E>
bool TryParseEnum(std::string_view text, E& out) {
  for (const auto& entry : EnumEntries<E>()) {
    if (entry.name == text) {
      out = entry.value;
      return true;
    }
  }
  return false;
}

template <class E>
bool IsDefinedEnum(E value) {
  for (const auto& entry : EnumEntries<E>())
    if (entry.value == value) return true;
  return false;
}

}  // namespace base

#define BASE_PP_ENUM_ENTRY(E, decl)                           \
  ::base::EnumEntry<E>{::base::detail::EnumMemberName(#decl), \
                       ((::base::detail::EatAssign<E>)E::decl)},
#define BASE_PP_ENUM_ENTRY_BIND(decl) BASE_PP_ENUM_ENTRY(BasePPEnumSelf, decl)

#define BASE_PP_ENUM_TABLE(Name, ...)                                       \
  constexpr auto BaseEnumEntries(Name) {                                    \
    using BasePPEnumSelf = Name;                                            \
    return std::array{BASE_FOR_EACH(BASE_PP_ENUM_ENTRY_BIND, __VA_ARGS__)}; \
  }

#define BASE_ENUM(Name, Underlying, ...)        \
  enum class Name : Underlying { __VA_ARGS__ }; \
  [[maybe_unused]] BASE_PP_ENUM_TABLE(Name, __VA_ARGS__)

#define BASE_NESTED_ENUM(Name, Underlying, ...) \
  enum class Name : Underlying { __VA_ARGS__ }; \
  friend BASE_PP_ENUM_TABLE(Name, __VA_ARGS__)
