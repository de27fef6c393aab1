/*
 * Writes values to JSON and reads them back, expecting equal contents. The first test walks the
 * type registry and uses type descriptions alone, so record types are covered without being named.
 * The others use typed calls to check single cell states and a struct with members of many kinds.
 * Records are compared with DeepEquals, because a value read back is a new object with cells of
 * its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "JsonTestTypes.h"
#include "base/Type.h"
#include "staticdb/Records.h"
#include "staticdb/json/JSON.h"

namespace {

using MMO::DbProxy::JSON;
using MMO::DbProxy::JsonTypeRegistry;

// Picks the registry entries that FillCells can handle, since it throws for a member that is not a
// reference to a Variant. Cells and table sets registered beside the records are passed over.
bool IsRecordOfCells(const base::TypeDesc& type) {
  if (!type.IsRecord()) return false;
  for (const base::Member& m : type.Members())
    if (m.Type().kind != base::TypeKind::Ptr || m.Type().element().name != "Variant") return false;
  return true;
}

// Every record type of the registry, each filled in every column, is read back equal and as its
// own type, whether read as itself or through the "__class" that the writer put there.
TEST(JsonRoundTrip, EveryRecordTypeWithEveryCellState) {
  int records = 0;
  for (const MMO::DbProxy::JsonType& entry : MMO::DbProxy::StaticDataJsonTypes()) {
    if (!IsRecordOfCells(*entry.type)) continue;
    SCOPED_TRACE(entry.fullName);
    ++records;
    const base::TypeDesc& type = *entry.type;
    std::shared_ptr<void> original = type.makeShared();
    // The running count serves as the seed, so each record type gets different cell values.
    jsontest::FillCells(type, original.get(), records);

    std::string text = JSON::Render(JSON::GetNodeFromValue(type, original.get()));
    JSON::Node root = JSON::Parse(text);
    // Takes the parsed node and a type description known only at run time. The JsonValue that
    // comes back carries the type created, which is checked before the contents.
    MMO::DbProxy::JsonValue back = JSON::ReadValue(&root, type, false);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back.type->Is(*type.info));
    EXPECT_TRUE(base::DeepEquals(type, original.get(), back.object.get())) << text;

    // Written again, the record gives the same text.
    EXPECT_EQ(JSON::Render(JSON::GetNodeFromValue(type, back.object.get())), text);
  }
  // Guards the filter: if it began to skip records, the loop would still pass. Registering another
  // record of cells means raising this number.
  EXPECT_EQ(records, 39);
}

TEST(JsonRoundTrip, TypedRecordKeepsMissingEmptyAndValuedCells) {
  auto original = base::New<StaticData::account_daily_reward>();
  original->id = Sql2Cs::Cell(16);
  // Above 2,147,483,647, so the value would be lost if the column went through a signed 32-bit
  // number.
  original->account_id = Sql2Cs::Cell(uint32_t{4'000'000'001u});
  original->day3 = Sql2Cs::EmptyCell<int32_t>();
  // Empty and yet valued: the 7 must survive although the flag says the cell is null.
  original->day4 = base::New<Sql2Cs::IntCell>(7, true);

  auto back = JSON::Parse<base::Ptr<StaticData::account_daily_reward>>(JSON::Serialize(original));
  ASSERT_TRUE(back);
  EXPECT_NE(back.get(), original.get());
  EXPECT_TRUE(base::DeepEquals(original, back));
  EXPECT_EQ(back->account_id->Value(), 4'000'000'001u);
  EXPECT_FALSE(back->day0);
  EXPECT_TRUE(back->day3->IsNull());
  EXPECT_EQ(back->day4->Value(), 7);
  EXPECT_TRUE(back->day4->IsNull());

  // All cells missing: only "__class", read back with every cell missing.
  auto bare = JSON::Parse<base::Ptr<StaticData::weapon>>(JSON::Serialize(StaticData::weapon{}));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(base::DeepEquals(*bare, StaticData::weapon{}));
}

TEST(JsonRoundTrip, MembersOfEveryKind) {
  auto registry = jsontest::TestRegistry();
  jsontest::Sample s;
  s.count = -2;
  s.label = "";
  s.values = {1, -2};
  s.slots = {7, 8, 9};
  s.names.Add(-1, "minus");
  s.names.Add(40, "");
  // Zero is a value, unlike an empty optional, which is left out of the text.
  s.maybe = 0;
  s.kind = jsontest::Kind::RIFLE;
  s.when = base::DateTime(1999, 12, 31, 23, 59, 59, 999);
  s.small = 255;
  // The digits of this number without its sign exceed the largest int64_t, so the sign can't be
  // applied after reading them.
  s.big = INT64_MIN;
  // Has no finite decimal form. It is compared with exact equality below, so the text must carry
  // enough digits to restore the same double.
  s.ratio = 1.0 / 3.0;
  s.flag = true;
  s.note = "tab\tand \"quotes\"";
  s.SetScale(0.3f);

  auto back = JSON::Parse<jsontest::Sample>(JSON::Serialize(s, registry), registry);
  EXPECT_EQ(back.count, s.count);
  EXPECT_EQ(back.label, s.label);
  EXPECT_EQ(back.values, s.values);
  EXPECT_EQ(back.slots, s.slots);
  EXPECT_EQ(back.names, s.names);
  EXPECT_EQ(back.maybe, s.maybe);
  EXPECT_EQ(back.kind, s.kind);
  EXPECT_EQ(back.when, s.when);
  EXPECT_EQ(back.small, s.small);
  EXPECT_EQ(back.big, s.big);
  EXPECT_EQ(back.ratio, s.ratio);
  EXPECT_EQ(back.flag, s.flag);
  EXPECT_EQ(back.note, s.note);
  EXPECT_EQ(back.Scale(), s.Scale());
  EXPECT_EQ(back.hidden, 4);  // not written, so the constructor's value
}

}  // namespace
