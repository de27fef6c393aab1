/*
 * Tests weapon looks from the view up to the handle that holds their loaded assets. A builder sets
 * up a view with its renderers, templates made from it are instantiated, and Init() paints the
 * look's material onto the listed parts. Loading a catalogue entry resolves its names into a
 * handle. The last tests give such handles an owner asset and count its destructions, to pin down
 * when the owner is unloaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/testing/ManualLoop.h"
#include "staticdb/assets/BaseResource.h"
#include "staticdb/assets/WeaponSkinInfoView.h"
#include "staticdb/assets/WeaponSkinsDb.h"

namespace {

// Returns the base type, so the registration lambdas that call it yield a plain engine::Object
// pointer.
std::shared_ptr<engine::Object> NamedMaterial(const char* name) {
  return engine::Material::Create(name, "Standard");
}

using Core::Weapon::WeaponSkinInfoView;
using engine::GameObject;
using engine::Material;
using engine::Ref;
using engine::Resources;

class WeaponSkins : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
};

// A look's view: a root with the view, two skinned parts and a part that keeps its own material.
engine::Template::Builder ViewBuilder(std::string defaultMaterial) {
  // The name is captured by value because the builder runs after ViewBuilder has returned. The
  // materials it loads must therefore be registered before the template is built.
  return [defaultMaterial](GameObject& root) {
    auto view = root.AddComponent<WeaponSkinInfoView>();
    view->m_material = Resources::Load<Material>(defaultMaterial);
    for (const char* part : {"body", "magazine", "sight"}) {
      auto child = GameObject::Create(part);
      child->transform().SetParent(&root.transform(), false);
      auto r = child->AddComponent<engine::MeshRenderer>();
      r->SetSharedMaterial(Resources::Load<Material>("Materials/Plain"));
      // The sight is a child with a renderer like the others but is left out of the list, so a
      // test can tell the listed parts from all the children.
      if (std::string(part) != "sight") view->m_skinComponents.push_back(r);
    }
  };
}

TEST_F(WeaponSkins, InitPutsTheMaterialOnEveryRendererOfTheView) {
  Resources::Register("Materials/Plain", [] { return NamedMaterial("Plain"); });
  Resources::Register("Materials/Skins/101", [] { return NamedMaterial("Gold"); });
  auto tpl = engine::Template::Create("skin_101", ViewBuilder("Materials/Skins/101"));

  auto view = engine::Instantiate<WeaponSkinInfoView>(tpl);
  ASSERT_TRUE(view);
  // The builder does not set the field of view, so this is the component's default.
  EXPECT_EQ(view->m_cameraFov, 30.0f);
  auto gold = Resources::Load<Material>("Materials/Skins/101");
  ASSERT_EQ(view->m_skinComponents.size(), 2u);
  // Instantiating alone leaves the parts with the material the builder gave them; only Init()
  // changes it.
  EXPECT_EQ(view->m_skinComponents[0]->sharedMaterial()->name(), "Plain");

  view->Init();
  for (const auto& r : view->m_skinComponents) EXPECT_EQ(r->sharedMaterial().get(), gold.get());
  // The sight is reached through the hierarchy, since the view's list does not contain it.
  auto sight = view->transform().Find("sight")->gameObject().GetComponent<engine::Renderer>();
  EXPECT_EQ(sight->sharedMaterial()->name(), "Plain");

  // A renderer that has gone is passed over.
  engine::Object::DestroyImmediate(&view->m_skinComponents[0]->gameObject());
  // The remaining part still has the gold material, so changing to the plain one shows that Init()
  // got past the dead first entry and painted the second.
  view->m_material = Resources::Load<Material>("Materials/Plain");
  view->Init();
  EXPECT_EQ(view->m_skinComponents[1]->sharedMaterial()->name(), "Plain");
}

// An entry stores the view and the material as names and the icon as an object. Load() looks up
// the two names and passes the icon on, so the same sprite is expected in the handle.
TEST_F(WeaponSkins, LoadingALookMakesANewHandleWithItsTemplateAndMaterial) {
  Resources::Register("Materials/Plain", [] { return NamedMaterial("Plain"); });
  Resources::Register("Materials/Skins/101", [] { return NamedMaterial("Gold"); });
  Resources::Register("Weapons/Skins/101",
                      [] { return engine::Template::Make("skin_101", ViewBuilder("")); });
  Resources::Register("Icons/Skins/101", [] {
    return engine::Sprite::Create({}, engine::Rect(0, 0, 32, 32), engine::Vector2());
  });

  WeaponSkinsDb::WeaponSkinInfoAsset look;
  look.id = 101;
  look.viewPrefab = "Weapons/Skins/101";
  look.overrideMaterial = "Materials/Skins/101";
  look.icon = Resources::Load<engine::Sprite>("Icons/Skins/101");

  base::Ptr<WeaponSkinInfo> info = look.Load();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, 101);
  ASSERT_TRUE(info->viewPrefab);
  EXPECT_EQ(info->viewPrefab->name(), "skin_101");
  ASSERT_TRUE(info->overrideMaterial);
  EXPECT_EQ(info->overrideMaterial->name(), "Gold");
  EXPECT_EQ(info->icon.get(), look.icon.get());
  // A handle made by Load() has no owner, and this is why UnLoad() and Dispose() further down
  // leave the shared assets alive for the other handle.
  EXPECT_FALSE(info->m_resourceOwner);

  // Every load is a new handle on the same shared assets.
  base::Ptr<WeaponSkinInfo> other = look.Load();
  EXPECT_NE(other.get(), info.get());
  EXPECT_EQ(other->viewPrefab.get(), info->viewPrefab.get());

  // The template makes views of the look.
  auto view = engine::Instantiate<WeaponSkinInfoView>(info->viewPrefab);
  ASSERT_TRUE(view);
  // Instantiating adds "(Clone)" to the template's name.
  EXPECT_EQ(view->gameObject().name(), "skin_101(Clone)");

  // Releasing the handle releases nothing: there is no owner.
  info->UnLoad();
  info->Dispose();
  info.reset();
  EXPECT_TRUE(other->viewPrefab);
  EXPECT_TRUE(other->overrideMaterial);

  // A name that finds nothing leaves none.
  look.overrideMaterial = "Materials/Skins/none";
  base::Ptr<WeaponSkinInfo> plain = look.Load();
  EXPECT_FALSE(plain->overrideMaterial);
  EXPECT_TRUE(plain->viewPrefab);
  look.viewPrefab = "";
  EXPECT_FALSE(look.Load()->viewPrefab);
}

// An asset that counts its destructions. The counter is static because it has to be read after the
// object is gone.
struct OwnedAsset : engine::ScriptableObject {
  BASE_DERIVED_MEMBERS(OwnedAsset, engine::ScriptableObject)
  static inline int destroyed = 0;

 protected:
  void OnDestroy() override { ++destroyed; }
};

// Clears the counter for each test, as a static keeps its value from one test to the next. The
// loop member is constructed before the constructor body registers the asset.
class ResourceHandle : public ::testing::Test {
 protected:
  ResourceHandle() {
    OwnedAsset::destroyed = 0;
    Resources::RegisterAsset<OwnedAsset>("Owned");
  }
  engine::testing::ManualLoop loop;
};

// The handle unloads its owner on the first Dispose(), which turns the test's own Ref false as
// well. Later calls find nothing left to unload, so the count stays at 1.
TEST_F(ResourceHandle, DisposeUnloadsTheOwnerOnceHoweverOftenItIsCalled) {
  auto owner = Resources::Load<OwnedAsset>("Owned");
  auto handle = std::make_unique<WeaponSkinInfo>();
  handle->SetOwner(owner);
  handle->Dispose();
  EXPECT_FALSE(owner);
  EXPECT_EQ(OwnedAsset::destroyed, 1);
  handle->Dispose();
  EXPECT_EQ(OwnedAsset::destroyed, 1);

  // The asset loaded afresh is not the handle's: neither Dispose nor finalisation touch it.
  auto fresh = Resources::Load<OwnedAsset>("Owned");
  handle->Dispose();
  handle.reset();
  EXPECT_TRUE(fresh);
  EXPECT_EQ(OwnedAsset::destroyed, 1);
}

// The inner scope ends the handle's life without a Dispose() call, so the destructor has to unload
// the owner. The check inside the scope shows that SetOwner alone destroys nothing.
TEST_F(ResourceHandle, FinalisationUnloadsAnOwnerThatWasNotDisposed) {
  auto owner = Resources::Load<OwnedAsset>("Owned");
  {
    BaseResource handle;
    handle.SetOwner(owner);
    EXPECT_TRUE(owner);
  }
  EXPECT_FALSE(owner);
  EXPECT_EQ(OwnedAsset::destroyed, 1);

  // Without an owner there is nothing to unload.
  BaseResource none;
  // The count is still the 1 from the handle above; this call must not add to it.
  none.Dispose();
  EXPECT_EQ(OwnedAsset::destroyed, 1);
}

}  // namespace
