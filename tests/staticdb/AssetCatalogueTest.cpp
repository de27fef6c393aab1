/*
 * Tests the four asset catalogues: how each is loaded and kept, how entries are found, and which
 * assets come along with a catalogue. The loading tests are written once and run for every
 * catalogue type, with a counter raised by the registered load callback. The lookup tests mostly
 * build a catalogue in memory and fill its list directly, so no resource needs registering. The
 * last test goes through registered resources again and counts the loads of assets that entries
 * refer to only by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/testing/ManualLoop.h"
#include "staticdb/assets/BoxInfoDb.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinsDb.h"
#include "staticdb/assets/WeaponsDb.h"

namespace {

using engine::Ref;
using engine::Resources;

// ---- Loading the catalogues ---------------------------------------------------------------------

template <class Db>
class CatalogueInstance : public ::testing::Test {
 protected:
  // Registers the catalogue's resource, counting the loads.
  void RegisterCatalogue() {
    // The callback raises the fixture's counter, so `loads` tells how often the catalogue was
    // really built, not how often it was asked for.
    Resources::RegisterAsset<Db>(std::string(Db::RESOURCE_NAME), [this](Db&) { ++loads; });
  }

  engine::testing::ManualLoop loop;
  int loads = 0;
};
using Catalogues = ::testing::Types<WeaponsDb, WeaponSkinsDb, VehicleDb, BoxInfoDb>;
// Each TYPED_TEST below runs once per type in the list. The fixture is a template, which is why
// the bodies reach its members through `this->`.
TYPED_TEST_SUITE(CatalogueInstance, Catalogues);

// Registering alone must not load anything; the first Instance() does. The second call has to
// return the same object with the counter still at 1.
TYPED_TEST(CatalogueInstance, LoadsOnceOnFirstUseAndHoldsTheSameObject) {
  this->RegisterCatalogue();
  EXPECT_EQ(this->loads, 0);
  Ref<TypeParam> first = TypeParam::Instance();
  ASSERT_TRUE(first);
  Ref<TypeParam> second = TypeParam::Instance();
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(this->loads, 1);
}

// A Ref turns false once its object is destroyed, even though the variable itself was not
// reassigned. Instance() must notice the same and load a second object instead of handing out the
// dead one; the call after that finds the new object and loads nothing more.
TYPED_TEST(CatalogueInstance, LoadsAgainAfterTheEngineDestroyedIt) {
  this->RegisterCatalogue();
  Ref<TypeParam> first = TypeParam::Instance();
  Resources::UnloadAsset(first);
  EXPECT_FALSE(first);
  Ref<TypeParam> again = TypeParam::Instance();
  ASSERT_TRUE(again);
  EXPECT_EQ(this->loads, 2);
  EXPECT_EQ(TypeParam::Instance().get(), again.get());
}

// A failed lookup must not be remembered. The resource is registered only after two misses, and
// the third call has to find it, with a single load counted.
TYPED_TEST(CatalogueInstance, MissingResourceGivesNoneAndTheNextCallTriesAgain) {
  EXPECT_FALSE(TypeParam::Instance());
  EXPECT_FALSE(TypeParam::Instance());
  this->RegisterCatalogue();
  EXPECT_TRUE(TypeParam::Instance());
  EXPECT_EQ(this->loads, 1);
}

// The separators are backslashes in both constants. A project path is the resource name with
// `Assets\Resources\` before it and `.asset` after it.
TEST(CatalogueNames, ResourceNamesAndProjectPaths) {
  EXPECT_EQ(WeaponsDb::RESOURCE_NAME, "Export\\Weapons");
  EXPECT_EQ(WeaponSkinsDb::RESOURCE_NAME, "Export\\WeaponSkins");
  EXPECT_EQ(VehicleDb::RESOURCE_NAME, "Export\\Vehicle");
  EXPECT_EQ(BoxInfoDb::RESOURCE_NAME, "Export\\BoxInfo");
  EXPECT_EQ(WeaponsDb::BASE_PATH, "Assets\\Resources\\Export\\Weapons.asset");
  EXPECT_EQ(WeaponSkinsDb::BASE_PATH, "Assets\\Resources\\Export\\WeaponSkins.asset");
  EXPECT_EQ(VehicleDb::BASE_PATH, "Assets\\Resources\\Export\\Vehicle.asset");
  EXPECT_EQ(BoxInfoDb::BASE_PATH, "Assets\\Resources\\Export\\BoxInfo.asset");
}

// ---- Finding entries ----------------------------------------------------------------------------

class CatalogueLookup : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
};

// Reduces entries to their ids, so a whole result and its order can be compared in one
// expectation.
std::vector<int32_t> Ids(const std::vector<WeaponsDb::WeaponInfoAsset>& entries) {
  std::vector<int32_t> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

// The weapon id is used as an index into the list, and an entry with id -1 is a gap. With five
// entries, ids 0 to 4 find something: 3 gives the entry with id 3, while 0 and 2 give the gap
// entries themselves, with id -1. -1 and 5 lie outside the list and give none.
TEST_F(CatalogueLookup, WeaponsByPositionWithGaps) {
  auto weapons = engine::ScriptableObject::CreateInstance<WeaponsDb>();
  for (int32_t id : {-1, 1, -1, 3, 4}) {
    WeaponsDb::WeaponInfoAsset e;
    e.id = id;
    e.controller = "Weapons/Controllers/" + std::to_string(id);
    weapons->db.push_back(e);
  }
  struct Case {
    int32_t weaponId;
    bool found;
    int32_t entryId;
  };
  for (const Case& c : std::vector<Case>{{1, true, 1},
                                         {3, true, 3},
                                         {4, true, 4},
                                         {2, true, -1},
                                         {0, true, -1},
                                         {-1, false, 0},
                                         {5, false, 0},
                                         {1000, false, 0}}) {
    SCOPED_TRACE(c.weaponId);
    auto e = weapons->GetWeapon(c.weaponId);
    // Must hold before the entry is read: an expected miss has nothing to dereference, so entryId
    // is not used in those cases.
    ASSERT_EQ(e.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(e->id, c.entryId);
    }
  }
  EXPECT_EQ(weapons->GetWeapon(3)->controller, "Weapons/Controllers/3");
  // The full listing leaves out both gaps, unlike the lookup by position.
  EXPECT_EQ(Ids(weapons->GetWeapons()), (std::vector<int32_t>{1, 3, 4}));
}

// Builds a look with only the id and view set; the view text serves as a label that shows which
// look a lookup chose.
WeaponSkinsDb::WeaponSkinInfoAsset Look(int32_t id, std::string view) {
  WeaponSkinsDb::WeaponSkinInfoAsset look;
  look.id = id;
  look.viewPrefab = std::move(view);
  return look;
}

// Weapons 10 and 13 each appear in two elements of the list, which separates the lookups. GetSkins
// stops at the first element of the weapon, so "d" is not among the looks of 10. GetSkin goes
// through all elements and so finds 104 in the second element of 10.
TEST_F(CatalogueLookup, WeaponLooksByWeaponAndByCustomItem) {
  auto skins = engine::ScriptableObject::CreateInstance<WeaponSkinsDb>();
  skins->db = {
      {10, {Look(-1, "default 10"), Look(101, "a"), Look(102, "b")}},
      {11, {Look(103, "c")}},
      {10, {Look(-1, "second default 10"), Look(104, "d")}},
      {13, {Look(105, "e")}},
      {13, {Look(-1, "default 13")}},
      {12, {}},
  };
  // Keeps only the labels, in order, for comparing lists of looks.
  auto views = [](const std::vector<WeaponSkinsDb::WeaponSkinInfoAsset>& looks) {
    std::vector<std::string> out;
    for (const auto& l : looks) out.push_back(l.viewPrefab);
    return out;
  };
  EXPECT_EQ(views(skins->GetSkins(10)), (std::vector<std::string>{"default 10", "a", "b"}));
  EXPECT_TRUE(skins->GetSkins(12).empty());
  EXPECT_TRUE(skins->GetSkins(99).empty());

  struct Case {
    int32_t customItemId;
    const char* view;  // null: no look
  };
  // Id -1 is shared by all default looks, so asking for it gives the first one in the list,
  // "default 10". 106 and 0 belong to no look.
  for (const Case& c : std::vector<Case>{
           {101, "a"}, {103, "c"}, {104, "d"}, {-1, "default 10"}, {106, nullptr}, {0, nullptr}}) {
    SCOPED_TRACE(c.customItemId);
    auto look = skins->GetSkin(c.customItemId);
    ASSERT_EQ(look.has_value(), c.view != nullptr);
    if (c.view) {
      EXPECT_EQ(look->viewPrefab, c.view);
    }
  }

  EXPECT_EQ(skins->GetDefaultSkin(10)->viewPrefab, "default 10");
  EXPECT_EQ(skins->GetDefaultSkin(13)->viewPrefab, "default 13");  // in a later element
  // Three ways of having no default: weapon 11 has looks but none with id -1, weapon 12 has an
  // empty list, and 99 is not in the catalogue.
  EXPECT_FALSE(skins->GetDefaultSkin(11));
  EXPECT_FALSE(skins->GetDefaultSkin(12));
  EXPECT_FALSE(skins->GetDefaultSkin(99));
}

// Ids are searched for here, not used as positions: 49 and 50 are found in a list of three. The
// repeated 49 and the repeated box 1 carry different names, so the expected values show that the
// earlier entry wins.
TEST_F(CatalogueLookup, VehiclesAndBoxesTakeTheFirstEntryOfAnId) {
  auto vehicles = engine::ScriptableObject::CreateInstance<VehicleDb>();
  vehicles->db = {{49, {}, "Vehicles/49", "Hands/49"},
                  {50, {}, "Vehicles/50", "Hands/50"},
                  {49, {}, "Vehicles/49b", "Hands/49b"}};
  EXPECT_EQ(vehicles->GetVehicle(49)->texture, "Vehicles/49");
  EXPECT_EQ(vehicles->GetVehicle(50)->textureHands, "Hands/50");
  EXPECT_FALSE(vehicles->GetVehicle(51));

  auto boxes = engine::ScriptableObject::CreateInstance<BoxInfoDb>();
  boxes->db = {{1, "Boxes/1", "Boxes/1_open"}, {1, "Boxes/1b", "Boxes/1b_open"}};
  EXPECT_EQ(boxes->GetBox(1)->openSprite, "Boxes/1_open");
  EXPECT_FALSE(boxes->GetBox(2));
}

// ---- What a catalogue brings in -----------------------------------------------------------------

TEST_F(CatalogueLookup, CatalogueBringsItsIconsAndLeavesNamedAssetsToTheCaller) {
  // Counters for the two assets that entries mention by name only. They must stay at 0 until the
  // test itself loads those names.
  int textureLoads = 0, pictureLoads = 0;
  Resources::Register("Icons/Vehicles/49", [] {
    return engine::Sprite::Create({}, engine::Rect(0, 0, 64, 64), engine::Vector2());
  });
  Resources::Register("Vehicles/Skins/49", [&]() -> std::shared_ptr<engine::Object> {
    ++textureLoads;
    return engine::Texture2D::Create("49", 256, 256);
  });
  Resources::Register("Boxes/1", [&]() -> std::shared_ptr<engine::Object> {
    ++pictureLoads;
    return engine::Sprite::Create({}, engine::Rect(0, 0, 8, 8), engine::Vector2());
  });
  // The icon is loaded while the catalogue is being filled, so the entry holds the sprite itself.
  // The texture names are stored as plain strings.
  Resources::RegisterAsset<VehicleDb>(std::string(VehicleDb::RESOURCE_NAME), [](VehicleDb& db) {
    db.db = {{49, Resources::Load<engine::Sprite>("Icons/Vehicles/49"), "Vehicles/Skins/49",
              "Hands/missing"}};
  });
  Resources::RegisterAsset<BoxInfoDb>(std::string(BoxInfoDb::RESOURCE_NAME), [](BoxInfoDb& db) {
    db.db = {{1, "Boxes/1", "Boxes/1"}};
  });

  auto vehicle = VehicleDb::Instance()->GetVehicle(49);
  ASSERT_TRUE(vehicle);
  ASSERT_TRUE(vehicle->sprite);
  // The sprite was created without a name; the one it has now is the last part of its resource
  // path, "Icons/Vehicles/49".
  EXPECT_EQ(vehicle->sprite->name(), "49");
  // Neither loading the catalogue nor finding the entry has touched the texture.
  EXPECT_EQ(textureLoads, 0);

  // Loaded when asked for, freed on unloading, loaded afresh the next time.
  auto texture = Resources::Load<engine::Texture2D>(vehicle->texture);
  ASSERT_TRUE(texture);
  // A repeated load of a living asset returns the same object, so the counter below stays at 1.
  EXPECT_EQ(Resources::Load<engine::Texture2D>(vehicle->texture).get(), texture.get());
  EXPECT_EQ(textureLoads, 1);
  Resources::UnloadAsset(texture);
  EXPECT_FALSE(texture);
  EXPECT_TRUE(Resources::Load<engine::Texture2D>(vehicle->texture));
  EXPECT_EQ(textureLoads, 2);
  EXPECT_FALSE(Resources::Load<engine::Texture2D>(vehicle->textureHands));  // names nothing

  // A box entry holds only names, so finding it loads no picture; the explicit load below is the
  // first.
  auto box = BoxInfoDb::Instance()->GetBox(1);
  EXPECT_EQ(pictureLoads, 0);
  EXPECT_TRUE(Resources::Load<engine::Sprite>(box->sprite));
  EXPECT_EQ(pictureLoads, 1);

  // Unloading the catalogue leaves the icons it referred to.
  Resources::UnloadAsset(VehicleDb::Instance());
  EXPECT_TRUE(vehicle->sprite);
}

}  // namespace
