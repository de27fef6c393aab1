#pragma once
// Helpers for the tests of the compiled rows: a private database filled once with the compiled
// rows (not the process-wide StaticDb), and walks over a record's cells.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Type.h"
#include "staticdb/Data.h"

namespace compiled_rows {

// A database of this test process, filled with the compiled rows once.
inline const StaticData::Data& Db() {
  static const StaticData::Data& db = []() -> StaticData::Data& {
    static StaticData::Data d;
    d.Init();
    return d;
  }();
  return db;
}

// The names of the record's cells that are missing or empty, in column order.
template <class R>
std::vector<std::string> UnvaluedCells(const R& record) {
  std::vector<std::string> out;
  base::ForEachDecl<R>([&](const auto& decl) {
    const auto& cell = record.*std::remove_cvref_t<decltype(decl)>::pointer;
    if (!cell || cell->IsNull()) out.emplace_back(decl.name);
  });
  return out;
}

// The text of a text cell; throws when the cell is missing or holds no text.
inline const std::string& Str(const Sql2Cs::TextColumn& cell) {
  return cell->Value().Value();
}

// The table's keys, in stored order.
template <class R>
std::vector<int64_t> Keys(const StaticData::TableRef<R>& table) {
  return table->Keys();
}

// The values of a column over the rows of `ids`, in that order.
template <class R, class T>
std::vector<T> Column(const StaticData::TableRef<R>& table, Sql2Cs::Column<T> R::*column,
                      const std::vector<int64_t>& ids) {
  std::vector<T> out;
  for (int64_t id : ids) out.push_back(((*table->at(id)).*column)->Value());
  return out;
}

}  // namespace compiled_rows
