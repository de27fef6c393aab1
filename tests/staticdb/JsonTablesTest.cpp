#include <gtest/gtest.h>

#include <string>

#include "JsonTestTypes.h"
#include "base/Type.h"
#include "staticdb/Data.h"
#include "staticdb/json/JSON.h"
#include "staticdb/json/TablesJson.h"

namespace {

using MMO::DbProxy::JSON;
using StaticData::Data;

// Adds `rows` filled records to every table of `db` that is a table of the set.
void FillReplicatedTables(Data& db, int rows) {
  auto set = db.GetReplicationTables();
  const base::TypeDesc& setType = base::TypeOf<Data::ReplicateTables>();
  int table = 0;
  for (const base::Member& m : setType.Members()) {
    if (m.Type().kind != base::TypeKind::Ptr) continue;  // m_version
    ++table;
    const base::TypeDesc& mapType = m.Type().element();
    void* map = const_cast<void*>(m.Type().ptrOps->target(m.address(set.get())));
    const base::TypeDesc& rowRef = mapType.mapValue();
    for (int r = 1; r <= rows; ++r) {
      const int64_t key = 1000 * table + r;
      void* slot = mapType.mapOps->add(map, &key);
      void* record = rowRef.ptrOps->makeTarget(slot);
      jsontest::FillCells(rowRef.element(), record, table * 10 + r);
    }
  }
}

TEST(JsonTables, EmptySetIsItsVersionElevenEmptyTablesAndItsClass) {
  Data::ReplicateTables set;
  EXPECT_EQ(StaticData::ToJSON(set),
            R"({"m_version":"17.12.2019 6:18:50","bullet":{},"interactor":{},"vehicle":{},)"
            R"("weapon":{},"exp_info":{},"levelup":{},"weapon_upgrade":{},"box":{},"bundles":{},)"
            R"("box_item":{},"box_item_drop":{},"__class":"StaticData.Data+ReplicateTables"})");
}

TEST(JsonTables, WholeSetRoundTripsIntoEqualTablesInTheSameOrder) {
  Data db;
  FillReplicatedTables(db, 3);
  // A row added out of key order keeps its place.
  auto extra = base::New<StaticData::weapon>();
  extra->id = Sql2Cs::Cell(-7);
  db.weapon->Add(-7, extra);

  const std::string text = StaticData::GetReplicationTables2Json(db);
  EXPECT_EQ(text, JSON::Serialize(db.GetReplicationTables()));
  EXPECT_EQ(text, StaticData::ToJSON(*db.GetReplicationTables()));

  auto back = JSON::Parse<base::Ptr<Data::ReplicateTables>>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_version, Data::DATA_VERSION);
  EXPECT_TRUE(base::DeepEquals(*back, *db.GetReplicationTables()));
  EXPECT_EQ(back->weapon->Keys(), db.weapon->Keys());
  EXPECT_EQ(back->weapon->Keys().back(), -7);
  EXPECT_EQ(back->box_item_drop->size(), 3u);
  // The set read back is a copy: its tables and records are its own.
  EXPECT_NE(back->weapon.get(), db.weapon.get());
  EXPECT_NE(back->weapon->at(-7).get(), extra.get());

  // Read back, the set can replace the live tables.
  Data other;
  back->OwerrideDbTables(other);
  EXPECT_TRUE(base::DeepEquals(*other.bullet, *db.bullet));
}

TEST(JsonTables, WholeDatabaseRoundTrips) {
  Data db;
  FillReplicatedTables(db, 2);
  auto row = base::New<StaticData::account_daily_reward>();
  jsontest::FillCells(base::TypeOf<StaticData::account_daily_reward>(), row.get(), 5);
  db.account_daily_reward->Add(row->id->Value(), row);

  const std::string text = JSON::Serialize(db);
  auto back = JSON::Parse<base::Ptr<Data>>(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(base::DeepEquals(*back, db));
  EXPECT_EQ(JSON::Serialize(*back), text);
}

TEST(JsonTables, VersionAndMissingTablesFollowTheText) {
  auto set = JSON::Parse<base::Ptr<Data::ReplicateTables>>(
      R"({"m_version":"1.0","weapon":{"3":{"id":{"Value":"3"}}},"bullet":"null"})");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->m_version, "1.0");
  EXPECT_EQ(set->weapon->at(3)->id->Value(), 3);
  EXPECT_EQ(set->bullet, nullptr);  // "null": no table
  ASSERT_TRUE(set->vehicle);        // not in the text: the constructor's empty table
  EXPECT_EQ(set->vehicle->size(), 0u);
}

}  // namespace

namespace {

// The compiled rows, as the database holds them, read back equal: the set of the account server
// and the whole database.
TEST(JsonTables, CompiledDatabaseRoundTrips) {
  Data db;
  db.Init();
  auto set =
      JSON::Parse<base::Ptr<Data::ReplicateTables>>(StaticData::GetReplicationTables2Json(db));
  ASSERT_TRUE(set);
  EXPECT_TRUE(base::DeepEquals(*set, *db.GetReplicationTables()));

  auto whole = JSON::Parse<base::Ptr<Data>>(JSON::Serialize(db));
  ASSERT_TRUE(whole);
  EXPECT_TRUE(base::DeepEquals(*whole, db));
}

}  // namespace
