#pragma once
// The nullable cell that holds one column value of one database row.
//
// A record's field for a column is in one of three states: missing (the field holds no cell, a
// null reference), empty (a cell whose IsNull is set) or valued (a cell whose IsNull is clear).
// The compiled rows only ever make valued cells; empty cells come from records built at run time
// and from records received from the account server, whose cells keep the flag as sent.
//
// On the wire a cell travels as its two properties, Value then IsNull. Writing Value clears the
// flag, so a receiver that applies the members in that order ends with exactly the flag sent.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/DateTime.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"

namespace Sql2Cs {

template <class T>
class Variant {
 public:
  // An empty cell: the flag is set and the value is the type's zero (0, no text, the zero date).
  Variant() : m_val(), m_isNull(true) {}
  Variant(T val, bool isNull) : m_val(std::move(val)), m_isNull(isNull) {}

  // The stored value, whatever the flag says.
  const T& Value() const { return m_val; }
  // Stores the value and clears the flag.
  void SetValue(T val) {
    m_val = std::move(val);
    m_isNull = false;
  }

  bool IsNull() const { return m_isNull; }
  // Sets or clears the flag; the stored value stays.
  void SetIsNull(bool isNull) { m_isNull = isNull; }

  BASE_MEMBER_LIST(Variant, BASE_PROPERTY(Value, Value, SetValue),
                   BASE_PROPERTY(IsNull, IsNull, SetIsNull))

 private:
  T m_val;
  bool m_isNull;
};

// The identity cell: a 64-bit cell made valued from its value. No record column has this type.
class Id : public Variant<int64_t> {
 public:
  explicit Id(int64_t val) : Variant<int64_t>(val, false) {}

  BASE_MEMBER_LIST(Id, BASE_PROPERTY(Value, Value, SetValue),
                   BASE_PROPERTY(IsNull, IsNull, SetIsNull))
};

// The cell types that the tables use.
using IntCell = Variant<int32_t>;
using FloatCell = Variant<float>;
using TextCell = Variant<base::NullableString>;  // the value may be no text at all
using UIntCell = Variant<uint32_t>;
using DateTimeCell = Variant<base::DateTime>;
using LongCell = Variant<int64_t>;

// A record field: a shared reference to a cell, absent for a missing cell.
template <class T>
using Column = base::Ptr<Variant<T>>;
using IntColumn = Column<int32_t>;
using FloatColumn = Column<float>;
using TextColumn = Column<base::NullableString>;
using UIntColumn = Column<uint32_t>;
using DateTimeColumn = Column<base::DateTime>;

template <class T>
concept CellValue =
    std::same_as<T, int32_t> || std::same_as<T, float> || std::same_as<T, base::NullableString> ||
    std::same_as<T, uint32_t> || std::same_as<T, base::DateTime> || std::same_as<T, int64_t>;

// A new valued cell (flag clear), as the compiled rows make them.
template <CellValue T>
Column<T> Cell(T val) {
  return base::New<Variant<T>>(std::move(val), false);
}
inline TextColumn Cell(const char* text) {
  return Cell(base::NullableString(text));
}
inline TextColumn Cell(std::string text) {
  return Cell(base::NullableString(std::move(text)));
}
inline TextColumn Cell(std::string_view text) {
  return Cell(base::NullableString(text));
}

// A new empty cell (flag set, zero value).
template <CellValue T>
Column<T> EmptyCell() {
  return base::New<Variant<T>>();
}

}  // namespace Sql2Cs
