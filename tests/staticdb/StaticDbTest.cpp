/*
 * Checks the shared database object and the scratch vehicle records handed out beside it.
 * Instance() must give the same object to all callers, while each call of
 * InstantiateVehicleRecord() must give a new record with cells of its own that belongs to no
 * table.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/Type.h"
#include "staticdb/StaticDb.h"

namespace {

TEST(StaticDb, InstanceIsMadeOnceAndSharedByAllThreads) {
  std::array<StaticData::Data*, 8> seen{};
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no lock is needed, and the slots are read after all
  // threads have been joined.
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &StaticDb::Instance(); });
  for (auto& t : threads) t.join();
  for (StaticData::Data* d : seen) EXPECT_EQ(d, &StaticDb::Instance());
}

TEST(StaticDb, TablesWithoutCompiledRowsStayEmpty) {
  const StaticData::Data& db = StaticDb::Instance();
  EXPECT_TRUE(db.account->empty());
  EXPECT_TRUE(db.account_event_types->empty());
  EXPECT_TRUE(db.account_settings->empty());
  EXPECT_TRUE(db.bans->empty());
  EXPECT_TRUE(db.box_item_drop->empty());
  EXPECT_TRUE(db.bundles_purchased->empty());
  EXPECT_TRUE(db.clan->empty());
  EXPECT_TRUE(db.events_log->empty());
  EXPECT_TRUE(db.friends->empty());
  EXPECT_TRUE(db.inapp->empty());
  EXPECT_TRUE(db.item->empty());
  EXPECT_TRUE(db.sales->empty());
  EXPECT_TRUE(db.special_offers->empty());
  EXPECT_TRUE(db.storage->empty());
  EXPECT_TRUE(db.week_xp_event->empty());
}

TEST(StaticDb, InstantiateVehicleRecordGivesAFreshScratchRecord) {
  auto a = StaticDb::InstantiateVehicleRecord();
  auto b = StaticDb::InstantiateVehicleRecord();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(a->speed.get(), b->speed.get());

  // These four cells are present and hold 0; every other column must be missing, so the comparison
  // below fails on an extra cell as well as on an absent one.
  const std::set<std::string_view> valued = {"attackspeed", "damage", "hardness", "speed"};
  for (const base::Member& m : base::TypeOf<StaticData::vehicle>().Members()) {
    SCOPED_TRACE(std::string(m.name));
    bool present = m.Type().ptrOps->has(m.address(a.get()));
    EXPECT_EQ(present, valued.count(m.name) == 1);
  }
  for (const auto& cell : {a->attackspeed, a->damage, a->hardness, a->speed}) {
    EXPECT_EQ(cell->Value(), 0);
    EXPECT_FALSE(cell->IsNull());
  }

  // A change to one record shows in no other and in no table.
  a->speed->SetValue(120);
  EXPECT_EQ(b->speed->Value(), 0);
  // Asks for a record made after the change, which would show 120 if new records shared a cell
  // with earlier ones.
  EXPECT_EQ(StaticDb::InstantiateVehicleRecord()->speed->Value(), 0);
  for (const auto& [key, row] : *StaticDb::Instance().vehicle) EXPECT_NE(row.get(), a.get());
}

}  // namespace
