/*
 * Checks the shared protocol types against exact values: vector and float maths, grid vectors and
 * boxes, database cells, the item record, and the digest, listener and factory helpers. The wire
 * tests go through Body, which serializes a record to hex text, and Read, which turns such text
 * back into a record, so the expected strings pin the byte format itself and not just a round
 * trip. In those strings a record or pointer member opens with a presence byte, 00 when content
 * follows and 01 for null.
 */
#include "protocol/SharedTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>

#include "protocol/Mathv.h"
#include "protocol/TeskSerializer.h"
#include "tests/protocol/Hex.h"

namespace {

using namespace MMO::Common;
using Mathv::Flt;
using Mathv::Vec3;
using Mathv::Vec4;
using MMO::Serialization::ByteWriter;
using MMO::Serialization::TeskSerializer;
using protocol_test::Hex;
using protocol_test::ToHex;

template <class T>
std::string Body(const T& record) {
  TeskSerializer s;
  ByteWriter w;
  s.Serialize(record, w);
  return ToHex(w.Bytes());
}

// Decodes the whole byte string from offset 0 with a fresh serializer. The text may stop early:
// members past its end keep the values their initialisers gave them, which several tests below
// rely on.
template <class T>
base::Ptr<T> Read(const std::string& hex) {
  TeskSerializer s;
  auto bytes = Hex(hex);
  return s.Deserialize<T>(bytes, 0, bytes.size());
}

// ---- Vectors -------------------------------------------------------------------------------

TEST(Vec3, LengthsAndNormalisation) {
  Vec3 v(3, 0, 4);
  Vec3 n = v.normalized();
  EXPECT_EQ(v, Vec3(3, 0, 4));  // normalized leaves the vector unchanged
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  // Normalize scales v in place and returns the length it had before: sqrt(9 + 16) = 5, which
  // leaves 3/5 and 4/5 in x and z.
  EXPECT_EQ(v.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  // Height is left out of the 2D distance: the y difference of 10 does not count, and 3 in x with
  // 4 in z give 5.
  EXPECT_EQ(Vec3::Distance2D(Vec3(0, 10, 0), Vec3(3, 0, 4)), 5.0f);
  EXPECT_EQ(Vec3::Distance(Vec3(1, 2, 2), Vec3(0, 0, 0)), 3.0f);
  // Lerp does not clamp: 1.5 extrapolates beyond the second vector.
  EXPECT_EQ(Vec3::Lerp(Vec3(0, 0, 0), Vec3(2, -2, 4), 1.5f), Vec3(3, -3, 6));
  EXPECT_EQ(Vec3(1, 2, 3) * Vec3(2, 2, 2), Vec3(2, 4, 6));
  EXPECT_EQ(Vec3(1, 2, 3) - Vec3(1, 1, 1), Vec3(0, 1, 2));
  // The angle is taken in the x-z plane starting from +z, so +x lies at a quarter turn and -z at a
  // half turn.
  EXPECT_FLOAT_EQ(Vec3(1, 0, 0).ToRotation(), static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(Vec3(0, 0, -1).ToRotation(), static_cast<float>(M_PI));
}

// Writing through a shared instance does not compile: each is handed out as a reference to a
// const vector.
template <class Shared>
constexpr bool kReadOnly =
    std::is_same_v<
        Shared, const base::Ptr<const std::remove_cvref_t<decltype(*std::declval<Shared>())>>&> &&
    !std::is_assignable_v<decltype((std::declval<Shared>()->x)), float>;
// decltype keeps the reference of the return type, so an accessor that returned its pointer by
// value, or a pointer to a non-const vector, would stop the build here.
static_assert(kReadOnly<decltype(Vec3::ZERO())>);
static_assert(kReadOnly<decltype(Vec3::ONE())>);
static_assert(kReadOnly<decltype(Vec4::ZERO())>);
static_assert(kReadOnly<decltype(Vec4::ONE())>);

TEST(Vec3, SharedInstancesAreHandedOutByReference) {
  EXPECT_EQ(Vec3::ZERO().get(), Vec3::ZERO().get());
  EXPECT_EQ(Vec3::ONE().get(), Vec3::ONE().get());
  EXPECT_EQ(*Vec3::ZERO(), Vec3(0, 0, 0));
  EXPECT_EQ(*Vec3::ONE(), Vec3(1, 1, 1));
  EXPECT_EQ(*Vec4::ONE(), Vec4(1, 1, 1, 1));
  EXPECT_EQ(Vec4::ZERO().get(), Vec4::ZERO().get());
  EXPECT_EQ(*Vec4::ZERO(), Vec4(0, 0, 0, 0));
  struct Holder {
    // The default is the shared instance rather than null, so the reads below can tell a member
    // that was never sent from one sent as null or as a value.
    base::Ptr<const Vec3> m_pos = Vec3::ZERO();
    BASE_MEMBERS(Holder, m_pos)
  };
  // A body that ends before the member keeps the shared instance itself, not a copy.
  EXPECT_EQ(Read<Holder>("00")->m_pos.get(), Vec3::ZERO().get());
  // A record holding the shared instance writes it as any vector, and reads back a new one.
  EXPECT_EQ(Body(Holder{}), "00 00 80 80 80");
  // The first 00 marks the record, the second the member, and each 80 is one zero float. Decoding
  // allocates a vector instead of writing into the shared default, which other holders also point
  // to.
  auto decoded = Read<Holder>("00 00 80 80 80");
  EXPECT_NE(decoded->m_pos.get(), Vec3::ZERO().get());
  EXPECT_EQ(*decoded->m_pos, Vec3(0, 0, 0));
  auto moved = Read<Holder>("00 00 02 80 3F C0 02 40 40");
  EXPECT_EQ(*moved->m_pos, Vec3(1, 2, 3));
  EXPECT_EQ(Body(*moved), "00 00 02 80 3F C0 02 40 40");
  // Here the member is sent, as null, and that replaces the default; compare the bare "00" above,
  // where the default survives.
  EXPECT_FALSE(Read<Holder>("00 01")->m_pos);
  // A deep copy gets a vector of its own; the shared one is left as it was.
  Holder copy = base::DeepCopy(Holder{});
  EXPECT_NE(copy.m_pos.get(), Vec3::ZERO().get());
  EXPECT_TRUE(base::DeepEquals(copy, Holder{}));
  EXPECT_EQ(*Vec3::ZERO(), Vec3(0, 0, 0));
}

TEST(Vec4, WireForm) {
  struct Holder {
    base::Ptr<Vec4> m_v;
    BASE_MEMBERS(Holder, m_v)
  };
  Holder h{base::New<Vec4>(1.0f, 2.0f, 3.0f, 4.0f)};
  // After the two presence bytes, 1 is 02 80 3F, 2 is the single byte C0, 3 is 02 40 40 and 4 is
  // 02 80 40. Floats therefore vary in length, and a reader cannot step over them by a fixed size.
  EXPECT_EQ(Body(h), "00 00 02 80 3F C0 02 40 40 02 80 40");
  EXPECT_EQ(*Read<Holder>("00 00 02 80 3F C0 02 40 40 02 80 40")->m_v, Vec4(1, 2, 3, 4));
  EXPECT_EQ(Body(Holder{}), "00 01");
}

TEST(FloatHelpers, ClampLerpPackAndConstants) {
  struct Clamp {
    float v, expected;
  };
  for (const Clamp& c : {Clamp{5, 3}, Clamp{-1, 0}, Clamp{2, 2}})
    EXPECT_EQ(Flt::Clamp(c.v, 0, 3), c.expected) << c.v;
  EXPECT_EQ(Flt::Lerp(2, 4, 0.5f), 3.0f);
  EXPECT_EQ(Flt::Lerp(2, 4, 2.0f), 6.0f);
  struct Pack {
    float v;
    int8_t packed;
  };
  // Input is clamped to -1..1, then the two signs scale differently: 0.5 * 127 = 63.5 truncates to
  // 63, while -0.5 * 128 is exactly -64. NaN has to give 0.
  for (const Pack& c : {Pack{1, 127}, Pack{0.5f, 63}, Pack{0, 0}, Pack{-1, -128}, Pack{-0.5f, -64},
                        Pack{3, 127}, Pack{-3, -128}, Pack{NAN, 0}})
    EXPECT_EQ(Flt::PackSByte(c.v), c.packed) << c.v;
  EXPECT_EQ(Flt::UnPackSByte(127), 1.0f);
  EXPECT_EQ(Flt::UnPackSByte(-128), -1.0f);
  EXPECT_EQ(Flt::UnPackSByte(-64), -0.5f);
  // These compare exactly with rounded literals. A more precise pi is a different float from
  // 3.14159f and would fail here.
  EXPECT_EQ(Mathv::Const::Deg2Rad, 0.0174533f);
  EXPECT_EQ(Mathv::Const::PI, 3.14159f);
  EXPECT_EQ(Mathv::Const::Rad2Deg, 57.2958f);
  EXPECT_TRUE(std::isinf(Mathv::Const::NegativeInfinity) && Mathv::Const::NegativeInfinity < 0);
}

TEST(GridVector, ArithmeticAndText) {
  Vector a(1, -2, 3), b(4, 5, -6);
  EXPECT_EQ(a + b, Vector(5, 3, -3));
  EXPECT_EQ(a - b, Vector(-3, -7, 9));
  EXPECT_EQ(-a, Vector(-1, 2, -3));
  EXPECT_EQ(a * 3, Vector(3, -6, 9));
  EXPECT_EQ(Vector(7, -7, 8) / 2, Vector(3, -3, 4));  // truncates toward zero
  EXPECT_THROW(a / 0, base::ArgumentError);
  // Overflow must wrap to the other end of the range, so the addition cannot be left to plain
  // signed arithmetic, where overflow is undefined in C++.
  EXPECT_EQ(Vector(INT32_MAX, 0, 0) + Vector(1, 0, 0), Vector(INT32_MIN, 0, 0));
  EXPECT_EQ(Vector::Max(a, b), Vector(4, 5, 3));
  EXPECT_EQ(Vector::Min(a, b), Vector(1, -2, -6));
  // The hash is the XOR of the three components: 1 ^ -2 is -1, and -1 ^ 3 is -4.
  EXPECT_EQ(a.GetHashCode(), 1 ^ -2 ^ 3);
  EXPECT_TRUE(a.Equals(Vector(1, -2, 3)));
  EXPECT_DOUBLE_EQ(Vector(2, 3, 6).GetMagnitude(), 7.0);
  EXPECT_EQ(a.ToString(), "MMO.Common.Vector(1,-2,3)");
}

TEST(GridBoundingBox, FromPointsCornersAndValidity) {
  EXPECT_THROW(BoundingBox::CreateFromPoints(nullptr), base::ArgumentError);
  EXPECT_THROW(BoundingBox::CreateFromPoints(base::New<std::vector<Vector>>()),
               base::ArgumentError);
  auto box = BoundingBox::CreateFromPoints(base::New<std::vector<Vector>>(
      std::vector<Vector>{Vector(1, 5, -1), Vector(-2, 0, 4), Vector(0, 7, 0)}));
  // Each axis is taken on its own, so a corner need not be one of the points: x 1, y 7 and z 4
  // come from three different ones.
  EXPECT_EQ(box.Max(), Vector(1, 7, 4));
  EXPECT_EQ(box.Min(), Vector(-2, 0, -1));
  EXPECT_TRUE(box.IsValid());
  // The 2D corners all lie at the minimum z, here -1, with x changing fastest and then y. The
  // order is part of the check.
  EXPECT_EQ(box.GetCorners2D(), (std::vector<Vector>{Vector(-2, 0, -1), Vector(1, 0, -1),
                                                     Vector(-2, 7, -1), Vector(1, 7, -1)}));
  auto c3 = box.GetCorners3D();
  ASSERT_EQ(c3.size(), 8u);
  // Index 4 begins the second layer, at the maximum z, and index 7 is the maximum corner itself.
  EXPECT_EQ(c3[4], Vector(-2, 0, 4));
  EXPECT_EQ(c3[7], Vector(1, 7, 4));
  // A box that extends along y alone does not count as valid.
  EXPECT_FALSE(BoundingBox(Vector(0, 0, 0), Vector(0, 1, 0)).IsValid());
  EXPECT_EQ(box.GetHashCode(), box.Min().GetHashCode() + box.Max().GetHashCode());
}

// ---- Cells and the owned-item record -------------------------------------------------------

struct Cells {
  Sql2Cs::IntColumn m_int;
  Sql2Cs::TextColumn m_text;
  Sql2Cs::FloatColumn m_float;
  Sql2Cs::UIntColumn m_uint;
  Sql2Cs::DateTimeColumn m_date;
  // The members are listed in wire order; changing it would shift the bytes that the cell tests
  // spell out.
  BASE_MEMBERS(Cells, m_int, m_text, m_float, m_uint, m_date)
};

TEST(CellWireForm, ValueThenIsNull) {
  Cells c;
  c.m_int = Sql2Cs::Cell(int32_t{5});
  c.m_text = Sql2Cs::EmptyCell<base::NullableString>();
  c.m_float = Sql2Cs::Cell(1.0f);
  c.m_uint = Sql2Cs::Cell(uint32_t{300});
  // After the record's 00, each cell is presence, value, IsNull: 00 0A 00 is 5 (signed values are
  // zigzag coded, so 5 is sent as 10), 00 80 01 the empty text, 00 02 80 3F 00 the float 1, and 00
  // AC 02 00 the unsigned 300, sent without zigzag. The last 01 is the date, which has no cell at
  // all.
  const std::string hex = "00 00 0A 00 00 80 01 00 02 80 3F 00 00 AC 02 00 01";
  EXPECT_EQ(Body(c), hex);
  EXPECT_EQ(Body(Cells{}), "00 01 01 01 01 01");
  auto back = Read<Cells>(hex);
  EXPECT_EQ(back->m_int->Value(), 5);
  EXPECT_FALSE(back->m_int->IsNull());
  EXPECT_TRUE(back->m_text->IsNull());
  EXPECT_TRUE(back->m_text->Value().IsNull());
  EXPECT_FALSE(back->m_date);
  // Value clears the flag, then the flag as sent is applied.
  auto flagged = Read<Cells>("00 00 0A 01 00 42 61 62 00");
  // The bytes 00 0A 01 carry both a value of 5 and a set flag. Applying the flag first would lose
  // it, since setting the value clears it. The text stops before m_float, so the later cells are
  // not sent.
  EXPECT_EQ(flagged->m_int->Value(), 5);
  EXPECT_TRUE(flagged->m_int->IsNull());
  EXPECT_EQ(flagged->m_text->Value(), "ab");
  EXPECT_FALSE(flagged->m_text->IsNull());
}

TEST(SItemInfoRecord, WireFormAndDefaults) {
  EXPECT_EQ(Body(SItemInfo{}), "00 00 00 00 00 00 00 00 00 00 00");
  SItemInfo s;
  s.m_vehicleId = 5;
  s.m_upgradeArmor = -1;
  s.m_upgradeTower = 2;
  s.m_upgradeGun = 3;
  s.m_upgradeTrack = 4;
  s.m_upgradeEngine = 127;
  s.m_weaponId = -1;
  s.m_customItemId = 64;
  s.m_count = 1;
  s.m_skinId = 300;
  // The upgrades are single raw bytes, so -1 is FF, while the other numbers are zigzag varints: -1
  // becomes 01, 64 becomes 128 and takes 80 01, and 300 becomes 600 and takes D8 04.
  const std::string hex = "00 0A FF 02 03 04 7F 01 80 01 02 D8 04";
  EXPECT_EQ(Body(s), hex);
  EXPECT_EQ(*Read<SItemInfo>(hex), s);
  EXPECT_EQ(base::CheckMemberLayout<SItemInfo>(), "");
}

TEST(SItemInfoRecord, ToAndFromTheDatabaseRow) {
  SItemInfo s;
  s.m_vehicleId = 7;
  s.m_upgradeArmor = 1;
  s.m_upgradeTower = 2;
  s.m_upgradeGun = 3;
  s.m_upgradeTrack = 4;
  s.m_upgradeEngine = -5;
  s.m_weaponId = -1;
  s.m_customItemId = 0;
  s.m_count = 0;
  s.m_skinId = -3;
  auto row = s.ToDbItem(42);
  EXPECT_EQ(row->id->Value(), 42);
  EXPECT_FALSE(row->id->IsNull());
  EXPECT_FALSE(row->storage_id);  // left without a cell
  // A negative weapon or skin id marks its cell as null but is still stored in it, which is what
  // lets the conversion back return -1 and -3. A custom item id of 0 is not null, and a negative
  // upgrade is not either.
  EXPECT_TRUE(row->weapon_id->IsNull());
  EXPECT_EQ(row->weapon_id->Value(), -1);
  EXPECT_TRUE(row->skin_id->IsNull());
  EXPECT_FALSE(row->custom_item_id->IsNull());
  EXPECT_FALSE(row->vehicle_id->IsNull());
  EXPECT_FALSE(row->count->IsNull());  // 0 is a value, not an empty cell
  EXPECT_EQ(row->count->Value(), 0);
  EXPECT_EQ(row->upgrade_engine->Value(), -5);  // widened with the sign kept
  EXPECT_FALSE(row->upgrade_engine->IsNull());

  // Back: the stored values are taken whatever the flags say.
  EXPECT_EQ(SItemInfo(*row), s);
  row->upgrade_gun->SetValue(0x1FF);  // narrowed to 8 bits
  // 0x1FF keeps its low eight bits, 0xFF, which read as a signed byte is -1.
  EXPECT_EQ(SItemInfo(*row).m_upgradeGun, -1);
  StaticData::item empty;
  // A default row has no cells, and reading one that the record needs throws. The missing
  // storage_id did no harm above because the record takes nothing from it.
  EXPECT_THROW(SItemInfo{empty}, base::NullReference);

  // The row on the wire: each cell a presence byte, Value and IsNull; storage_id absent.
  EXPECT_EQ(Body(*row).substr(0, 26), "00 00 54 00 01 00 0E 00 00");
}

// ---- Digests, the purchase helper and the generic helpers ----------------------------------

TEST(SharedHelpers, HashAndMoneyFromHash) {
  EXPECT_EQ(Utils::String::Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  // This is the standard MD5 test digest for "abc", in lowercase hex.
  EXPECT_EQ(Utils::String::Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Utils::String::Hash("\xC3\xA9").size(), 32u);
  const std::string token = "tok-\xC3\xA9";
  // The digest covers the token followed by the amount in decimal, as in "500" appended to the
  // token. The helper gives back the amount whose digest matches.
  for (int32_t amount : {500, 1200, 2500, 6500, 14000})
    EXPECT_EQ(
        Utils::Shop::GetMoneyFromHash(token, Utils::String::Hash(token + std::to_string(amount))),
        amount);
  // A correctly formed digest for an amount the helper does not know gives 0, and so does a known
  // amount hashed with another token.
  EXPECT_EQ(Utils::Shop::GetMoneyFromHash(token, Utils::String::Hash(token + "1000")), 0);
  EXPECT_EQ(Utils::Shop::GetMoneyFromHash("other", Utils::String::Hash(token + "500")), 0);
}

TEST(SharedHelpers, PropValueCallsListenersOnEveryWrite) {
  Utils::PropValue<int> v(3);
  std::vector<int> seen;
  auto t = v.AddListener([&](int x) { seen.push_back(x); });
  v.SetValue(4);
  v.SetValue(4);
  // Passing true calls the new listener at once with the current value, hence 104 before any
  // further write. The first listener was added without it and never saw the initial 3.
  v.AddListener([&](int x) { seen.push_back(100 + x); }, true);
  // Removal needs the token that AddListener returned. After it the write of 5 reaches just the
  // second listener, as 105.
  EXPECT_TRUE(v.RemoveListener(t));
  v.SetValue(5);
  EXPECT_EQ(seen, (std::vector<int>{4, 4, 104, 105}));
  EXPECT_EQ(v.Value(), 5);
}

// Abstract base for the factory test; the leg counts 4 and 2 show which derived type Produce
// built.
struct Creature {
  virtual ~Creature() = default;
  virtual int Legs() const = 0;
};
struct Cat : Creature {
  int Legs() const override { return 4; }
  BASE_MEMBER_LIST(Cat)
};
struct Bird : Creature {
  int Legs() const override { return 2; }
  BASE_MEMBER_LIST(Bird)
};

TEST(SharedHelpers, ObjectsFactoryMakesRegisteredTypesByName) {
  ObjectsFactory<Creature>::Register<Cat>();
  ObjectsFactory<Creature>::Register<Bird>();
  // A second registration of the same type is refused with an exception and does not replace the
  // first, as the lookup on the next line shows.
  EXPECT_THROW(ObjectsFactory<Creature>::Register<Cat>(), base::ArgumentError);
  EXPECT_EQ(ObjectsFactory<Creature>::Find("Cat"), &base::TypeOf<Cat>());
  EXPECT_EQ(ObjectsFactory<Creature>::Produce("Bird")->Legs(), 2);
  // An unknown name is not an error: Produce gives an empty pointer and Find a null one, so
  // callers must check before use.
  EXPECT_FALSE(ObjectsFactory<Creature>::Produce("Dog"));
  EXPECT_EQ(ObjectsFactory<Creature>::Find("Dog"), nullptr);
}

}  // namespace
