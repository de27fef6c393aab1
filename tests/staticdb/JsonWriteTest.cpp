/*
 * Checks the exact text that the writer produces, including the order of members and the quotes
 * around numbers. Scalars become text nodes, lists become arrays, and maps, cells and records
 * become objects; cells and records end with "__class". Whole strings are compared, so a change in
 * spacing, order or number format fails here. The last three tests cover Format, which indents
 * JSON text without mapping it to a type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JsonTestTypes.h"
#include "staticdb/Records.h"
#include "staticdb/json/JSON.h"

namespace {

using MMO::DbProxy::JSON;
using Sql2Cs::Cell;

// The value is built and serialized inside `write`, so inputs of unrelated types fit in one table.
struct WriteCase {
  const char* what;
  std::function<std::string()> write;
  std::string expected;
};

// Numbers and booleans are written in quotes, with booleans spelled "True" and "False". An enum
// value without a name falls back to its number, as 7 does.
TEST(JsonWrite, ScalarsAndCollectionsAsTextArrayAndObjectNodes) {
  const std::vector<WriteCase> cases = {
      {"no object", [] { return JSON::Serialize(base::Ptr<StaticData::weapon>()); }, R"("null")"},
      {"absent text", [] { return JSON::Serialize(base::NullableString()); }, R"("null")"},
      {"empty optional", [] { return JSON::Serialize(std::optional<int32_t>()); }, R"("null")"},
      {"optional value", [] { return JSON::Serialize(std::optional<int32_t>(3)); }, R"("3")"},
      {"true", [] { return JSON::Serialize(true); }, R"("True")"},
      {"false", [] { return JSON::Serialize(false); }, R"("False")"},
      {"int", [] { return JSON::Serialize(int32_t{-5}); }, R"("-5")"},
      {"long", [] { return JSON::Serialize(int64_t{1234567890123}); }, R"("1234567890123")"},
      {"byte", [] { return JSON::Serialize(uint8_t{200}); }, R"("200")"},
      {"unsigned", [] { return JSON::Serialize(uint32_t{4000000000u}); }, R"("4000000000")"},
      {"float", [] { return JSON::Serialize(0.1f); }, R"("0.1")"},
      {"double", [] { return JSON::Serialize(2.5); }, R"("2.5")"},
      {"text", [] { return JSON::Serialize(std::string("Łódź \"x\"")); }, R"("Łódź \"x\"")"},
      {"enum member", [] { return JSON::Serialize(jsontest::Kind::RIFLE); }, R"("RIFLE")"},
      {"enum without member", [] { return JSON::Serialize(static_cast<jsontest::Kind>(7)); },
       R"("7")"},
      {"date", [] { return JSON::Serialize(base::DateTime(2019, 12, 17, 6, 18, 50, 123)); },
       R"("2019-12-17 06:18:50.1230")"},
      {"list",
       [] {
         return JSON::Serialize(std::vector<int32_t>{1, 2});
       },
       R"(["1","2"])"},
      {"map in order of adding",
       [] {
         // 12 is added before -3 and is written first; sorted keys would reverse them.
         base::OrderedMap<int64_t, std::string> m;
         m.Add(12, "a");
         m.Add(-3, "b");
         return JSON::Serialize(m);
       },
       R"({"12":"a","-3":"b"})"},
      {"empty map", [] { return JSON::Serialize(base::OrderedMap<int64_t, int32_t>()); }, "{}"},
      {"other value type", [] { return JSON::Serialize(base::TimeSpan(1, 2, 3)); },
       R"({"__class":"System.TimeSpan"})"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(c.write(), c.expected) << c.what;
}

TEST(JsonWrite, CellsAreValueIsNullAndClass) {
  EXPECT_EQ(JSON::Serialize(*Cell(5)),
            R"({"Value":"5","IsNull":"False","__class":"Sql2Cs.Variant`1[System.Int32]"})");
  // The flag does not suppress the value: 1.5 is written although the cell counts as empty.
  Sql2Cs::Variant<float> empty(1.5f, true);
  EXPECT_EQ(JSON::Serialize(empty),
            R"({"Value":"1.5","IsNull":"True","__class":"Sql2Cs.Variant`1[System.Single]"})");
  // A text cell holding no text has no "Value" child.
  Sql2Cs::Variant<base::NullableString> noText(base::NullableString(), false);
  EXPECT_EQ(JSON::Serialize(noText),
            R"({"IsNull":"False","__class":"Sql2Cs.Variant`1[System.String]"})");
  EXPECT_EQ(JSON::Serialize(*Cell(base::DateTime(2001, 2, 3, 4, 5, 6))),
            R"({"Value":"2001-02-03 04:05:06.0000","IsNull":"False",)"
            R"("__class":"Sql2Cs.Variant`1[System.DateTime]"})");
}

TEST(JsonWrite, RecordsWritePresentCellsInColumnOrderThenTheirClass) {
  EXPECT_EQ(JSON::Serialize(StaticData::weapon{}), R"({"__class":"StaticData.weapon"})");
  EXPECT_EQ(JSON::Serialize(StaticData::box_item_drop{}),
            R"({"__class":"StaticData.box_item_drop"})");

  StaticData::box box;
  // Set before `id` but written after it: the order follows the record's columns, not the
  // assignments. Columns never set don't appear at all.
  box.type = Cell(2);
  box.id = Cell(7);
  // An empty text cell has no text either, so only the flag and the class are written.
  box.name = Sql2Cs::EmptyCell<base::NullableString>();
  EXPECT_EQ(JSON::Serialize(base::New<StaticData::box>(box)),
            R"({"id":{"Value":"7","IsNull":"False","__class":"Sql2Cs.Variant`1[System.Int32]"},)"
            R"("name":{"IsNull":"True","__class":"Sql2Cs.Variant`1[System.String]"},)"
            R"("type":{"Value":"2","IsNull":"False","__class":"Sql2Cs.Variant`1[System.Int32]"},)"
            R"("__class":"StaticData.box"})");
}

// Scale stands second in the member list but comes out after the fields, just before "__class".
// The static s_shared and the ignored `hidden` don't appear.
TEST(JsonWrite, FieldsThenPropertiesSkippingStaticsIgnoredAndAbsentMembers) {
  jsontest::Sample s;
  s.values = {1, 2};
  s.slots = {3};
  s.names.Add(5, "five");
  s.kind = jsontest::Kind::RIFLE;
  // The last argument is 6 milliseconds, which the four-digit fraction shows as .0060.
  s.when = base::DateTime(2020, 1, 2, 3, 4, 5, 6);
  s.small = 7;
  s.big = -8;
  s.ratio = 0.25;
  s.flag = true;
  s.SetScale(2.5f);
  // `label` is absent and `maybe` empty: both left out; `note` is "" and written.
  EXPECT_EQ(JSON::Serialize(s, jsontest::TestRegistry()),
            R"({"count":"9","values":["1","2"],"slots":["3"],"names":{"5":"five"},)"
            R"("kind":"RIFLE","when":"2020-01-02 03:04:05.0060","small":"7","big":"-8",)"
            R"("ratio":"0.25","flag":"True","note":"","Scale":"2.5","__class":"Test.Sample"})");
}

TEST(JsonWrite, ReferencesWriteTheirTargetsActualType) {
  auto registry = jsontest::TestRegistry();
  jsontest::Drawing d;
  // Held through a reference to Shape but written as a Square, with the inherited `sides` before
  // its own `size`. Without the class name a reader would create only a Shape.
  auto square = base::New<jsontest::Square>();
  square->sides = 4;
  square->size = 1.5f;
  d.shape = square;
  // The null reference is written as "null" to keep its place in the list, while an absent member
  // of an object is left out.
  d.shapes = {base::New<jsontest::Shape>(), base::Ptr<jsontest::Shape>()};
  EXPECT_EQ(JSON::Serialize(d, registry),
            R"({"shape":{"sides":"4","size":"1.5","__class":"Test.Geometry+Square"},)"
            R"("shapes":[{"sides":"0","__class":"Test.Shape"},"null"],"__class":"Test.Drawing"})");
}

// Absent and empty texts are returned unchanged. Neither is valid JSON, so they have to be handled
// apart from "{", which throws.
TEST(JsonWrite, FormatReindentsAndKeepsNoTextAsItIs) {
  EXPECT_TRUE(JSON::Format(base::NullableString()).IsNull());
  EXPECT_EQ(JSON::Format(""), "");
  EXPECT_EQ(JSON::Format(R"({"a":["1"],"b":{}})"),
            "{\n  \"a\": [\n    \"1\"\n  ],\n  \"b\": {}\n}");
  EXPECT_THROW(JSON::Format("{"), base::FormatError);
}

// The node library's own dump is the reference: two spaces of indent, and characters outside ASCII
// left unescaped. The texts mix escapes, empty containers and bare scalars, where indenting code
// easily differs.
TEST(JsonWrite, FormatIndentsAsTheNodeLibraryDoes) {
  for (const char* text : {R"("x")", "5", "-1.5e3", "true", "null", "[]", "{}", R"([[],{},[[]]])",
                           R"({"k\"ey":"tab\t\u00e9\u0001","n":[1,2.5,false,null,{"x":{}}]})",
                           R"({"b":"1","a":"2"})"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(JSON::Format(text).Value(),
              JSON::Parse(text).dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  }
}

TEST(JsonWrite, FormatIndentsTextsUpToItsDepthAndRefusesDeeperOnes) {
  // Builds the text directly: nested(2) gives [["1"]].
  auto nested = [](size_t depth) {
    std::string text(depth, '[');
    text += "\"1\"";
    text.append(depth, ']');
    return text;
  };
  // The deepest text that Format accepts. Together with 513 below it fixes the limit from both
  // sides.
  const std::string deepest = nested(512);
  EXPECT_EQ(JSON::Format(deepest).Value(),
            JSON::Parse(deepest).dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  EXPECT_THROW(JSON::Format(nested(513)), base::FormatError);
  // Far past the limit the outcome is the same exception, so the depth must be checked before the
  // nesting can use up the stack.
  EXPECT_THROW(JSON::Format(nested(200000)), base::FormatError);
}

}  // namespace
