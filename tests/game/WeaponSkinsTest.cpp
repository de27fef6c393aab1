// The first-person view's looks: a weapon skin goes onto the view's renderers of the same object
// names as the skin's renderers, with the viewer keyword off; the hands wear the vehicle's
// hands texture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "game/Factory.h"
#include "game/WeaponFPSView.h"
#include "staticdb/assets/VehicleDb.h"
#include "staticdb/assets/WeaponSkinInfoView.h"
#include "staticdb/assets/WeaponSkinsDb.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

class WeaponSkinsTest : public BattleViewsTest {
 protected:
  // A renderer named `name` under the view, wearing its own material with the viewer keyword on.
  engine::Ref<engine::Renderer> Part(engine::GameObject& root, const std::string& name) {
    auto child = engine::GameObject::Create(name);
    child->transform().SetParent(&root.transform(), false);
    auto renderer = child->AddComponent<engine::MeshRenderer>();
    // The "Plain " prefix with the object's own name lets a later check tell an untouched renderer
    // from one that took the skin's material.
    auto material = engine::Material::Create("Plain " + name, "Mobile/Diffuse");
    material->EnableKeyword("VIEWER_MODE_ON");
    materials.push_back(material);
    renderer->SetSharedMaterial(engine::Ref<engine::Material>(material.get()));
    return renderer;
  }
  // Holds the shared pointers for the life of the test, since each renderer is handed only a
  // reference built from the raw pointer.
  std::vector<std::shared_ptr<engine::Material>> materials;
};

TEST_F(WeaponSkinsTest, ASkinGoesOntoTheFirstRendererOfEachSkinPartsName) {
  // Takes the first positive id in the catalogue, because the view is expected to ignore zero and
  // negative ids.
  int32_t skinId = -1;
  for (const auto& weapon : WeaponSkinsDb::Instance()->db)
    for (const auto& skin : weapon.skins)
      if (skinId < 0 && skin.id > 0) skinId = skin.id;
  ASSERT_GT(skinId, 0) << "no weapon skin in the catalogue";
  const auto skin = LevelObjects::Factory::Instance()->GetWeaponSkin(skinId);
  ASSERT_TRUE(skin && skin->viewPrefab);
  auto skinView = skin->viewPrefab->GetComponent<Core::Weapon::WeaponSkinInfoView>();
  ASSERT_TRUE(skinView && skinView->m_material);
  // The names come from the skin's own renderers, so the test follows whatever skin the catalogue
  // offers first.
  std::vector<std::string> skinParts;
  for (const auto& renderer : skinView->m_skinComponents)
    skinParts.push_back(renderer->gameObject().name());
  ASSERT_FALSE(skinParts.empty());

  auto root = engine::GameObject::Create("FpsView");
  auto view = root->AddComponent<WeaponFPSView>();
  // The skin's parts in reverse order, each twice, and a part the skin does not name.
  std::vector<engine::Ref<engine::Renderer>> firsts, seconds;
  // Reverse order makes matching by position fail. For skin parts A and B, m_view becomes other,
  // B, A, A, B: the first B and A must take the skin, and the later A and B must not.
  for (auto it = skinParts.rbegin(); it != skinParts.rend(); ++it)
    firsts.push_back(Part(*root, *it));
  for (const auto& name : skinParts) seconds.push_back(Part(*root, name));
  const auto other = Part(*root, "unnamed by the skin");
  view->m_view = {other};
  view->m_view.insert(view->m_view.end(), firsts.begin(), firsts.end());
  view->m_view.insert(view->m_view.end(), seconds.begin(), seconds.end());

  // Runs before the real skin is set, while every renderer still has the keyword that Part turned
  // on, so a change made by an ignored id would show here.
  for (int32_t ignored : {0, -3}) {
    view->SetWeaponSkinId(ignored);
    for (const auto& renderer : view->m_view)
      EXPECT_TRUE(renderer->sharedMaterial()->IsKeywordEnabled("VIEWER_MODE_ON")) << ignored;
  }

  view->SetWeaponSkinId(skinId);
  const std::string skinName = skinView->m_material->name();
  for (const auto& renderer : firsts) {
    SCOPED_TRACE(renderer->gameObject().name());
    ASSERT_TRUE(renderer->sharedMaterial());
    // A search from position 0 can match only at the start, so this is a prefix check: the worn
    // material may have text after the skin material's name.
    EXPECT_EQ(renderer->sharedMaterial()->name().rfind(skinName, 0), 0u);
    EXPECT_FALSE(renderer->sharedMaterial()->IsKeywordEnabled("VIEWER_MODE_ON"));
  }
  // The duplicates keep both name and keyword, which shows that a skin part is used up by its
  // first match in m_view.
  for (const auto& renderer : seconds) {
    SCOPED_TRACE(renderer->gameObject().name());
    EXPECT_EQ(renderer->sharedMaterial()->name(), "Plain " + renderer->gameObject().name());
    EXPECT_TRUE(renderer->sharedMaterial()->IsKeywordEnabled("VIEWER_MODE_ON"));
  }
  EXPECT_EQ(other->sharedMaterial()->name(), "Plain unnamed by the skin");
}

TEST_F(WeaponSkinsTest, TheHandsWearTheVehiclesHandsTexture) {
  auto root = engine::GameObject::Create("FpsView");
  auto view = root->AddComponent<WeaponFPSView>();
  view->m_hands = Part(*root, "Hands");
  ASSERT_FALSE(VehicleDb::Instance()->db.empty());
  // Counts the entries really compared, so a catalogue without hands textures cannot pass by
  // skipping the whole loop.
  int checked = 0;
  for (const auto& entry : VehicleDb::Instance()->db) {
    if (entry.textureHands.empty()) continue;
    ++checked;
    SCOPED_TRACE(entry.id);
    // The same view is used for every entry, so each call must replace whatever texture the
    // previous vehicle left on the hands.
    view->SetHandsSkinId(entry.id);
    const auto expected = engine::Resources::Load<engine::Texture>(entry.textureHands);
    ASSERT_TRUE(expected);
    EXPECT_EQ(view->m_hands->material()->GetTexture("_MainTex"), expected);
  }
  EXPECT_GT(checked, 1) << "vehicles with hands textures";
}

}  // namespace
}  // namespace game_test
