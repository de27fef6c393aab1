/*
 * Checks how JSON text is turned into typed values. Parse reads a value or throws,
 * ParseAndSkipErrors leaves out what it can't read, and TryParse reports success as a bool and
 * still fills the caller's variable. Malformed text and inexact numbers or dates surface as
 * base::FormatError, while a node that doesn't fit its target type surfaces as JsonException. Type
 * names in "__class" are looked up in a registry, either the default one or the one from
 * jsontest::TestRegistry(). Most tests run tables of texts with their expected results, and the
 * last ones feed very deep nesting to the reader.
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
using MMO::DbProxy::JsonException;
using MMO::DbProxy::JsonTypeRegistry;

// One text and the value it must read as. `expected` has the target type itself, so a brace list
// such as {"12", 12} converts at the call site.
template <class T>
struct ReadCase {
  const char* json;
  T expected;
};

// Callers name T explicitly because it can't be deduced from nested braces. The trace prints the
// JSON text of a failing case, since all cases share one EXPECT line.
template <class T>
void ExpectReads(const std::vector<ReadCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JSON::Parse<T>(c.json), c.expected);
  }
}

TEST(JsonRead, ScalarsFromTextNodes) {
  // Out-of-range bytes wrap modulo 256 instead of failing: 300 - 256 = 44, and -1 becomes 255. The
  // unquoted 12 shows that number nodes are accepted beside text nodes.
  ExpectReads<uint8_t>({{R"("7")", 7}, {R"("300")", 44}, {R"("-1")", 255}, {"12", 12}});
  // The 32-bit signed reading is lenient: surrounding spaces are ignored and a text that is no
  // number gives 0. The int64_t and uint32_t readings throw for such texts, as the next test
  // shows.
  ExpectReads<int32_t>({{R"("5")", 5}, {R"(" -3 ")", -3}, {R"("abc")", 0}, {"5", 5}});
  // Text that is neither "True" nor "true", such as "yes", reads as false without an error.
  ExpectReads<bool>({{R"("True")", true},
                     {R"("true")", true},
                     {R"("False")", false},
                     {"true", true},
                     {R"("yes")", false}});
  ExpectReads<float>({{R"("2.5")", 2.5f}, {R"("0.1")", 0.1f}, {R"("x")", 0.0f}, {"-1.5", -1.5f}});
  ExpectReads<double>({{R"("0.1")", 0.1}, {R"("1e3")", 1000.0}});
  ExpectReads<int64_t>({{R"("1234567890123")", 1234567890123}, {R"("-12")", -12}});
  ExpectReads<uint32_t>({{R"("4000000000")", 4000000000u}, {R"("0")", 0u}});
  // A string target keeps "NULL" as ordinary text, while the optional below takes the same text as
  // no value.
  ExpectReads<std::string>({{R"("NULL")", "NULL"}, {R"("Łódź")", "Łódź"}, {"5", "5"}});
  // The text "null" stays text here. The writer puts "null" for an absent NullableString at the
  // top level, so that state does not survive a round trip.
  ExpectReads<base::NullableString>({{R"("null")", "null"}, {R"("")", ""}});
  ExpectReads<jsontest::Kind>({{R"("RIFLE")", jsontest::Kind::RIFLE}});
  ExpectReads<std::optional<int32_t>>({{R"("NULL")", std::nullopt}, {R"("4")", 4}});
  // The four fraction digits are ten-thousandths of a second: 0.1234 s is 1,234,000 ticks of 100
  // ns, the number given to TimeSpan.
  ExpectReads<base::DateTime>({
      {R"("2019-12-17 06:18:50.1234")",
       base::DateTime(2019, 12, 17, 6, 18, 50).Add(base::TimeSpan(1234000))},
      // Not the written pattern: the general date parsing.
      {R"("17.12.2019 6:18:50")", base::DateTime(2019, 12, 17, 6, 18, 50)},
      {R"("2019-12-17")", base::DateTime(2019, 12, 17)},
  });
}

// These targets refuse what the lenient ones accept. The error type matters too: it is FormatError
// from the conversion or from the JSON parser, not the JsonException of a mismatched node.
TEST(JsonRead, TextsThatAreNotNumbersOrDatesFailWhereTheReadingIsExact) {
  EXPECT_THROW(JSON::Parse<int64_t>(R"("12x")"), base::FormatError);
  EXPECT_THROW(JSON::Parse<int64_t>("{}"), base::FormatError);  // an object node's text is ""
  // A negative number does not wrap here, unlike the uint8_t case that turns "-1" into 255.
  EXPECT_THROW(JSON::Parse<uint32_t>(R"("-1")"), base::FormatError);
  // 4294967296 is 2^32, one more than the largest uint32_t.
  EXPECT_THROW(JSON::Parse<uint32_t>(R"("4294967296")"), base::FormatError);
  EXPECT_THROW(JSON::Parse<base::DateTime>(R"("yesterday")"), base::FormatError);
  // The lenient int32_t conversion is no help here: the text is not complete JSON, so it fails
  // before there is a node to convert.
  EXPECT_THROW(JSON::Parse<int32_t>("{"), base::FormatError);
  EXPECT_THROW(JSON::Parse("not json"), base::FormatError);
}

// Four inputs lead to a null reference: the text "NULL" in capitals, a JSON null, an absent text
// and an empty text.
TEST(JsonRead, NullTextIsNoObjectForReferencesAndOptionals) {
  EXPECT_EQ(JSON::Parse<base::Ptr<StaticData::weapon>>(R"("NULL")"), nullptr);
  EXPECT_EQ(JSON::Parse<base::Ptr<StaticData::weapon>>("null"), nullptr);
  EXPECT_EQ(JSON::Parse<base::Ptr<StaticData::weapon>>(base::NullableString()), nullptr);
  EXPECT_EQ(JSON::Parse<base::Ptr<StaticData::weapon>>(""), nullptr);
  // A record held by value reads "null" as its default.
  jsontest::Sample s = JSON::Parse<jsontest::Sample>(R"("null")");
  // 9 is the member initializer of Sample::count, so a default-constructed Sample came back.
  EXPECT_EQ(s.count, 9);
}

// One failing read. Each `read` parses into a different type, so the std::function hides that type
// and lets all cases share one table.
struct ErrorCase {
  const char* what;
  std::function<void()> read;
  // Compared for equality with the whole what() text, so any rewording of a message in the mapping
  // must be repeated here.
  std::string message;
};

// The messages come from separate checks: the node's kind, the enum's names, the lookup of
// "__class", and whether the type found fits the target. Names are matched in full and by case, so
// "weapon" is not found where "StaticData.weapon" would be.
TEST(JsonRead, EveryErrorOfTheMappingWithItsMessage) {
  JsonTypeRegistry twice = jsontest::TestRegistry();
  // Registers a second type under the name "Test.Shape", which module "Test" already holds. Adding
  // it succeeds; the clash is reported when a text asks for that name.
  twice.AddModule("Other", {MMO::DbProxy::MakeJsonType<jsontest::Square>("Test.Shape")});
  const std::vector<ErrorCase> cases = {
      {"scalar from an object node", [] { JSON::Parse<int32_t>(R"({"a":"1"})"); },
       R"(Type mismatch - expected 'Int32' but found {"a":"1"})"},
      {"text from an array node", [] { JSON::Parse<std::string>(R"(["x"])"); },
       R"(Type mismatch - expected 'String' but found ["x"])"},
      {"date from an object node", [] { JSON::Parse<base::DateTime>("{}"); },
       "Type mismatch - expected 'DateTime' but found {}"},
      {"cell value of the wrong node kind",
       [] { JSON::Parse<base::Ptr<StaticData::weapon>>(R"({"id":{"Value":["1"]}})"); },
       R"(Type mismatch - expected 'Int32' but found ["1"])"},
      {"array from an object node", [] { JSON::Parse<std::vector<int32_t>>(R"({"0":"1"})"); },
       R"(Type mismatch - expected an array but found {"0":"1"})"},
      {"list from a text node", [] { JSON::Parse<std::vector<int32_t>>(R"("1")"); },
       R"(Type mismatch - expected an array but found "1")"},
      {"enum name not defined", [] { JSON::Parse<jsontest::Kind>(R"("rifle")"); },
       "Wrong enum value: 'rifle' is not defined in Kind enum"},
      {"enum number", [] { JSON::Parse<jsontest::Kind>(R"("2")"); },
       "Wrong enum value: '2' is not defined in Kind enum"},
      {"record from a text node", [] { JSON::Parse<base::Ptr<StaticData::weapon>>(R"("abc")"); },
       R"(Type mismatch - expected a class node but found "abc")"},
      {"record from an array node", [] { JSON::Parse<base::Ptr<StaticData::weapon>>("[]"); },
       "Type mismatch - expected a class node but found []"},
      {"map from a text node", [] { JSON::Parse<base::OrderedMap<int64_t, int32_t>>(R"("1")"); },
       R"(Type mismatch - expected a class node but found "1")"},
      {"unknown type name",
       [] { JSON::Parse<base::Ptr<StaticData::weapon>>(R"({"__class":"System.IO.File"})"); },
       "Cannot find requested type to deserialize - System.IO.File"},
      {"simple name is not a registered name",
       [] { JSON::Parse<base::Ptr<StaticData::weapon>>(R"({"__class":"weapon"})"); },
       "Cannot find requested type to deserialize - weapon"},
      {"name defined by two modules",
       [&] { JSON::Parse<base::Ptr<jsontest::Shape>>(R"({"__class":"Test.Shape"})", twice); },
       "Class name ambiguity: found 2 types with name Test.Shape"},
      {"record of another table",
       [] { JSON::Parse<base::Ptr<StaticData::weapon>>(R"({"__class":"StaticData.bullet"})"); },
       "Type mismatch - field with type weapon cannot be assigned from incoming type "
       "StaticData.bullet (bullet)"},
      {"cell of another value type",
       [] {
         // Both short names are Variant`1, so only the full name in the message tells the Single
         // cell from the Int32 column.
         JSON::Parse<base::Ptr<StaticData::weapon>>(
             R"({"id":{"Value":"1","__class":"Sql2Cs.Variant`1[System.Single]"}})");
       },
       "Type mismatch - field with type Variant`1 cannot be assigned from incoming type "
       "Sql2Cs.Variant`1[System.Single] (Variant`1)"},
      {"base where a derived type is asked",
       [] {
         // The type is known to this registry, so the lookup succeeds and the assignment check is
         // what fails: a Shape is not necessarily a Square.
         JSON::Parse<base::Ptr<jsontest::Square>>(R"({"__class":"Test.Shape"})",
                                                  jsontest::TestRegistry());
       },
       "Type mismatch - field with type Square cannot be assigned from incoming type "
       "Test.Shape (Shape)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Only JsonException is caught. An exception of another type leaves the loop and fails the
    // test, which pins the type as well as the message.
    try {
      c.read();
      ADD_FAILURE() << "no error";
    } catch (const JsonException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// "__class" may name the declared type or one derived from it, and the members of both levels are
// then read: `sides` comes from Shape and `size` from Square.
TEST(JsonRead, ClassNameChoosesARegisteredTypeThatTheTargetCanHold) {
  auto registry = jsontest::TestRegistry();
  auto drawing = JSON::Parse<jsontest::Drawing>(
      R"({"shape":{"sides":"4","size":"2.5","__class":"Test.Geometry+Square"},)"
      R"("shapes":[{"sides":"3"},"null",{"size":"1","__class":"Test.Geometry+Square"}]})",
      registry);
  auto square = base::As<jsontest::Square>(drawing.shape);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->sides, 4);
  EXPECT_EQ(square->size, 2.5f);
  ASSERT_EQ(drawing.shapes.size(), 3u);
  // This entry has no "__class", so the reader creates the element type declared by the list, a
  // plain Shape.
  EXPECT_FALSE(base::As<jsontest::Square>(drawing.shapes[0]));
  EXPECT_EQ(drawing.shapes[0]->sides, 3);
  // The "null" text keeps its place in the list as a null reference; it is not dropped.
  EXPECT_EQ(drawing.shapes[1], nullptr);
  EXPECT_TRUE(base::As<jsontest::Square>(drawing.shapes[2]));
}

// A new cell is empty with value 0, as "{}" shows, and a value alone makes it non-empty. Reading
// the flag last therefore matters: in the third case the value 5 would otherwise clear the flag
// that stands before it in the text. Children with other names are ignored.
TEST(JsonRead, CellsStartEmptyAndTakeValueThenIsNull) {
  struct CellCase {
    const char* json;
    int32_t value;
    bool isNull;
  };
  const std::vector<CellCase> cases = {
      {R"({"Value":"5"})", 5, false},
      {"{}", 0, true},
      {R"({"IsNull":"True","Value":"5"})", 5, true},  // the flag is applied after the value
      {R"({"IsNull":"False"})", 0, false},
      {R"({"Value":"5","IsNull":"False","Other":"x"})", 5, false},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.json);
    auto cell = JSON::Parse<Sql2Cs::IntColumn>(c.json);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Value(), c.value);
    EXPECT_EQ(cell->IsNull(), c.isNull);
  }
}

TEST(JsonRead, RecordsReadTheirNamedCellsAndLeaveTheOthersMissing) {
  auto w = JSON::Parse<base::Ptr<StaticData::weapon>>(
      R"({"id":{"Value":"3"},"name":{"IsNull":"False"},"unknown":{"Value":"1"},)"
      R"("__class":"StaticData.weapon"})");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->id->Value(), 3);
  ASSERT_TRUE(w->name);
  EXPECT_FALSE(w->name->IsNull());
  // The cell is not empty, yet it holds no text. The two states are separate, and the writer
  // leaves out "Value" for just such a cell.
  EXPECT_TRUE(w->name->Value().IsNull());
  // Columns that the text doesn't name stay null references, which differs from a cell that is
  // present and empty.
  EXPECT_FALSE(w->bullet_id);
  EXPECT_FALSE(w->price);
}

TEST(JsonRead, DictionaryKeysAreReadFromTheChildNames) {
  auto m = JSON::Parse<base::OrderedMap<int64_t, base::Ptr<StaticData::box_drop>>>(
      R"({"12":{"id":{"Value":"12"}},"-4":"null"})");
  // The keys keep the order of the text, 12 before -4, and are not sorted.
  ASSERT_EQ(m.Keys(), (std::vector<int64_t>{12, -4}));
  EXPECT_EQ(m.at(12)->id->Value(), 12);
  EXPECT_EQ(m.at(-4), nullptr);
  // Two names of one key: the dictionary refuses the second.
  EXPECT_THROW((JSON::Parse<base::OrderedMap<int64_t, int32_t>>(R"({"12":"1","012":"2"})")),
               base::ArgumentError);
}

// One text carries a fault for several kinds of member, so each recovery shows separately: a
// scalar or enum keeps its initial value, while a collection loses only the bad entry.
TEST(JsonRead, SkippedErrorsDropListEntriesAndLeaveArraySlotsAtTheEnd) {
  const char* json =
      R"({"count":{},"label":"x","values":["1",{},"3"],"slots":["1",{},"3"],)"
      R"("names":{"12":"a","x":"b","13":"c"},"hidden":"8","kind":"nope","Scale":"2"})";
  auto s = JSON::ParseAndSkipErrors<jsontest::Sample>(json, jsontest::TestRegistry());
  EXPECT_EQ(s.count, 9);  // keeps what the constructor gave it
  EXPECT_EQ(s.label, "x");
  // The entry "{}" can't be read as a number and leaves no gap: the list shrinks from three
  // entries to two.
  EXPECT_EQ(s.values, (std::vector<int32_t>{1, 3}));
  // The same input in a member marked as an array keeps its length of 3. The entries that were
  // read move to the front, and the slot left over at the end is 0.
  EXPECT_EQ(s.slots, (std::vector<int32_t>{1, 3, 0}));
  // "x" is not an int64_t key, so its entry goes, although the value "b" could have been read.
  EXPECT_EQ(s.names.Keys(), (std::vector<int64_t>{12, 13}));
  EXPECT_EQ(s.hidden, 8);  // left out of writing only
  EXPECT_EQ(s.kind, jsontest::Kind::PISTOL);
  EXPECT_EQ(s.Scale(), 2.0f);

  // Without skipping, the first error ends the whole reading.
  EXPECT_THROW(JSON::Parse<jsontest::Sample>(json, jsontest::TestRegistry()), JsonException);
  // An error that remains gives the default.
  EXPECT_EQ(JSON::ParseAndSkipErrors<base::Ptr<StaticData::weapon>>(R"("abc")"), nullptr);
  // Even text that isn't valid JSON gives the default instead of FormatError.
  EXPECT_EQ(JSON::ParseAndSkipErrors<int32_t>("{"), 0);
  EXPECT_EQ(
      JSON::ParseAndSkipErrors<base::Ptr<StaticData::weapon>>(R"({"__class":"StaticData.nope"})"),
      nullptr);
  // An unknown type deeper down only loses its member.
  auto w = JSON::ParseAndSkipErrors<base::Ptr<StaticData::weapon>>(
      R"({"id":{"Value":"2","__class":"System.IO.File"},"bullet_id":{"Value":"5"}})");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->id);
  EXPECT_EQ(w->bullet_id->Value(), 5);
}

// On failure TryParse overwrites the variable with a fresh default instance, so callers must look
// at the returned bool and not test the reference for null.
TEST(JsonRead, TryParseStartsFromANewInstance) {
  base::Ptr<StaticData::weapon> result;
  // Absent text is a failure here and yields a new weapon, while Parse returns null for it.
  EXPECT_FALSE(JSON::TryParse(base::NullableString(), result, true));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->id);

  result = nullptr;
  EXPECT_FALSE(JSON::TryParse(R"({"id":"x"})", result, false));
  ASSERT_TRUE(result);  // the new instance, not a half-read one
  EXPECT_FALSE(result->id);

  EXPECT_TRUE(JSON::TryParse(R"({"id":{"Value":"4"}})", result, false));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->id->Value(), 4);

  // The text "null" is a successful read of no object: the result is true and the reference is
  // null, the reverse of the failures above.
  EXPECT_TRUE(JSON::TryParse(R"("null")", result, false));
  EXPECT_EQ(result, nullptr);

  // Starts at 5 so that the 0 after the failure proves the variable was reset and not left alone.
  int32_t n = 5;
  EXPECT_FALSE(JSON::TryParse("", n, false));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(JSON::TryParse(R"("17")", n, false));
  EXPECT_EQ(n, 17);

  MMO::DbProxy::JsonValue untyped;
  // This overload takes the target type at run time and returns the object together with its type
  // description. A failure still gives a new instance of the requested type.
  EXPECT_FALSE(JSON::TryParse("[", base::TypeOf<StaticData::bullet>(), untyped, false));
  ASSERT_TRUE(untyped);
  EXPECT_TRUE(untyped.type->Is(typeid(StaticData::bullet)));
}

// A type that contains itself: the reader follows a text of the right shape as deep as it goes.
struct Nest {
  // A pointer, since a struct can't contain itself by value. Each "inner" object in the text takes
  // the reader one Nest deeper.
  base::Ptr<Nest> inner;
  int32_t depth = 0;
  BASE_MEMBERS(Nest, inner, depth)
};

// Repeats `open` and `close` around `inner`: "[", "1", "]" with depth 2 gives [[1]].
std::string Nested(const std::string& open, const std::string& inner, const std::string& close,
                   size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonRead, DeeplyNestedTextsOfTheWrongShapeFailWithoutCrashing) {
  // Deep enough that one nested call per level would be likely to exhaust a usual stack, so
  // parsing, mapping, error quoting and destruction all have to cope with it.
  constexpr size_t kDepth = 200000;
  const std::string arrays = Nested("[", "\"1\"", "]", kDepth);
  const std::string objects = Nested("{\"a\":", "\"1\"", "}", kDepth);
  const std::string nests = Nested("{\"inner\":", "\"1\"", "}", kDepth);
  struct Case {
    const char* name;
    // A reference, because the texts are large: "nests" has 200,000 times 10 characters plus the 3
    // in the middle. The strings are locals of the test and outlive the cases.
    const std::string& json;
    bool nestShape;  // the shape of Nest, too deep to be read
  };
  for (const Case& c : {Case{"arrays", arrays, false}, Case{"objects", objects, false},
                        Case{"nests", nests, true}}) {
    SCOPED_TRACE(c.name);
    int32_t n = 5;
    EXPECT_FALSE(JSON::TryParse(c.json, n, false));
    EXPECT_EQ(n, 0);
    std::string text = "x";
    EXPECT_FALSE(JSON::TryParse(c.json, text, false));
    EXPECT_EQ(JSON::ParseAndSkipErrors<int32_t>(c.json), 0);
    // Empty for two reasons: "arrays" is a list whose single entry is dropped, while the other two
    // are not lists at all and give the default.
    EXPECT_EQ(JSON::ParseAndSkipErrors<std::vector<int32_t>>(c.json), std::vector<int32_t>{});
    // JsonException and not FormatError: the text itself parses at this depth, and the failure
    // comes from mapping the node.
    EXPECT_THROW(JSON::Parse<int32_t>(c.json), JsonException);
    EXPECT_THROW(JSON::Parse<std::string>(c.json), JsonException);
    EXPECT_THROW(JSON::Parse<std::vector<int32_t>>(c.json), JsonException);
    // The "objects" text is left out because its child "a" is no member of Nest. Unknown children
    // are ignored, so that text is no error for this type.
    if (c.json[0] == '[') {
      EXPECT_THROW(JSON::Parse<Nest>(c.json), JsonException);
      base::Ptr<Nest> nest;
      EXPECT_FALSE(JSON::TryParse(c.json, nest, false));
    }
    if (c.nestShape) {
      // Here each level fits the type, so it is the depth alone that makes the reading fail.
      EXPECT_THROW(JSON::Parse<Nest>(c.json), JsonException);
      base::Ptr<Nest> nest;
      EXPECT_FALSE(JSON::TryParse(c.json, nest, false));
      // With errors skipped the level that is too deep is left out and the outer ones are read.
      Nest skipped = JSON::ParseAndSkipErrors<Nest>(c.json);
      ASSERT_NE(skipped.inner, nullptr);
      EXPECT_NE(skipped.inner->inner, nullptr);
    }
  }
}

TEST(JsonRead, ErrorMessagesQuoteDeepNodesShortened) {
  try {
    // Of the 40 levels, 32 are quoted in full and the next is cut to [...], so the quoted node
    // takes 32 + 5 + 32 = 69 characters however deep the text goes.
    JSON::Parse<int32_t>(Nested("[", "\"1\"", "]", 40));
    FAIL() << "no exception";
  } catch (const JsonException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Type mismatch - expected 'Int32' but found " + Nested("[", "[...]", "]", 32));
  }
  try {
    // A node within the limit is quoted whole, with empty arrays and objects kept as they are.
    JSON::Parse<int32_t>(R"({"a":[{"b":"1"},[]],"c":{}})");
    FAIL() << "no exception";
  } catch (const JsonException& e) {
    EXPECT_EQ(std::string(e.what()),
              R"(Type mismatch - expected 'Int32' but found {"a":[{"b":"1"},[]],"c":{}})");
  }
}

}  // namespace
