/*
 * Pins the bytes that TeskSerializer writes for described records, and how it reads them back.
 * Body turns a record into hex and Read turns hex into a new record, so the tests compare literal
 * byte strings in both directions. The wire carries no member names or tags, which means that
 * member order and the coding of each kind are the whole contract. The tests move from small
 * worked bodies through round trips to bodies that are cut, oversized, repeated or too deep. The
 * last ones look at the cached type descriptions, including several threads using one serializer
 * for the first time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "protocol/Mathv.h"
#include "protocol/TeskSerializer.h"
#include "tests/protocol/Hex.h"

namespace {

using namespace MMO::Serialization;
using Mathv::Vec3;
using protocol_test::Hex;
using protocol_test::ToHex;

// The result includes the top-level presence byte: an empty VecHolder gives "00 01", 00 for the
// holder itself and 01 for its null member.
template <class T>
std::string Body(const T& record) {
  TeskSerializer s;
  ByteWriter w;
  s.Serialize(record, w);
  return ToHex(w.Bytes());
}

// The whole byte vector is the body. The result is null when the top-level presence byte is not
// zero, and a DecodeError passes through to the test.
template <class T>
base::Ptr<T> Read(const std::string& hex) {
  TeskSerializer s;
  auto bytes = Hex(hex);
  return s.Deserialize<T>(bytes, 0, bytes.size());
}

// ---- Records of the worked examples --------------------------------------------------------

struct VecHolder {
  base::Ptr<Vec3> m_v;
  BASE_MEMBERS(VecHolder, m_v)
};

// The filled record in WorkedBodies reads as 0A for 5, 43 61 62 63 for the text (0x40 plus length
// 3), 00 04 02 04 for a present list of two, 02 80 3F for 1.0f, 01 for true and 01 for the absent
// vector. Integers and counts are zigzag varints, so small non-negative values appear doubled.
struct Mixed {
  int32_t m_i = 0;
  base::NullableString m_text;
  base::Ptr<std::vector<int32_t>> m_list;
  float m_f = 0;
  bool m_b = false;
  base::Ptr<Vec3> m_vec;
  BASE_MEMBERS(Mixed, m_i, m_text, m_list, m_f, m_b, m_vec)
};

struct TextMap {
  base::Ptr<base::OrderedMap<base::NullableString, base::NullableString>> m_map;
  BASE_MEMBERS(TextMap, m_map)
};

struct MoveRequest {
  base::Ptr<Vec3> m_pos;
  float m_dt = 0;
  uint8_t m_flags = 0;
  BASE_MEMBERS(MoveRequest, m_pos, m_dt, m_flags)
};

TEST(ObjectModelForms, WorkedBodies) {
  // Zero low-order bytes of a float are dropped. 1.0f is 0x3F800000, written as a count of two and
  // the bytes 80 3F. 2.0f is 0x40000000, whose one remaining byte is below 0x80 and is folded into
  // C0. 3.0f gives 02 40 40, and 0 gives 80.
  VecHolder withVec{base::New<Vec3>(1.0f, 2.0f, 3.0f)};
  Mixed mixed;
  mixed.m_i = 5;
  mixed.m_text = "abc";
  mixed.m_list = base::New<std::vector<int32_t>>(std::vector<int32_t>{1, 2});
  mixed.m_f = 1.0f;
  mixed.m_b = true;
  TextMap map;
  map.m_map = base::New<base::OrderedMap<base::NullableString, base::NullableString>>();
  // On the wire the map is 00 for present, 02 for one entry, then the key and the value as texts.
  map.m_map->Add("a", "b");
  MoveRequest move{base::New<Vec3>(1.0f, 2.0f, 3.0f), 0.5f, 1};
  MoveRequest move2{base::New<Vec3>(1.0f, 0.0f, 2.0f), 0.5f, 1};

  struct Case {
    std::string actual;
    std::string expected;
  };
  const Case cases[] = {
      {Body(withVec), "00 00 02 80 3F C0 02 40 40"},
      {Body(VecHolder{}), "00 01"},
      {Body(mixed), "00 0A 43 61 62 63 00 04 02 04 02 80 3F 01 01"},
      {Body(map), "00 00 02 41 61 41 62"},
      {Body(move), "00 00 02 80 3F C0 02 40 40 BF 01"},
      {Body(move2), "00 00 02 80 3F 80 C0 BF 01"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);

  auto back = Read<Mixed>("00 0A 43 61 62 63 00 04 02 04 02 80 3F 01 01");
  ASSERT_TRUE(back);
  // The list and the vector behind the two records are separate allocations, so equality has to
  // come from their contents.
  EXPECT_TRUE(base::DeepEquals(*back, mixed));
  auto m = Read<TextMap>("00 00 02 41 61 41 62");
  ASSERT_TRUE(m && m->m_map);
  EXPECT_EQ(m->m_map->at("a"), "b");
  auto mv = Read<MoveRequest>("00 00 02 80 3F C0 02 40 40 BF 01");
  EXPECT_EQ(*mv->m_pos, Vec3(1, 2, 3));
  EXPECT_EQ(mv->m_dt, 0.5f);
  EXPECT_EQ(mv->m_flags, 1);
}

// ---- Presence bytes of the member kinds ----------------------------------------------------

struct Nullables {
  base::NullableString m_text;
  std::optional<int32_t> m_int;
  std::optional<int16_t> m_short;
  std::optional<int64_t> m_long;
  std::optional<float> m_float;
  std::optional<uint32_t> m_uint;
  std::optional<bool> m_bool;
  base::Ptr<std::vector<int32_t>> m_list;
  BASE_MEMBERS(Nullables, m_text, m_int, m_short, m_long, m_float, m_uint, m_bool, m_list)
};

TEST(ObjectModelForms, AbsentMembers) {
  // Texts and the supported primitives carry absence themselves; the rest get 01.
  EXPECT_EQ(Body(Nullables{}), "00 80 80 80 80 01 01 01 01");
  Nullables n;
  // An empty text is 40 and an absent one 80; the two must stay apart in both directions.
  n.m_text = "";
  n.m_int = 100;
  n.m_short = 127;
  n.m_long = 5;
  n.m_float = 0.5f;
  n.m_uint = 300;
  n.m_bool = true;
  n.m_list = base::New<std::vector<int32_t>>();
  // After the record's 00 come 40 for the empty text, 00 C8 01 for 100 in the long form, 01 7F for
  // the short 127 as a count and one byte, and 45 for 5 folded with 0x40. The float, uint and bool
  // each have a presence byte 00 before 7F, 00 AC 02 and 01. The final 00 00 is a present list
  // with no elements.
  const std::string hex = "00 40 00 C8 01 01 7F 45 00 7F 00 00 AC 02 00 01 00 00";
  EXPECT_EQ(Body(n), hex);
  auto back = Read<Nullables>(hex);
  EXPECT_TRUE(base::DeepEquals(*back, n));
  auto none = Read<Nullables>("00 80 80 80 80 01 01 01 01");
  EXPECT_TRUE(base::DeepEquals(*none, Nullables{}));
  // A present float? whose nullable form says null reads as absent.
  auto inner = Read<Nullables>("00 80 80 80 80 00 80");
  // The presence byte 00 promises a value, but the 80 after it is the null mark of the nullable
  // coding, and the mark wins.
  EXPECT_FALSE(inner->m_float.has_value());
}

struct Point {
  int32_t x = 0, y = 0;
  BASE_MEMBERS(Point, x, y)
};

// The 32-bit underlying type matters, because the serializer refuses to write a narrower
// enumeration. B is negative to exercise the sign: -7 zigzags to 13, written 0D.
enum class Wide : int32_t { A = 1, B = -7 };

struct Plain {
  Point m_point;  // a record held by value: a structure, no presence byte
  std::optional<Point> m_maybe;
  std::vector<int32_t> m_values;  // held by value: written as present
  std::string m_name = "x";       // held by value: written as a present text
  std::optional<Wide> m_wide;
  base::OrderedMap<int32_t, int32_t> m_counts;
  BASE_MEMBERS(Plain, m_point, m_maybe, m_values, m_name, m_wide, m_counts)
};

TEST(ObjectModelForms, ValuesHeldByValue) {
  Plain p;
  p.m_point = {1, -1};
  p.m_maybe = Point{2, 0};
  p.m_values = {3};
  p.m_wide = Wide::B;
  p.m_counts.Add(4, 5);
  // 02 01 is the point {1, -1} with no presence byte, while 00 04 00 is the optional point {2, 0}
  // with one. Then follow 00 02 06 for the list, 41 78 for "x", 00 0D for Wide::B and 00 02 08 0A
  // for the map from 4 to 5.
  const std::string hex = "00 02 01 00 04 00 00 02 06 41 78 00 0D 00 02 08 0A";
  EXPECT_EQ(Body(p), hex);
  EXPECT_TRUE(base::DeepEquals(*Read<Plain>(hex), p));
  // Absent values held by value read as empty; an absent text as "".
  auto empty = Read<Plain>("00 02 01 01 01 80 01 01");
  EXPECT_TRUE(empty->m_values.empty());
  // The constructor default is "x", so an empty name shows that the 80 was read and replaced it.
  EXPECT_EQ(empty->m_name, "");
  EXPECT_FALSE(empty->m_maybe.has_value());
  EXPECT_TRUE(empty->m_counts.empty());
}

// ---- Every member kind round-trips ---------------------------------------------------------

struct Everything {
  bool b = false;
  int8_t i8 = 0;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  char16_t c = 0;
  std::string s;
  base::NullableString ns;
  base::DateTime dt;
  base::TimeSpan ts;
  Wide e = Wide::A;
  Decimal dec;
  Guid guid;
  DateTimeOffset dto;
  base::Ptr<Version> ver;
  std::optional<uint16_t> ou16;
  std::optional<uint64_t> ou64;
  std::optional<double> od;
  std::optional<Decimal> odec;
  std::optional<base::DateTime> odt;
  std::optional<char16_t> oc;
  base::Ptr<std::vector<uint8_t>> bytes;
  base::Ptr<std::vector<base::NullableString>> texts;
  base::Ptr<std::vector<base::Ptr<Vec3>>> vecs;
  base::Ptr<std::vector<std::vector<int64_t>>> nested;
  base::Ptr<base::OrderedMap<int64_t, base::Ptr<Vec3>>> byId;
  base::Ptr<base::OrderedMap<std::string, std::optional<int32_t>>> byName;
  BASE_MEMBERS(Everything, b, i8, u8, i16, u16, i32, u32, i64, u64, f, d, c, s, ns, dt, ts, e, dec,
               guid, dto, ver, ou16, ou64, od, odec, odt, oc, bytes, texts, vecs, nested, byId,
               byName)
};

// The filled record sets each pointer and optional, so the absent forms of those members are
// reached by the default record at the end of the test.
TEST(ObjectModelRoundTrip, EveryMemberKindAtItsEdges) {
  Everything a;
  a.b = true;
  a.i8 = -128;
  a.u8 = 255;
  a.i16 = std::numeric_limits<int16_t>::min();
  a.u16 = 65535;
  a.i32 = std::numeric_limits<int32_t>::min();
  a.u32 = 0xFFFFFFFFu;
  a.i64 = std::numeric_limits<int64_t>::max();
  a.u64 = ~0ull;
  // Negative zero compares equal to zero, so the check of the bits against 0x80000000 below is
  // what proves that the sign survived.
  a.f = -0.0f;
  a.d = 1e300;
  a.c = u'\xFFFF';
  // Two characters in six UTF-8 bytes, where a length counted in characters would differ from one
  // counted in bytes.
  a.s = "\xE6\x97\xA5\xE6\x9C\xAC";
  a.ns = "";
  a.dt = base::DateTime(2024, 2, 29, 23, 59, 59, 999, base::DateTimeKind::Local);
  a.ts = base::TimeSpan(-1);
  a.e = Wide::B;
  a.dec = Decimal::FromParts(1, 2, 3, true, 10);
  ASSERT_TRUE(Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e", a.guid));
  a.dto = DateTimeOffset(base::DateTime(2020, 5, 5), base::TimeSpan(-5, 0, 0));
  a.ver = base::New<Version>(1, 2, 3);
  a.ou16 = 64;
  a.ou64 = ~0ull;
  // A zero inside an optional must come back as a present zero and not as an absent value; the
  // decimal below checks the same.
  a.od = 0.0;
  a.odec = Decimal(0);
  a.odt = base::DateTime::MaxValue();
  a.oc = u'a';
  a.bytes = base::New<std::vector<uint8_t>>(std::vector<uint8_t>{0, 1, 255});
  // Null, empty and filled texts stand side by side because each has its own form inside a list.
  a.texts = base::New<std::vector<base::NullableString>>(
      std::vector<base::NullableString>{nullptr, "", "z"});
  a.vecs = base::New<std::vector<base::Ptr<Vec3>>>(
      std::vector<base::Ptr<Vec3>>{nullptr, base::New<Vec3>(1.0f, 2.0f, 3.0f)});
  a.nested =
      base::New<std::vector<std::vector<int64_t>>>(std::vector<std::vector<int64_t>>{{}, {-1, 1}});
  a.byId = base::New<base::OrderedMap<int64_t, base::Ptr<Vec3>>>();
  a.byId->Add(9, nullptr);
  a.byId->Add(-3, base::New<Vec3>());
  a.byName = base::New<base::OrderedMap<std::string, std::optional<int32_t>>>();
  // The keys go in as "b" then "a", so the key check below can tell insertion order from sorted
  // order.
  a.byName->Add("b", std::nullopt);
  a.byName->Add("a", 7);

  TeskSerializer s;
  ByteWriter w;
  s.Serialize(a, w);
  auto bytes = w.Take();
  auto back = s.Deserialize<Everything>(bytes, 0, bytes.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(base::DeepEquals(*back, a));
  EXPECT_EQ(std::bit_cast<uint32_t>(back->f), 0x80000000u);
  EXPECT_EQ(back->dto.OffsetMinutes(), -300);
  EXPECT_EQ(back->dt.Kind(), base::DateTimeKind::Local);
  EXPECT_EQ(back->byName->Keys(), (std::vector<std::string>{"b", "a"}));  // the wire order

  // Defaults round-trip too.
  ByteWriter w2;
  s.Serialize(Everything{}, w2);
  auto bytes2 = w2.Take();
  EXPECT_TRUE(base::DeepEquals(*s.Deserialize<Everything>(bytes2, 0, bytes2.size()), Everything{}));
}

// ---- Reading at the end of the body --------------------------------------------------------

struct Five {
  // The unusual defaults show which members the reader touched: one still at 11, "b" or 33 was not
  // assigned. Untouched m_d still points to the shared Vec3::ONE, which the tests check by
  // address.
  int32_t m_a = 11;
  base::NullableString m_b = "b";
  int32_t m_c = 33;
  base::Ptr<const Vec3> m_d = Vec3::ONE();
  float m_e = 5.5f;
  BASE_MEMBERS(Five, m_a, m_b, m_c, m_d, m_e)
};

TEST(ObjectModelReading, TheThreeEndOfBodyCases) {
  // 1. A body that ends between members leaves the rest at their constructor defaults.
  auto none = Read<Five>("00");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->m_a, 11);
  EXPECT_EQ(none->m_b, "b");
  EXPECT_EQ(none->m_d.get(), Vec3::ONE().get());
  // 02 sets m_a to 1 and 80 sets m_b to null, which is not the same as leaving it at "b". The body
  // then ends on a member boundary, so the other three keep their defaults.
  auto two = Read<Five>("00 02 80");
  EXPECT_EQ(two->m_a, 1);
  EXPECT_TRUE(two->m_b.IsNull());
  EXPECT_EQ(two->m_c, 33);
  EXPECT_EQ(two->m_d.get(), Vec3::ONE().get());
  EXPECT_EQ(two->m_e, 5.5f);
  // Bytes after the last member are never read.
  auto extra = Read<Five>("00 02 80 04 01 BF FF FF FF");
  EXPECT_EQ(extra->m_e, 0.5f);

  // 2. A byte read past the end, inside a member, fails.
  const char* cut[] = {"", "00 80", "00 02 00", "00 02 80 84"};
  // The first body lacks even the presence byte. In the second and fourth a varint byte with its
  // high bit set (80, 84) promises another byte. In the third, 00 opens the long text form and the
  // length is missing.
  for (const char* hex : cut) EXPECT_THROW(Read<Five>(hex), base::DecodeError) << hex;
  // A nested record that ends early keeps the defaults of its own remaining members.
  auto nested = Read<Five>("00 02 80 04 00 C0");
  // The result is (2, 0, 0) and not (2, 1, 1): the reader fills a new Vec3 and does not reuse the
  // shared ONE that m_d points to by default.
  EXPECT_EQ(*nested->m_d, Vec3(2, 0, 0));

  // 3. A short run of a 16-bit, float or decimal value is taken as far as it goes.
  auto shortFloat = Read<Five>("00 02 80 04 01 04 CD CC");
  // The count 04 announces four bytes and two arrive. They fill the low end of the value, so CD CC
  // becomes 0x0000CCCD.
  EXPECT_EQ(std::bit_cast<uint32_t>(shortFloat->m_e), 0x0000CCCDu);
}

TEST(ObjectModelReading, AbsentTopLevelAndEmptyLists) {
  EXPECT_FALSE(Read<Five>("01"));
  EXPECT_FALSE(Read<Five>("07"));  // any non-zero presence byte
  struct Case {
    std::string hex;
    bool present;
    size_t size;
  };
  // After the first byte come the list's own bytes: 01 is absent, 00 00 has count 0, 00 01 has
  // count -1 and also reads as empty, and 00 04 02 04 holds two elements.
  const Case cases[] = {{"00 01", false, 0},
                        {"00 00 00", true, 0},
                        {"00 00 01", true, 0},
                        {"00 00 04 02 04", true, 2}};
  for (const auto& c : cases) {
    // substr(3) drops the case's leading "00 ", since the prefix here already supplies the
    // record's presence byte and the seven members before the list.
    auto n = Read<Nullables>("00 80 80 80 80 01 01 01 " + c.hex.substr(3));
    ASSERT_EQ(static_cast<bool>(n->m_list), c.present) << c.hex;
    if (n->m_list) {
      EXPECT_EQ(n->m_list->size(), c.size) << c.hex;
    }
  }
  EXPECT_EQ(Body(Nullables{nullptr, {}, {}, {}, {}, {}, {}, base::New<std::vector<int32_t>>()}),
            "00 80 80 80 80 01 01 01 00 00");
}

struct Texts {
  base::NullableString m_text;
  base::Ptr<std::vector<uint8_t>> m_bytes;
  BASE_MEMBERS(Texts, m_text, m_bytes)
};

TEST(ObjectModelReading, CountsAndLengthsBeyondTheBody) {
  // A 5-byte list count of 2^31-1 fails at once.
  try {
    // FE FF FF FF 0F is the varint 0xFFFFFFFE, the zigzag form of 2147483647. The message must
    // quote the decoded count.
    Read<Nullables>("00 80 80 80 80 01 01 01 00 FE FF FF FF 0F 02 04");
    ADD_FAILURE();
  } catch (const base::DecodeError& e) {
    EXPECT_NE(std::string(e.what()).find("2147483647"), std::string::npos);
  }
  // 06 announces three elements and two follow. In the map below, 08 announces four entries and
  // one follows. Running out of elements is an error, unlike a body that ends between members.
  EXPECT_THROW(Read<Nullables>("00 80 80 80 80 01 01 01 00 06 02 04"), base::DecodeError);
  EXPECT_THROW(Read<TextMap>("00 00 08 41 61 41 62"), base::DecodeError);
  // A negative list count reads as an empty list.
  EXPECT_TRUE(Read<Nullables>("00 80 80 80 80 01 01 01 00 01")->m_list->empty());
  // A text length or byte array length beyond the body is taken as far as it goes.
  auto t = Read<Texts>("00 00 FE FF FF FF 07 61 62");
  // The long form claims 1073741823 bytes and two are there. Texts and byte arrays are shortened
  // to what remains, where a list would fail.
  EXPECT_EQ(t->m_text, "ab");
  auto b = Read<Texts>("00 40 00 FE FF FF FF 0F 09");
  EXPECT_EQ(*b->m_bytes, std::vector<uint8_t>{9});
}

struct KeyedByText {
  base::Ptr<base::OrderedMap<base::NullableString, int32_t>> m_nullable;
  base::Ptr<base::OrderedMap<std::string, int32_t>> m_plain;
  base::Ptr<base::OrderedMap<int32_t, int32_t>> m_ints;
  BASE_MEMBERS(KeyedByText, m_nullable, m_plain, m_ints)
};

TEST(ObjectModelReading, RepeatedAndAbsentMapKeysFail) {
  struct Case {
    std::string hex;
    std::string message;
  };
  // The first body repeats the key "a". The second has a null key in the nullable-text map; in the
  // third, 01 skips that map so the plain-text one meets the same 80. In the fourth, two 01 bytes
  // lead to the integer map, which holds key 1 twice.
  const Case cases[] = {
      {"00 00 04 41 61 02 41 61 04", "An item with the same key has already been added."},
      {"00 00 02 80 02", "A map key is absent."},
      {"00 01 00 02 80 02", "A map key is absent."},
      {"00 01 01 00 04 02 00 02 00", "An item with the same key has already been added."},
  };
  for (const auto& c : cases) {
    try {
      Read<KeyedByText>(c.hex);
      ADD_FAILURE() << c.hex;
    } catch (const base::DecodeError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.hex;
    }
  }
  auto ok = Read<KeyedByText>("00 00 04 41 62 02 41 61 04 01 00 00");
  // Keys keep the order of the wire, "b" before "a".
  EXPECT_EQ(ok->m_nullable->Keys(), (std::vector<base::NullableString>{"b", "a"}));
  EXPECT_TRUE(ok->m_ints->empty());
}

struct Chain {
  int32_t m_value = 0;
  base::Ptr<Chain> m_next;
  BASE_MEMBERS(Chain, m_value, m_next)
};

TEST(ObjectModelReading, DeepNestingFailsInsteadOfOverflowing) {
  std::string shallow = "00";
  // Each step adds a value of 1 and a presence byte that announces the next link. Sixty steps make
  // 61 records, the last of which has no bytes left and keeps its defaults.
  for (int i = 0; i < 60; ++i) shallow += " 02 00";
  auto ok = Read<Chain>(shallow);
  int depth = 0;
  for (auto c = ok; c; c = c->m_next) ++depth;
  EXPECT_EQ(depth, 61);
  std::string deep = "00";
  // Between 61 levels, which must work, and 5001, which must not, the reader has to stop with a
  // DecodeError before the stack runs out.
  for (int i = 0; i < 5000; ++i) deep += " 02 00";
  EXPECT_THROW(Read<Chain>(deep), base::DecodeError);
  // A cycle is refused when writing instead of recursing for ever.
  auto loop = base::New<Chain>();
  loop->m_next = loop;
  TeskSerializer s;
  ByteWriter w;
  EXPECT_THROW(s.Serialize(loop, w), base::InvalidOperation);
  // The object holds a reference to itself, so without this reset it would not be freed.
  loop->m_next.reset();
}

// ---- Derived objects, properties, failures -------------------------------------------------

struct Shape : base::Object {
  int32_t m_id = 0;
  BASE_DERIVED_MEMBERS(Shape, base::Object, m_id)
};
// Inherited members come first on the wire, m_id and then m_radius.
struct Circle : Shape {
  float m_radius = 0;
  BASE_DERIVED_MEMBERS(Circle, Shape, m_radius)
};
struct Drawing {
  base::Ptr<Shape> m_main;
  base::Ptr<std::vector<base::Ptr<Shape>>> m_all;
  BASE_MEMBERS(Drawing, m_main, m_all)
};

TEST(ObjectModelForms, DerivedObjectInABaseTypedMember) {
  auto circle = base::New<Circle>();
  circle->m_id = 3;
  circle->m_radius = 2.0f;
  Drawing d;
  d.m_main = circle;
  d.m_all =
      base::New<std::vector<base::Ptr<Shape>>>(std::vector<base::Ptr<Shape>>{circle, nullptr});
  // 00 06 C0 is the circle with id 3 and radius 2.0f, written in full although the member is
  // declared as Shape. It appears again inside the list of two, followed by 01 for the null
  // element.
  const std::string hex = "00 00 06 C0 00 04 00 06 C0 01";
  EXPECT_EQ(Body(d), hex);
  // Read as the declared type, which knows only the base's members: the reader takes the
  // radius byte C0 as the presence byte of the next member, as the peers do.
  auto back = Read<Drawing>(hex);
  ASSERT_TRUE(back->m_main);
  EXPECT_EQ(back->m_main->GetType().name, "Shape");
  EXPECT_EQ(back->m_main->m_id, 3);
  // C0 is not zero, so it reads as an absent list, and the rest of the body is left unread.
  EXPECT_FALSE(back->m_all);
  // At the top level a record is written with its actual type's members as well.
  TeskSerializer s;
  ByteWriter w;
  s.Serialize(base::Ptr<Shape>(circle), w);
  EXPECT_EQ(ToHex(w.Bytes()), "00 06 C0");
  ByteWriter w2;
  // The static type of this reference is Shape, yet the object's actual type decides which members
  // are written, as with the pointer above.
  const Shape& asBase = *circle;
  s.Serialize(asBase, w2);
  EXPECT_EQ(ToHex(w2.Bytes()), "00 06 C0");
}

// SetValue also clears m_isNull, which makes the order of assignment visible: had IsNull been read
// first, the following SetValue would undo it.
struct Cell {
  int32_t Value() const { return m_val; }
  void SetValue(int32_t v) {
    m_val = v;
    m_isNull = false;
  }
  bool IsNull() const { return m_isNull; }
  void SetIsNull(bool v) { m_isNull = v; }
  int32_t m_tag = 0;
  // m_tag is listed first and still goes last on the wire, because properties are written before
  // fields.
  BASE_MEMBER_LIST(Cell, BASE_FIELD(m_tag), BASE_PROPERTY(Value, Value, SetValue),
                   BASE_PROPERTY(IsNull, IsNull, SetIsNull))

 private:
  int32_t m_val = 0;
  bool m_isNull = true;
};

TEST(ObjectModelForms, PropertiesComeBeforeFields) {
  Cell c;
  c.SetValue(5);
  c.m_tag = 1;
  EXPECT_EQ(Body(c), "00 0A 00 02");
  auto back = Read<Cell>("00 0A 01 02");
  EXPECT_EQ(back->Value(), 5);
  EXPECT_TRUE(back->IsNull());  // set after Value, which cleared it
  EXPECT_EQ(back->m_tag, 1);
  EXPECT_EQ(Body(Cell{}), "00 00 01 00");
}

enum class Narrow : uint8_t { One = 1 };
struct NarrowEnum {
  Narrow m_kind = Narrow::One;
  BASE_MEMBERS(NarrowEnum, m_kind)
};
struct Flags {
  std::vector<bool> m_bits;
  BASE_MEMBERS(Flags, m_bits)
};
struct Abstract : base::Object {
  virtual int Kind() const = 0;
  BASE_DERIVED_MEMBER_LIST(Abstract, base::Object)
};
struct HoldsAbstract {
  base::Ptr<Abstract> m_value;
  BASE_MEMBERS(HoldsAbstract, m_value)
};

TEST(ObjectModelFailures, WritingAndClassifying) {
  TeskSerializer s;
  ByteWriter w;
  try {
    s.Serialize(nullptr, base::TypeOf<Five>(), w);
    ADD_FAILURE();
  } catch (const base::ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()), "Object cannot be null.");
    EXPECT_EQ(e.ParamName(), "obj");
  }
  EXPECT_THROW(s.Serialize(base::Ptr<Five>(), w), base::ArgumentError);
  // An enumeration member that is not 32-bit fails to write but reads.
  EXPECT_THROW(s.Serialize(NarrowEnum{}, w), base::InvalidCast);
  // 02 is the zigzag form of 1, so the reader takes the ordinary enumeration coding even for a
  // type that cannot be written.
  EXPECT_EQ(Read<NarrowEnum>("00 02")->m_kind, Narrow::One);
  // The vector is empty, so the refusal comes from its type and not from an element.
  EXPECT_THROW(s.Serialize(Flags{}, w), base::InvalidOperation);
  // An abstract declared type cannot be made when reading.
  EXPECT_EQ(Body(HoldsAbstract{}), "00 01");
  EXPECT_THROW(Read<HoldsAbstract>("00 00"), base::DecodeError);
}

TEST(ObjectModelCache, DescriptionsFollowTheMemberDeclarations) {
  TeskSerializer s;
  s.Initialize<Plain>();
  // The member list belongs to TeskTypeInfo, so the record descriptions are cast down to it. The
  // optional's description further on is used without a cast.
  const auto& info = static_cast<const TeskTypeInfo&>(s.GetTeskMemberInfo(base::TypeOf<Plain>()));
  ASSERT_EQ(info.Members.size(), 6u);
  EXPECT_TRUE(info.IsContainerObject);
  EXPECT_TRUE(info.Members[0].IsStruct);
  EXPECT_EQ(info.Members[0].MemberType, EnTeskMemberType::Field);
  EXPECT_EQ(info.Members[3].KnownType, EnTeskKnownType::String);
  EXPECT_TRUE(info.Members[3].IsSupportedPrimitive);
  EXPECT_EQ(info.Members[4].KnownType, EnTeskKnownType::Enum);
  EXPECT_TRUE(info.Members[5].IsDictionary);
  const auto& cell = static_cast<const TeskTypeInfo&>(s.GetTeskMemberInfo(base::TypeOf<Cell>()));
  EXPECT_EQ(cell.Members[0].Info->name, "Value");
  EXPECT_EQ(cell.Members[0].MemberType, EnTeskMemberType::Property);
  const auto& opt = s.GetTeskMemberInfo(base::TypeOf<std::optional<int32_t>>());
  EXPECT_TRUE(opt.IsNullable && opt.IsSupportedPrimitive);
  // Type descriptions are compared by address, which relies on there being one per type.
  EXPECT_EQ(opt.NullableUnderlyingType, &base::TypeOf<int32_t>());
}

struct Fresh {
  base::Ptr<std::vector<base::Ptr<Point>>> m_points;
  base::NullableString m_name;
  BASE_MEMBERS(Fresh, m_points, m_name)
};

TEST(ObjectModelCache, ConcurrentFirstUsesClassifyOnce) {
  TeskSerializer s;
  Fresh f;
  f.m_points = base::New<std::vector<base::Ptr<Point>>>(
      std::vector<base::Ptr<Point>>{base::New<Point>(Point{1, 2})});
  f.m_name = "n";
  // The vector has its full size before the threads start, so each thread writes its own slot
  // without a lock and nothing is reallocated.
  std::vector<std::string> results(8);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    // i is captured by value because the loop changes it while the threads run. The other captures
    // are references, which stay valid because the threads are joined below.
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      ByteWriter w;
      s.Serialize(f, w);
      auto bytes = w.Take();
      auto back = s.Deserialize<Fresh>(bytes, 0, bytes.size());
      results[i] = ToHex(bytes) + (base::DeepEquals(*back, f) ? "" : " mismatch");
    });
  }
  // The threads spin until this point, so that their first uses of the serializer overlap as much
  // as possible.
  go = true;
  for (auto& t : threads) t.join();
  // The body is a present list of one (00 02), a present point {1, 2} (00 02 04) and the text "n"
  // (41 6E).
  for (const auto& r : results) EXPECT_EQ(r, "00 00 02 00 02 04 41 6E");
  // Fresh, its list reference, the list, the element reference, Point, int, text.
  EXPECT_EQ(s.Cache().Count(), 7u);
}

}  // namespace
