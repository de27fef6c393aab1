// The filled database as a whole: the row count of every table, 1,263 rows in all, and each
// row stored under the value of its first column.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "base/Type.h"
#include "staticdb/StaticDb.h"
#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;

// Empty tables are listed with 0, so a table that gains rows is noticed as well. A change here
// also has to be carried into the totals checked in RowCountsOfEveryTable.
const std::map<std::string, size_t> kRowCounts = {
    {"account", 0},
    {"account_daily_reward", 16},
    {"account_event_types", 0},
    {"account_settings", 0},
    {"bans", 0},
    {"box", 26},
    {"box_drop", 240},
    {"box_item", 192},
    {"box_item_drop", 0},
    {"bullet", 80},
    {"bullet_trajectory", 5},
    {"bullet_type", 4},
    {"bundles", 8},
    {"bundles_purchased", 0},
    {"clan", 0},
    {"custom_item", 100},
    {"custom_item_type", 2},
    {"daily_reward", 8},
    {"events_log", 0},
    {"exp_info", 11},
    {"friends", 0},
    {"inapp", 0},
    {"interactor", 17},
    {"item", 0},
    {"level2killxp", 11},
    {"levelup", 11},
    {"npc", 6},
    {"reward_info", 31},
    {"sales", 0},
    {"special_offers", 0},
    {"storage", 0},
    {"text", 137},
    {"vehicle", 30},
    {"weapon", 86},
    {"weapon_loot", 30},
    {"weapon_slot_type", 8},
    {"weapon_type", 4},
    {"weapon_upgrade", 200},
    {"week_xp_event", 0},
};

// Calls f(name, table) for each of the database's tables, in declaration order.
template <class F>
void ForEachTable(const StaticData::Data& db, F&& f) {
  // Each declaration type carries its member pointer as a constant, so f receives every table with
  // its own static type and has to be a generic callable.
  base::ForEachDecl<StaticData::Data>([&](const auto& decl) {
    f(std::string(decl.name), db.*std::remove_cvref_t<decltype(decl)>::pointer);
  });
}

TEST(CompiledTables, RowCountsOfEveryTable) {
  size_t tables = 0, filled = 0, rows = 0;
  ForEachTable(Db(), [&](const std::string& name, const auto& table) {
    ++tables;
    // Returns from the lambda only: an unlisted table skips its remaining checks, the walk goes
    // on, and at() below cannot throw.
    ASSERT_TRUE(kRowCounts.count(name)) << name;
    EXPECT_EQ(table->size(), kRowCounts.at(name)) << name;
    rows += table->size();
    if (!table->empty()) ++filled;
  });
  // The walk sees only tables that exist, so this total is what catches a name listed in
  // kRowCounts but gone from the database.
  EXPECT_EQ(tables, 39u);
  EXPECT_EQ(filled, 24u);
  EXPECT_EQ(rows, 1263u);
}

TEST(CompiledTables, EveryRowIsStoredUnderItsFirstColumn) {
  ForEachTable(Db(), [&](const std::string& name, const auto& table) {
    using Record = typename std::remove_cvref_t<decltype(*table)>::mapped_type::element_type;
    // A record without declared members has no first column. The compile-time branch keeps
    // DeclAt<0> from being instantiated for it.
    if constexpr (std::remove_cvref_t<decltype(Record::BaseMembers())>::size > 0) {
      using KeyDecl = base::DeclAt<0, decltype(Record::BaseMembers())>;
      for (const auto& [key, row] : *table) {
        const auto& cell = (*row).*KeyDecl::pointer;
        // Stops the walk of this table before a missing cell is dereferenced.
        ASSERT_TRUE(cell) << name << " " << key;
        EXPECT_FALSE(cell->IsNull()) << name << " " << key;
        EXPECT_EQ(static_cast<int64_t>(cell->Value()), key) << name;
      }
    }
  });
}

TEST(CompiledTables, TheProcessWideDatabaseHoldsTheSameRows) {
  const StaticData::Data& process = StaticDb::Instance();
  std::map<std::string, size_t> counts;
  ForEachTable(process,
               [&](const std::string& name, const auto& table) { counts[name] = table->size(); });
  // Comparing whole maps fails on a missing or additional table as well as on a differing row
  // count.
  EXPECT_EQ(counts, kRowCounts);
}

}  // namespace
