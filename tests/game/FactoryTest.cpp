// The object factory: its catalogue look-ups and texts, the item views it makes (named, pooled,
// vehicle models, interactor effects), the effect pool's timing and the checked indexes.

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "client/ObjectsPool.h"
#include "engine/Find.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "game/InteractorView.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinInfoView.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using engine::Ref;
using engine::Template;
using LevelObjects::Factory;

// Exercises the one shared factory against the static database and its own arrays. Most tests take
// it from Instance, ask for a copy or a look-up and compare the result with the record it should
// match; some first empty, resize or extend the factory's public arrays to reach the edge cases.
// Bad input is answered in two ways that callers have to tell apart: some calls throw, others
// return an empty reference, in places with a logged error. Pool tests also depend on the loop,
// since timed returns need frames to pass.
class FactoryTest : public BattleViewsTest {};

TEST_F(FactoryTest, OneFactoryFromItsResourceWithTheAvatarTemplates) {
  Ref<Factory> factory = Factory::Instance();
  EXPECT_EQ(factory, Factory::Instance());
  EXPECT_EQ(factory, engine::Resources::Load<Factory>("ObjectsFactory"));
  for (const char* name : {"Player_Module", "ForeignPlayer", "AiForeignPlayer"}) {
    Ref<engine::Transform> copy = factory->InstanceObject(name, engine::Vector3(1, 2, 3));
    ASSERT_TRUE(copy) << name;
    EXPECT_EQ(copy->position(), engine::Vector3(1, 2, 3));
    EXPECT_TRUE(copy->GetComponent<LevelObjects::ItemView>()) << name;
  }
  // An unknown name throws instead of giving an empty reference, so a caller of this look-up can't
  // test for failure with a null check.
  EXPECT_THROW(factory->InstanceObject("NoSuchView", engine::Vector3()), base::KeyNotFound);
}

TEST_F(FactoryTest, ACopyOfANamedTemplateGoesBelowTheRuleView) {
  auto rules = MakeRules();
  // The rule view is registered with the game after a frame has run; the assert below makes sure
  // of that before the copy's parent is checked.
  loop.Frame();
  ASSERT_EQ(Core::Game::Instance()->Rules, rules);
  auto copy = Factory::Instance()->InstanceObject("ForeignPlayer", engine::Vector3(4, 0, 0),
                                                  engine::Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(copy->parentRaw(), &rules->transform());
  EXPECT_EQ(copy->position(), engine::Vector3(4, 0, 0));
}

TEST_F(FactoryTest, DuplicateNamesKeepTheFirstAndNameTheSecond) {
  auto first = Template::Create("First", [](engine::GameObject&) {});
  auto second = Template::Create("Second", [](engine::GameObject&) {});
  // The builder captures both templates by value, so it keeps its own references to them for as
  // long as it stays registered. It has to be registered before the first Instance call of this
  // test, which loads the asset.
  engine::Resources::RegisterAsset<Factory>("ObjectsFactory", [first, second](Factory& f) {
    f.m_arObjects = {{"Twin", first}, {"Twin", second}};
  });
  Ref<Factory> factory = Factory::Instance();
  // One error for two equal names: the second entry is reported and dropped, and the look-up below
  // still finds the first template.
  EXPECT_EQ(log.Messages(engine::LogType::Error),
            (std::vector<std::string>{"Dublicate object name! - Twin"}));
  EXPECT_EQ(factory->InstanceObject("Twin", engine::Vector3())->gameObject().name(),
            "First(Clone)");
}

TEST_F(FactoryTest, ProjectilesComeFromThePoolAndBadIdsThrow) {
  Ref<Factory> factory = Factory::Instance();
  // The database key of a bullet is also its index in m_bullets, which is why the entry can be
  // emptied by the same number below.
  const int32_t bulletId = static_cast<int32_t>(StaticDb::Instance().bullet->begin()->first);
  Ref<engine::Transform> shot = factory->InstanceBullet(bulletId, engine::Vector3(0, 1, 0));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->position(), engine::Vector3(0, 1, 0));
  auto pooled = shot->GetComponent<World::ObjectInPool>();
  ASSERT_TRUE(pooled);
  EXPECT_TRUE(pooled->Used());
  // With 0 the copy is free at once: no frame runs before the next request, and that request gets
  // the same object back.
  pooled->SetNoUse(0);
  EXPECT_EQ(factory->InstanceBullet(bulletId, engine::Vector3()), shot) << "the copy is reused";

  // Three kinds of bad id follow: below zero, an entry inside the array that holds no template,
  // and the first index past the end.
  factory->m_bullets[static_cast<size_t>(bulletId)].reset();
  for (int32_t id : {-1, bulletId, static_cast<int32_t>(factory->m_bullets.size())})
    EXPECT_THROW(factory->InstanceBullet(id, engine::Vector3()), base::IndexOutOfRange) << id;
}

TEST_F(FactoryTest, SpawnEffectGivesTheCopyBackAfterTheLongerTime) {
  struct Case {
    float notUse;
    float ownTime;
    float givenBackAfter;  // 0: never by itself
  };
  // A copy with its own return time also goes back by itself after that time.
  const Case cases[] = {{0, 3, 3}, {1, 3, 3}, {5, 3, 3}, {2, 0, 2}, {0, 0, 0}};
  int n = 0;
  for (const Case& c : cases) {
    // A template of its own for each row, with the row captured by value, so one row's return time
    // can't leak into the next.
    auto effect = Template::Create("Effect" + std::to_string(n++), [c](engine::GameObject& root) {
      root.AddComponent<World::ObjectInPool>()->m_fAvtoDeleteTime = c.ownTime;
    });
    auto copy = Factory::Instance()->SpawnEffect(effect, engine::Vector3(1, 1, 1),
                                                 engine::Quaternion::identity(), c.notUse);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().position(), engine::Vector3(1, 1, 1));
    const float horizon = c.givenBackAfter > 0 ? c.givenBackAfter : 10.0f;
    // Looks on both sides of the expected moment: for 3 s the copy is in use at 2.9 s and free at
    // 3.2 s. A row without a return is watched for a little over 10 s instead.
    loop.RunFor(horizon - 0.1f, 0.05f);
    EXPECT_TRUE(copy->Used()) << c.notUse << "/" << c.ownTime;
    loop.RunFor(0.3f, 0.05f);
    EXPECT_EQ(copy->Used(), c.givenBackAfter == 0) << c.notUse << "/" << c.ownTime;
  }
}

TEST_F(FactoryTest, VehicleModelsFallBackToEntryZero) {
  Ref<Factory> factory = Factory::Instance();
  // The two vehicles differ in their view id: zero for plain, above zero for special. The view id
  // is the index into m_tanks.
  const int32_t plain = VehicleWithView([](int32_t v) { return v == 0; });
  const int32_t special = VehicleWithView([](int32_t v) { return v > 0; });
  auto parent = engine::GameObject::Create("Hangar");
  parent->transform().SetPosition(engine::Vector3(5, 0, 0));
  auto model = factory->InstanceTankView(special, Ref<engine::Transform>(parent->transform()));
  EXPECT_NE(model->gameObject().name(), "Mech(Clone)") << "the vehicle's own model";

  const size_t specialView =
      static_cast<size_t>(StaticDb::Instance().vehicle->at(special)->view_id->Value());
  // Checks for a model made from entry zero. The parent's position and the requested vehicle id
  // must still be right, so a fallback changes the looks but not the identity.
  auto tryWith = [&](int32_t vehicle) {
    auto m = factory->InstanceTankView(vehicle, Ref<engine::Transform>(parent->transform()));
    EXPECT_EQ(m->gameObject().name(), "Mech(Clone)") << vehicle;
    EXPECT_EQ(m->transform().parentRaw(), &parent->transform());
    EXPECT_EQ(m->transform().position(), engine::Vector3(5, 0, 0));
    EXPECT_EQ(m->VehicleId(), vehicle);
    return m;
  };
  tryWith(plain);
  factory->m_tanks[specialView].reset();
  tryWith(special);  // an empty entry
  // Shrinks the array so that specialView is the first index past its end. Since specialView is
  // above zero, entry zero survives the cut and can still serve as the fallback.
  factory->m_tanks.resize(specialView);
  tryWith(special);  // beyond the array
}

TEST_F(FactoryTest, TheModelWearsTheVehicleSkinOrTheErrorNamesIt) {
  const int32_t plain = VehicleWithView([](int32_t v) { return v == 0; });
  auto parent = engine::GameObject::Create("Hangar");
  auto model =
      Factory::Instance()->InstanceTankView(plain, Ref<engine::Transform>(parent->transform()));
  auto entry = VehicleDb::Instance()->GetVehicle(plain);
  ASSERT_TRUE(entry);
  // The expected texture is loaded by the path in the vehicle's database entry, so the check
  // follows the data and not a fixed file name.
  EXPECT_EQ(model->m_bodyRenderer->material()->GetTexture("_MainTex"),
            engine::Resources::Load<engine::Texture>(entry->texture));

  // Without entries there is no texture path to find. The second call still has to get through and
  // log the vehicle's id.
  VehicleDb::Instance()->db.clear();
  Factory::Instance()->InstanceTankView(plain, Ref<engine::Transform>(parent->transform()));
  EXPECT_TRUE(log.Contains("Cant find texture for vehicle skin:" + std::to_string(plain)));
}

TEST_F(FactoryTest, InteractorEffectsGetBothIdsOrNothing) {
  Ref<Factory> factory = Factory::Instance();
  auto avatar = engine::GameObject::Create("Avatar");
  avatar->transform().SetPosition(engine::Vector3(0, 0, 9));
  const int32_t interactor = static_cast<int32_t>(StaticDb::Instance().interactor->begin()->first);
  auto effect =
      factory->InstanceInteractor(interactor, 77, Ref<engine::Transform>(avatar->transform()));
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->InteractorId(), interactor);
  EXPECT_EQ(effect->InstanceId(), 77);
  EXPECT_EQ(effect->transform().parentRaw(), &avatar->transform());
  EXPECT_EQ(effect->transform().position(), engine::Vector3(0, 0, 9));
  // Out-of-range ids give an empty reference here, while InstanceBullet throws for the same kind
  // of mistake.
  EXPECT_FALSE(factory->InstanceInteractor(-1, 1, Ref<engine::Transform>(avatar->transform())));
  EXPECT_FALSE(factory->InstanceInteractor(static_cast<int32_t>(factory->m_interactors.size()), 1,
                                           Ref<engine::Transform>(avatar->transform())));
}

TEST_F(FactoryTest, WeaponLookupsByCatalogueIndex) {
  Ref<Factory> factory = Factory::Instance();
  const auto weapons = factory->GetAllWeapons();
  const int32_t size = static_cast<int32_t>(weapons.size());
  const int32_t weaponId = 14;
  EXPECT_EQ(factory->GetWeaponSprite(weaponId), weapons[weaponId].icon);
  EXPECT_EQ(factory->GetWeaponSpriteHd(weaponId), weapons[weaponId].iconHd);
  EXPECT_EQ(factory->GetWeaponInfoAsset(weaponId).controller, weapons[weaponId].controller);
  // Both ends just outside the catalogue. The sprite and template look-ups return empty, but
  // GetWeaponInfoAsset throws, as it has no empty value to hand back.
  for (int32_t bad : {-1, size}) {
    EXPECT_FALSE(factory->GetWeaponSprite(bad));
    EXPECT_FALSE(factory->GetWeaponSpriteHd(bad));
    EXPECT_FALSE(factory->GetWeapon(bad));
    EXPECT_THROW(factory->GetWeaponInfoAsset(bad), base::IndexOutOfRange);
  }

  // A controller template's fields are read without a live copy.
  Ref<Template> controller = factory->GetWeapon(weaponId);
  ASSERT_TRUE(controller);
  auto settings = controller->GetComponent<WeaponController>();
  ASSERT_TRUE(settings);
  // The template's settings have to agree with two sources: the slot type from the static database
  // and the filter type from the catalogue.
  EXPECT_EQ(settings->m_animationItemId,
            StaticDb::Instance().weapon->at(weaponId)->weapon_slot_type_id->Value());
  EXPECT_EQ(settings->m_weaponFilterType, weapons[weaponId].filterType);
  // Reading the settings must not have left a live controller in the scene.
  EXPECT_TRUE(engine::FindObjectsOfType<WeaponController>(true).empty());
}

TEST_F(FactoryTest, ALoadedSkinWritesItsMaterialIntoTheViewTemplate) {
  Ref<Factory> factory = Factory::Instance();
  auto skin = factory->GetWeaponSkin(85);
  ASSERT_TRUE(skin);
  ASSERT_TRUE(skin->overrideMaterial);
  // GetWeaponSkin has to come first: the material then sits in the template's own component, and
  // the copy made below takes it over from there.
  auto record = skin->viewPrefab->GetComponent<Core::Weapon::WeaponSkinInfoView>();
  EXPECT_EQ(record->m_material, skin->overrideMaterial);
  auto copy = engine::Instantiate<Core::Weapon::WeaponSkinInfoView>(skin->viewPrefab);
  EXPECT_EQ(copy->m_material, skin->overrideMaterial);
  EXPECT_EQ(factory->GetWeaponSkinIcon(85), skin->icon);
  EXPECT_FALSE(factory->GetWeaponSkin(12345));
  EXPECT_FALSE(factory->GetWeaponSkinIcon(12345));

  auto plain = factory->GetWeaponDefaultSkin(14);
  ASSERT_TRUE(plain);
  // The default skin carries -1 as its id, the same number GetWeaponName takes for a weapon
  // without a skin.
  EXPECT_EQ(plain->id, -1);
  EXPECT_FALSE(plain->overrideMaterial);
  EXPECT_EQ(factory->GetWeaponDefaultSkinIcon(14), plain->icon);
  EXPECT_EQ(factory->GetWeaponSkinsAll(14).size(), 6u);
  EXPECT_TRUE(factory->GetWeaponSkinsAll(12345).empty());
}

TEST_F(FactoryTest, TextsAndSmallLookups) {
  Ref<Factory> factory = Factory::Instance();
  auto& db = StaticDb::Instance();
  const std::string gun = db.weapon->at(14)->name->Value().ValueOrEmpty();
  // Without a skin the bold tag holds the weapon's name alone; with one, the separator stays
  // inside the tag and the skin's name follows it unformatted.
  EXPECT_EQ(factory->GetWeaponName(14, -1), "<b>" + gun + "</b>");
  EXPECT_EQ(factory->GetWeaponName(14, 85), "<b>" + gun + " | </b>USSR");
  // Skin 0 counts as an unknown skin, not as no skin, so it throws.
  EXPECT_THROW(factory->GetWeaponName(14, 0), base::KeyNotFound);
  EXPECT_THROW(factory->GetWeaponName(99999, -1), base::KeyNotFound);

  EXPECT_EQ(factory->GetPriceSprite(false), factory->m_priceSprites[0]);
  EXPECT_EQ(factory->GetPriceSprite(true), factory->m_priceSprites[1]);
  EXPECT_NE(factory->m_priceSprites[0], factory->m_priceSprites[1]);
  EXPECT_EQ(factory->GetGradeColor(1), factory->m_grades[1].m_color);
  for (int32_t bad : {-1, static_cast<int32_t>(factory->m_grades.size())})
    EXPECT_THROW(factory->GetGradeColor(bad), base::IndexOutOfRange) << bad;

  // Sprite and hands share one error text, as do the two box look-ups, so four failed calls leave
  // two pairs of equal lines. A failed look-up returns empty and doesn't throw.
  EXPECT_FALSE(factory->FindVehicleSprite(999));
  EXPECT_FALSE(factory->FindVehicleHands(999));
  EXPECT_FALSE(factory->FindBoxSprite(999));
  EXPECT_FALSE(factory->FindBoxOpenSprite(999));
  EXPECT_EQ(log.Messages(engine::LogType::Error),
            (std::vector<std::string>{"Invalid vehicle ID! - 999", "Invalid vehicle ID! - 999",
                                      "Invalid box ID! - 999", "Invalid box ID! - 999"}));
  EXPECT_TRUE(factory->FindVehicleHands(18));
  EXPECT_TRUE(factory->FindBoxOpenSprite(1));
  EXPECT_NE(factory->FindBoxSprite(1), factory->FindBoxOpenSprite(1));

  factory->m_bundleimages = {{7, factory->m_priceSprites[0]}};
  EXPECT_EQ(factory->GetBundleSprite(7), factory->m_priceSprites[0]);
  EXPECT_FALSE(factory->GetBundleSprite(8));
  // Two entries with one name and opposite flags, so the m_useCloud check tells which of them was
  // returned.
  factory->m_emoji = {{"smile", {}, true, false}, {"smile", {}, false, true}};
  ASSERT_NE(factory->FindEmoji("smile"), nullptr);
  EXPECT_TRUE(factory->FindEmoji("smile")->m_useCloud);
  EXPECT_EQ(factory->FindEmoji("cry"), nullptr);
}

TEST_F(FactoryTest, DumpPoolInfoCountsAndNamesViewlessCopies) {
  Ref<Factory> factory = Factory::Instance();
  // Appended at the end so that the indexes of the real bullets don't shift. The template can be
  // pooled but has no item view.
  factory->m_bullets.push_back(Template::Create(
      "Bare", [](engine::GameObject& root) { root.AddComponent<World::ObjectInPool>(); }));
  const int32_t bare = static_cast<int32_t>(factory->m_bullets.size()) - 1;
  factory->InstanceBullet(bare, engine::Vector3());
  const int32_t real = static_cast<int32_t>(StaticDb::Instance().bullet->begin()->first);
  factory->InstanceBullet(real, engine::Vector3());
  factory->DumpPoolInfo();
  // Both copies are counted, but only the bare one gets a line of its own, after the count.
  EXPECT_EQ(log.Messages(engine::LogType::Log),
            (std::vector<std::string>{"Count:2", "LevelObjects.ItemView = null OBJECT FOUND!"}));
}

}  // namespace
}  // namespace game_test
