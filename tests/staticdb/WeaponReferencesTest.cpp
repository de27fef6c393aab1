// References from the vehicle, cosmetic, bundle, daily reward and shop box data into the weapon
// table. They are checked against the compiled weapon rows, so the test is skipped in a build
// whose weapon table has no rows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "staticdb/rules/BoxesInfo.h"
#include "tests/staticdb/TableText.h"

namespace {

using tabletext::FilledDb;

// Follows weapon ids held by other static data into the weapon table and checks that they resolve,
// in places also the name and the consumable flag of the row they reach. The fixture's SetUp runs
// before each test and decides whether its body runs at all. The bodies then loop over the
// referring rows, mostly through ExpectWeapon.
class WeaponReferences : public testing::Test {
 protected:
  void SetUp() override {
    if (FilledDb().weapon->empty()) GTEST_SKIP() << "the weapon table has no compiled rows";
  }

  // Uses a non-fatal check, so one run reports all broken references in a loop; what names the
  // referring row.
  static void ExpectWeapon(int id, const std::string& what) {
    EXPECT_TRUE(FilledDb().weapon->ContainsKey(id)) << what << " names weapon " << id;
  }
};

TEST_F(WeaponReferences, BuiltInWeaponsOfBodies) {
  // The weapon ids that get checked come from the vehicle row. The map supplies the bodies and, by
  // a second number above 0, tells whether the second column is looked up too: body 42 has 100
  // there, the others -1.
  const std::map<int, std::pair<int, int>> builtIn = {
      {40, {96, -1}}, {41, {97, -1}}, {42, {98, 100}}, {58, {23, -1}}};
  for (const auto& [body, weapons] : builtIn) {
    const auto& v = FilledDb().vehicle->at(body);
    ExpectWeapon(v->armored_weapon_id->Value(), "body " + std::to_string(body));
    if (weapons.second > 0)
      ExpectWeapon(v->armored_weapon_sec_id->Value(), "body " + std::to_string(body));
  }
}

TEST_F(WeaponReferences, WeaponSkinsAndBundles) {
  for (const auto& [id, c] : *FilledDb().custom_item) {
    // Items without a weapon have no weapon_id cell and are skipped.
    if (c->weapon_id) ExpectWeapon(c->weapon_id->Value(), "skin " + std::to_string(id));
  }
  for (const auto& [id, b] : *FilledDb().bundles) {
    for (const auto* w : {&b->weapon_id1, &b->weapon_id2, &b->weapon_id3, &b->weapon_id4}) {
      // A bundle may use fewer than four weapon columns; values of 0 or below are not looked up.
      if ((*w)->Value() > 0) ExpectWeapon((*w)->Value(), "bundle " + std::to_string(id));
    }
  }
}

TEST_F(WeaponReferences, DailyRewardWeaponsAndTheirConsumableFlag) {
  const std::map<int, std::pair<const char*, int>> expected = {{69, {"Older Armor", 0}},
                                                               {58, {"Mosin", 0}},
                                                               {93, {"Auto turret I", 1}},
                                                               {81, {"Energy shield I", 1}}};
  for (const auto& [id, row] : *FilledDb().daily_reward) {
    if (!row->weapon_id) continue;
    const int w = row->weapon_id->Value();
    ASSERT_TRUE(FilledDb().weapon->ContainsKey(w)) << id;
    const auto& weapon = FilledDb().weapon->at(w);
    // at() throws for a weapon that is not in expected, so a new reward weapon needs an entry
    // there.
    EXPECT_EQ(weapon->name->Value().Value(), expected.at(w).first);
    EXPECT_EQ(weapon->is_consumable->Value(), expected.at(w).second);
  }
}

TEST_F(WeaponReferences, ShopBoxWeaponsAreConsumables) {
  const std::map<int, const char*> names = {
      {36, "Heal"},           {32, "Big Heal"},        {90, "Mass heal I"},
      {92, "Mass heal III"},  {81, "Energy shield I"}, {83, "Energy shield III"},
      {84, "Speed boots I"},  {86, "Speed boots III"}, {87, "Jump boots I"},
      {89, "Jump boots III"}, {93, "Auto turret I"},   {95, "Auto turret III"}};
  for (int box = 1; box <= 6; ++box) {
    for (const auto& entry : StaticData::Boxes::BoxesInfo::GetByBoxId(box)->m_weapons) {
      const int w = entry->m_weaponId;
      ASSERT_TRUE(FilledDb().weapon->ContainsKey(w)) << "box " << box << " weapon " << w;
      const auto& weapon = FilledDb().weapon->at(w);
      EXPECT_EQ(weapon->is_consumable->Value(), 1) << w;
      // Names are compared for the listed ids alone; other box weapons still have to exist and be
      // consumable.
      if (names.count(w)) {
        EXPECT_EQ(weapon->name->Value().Value(), names.at(w)) << w;
      }
    }
  }
}

}  // namespace
