#pragma once
// Checks compiled rows against tables written as text, one row a line:
//
//   | `id` | `name` | `price` |
//   |---|---|---|
//   | 18 | "USA military" | 150 |
//
// Cells read as the rows are listed: integers in decimal, floats as the shortest decimal that
// reads back as the same single-precision number, texts in double quotes, and "missing" for a
// column without a cell. The header names the record's columns (backticks optional); the
// separator line may be left out.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Format.h"
#include "base/Type.h"
#include "staticdb/Data.h"

namespace tabletext {

inline std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '`')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '`')) --e;
  return std::string(s.substr(b, e - b));
}

// The cells of every "| ... |" line, trimmed; separator lines are skipped.
inline std::vector<std::vector<std::string>> ParseLines(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t first = line.find('|');
    if (first == std::string_view::npos) continue;
    if (line.find("---") != std::string_view::npos) continue;
    std::vector<std::string> cells;
    size_t start = first + 1;
    // A '|' inside a quoted text does not split cells.
    bool quoted = false;
    for (size_t i = start; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '|' && !quoted) {
        cells.push_back(Trim(line.substr(start, i - start)));
        start = i + 1;
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The text of one cell of `rec`, as the tables write it.
template <class R>
std::string CellText(const R& rec, std::string_view column) {
  for (const base::Member& m : base::TypeOf<R>().Members()) {
    if (m.name != column) continue;
    const base::TypeDesc& type = m.Type();
    if (&type == &base::TypeOf<Sql2Cs::IntColumn>()) {
      auto cell = m.Get<Sql2Cs::IntColumn>(&rec);
      if (!cell) return "missing";
      EXPECT_FALSE(cell->IsNull()) << column;
      return std::to_string(cell->Value());
    }
    if (&type == &base::TypeOf<Sql2Cs::FloatColumn>()) {
      auto cell = m.Get<Sql2Cs::FloatColumn>(&rec);
      if (!cell) return "missing";
      EXPECT_FALSE(cell->IsNull()) << column;
      return base::ToText(cell->Value());
    }
    if (&type == &base::TypeOf<Sql2Cs::TextColumn>()) {
      auto cell = m.Get<Sql2Cs::TextColumn>(&rec);
      if (!cell) return "missing";
      EXPECT_FALSE(cell->IsNull()) << column;
      return "\"" + cell->Value().Value() + "\"";
    }
    ADD_FAILURE() << "column " << column << " has a cell type these checks do not read";
    return {};
  }
  ADD_FAILURE() << "no column " << column;
  return {};
}

// Expects `table` to hold exactly the rows of `text`, in that order, cell by cell; `same` gives
// the text of columns that hold one value in every row. Every column of the record must be named
// in the header or in `same`.
template <class R>
void ExpectRows(const StaticData::Table<R>& table, std::string_view text,
                const std::map<std::string, std::string>& same = {}) {
  auto lines = ParseLines(text);
  ASSERT_FALSE(lines.empty());
  const std::vector<std::string> header = lines.front();
  lines.erase(lines.begin());
  for (const base::Member& m : base::TypeOf<R>().Members()) {
    bool named = same.count(std::string(m.name)) > 0;
    for (const auto& h : header) named = named || h == m.name;
    EXPECT_TRUE(named) << "column " << m.name << " is not checked";
  }
  ASSERT_EQ(table.size(), lines.size());
  size_t i = 0;
  for (const auto& [key, rec] : table) {
    const auto& cells = lines[i];
    EXPECT_EQ(std::to_string(key), CellText(*rec, base::TypeOf<R>().Members()[0].name))
        << "row " << i << ": the key is not the first cell";
    ASSERT_EQ(cells.size(), header.size()) << "row " << i;
    for (size_t c = 0; c < header.size(); ++c)
      EXPECT_EQ(CellText(*rec, header[c]), cells[c]) << "row " << i << ", column " << header[c];
    for (const auto& [column, value] : same)
      EXPECT_EQ(CellText(*rec, column), value) << "row " << i << ", column " << column;
    ++i;
  }
}

// A database filled with the compiled rows, private to the calling test file.
inline const StaticData::Data& FilledDb() {
  static const StaticData::Data* db = [] {
    auto* d = new StaticData::Data();
    d->Init();
    return d;
  }();
  return *db;
}

}  // namespace tabletext
