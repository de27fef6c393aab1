/*
 * Checks a property bag that keeps seven separate maps, one for each kind of value. The tests
 * follow a bag along two routes: through the serializer to bytes and back, and through ToHashtable
 * into one flat table and back. Along both, a value must return to the map of its kind. Because
 * the maps are independent, one name may live in several of them, which the accessors allow but
 * the flat table does not.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "protocol/ItemCustomProperties.h"
#include "protocol/TeskSerializer.h"
#include "tests/protocol/Hex.h"

namespace {

using Mathv::Vec3;
using Mathv::Vec4;
using MMO::Common::ItemCustomProperties;
using MMO::Common::ItemPropertiesName;
using MMO::Common::PropertyTable;
using MMO::Common::PropertyValue;
using MMO::Serialization::ByteWriter;
using MMO::Serialization::TeskSerializer;
using protocol_test::Hex;
using protocol_test::ToHex;

std::string Encode(const ItemCustomProperties& bag) {
  TeskSerializer s;
  ByteWriter w;
  s.Serialize(bag, w);
  return ToHex(w.Take());
}

// Hands the serializer the whole byte array from offset 0; the target type is given by the caller.
base::Ptr<ItemCustomProperties> Decode(const std::string& hex) {
  TeskSerializer s;
  auto bytes = Hex(hex);
  return s.Deserialize<ItemCustomProperties>(bytes, 0, bytes.size());
}

// Fifteen zeros: one presence byte for the bag, then a presence byte and a zero count for each of
// the seven maps.
const std::string kEmpty = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST(ItemCustomPropertiesWire, NewBagIsSevenPresentEmptyMaps) {
  ItemCustomProperties bag;
  EXPECT_EQ(Encode(bag), kEmpty);
  auto back = Decode(kEmpty);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->ToHashtable().empty());
  EXPECT_TRUE(base::DeepEquals(*back, bag));
}

TEST(ItemCustomPropertiesWire, MapsTravelInMemberOrder) {
  // Vec4 values travel before Vec3 values; each map in its own wire order.
  ItemCustomProperties bag;
  bag.SetBool("t", false);
  bag.SetByte("b", 1);
  bag.SetVec3("p", base::New<Vec3>(2.0f, 0.0f, 0.0f));
  bag.SetVec4("c", base::New<Vec4>(0.0f, 0.0f, 0.0f, 0.5f));
  bag.SetString("s", "");
  bag.SetInt("xp", 30);
  bag.SetInt("hp", -1);
  bag.SetFloat("f", 0.5f);
  // After the bag's presence byte, 00 02 41 66 BF is the float map: present, one entry, "f", 0.5.
  // Next, 00 04 opens the int map with two entries: 42 78 70 3C is "xp" with 30 (zigzag 60) and 42
  // 68 70 01 is "hp" with -1. Text is led by 40 plus its length, so the empty string is 40 alone.
  const std::string hex =
      "00 00 02 41 66 BF 00 04 42 78 70 3C 42 68 70 01 00 02 41 73 40"
      " 00 02 41 63 00 80 80 80 BF 00 02 41 70 00 C0 80 80 00 02 41 62 01 00 02 41 74 00";
  EXPECT_EQ(Encode(bag), hex);
  auto back = Decode(hex);
  EXPECT_TRUE(base::DeepEquals(*back, bag));
}

TEST(ItemCustomPropertiesWire, AbsentMapsAndEarlyEnds) {
  // A map marked absent becomes absent; a body that ends early leaves the other maps empty.
  auto bag = Decode("00 01 00 02 42 78 70 3C");
  ASSERT_TRUE(bag);
  // The second byte, 01, marks the float map absent, so it is null; the int map follows with one
  // entry and the input ends there.
  EXPECT_FALSE(bag->m_floats);
  EXPECT_EQ(bag->GetInt("xp", 0), 30);
  ASSERT_TRUE(bag->m_bools);
  EXPECT_TRUE(bag->m_bools->empty());
  EXPECT_THROW(bag->ToHashtable(), base::NullReference);
  // The caller's default covers a missing name, not a missing map: a null map throws.
  EXPECT_THROW(bag->GetFloat("f", 0), base::NullReference);
}

TEST(ItemCustomPropertiesAccess, SetAndGetByKind) {
  ItemCustomProperties bag;
  bag.SetString("name", "a");
  // The second call under the same name and kind replaces the value, hence the size of 1 below.
  bag.SetString("name", "b");
  EXPECT_EQ(bag.GetStr("name", "def"), "b");
  EXPECT_EQ(bag.m_strings->size(), 1u);
  // A name held by another kind is added beside it, not replaced.
  bag.SetInt("team", 2);
  bag.SetString("team", "red");
  EXPECT_EQ(bag.GetInt("team", 0), 2);
  EXPECT_EQ(bag.GetStr("team", ""), "red");

  struct Missing {
    const char* what;
    bool ok;
  };
  // "xp" is in none of the maps here, so each getter must fall back. A null text default comes
  // back as null, not as empty text, and the vector getters, which take no default, return the
  // shared ZERO objects themselves.
  const Missing missing[] = {
      {"int", bag.GetInt("xp", 0) == 0},
      {"int default", bag.GetInt("xp", 7) == 7},
      {"float", bag.GetFloat("xp", 1.5f) == 1.5f},
      {"byte", bag.GetByte("xp", 9) == 9},
      {"bool", bag.GetBool("xp", true)},
      {"text", bag.GetStr("xp", nullptr).IsNull()},
      {"vec3", bag.GetVec3("xp").get() == Vec3::ZERO().get()},
      {"vec4", bag.GetVec4("xp").get() == Vec4::ZERO().get()},
  };
  for (const auto& m : missing) EXPECT_TRUE(m.ok) << m.what;

  // Vectors are shared, not copied.
  auto v = base::New<Vec3>(1.0f, 2.0f, 3.0f);
  bag.SetVec3("pos", v);
  EXPECT_EQ(bag.GetVec3("pos").get(), v.get());
  bag.SetByte("lvl", 255);
  bag.SetBool("ai", true);
  bag.SetFloat("speed", 2.5f);
  EXPECT_EQ(bag.GetByte("lvl", 0), 255);
  EXPECT_TRUE(bag.GetBool("ai", false));
  EXPECT_EQ(bag.GetFloat("speed", 0), 2.5f);
}

TEST(ItemCustomPropertiesTable, FlattensInKindOrderKeepingKinds) {
  ItemCustomProperties bag;
  auto v3 = base::New<Vec3>(1.0f, 2.0f, 3.0f);
  auto v4 = base::New<Vec4>(1.0f, 2.0f, 3.0f, 4.0f);
  // Filled in the reverse of the expected table order, so the order must come from the kinds and
  // not from the calls. The value 7 is stored as byte, int and float to show that equal numbers
  // keep their kinds.
  bag.SetBool("bo", true);
  bag.SetByte("by", 7);
  bag.SetVec4("v4", v4);
  bag.SetVec3("v3", v3);
  bag.SetString("s", "x");
  bag.SetInt("i", 7);
  bag.SetFloat("f", 7.0f);
  PropertyTable table = bag.ToHashtable();
  const std::vector<std::string> order = {"f", "i", "s", "v3", "v4", "by", "bo"};
  EXPECT_EQ(table.Keys(), order);
  EXPECT_EQ(table.at("f").index(), 0u);
  EXPECT_EQ(std::get<int32_t>(table.at("i")), 7);
  EXPECT_EQ(std::get<base::NullableString>(table.at("s")), "x");
  EXPECT_EQ(std::get<base::Ptr<Vec3>>(table.at("v3")).get(), v3.get());
  EXPECT_EQ(std::get<base::Ptr<Vec4>>(table.at("v4")).get(), v4.get());
  EXPECT_EQ(std::get<uint8_t>(table.at("by")), 7);
  EXPECT_TRUE(std::get<bool>(table.at("bo")));

  // Back into a bag, every value lands in the map of its kind.
  ItemCustomProperties again(table);
  // DeepEquals compares contents, while the pointer check after it shows that the vector object
  // itself made the round trip.
  EXPECT_TRUE(base::DeepEquals(again, bag));
  EXPECT_EQ(again.GetVec3("v3").get(), v3.get());
}

TEST(ItemCustomPropertiesTable, OneNameInTwoMapsFails) {
  ItemCustomProperties bag;
  bag.SetInt("team", 1);
  bag.SetByte("team", 1);
  // Separate maps accept "team" twice, but the flat table has one entry per name. Equal values do
  // not help: the second add throws.
  EXPECT_THROW(bag.ToHashtable(), base::ArgumentError);
}

TEST(ItemCustomPropertiesTable, FromHashtableAddsToWhatIsThere) {
  ItemCustomProperties bag;
  bag.SetInt("hp", 1);
  PropertyTable table;
  // The alternative is named explicitly because it decides which map receives the value.
  table.Add("hp", PropertyValue(std::in_place_type<int32_t>, 400));
  table.Add("name", PropertyValue(std::in_place_type<base::NullableString>, "Bob"));
  table.Add("lvl", PropertyValue(std::in_place_type<uint8_t>, 3));
  bag.FromHashtable(table);
  // The existing 1 is overwritten, so merging replaces a name of the same kind.
  EXPECT_EQ(bag.GetInt("hp", 0), 400);
  EXPECT_EQ(bag.GetStr("name", ""), "Bob");
  EXPECT_EQ(bag.GetByte("lvl", 0), 3);
  // "lvl" went in as a byte, so the int getter does not find it and returns its default.
  EXPECT_EQ(bag.GetInt("lvl", -1), -1);
}

TEST(ItemCustomPropertiesNames, FixedNames) {
  // The literal text is pinned because these names serve as keys: a changed spelling would look up
  // a different entry.
  EXPECT_EQ(ItemPropertiesName::Name, "name");
  EXPECT_EQ(ItemPropertiesName::Xp, "xp");
  EXPECT_EQ(ItemPropertiesName::Ai, "ai");
  EXPECT_EQ(ItemPropertiesName::ServerAi, "svai");
  EXPECT_EQ(ItemPropertiesName::StaticPos, "statpos");
  EXPECT_EQ(ItemPropertiesName::AiOwnerId, "aiowner");
}

}  // namespace
