/*
 * Checks the in-memory static database: its tables, the set of tables prepared for replication,
 * and the update that replaces rows while the program runs. Tables are maps held by shared
 * handles, so tests compare handles to tell a shared table from a copied one. GetReplicationTables
 * lends out the live tables, OwerrideDbTables puts other table objects into the database, and
 * ApplyDatabaseUpdate keeps the table objects and changes their contents. Which of these is used
 * decides whether a handle taken earlier sees the new rows. Reflection tests fix the order and
 * types of the members.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/Failure.h"
#include "base/Type.h"
#include "staticdb/Data.h"

namespace {

using Sql2Cs::Cell;
using StaticData::AddRow;
using StaticData::Data;

// Returns the keys in the table's own order, unsorted, so comparisons with it check order as well
// as content.
std::vector<int64_t> Keys(const auto& table) {
  return table.Keys();
}

// The row is not in a table yet; the caller passes the key to Add itself.
base::Ptr<StaticData::weapon> Weapon(int id, const char* name) {
  auto w = base::New<StaticData::weapon>();
  w->id = Cell(id);
  w->name = Cell(name);
  return w;
}

// The record type that a member of Data or ReplicateTables holds rows of.
const base::TypeDesc& RowType(const base::Member& m) {
  // Walks from the handle to the map and from the map's value handle to the record, checking each
  // level. The checks are EXPECT because the ASSERT macros need a function that returns void.
  const base::TypeDesc& handle = m.Type();
  EXPECT_EQ(handle.kind, base::TypeKind::Ptr) << m.name;
  const base::TypeDesc& map = handle.element();
  EXPECT_EQ(map.kind, base::TypeKind::Map) << m.name;
  EXPECT_EQ(map.element().kind, base::TypeKind::Int64) << m.name;
  EXPECT_EQ(map.mapValue().kind, base::TypeKind::Ptr) << m.name;
  return map.mapValue().element();
}

// Members and RecordTypes are two separate lists that must agree position by position. Adding a
// table means extending both at the same place, and the member must carry the name of its record
// type.
TEST(Data, HasTheTablesInOrderEachOfItsRecordType) {
  const auto members = base::TypeOf<Data>().Members();
  // Expands the tuple of record types into a list of type ids; the record objects serve no other
  // purpose.
  std::vector<const std::type_info*> recordTypes =
      std::apply([](const auto&... r) { return std::vector<const std::type_info*>{&typeid(r)...}; },
                 StaticData::RecordTypes{});
  // These sizes are asserted because the loop indexes both lists with one counter.
  ASSERT_EQ(members.size(), 39u);
  ASSERT_EQ(recordTypes.size(), 39u);
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(std::string(members[i].name));
    EXPECT_TRUE(members[i].IsField());
    const base::TypeDesc& row = RowType(members[i]);
    EXPECT_TRUE(row.Is(*recordTypes[i]));
    EXPECT_EQ(members[i].name, row.name);
  }
  EXPECT_EQ(base::CheckMemberLayout<Data>(), "");
}

// Goes through reflection instead of naming tables, so a newly added member is covered without a
// change here.
TEST(Data, StartsWithADistinctEmptyTableForEveryMember) {
  Data db;
  std::set<const void*> seen;
  for (const base::Member& m : base::TypeOf<Data>().Members()) {
    const auto& ptr = *m.Type().ptrOps;
    // Must hold before the table behind the handle is read.
    ASSERT_TRUE(ptr.has(m.address(&db))) << m.name;
    const void* table = ptr.target(m.address(&db));
    EXPECT_EQ(m.Type().element().mapOps->size(table), 0u) << m.name;
    // The insertion fails if two members point to the same table object.
    EXPECT_TRUE(seen.insert(table).second) << m.name;
  }
}

TEST(Data, VersionTexts) {
  // The literal is written out here and again in the test of a new replication set, so a new
  // version text has to be changed in both.
  EXPECT_EQ(Data::DATA_VERSION, "17.12.2019 6:18:50");
  EXPECT_EQ(Data::DATA_JSON, "");
}

// A lookup never creates an entry, unlike operator[] of std::map. The key list is compared
// afterwards to show that the failed lookup left no empty row behind.
TEST(Data, LookupOfAMissingKeyThrowsAndAddsNothing) {
  Data db;
  AddRow(*db.weapon, {.id = Cell(1), .name = Cell("Hands")});
  EXPECT_THROW(db.weapon->at(2), base::KeyNotFound);
  EXPECT_FALSE(db.weapon->ContainsKey(2));
  EXPECT_EQ(Keys(*db.weapon), std::vector<int64_t>{1});
  // The same holds for a table without rows.
  EXPECT_THROW(db.vehicle->at(1), base::KeyNotFound);
  EXPECT_TRUE(db.vehicle->empty());
}

// A duplicate key is an error, not an overwrite, whether it comes through AddRow or through the
// table's own Add.
TEST(Data, AddingAKeyTwiceThrowsAndKeepsTheFirstRow) {
  Data db;
  auto first = AddRow(*db.box, {.id = Cell(1), .name = Cell("Simple box")});
  EXPECT_THROW(AddRow(*db.box, {.id = Cell(1), .name = Cell("Other")}), base::ArgumentError);
  EXPECT_THROW(db.box->Add(1, base::New<StaticData::box>()), base::ArgumentError);
  ASSERT_EQ(db.box->size(), 1u);
  // Compares with the handle from the first insertion, so a replaced row would show even if its
  // values were equal.
  EXPECT_EQ(db.box->at(1), first);
  EXPECT_EQ(db.box->at(1)->name->Value(), "Simple box");
}

// The key is taken from the first column whatever its name: level2killxp has no id here and is
// keyed by caster_level.
TEST(Data, AddRowKeysByTheFirstColumn) {
  Data db;
  AddRow(*db.level2killxp, {.caster_level = Cell(3), .target_level_1 = Cell(0.25f)});
  EXPECT_EQ(db.level2killxp->at(3)->target_level_1->Value(), 0.25f);
  AddRow(*db.account_daily_reward, {.id = Cell(15), .account_id = Cell(560u)});
  EXPECT_EQ(db.account_daily_reward->at(15)->account_id->Value(), 560u);
  // A row without its key cell cannot be added.
  EXPECT_THROW(AddRow(*db.weapon, {.name = Cell("no id")}), base::NullReference);
  // The failure must come before the insertion, or a row under a made-up key would remain.
  EXPECT_TRUE(db.weapon->empty());
}

// The ids are deliberately unsorted, so a table ordered by key would fail. Clear also resets the
// order: rows added afterwards follow their own sequence, with no trace of the earlier one.
TEST(Data, EnumeratesInTheOrderOfAddingAlsoAfterRefilling) {
  Data db;
  for (int id : {5, 4, 0, 7, 3}) AddRow(*db.weapon_slot_type, {.id = Cell(id)});
  EXPECT_EQ(Keys(*db.weapon_slot_type), (std::vector<int64_t>{5, 4, 0, 7, 3}));
  std::vector<int64_t> walked;
  // Walking the table must give the same order as Keys, with each row under its own id.
  for (const auto& [key, row] : *db.weapon_slot_type) {
    EXPECT_EQ(row->id->Value(), key);
    walked.push_back(key);
  }
  EXPECT_EQ(walked, (std::vector<int64_t>{5, 4, 0, 7, 3}));
  db.weapon_slot_type->Clear();
  for (int id : {2, 9, 1}) AddRow(*db.weapon_slot_type, {.id = Cell(id)});
  EXPECT_EQ(Keys(*db.weapon_slot_type), (std::vector<int64_t>{2, 9, 1}));
}

// `at` hands out a shared row, not a copy, so a change made through one handle reaches everyone
// who holds the row.
TEST(Data, RowsAreSharedAndMutable) {
  Data db;
  AddRow(*db.vehicle, {.id = Cell(49), .speed = Cell(100)});
  auto a = db.vehicle->at(49);
  auto b = db.vehicle->at(49);
  EXPECT_EQ(a.get(), b.get());
  // Changes the value inside a cell that both handles share.
  a->speed->SetValue(150);
  EXPECT_EQ(b->speed->Value(), 150);
  // Replaces the cell itself; this is seen too, because the cell handle lives in the shared row.
  a->name = Cell("changed");
  EXPECT_EQ(db.vehicle->at(49)->name->Value(), "changed");
}

// Rows and cells are owned by their handles, not by the table. Code that took a row before a
// reload can go on reading the old values, but must look the key up again to see new ones.
TEST(Data, ARowHeldWhileItsTableIsClearedStaysValid) {
  Data db;
  AddRow(*db.bullet, {.id = Cell(12), .name = Cell("ak"), .power = Cell(31.5f)});
  auto held = db.bullet->at(12);
  // The cell is held on its own as well, apart from the row.
  auto heldCell = held->power;
  db.bullet->Clear();
  EXPECT_TRUE(db.bullet->empty());
  EXPECT_EQ(held->name->Value(), "ak");
  EXPECT_EQ(held->power->Value(), 31.5f);
  EXPECT_EQ(heldCell->Value(), 31.5f);
  // Replacing the whole table object keeps the row alive as well.
  auto heldTable = db.bullet;
  AddRow(*db.bullet, {.id = Cell(13), .name = Cell("m4")});
  auto row13 = db.bullet->at(13);
  db.bullet = StaticData::NewTable<StaticData::bullet>();
  // With the database pointing to a new table and this handle released, row13 has to keep the row
  // alive by itself.
  heldTable.reset();
  EXPECT_EQ(row13->name->Value(), "m4");
}

// The member order is part of the format, so moving a member fails here even though the code would
// still compile. The version text comes first, followed by the eleven tables.
TEST(ReplicateTables, MembersInWireOrder) {
  const auto members = base::TypeOf<Data::ReplicateTables>().Members();
  const std::vector<std::string> expected = {
      "m_version", "bullet",         "interactor", "vehicle", "weapon",   "exp_info",
      "levelup",   "weapon_upgrade", "box",        "bundles", "box_item", "box_item_drop"};
  ASSERT_EQ(members.size(), expected.size());
  EXPECT_EQ(members[0].Type().kind, base::TypeKind::NullableString);
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].name, expected[i]);
    // Position 0 is the version text, which has no row type.
    if (i > 0) {
      EXPECT_EQ(RowType(members[i]).name, expected[i]);
    }
  }
  EXPECT_EQ(base::CheckMemberLayout<Data::ReplicateTables>(), "");
}

// A set built on its own shares nothing with another set or with a database. Filling it leaves
// live data alone until it is applied.
TEST(ReplicateTables, NewSetHasTheVersionAndItsOwnEmptyTables) {
  Data db;
  Data::ReplicateTables a, b;
  EXPECT_EQ(a.m_version, base::NullableString("17.12.2019 6:18:50"));
  // Asserted because the lines below dereference these tables.
  ASSERT_TRUE(a.weapon && a.box_item_drop && a.bullet);
  EXPECT_TRUE(a.weapon->empty());
  EXPECT_NE(a.weapon.get(), b.weapon.get());
  EXPECT_NE(a.weapon.get(), db.weapon.get());
  // The two tables have different types, so their addresses are compared as void pointers.
  EXPECT_NE(static_cast<const void*>(a.bullet.get()), static_cast<const void*>(a.box.get()));
}

// Each call makes a new set object, but its handles point to the database's own tables. The set is
// a view and not a snapshot.
TEST(ReplicateTables, GetReplicationTablesSharesTheLiveTables) {
  Data db;
  auto first = db.GetReplicationTables();
  auto second = db.GetReplicationTables();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->m_version, base::NullableString(Data::DATA_VERSION));
  EXPECT_EQ(first->bullet, db.bullet);
  EXPECT_EQ(first->interactor, db.interactor);
  EXPECT_EQ(first->vehicle, db.vehicle);
  EXPECT_EQ(first->weapon, db.weapon);
  EXPECT_EQ(first->exp_info, db.exp_info);
  EXPECT_EQ(first->levelup, db.levelup);
  EXPECT_EQ(first->weapon_upgrade, db.weapon_upgrade);
  EXPECT_EQ(first->box, db.box);
  EXPECT_EQ(first->bundles, db.bundles);
  EXPECT_EQ(first->box_item, db.box_item);
  EXPECT_EQ(first->box_item_drop, db.box_item_drop);
  EXPECT_EQ(second->weapon, db.weapon);

  // Writing through the set changes the database.
  AddRow(*first->weapon, {.id = Cell(77)});
  EXPECT_TRUE(db.weapon->ContainsKey(77));
  // Clearing through the set empties the live table, so a receiver that only wants to read must
  // not modify it.
  first->weapon->Clear();
  EXPECT_TRUE(db.weapon->empty());
}

// The database takes over the set's handles for the eleven tables and keeps the rest, such as text
// and npc. Handles to the old tables taken before the call go stale: they still work but show the
// old rows.
TEST(ReplicateTables, OwerrideDbTablesReplacesTheElevenReferences) {
  Data db;
  AddRow(*db.weapon, {.id = Cell(1)});
  auto oldWeapon = db.weapon;
  auto oldText = db.text;
  auto oldNpc = db.npc;
  Data::ReplicateTables set;
  AddRow(*set.weapon, {.id = Cell(2)});
  set.OwerrideDbTables(db);

  EXPECT_EQ(db.bullet, set.bullet);
  EXPECT_EQ(db.interactor, set.interactor);
  EXPECT_EQ(db.vehicle, set.vehicle);
  EXPECT_EQ(db.weapon, set.weapon);
  EXPECT_EQ(db.exp_info, set.exp_info);
  EXPECT_EQ(db.levelup, set.levelup);
  EXPECT_EQ(db.weapon_upgrade, set.weapon_upgrade);
  EXPECT_EQ(db.box, set.box);
  EXPECT_EQ(db.bundles, set.bundles);
  EXPECT_EQ(db.box_item, set.box_item);
  EXPECT_EQ(db.box_item_drop, set.box_item_drop);
  EXPECT_EQ(db.text, oldText);
  EXPECT_EQ(db.npc, oldNpc);

  EXPECT_EQ(Keys(*db.weapon), std::vector<int64_t>{2});
  // The replaced table keeps its row because this test still holds it.
  EXPECT_EQ(Keys(*oldWeapon), std::vector<int64_t>{1});
  // After the call the set and the database share their tables, so later additions to the set show
  // up in the database.
  AddRow(*set.vehicle, {.id = Cell(49)});
  EXPECT_TRUE(db.vehicle->ContainsKey(49));
}

// An event that carries two weapons, one interactor, no bullets and a box.
Data::ReplicateTables UpdateEvent() {
  Data::ReplicateTables event;
  // The version, the box and the levelup row are put in to be ignored by the update. Weapon 9 is
  // added before 3 to make the order visible.
  event.m_version = base::NullableString("other version");
  event.weapon->Add(9, Weapon(9, "new nine"));
  event.weapon->Add(3, Weapon(3, "new three"));
  AddRow(*event.interactor, {.id = Cell(8), .name = Cell("burning")});
  AddRow(*event.box, {.id = Cell(500), .name = Cell("event box")});
  AddRow(*event.levelup, {.id = Cell(1), .name = Cell("1")});
  return event;
}

// The starting state: two weapons, a bullet, a vehicle and a box, but no interactor, so rows that
// arrive from an event stand out.
struct UpdatedDb {
  Data db;
  UpdatedDb() {
    db.weapon->Add(1, Weapon(1, "Hands"));
    db.weapon->Add(14, Weapon(14, "AK-47"));
    AddRow(*db.bullet, {.id = Cell(12)});
    AddRow(*db.vehicle, {.id = Cell(49)});
    AddRow(*db.box, {.id = Cell(1), .name = Cell("Simple box")});
  }
};

// The update refills bullet, interactor, vehicle and weapon inside their existing table objects.
// Holders of a table or of a replication set therefore see the new rows without fetching the table
// again.
TEST(DatabaseUpdate, ReplacesTheFourTablesInPlaceAndIgnoresTheRest) {
  UpdatedDb f;
  Data& db = f.db;
  auto heldTable = db.weapon;
  auto heldSet = db.GetReplicationTables();
  auto heldRow = db.weapon->at(14);
  auto boxTable = db.box;
  auto event = UpdateEvent();

  StaticData::ApplyDatabaseUpdate(db, event);

  // Same table objects, new contents in the event's order.
  EXPECT_EQ(db.weapon, heldTable);
  EXPECT_EQ(Keys(*heldTable), (std::vector<int64_t>{9, 3}));
  EXPECT_EQ(Keys(*heldSet->weapon), (std::vector<int64_t>{9, 3}));
  // The row objects are shared with the event although the tables are separate, so changing a row
  // of the event later would change the database too.
  EXPECT_EQ(db.weapon->at(9), event.weapon->at(9));
  EXPECT_EQ(db.weapon->at(3)->name->Value(), "new three");
  EXPECT_EQ(Keys(*db.interactor), std::vector<int64_t>{8});
  // An empty table in the event means "no rows": the old bullet and vehicle are removed, not kept.
  EXPECT_TRUE(db.bullet->empty());
  EXPECT_TRUE(db.vehicle->empty());
  // The event's tables stay the event's own.
  EXPECT_NE(db.weapon, event.weapon);

  // A row kept from before keeps the old object and values.
  EXPECT_EQ(heldRow->name->Value(), "AK-47");
  // The old row lives on through its handle but can no longer be found by key.
  EXPECT_FALSE(db.weapon->ContainsKey(14));

  // Version and the other tables are ignored.
  EXPECT_EQ(db.box, boxTable);
  EXPECT_EQ(Keys(*db.box), std::vector<int64_t>{1});
  EXPECT_TRUE(db.levelup->empty());
  EXPECT_EQ(db.GetReplicationTables()->m_version, base::NullableString(Data::DATA_VERSION));
}

// All four tables must be checked before the first one is cleared. Otherwise a missing table would
// leave the database half updated, with some rows already gone.
TEST(DatabaseUpdate, AnEventMissingATableChangesNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*drop)(Data::ReplicateTables&);
  };
  const Case cases[] = {
      {"bullet", [](Data::ReplicateTables& e) { e.bullet.reset(); }},
      {"interactor", [](Data::ReplicateTables& e) { e.interactor.reset(); }},
      {"vehicle", [](Data::ReplicateTables& e) { e.vehicle.reset(); }},
      {"weapon", [](Data::ReplicateTables& e) { e.weapon.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdatedDb f;
    auto event = UpdateEvent();
    c.drop(event);
    EXPECT_THROW(StaticData::ApplyDatabaseUpdate(f.db, event), base::NullReference);
    EXPECT_EQ(Keys(*f.db.weapon), (std::vector<int64_t>{1, 14}));
    EXPECT_EQ(Keys(*f.db.bullet), std::vector<int64_t>{12});
    EXPECT_EQ(Keys(*f.db.vehicle), std::vector<int64_t>{49});
    // The event would bring interactor 8, so an empty table shows that nothing was copied before
    // the failure.
    EXPECT_TRUE(f.db.interactor->empty());
  }
}

// Here source and target are the same table objects. Clearing the target and then copying from the
// source would lose every row, so the update has to cope with an event that aliases the database.
TEST(DatabaseUpdate, AnEventOfTheLiveTablesKeepsThem) {
  UpdatedDb f;
  auto live = f.db.GetReplicationTables();
  StaticData::ApplyDatabaseUpdate(f.db, *live);
  EXPECT_EQ(Keys(*f.db.weapon), (std::vector<int64_t>{1, 14}));
  EXPECT_EQ(Keys(*f.db.bullet), std::vector<int64_t>{12});
}

// Updates do not merge. The second event has an empty interactor table, so interactor 8 from the
// first one disappears along with weapons 9 and 3.
TEST(DatabaseUpdate, RepeatedUpdatesEachReplaceTheRows) {
  UpdatedDb f;
  StaticData::ApplyDatabaseUpdate(f.db, UpdateEvent());
  Data::ReplicateTables second;
  second.weapon->Add(5, Weapon(5, "Hammer"));
  StaticData::ApplyDatabaseUpdate(f.db, second);
  EXPECT_EQ(Keys(*f.db.weapon), std::vector<int64_t>{5});
  EXPECT_TRUE(f.db.interactor->empty());
}

}  // namespace
