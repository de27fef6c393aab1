/*
 * Checks how materials store their properties, how assets are loaded by path, and how renderers
 * share or copy materials. Objects are made through Create and handed on as Ref, which does not
 * keep its target alive: when the target is destroyed, the Ref tests false. The material, resource
 * and renderer tests each rely on this to show who owns what. Renderer tests put shared materials
 * into slots first and then read them back, because reading through material() or materials() can
 * replace a slot's content with a private copy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Ref;
using engine::Resources;

class RenderingData : public ::testing::Test {
 protected:
  // Just the test that destroys a renderer steps a frame; the others work without one.
  engine::testing::ManualLoop loop;
};

TEST_F(RenderingData, MaterialRecordsEveryPropertyAndReadsUnsetOnesAsZero) {
  auto texture = engine::Texture2D::Create("body", 64, 32);
  auto m = Material::Create("Body", "Mobile/Diffuse");
  EXPECT_EQ(m->name(), "Body");
  EXPECT_EQ(m->shaderName(), "Mobile/Diffuse");
  EXPECT_FALSE(m->HasProperty("_Color"));
  // Reading an unset property gives the type's default value, so HasProperty is the way to tell
  // unset from zero.
  EXPECT_EQ(m->color(), Color());
  EXPECT_EQ(m->GetFloat("_Glossiness"), 0.0f);
  EXPECT_FALSE(m->mainTexture());

  // The calls without a property name write to fixed ones: the color to _Color and the main
  // texture to _MainTex, as the reads below show.
  m->SetColor(Color::red());
  m->SetFloat("_Glossiness", 0.5f);
  m->SetInt("_Mode", 3);
  m->SetVector("_Offset", engine::Vector4(1, 2, 3, 4));
  m->SetMainTexture(Ref<engine::Texture>(texture.get()));
  // A null texture still counts as set: _Mask is reported by HasProperty and listed among the
  // texture names.
  m->SetTexture("_Mask", Ref<engine::Texture>());
  m->EnableKeyword("VIEWER_MODE_ON");
  m->EnableKeyword("FOG");
  m->DisableKeyword("FOG");
  // Disabling a keyword that was never enabled does nothing and leaves no entry in the keyword
  // list.
  m->DisableKeyword("NEVER_ON");
  m->SetRenderQueue(3000);

  EXPECT_EQ(m->GetColor("_Color"), Color::red());
  EXPECT_EQ(m->GetFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(m->GetInt("_Mode"), 3);
  EXPECT_EQ(m->GetVector("_Offset"), engine::Vector4(1, 2, 3, 4));
  EXPECT_EQ(m->mainTexture().get(), texture.get());
  EXPECT_TRUE(m->HasProperty("_Mask"));
  // The expected order fits both the order of setting and the alphabet, so this check does not
  // tell which one the list follows.
  EXPECT_EQ(m->GetTexturePropertyNames(), (std::vector<std::string>{"_MainTex", "_Mask"}));
  EXPECT_TRUE(m->IsKeywordEnabled("VIEWER_MODE_ON"));
  EXPECT_FALSE(m->IsKeywordEnabled("FOG"));
  EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"VIEWER_MODE_ON"}));
  EXPECT_EQ(m->renderQueue(), 3000);

  // A copy has every value and changes on its own from then on.
  auto copy = Material::Copy(*m);
  EXPECT_EQ(copy->name(), "Body");
  EXPECT_EQ(copy->GetColor("_Color"), Color::red());
  EXPECT_EQ(copy->mainTexture().get(), texture.get());
  EXPECT_TRUE(copy->IsKeywordEnabled("VIEWER_MODE_ON"));
  copy->DisableKeyword("VIEWER_MODE_ON");
  copy->SetFloat("_Glossiness", 1.0f);
  EXPECT_TRUE(m->IsKeywordEnabled("VIEWER_MODE_ON"));
  EXPECT_EQ(m->GetFloat("_Glossiness"), 0.5f);

  // Textures are referenced, not owned.
  texture.reset();
  // The material's Ref turns null with the texture instead of dangling.
  EXPECT_FALSE(m->mainTexture());
}

TEST_F(RenderingData, AssetsFromResourcePathsAreNamedAndSized) {
  Resources::Register("Vehicles/Skins/tank",
                      [] { return engine::Texture2D::Create("", 512, 256); });
  Resources::Register("Icons/gun", [] {
    return engine::Sprite::Create({}, engine::Rect(0, 0, 128, 64), engine::Vector2(0.5f, 0.5f));
  });
  Resources::Register("Materials/Gold", [] {
    auto m = Material::Create("Gold", "Standard");
    m->SetFloat("_Metal", 1);
    return m;
  });

  // Backslashes in the path count as slashes, so this finds the asset registered above, and its
  // name is the last part of the path.
  auto texture = Resources::Load<engine::Texture2D>("Vehicles\\Skins\\tank");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "tank");
  EXPECT_EQ(texture->width(), 512);
  EXPECT_EQ(texture->height(), 256);
  // A load may ask for a base type of the asset; a type that does not match gives null, not an
  // exception.
  EXPECT_TRUE(Resources::Load<engine::Texture>("Vehicles/Skins/tank"));
  EXPECT_FALSE(Resources::Load<engine::Sprite>("Vehicles/Skins/tank"));  // not a sprite

  auto sprite = Resources::Load<engine::Sprite>("Icons/gun");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->name(), "gun");
  EXPECT_EQ(sprite->rect().width, 128.0f);
  EXPECT_EQ(sprite->rect().height, 64.0f);
  EXPECT_EQ(sprite->pivot(), engine::Vector2(0.5f, 0.5f));
  EXPECT_FALSE(sprite->texture());

  auto gold = Resources::Load<Material>("Materials/Gold");
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->GetFloat("_Metal"), 1.0f);
  // Unloading destroys the asset and so clears the Ref, but the registration stays: the next load
  // delivers a usable material again.
  Resources::UnloadAsset(gold);
  EXPECT_FALSE(gold);
  auto again = Resources::Load<Material>("Materials/Gold");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetFloat("_Metal"), 1.0f);

  auto cut = engine::Sprite::Create(texture, engine::Rect(0, 0, 16, 16), engine::Vector2(0, 1));
  EXPECT_EQ(cut->texture().get(), texture.get());
  // The sprite refers to its texture without owning it, so unloading the texture leaves the sprite
  // alive with a null texture.
  Resources::UnloadAsset(texture);
  EXPECT_FALSE(cut->texture());

  // Bad sizes are refused at creation: a negative width here, and a zero as the last argument of
  // the sprite below.
  EXPECT_THROW(engine::Texture2D::Create("bad", -1, 4), base::ArgumentOutOfRange);
  EXPECT_THROW(engine::Sprite::Create({}, engine::Rect(), engine::Vector2(), 0.0f),
               base::ArgumentError);
}

TEST_F(RenderingData, RendererMakesItsOwnInstanceOfASharedMaterialOnce) {
  auto shared = Material::Create("Skin", "Standard");
  shared->SetColor(Color::white());
  auto a = engine::GameObject::Create("a")->AddComponent<engine::MeshRenderer>();
  auto b = engine::GameObject::Create("b")->AddComponent<engine::SkinnedMeshRenderer>();
  Ref<Material> sharedRef(shared.get());

  EXPECT_FALSE(a->sharedMaterial());
  EXPECT_FALSE(a->material());  // no slot: nothing to copy
  a->SetSharedMaterial(sharedRef);
  b->SetSharedMaterial(sharedRef);

  // The first read copies the shared material, adds " (Instance)" to its name and puts the copy in
  // the slot. From then on sharedMaterial() returns the copy as well.
  Ref<Material> own = a->material();
  ASSERT_TRUE(own);
  EXPECT_NE(own.get(), shared.get());
  EXPECT_EQ(own->name(), "Skin (Instance)");
  EXPECT_EQ(own->color(), Color::white());
  EXPECT_EQ(a->material().get(), own.get());  // the same instance on later reads
  EXPECT_EQ(a->sharedMaterial().get(), own.get());
  // Changing the copy must not reach the shared material, which b still uses.
  own->SetColor(Color::red());
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_EQ(b->sharedMaterial().get(), shared.get());

  // A material set as the renderer's own is used as it is.
  b->SetMaterial(sharedRef);
  // After SetMaterial the read makes no copy, unlike after SetSharedMaterial, so the pointer is
  // still the shared one.
  EXPECT_EQ(b->material().get(), shared.get());

  // The instance lives as long as its renderer.
  engine::Object::DestroyImmediate(&a->gameObject());
  loop.Frame();
  // The copy went with a, whereas b's material is still held by the local handle.
  EXPECT_FALSE(own);
  EXPECT_TRUE(b->material());
}

TEST_F(RenderingData, RendererSlotsKeepTheirOrder) {
  auto first = Material::Create("First", "Standard");
  auto second = Material::Create("Second", "Standard");
  auto r = engine::GameObject::Create("r")->AddComponent<engine::MeshRenderer>();
  EXPECT_TRUE(r->enabled());
  r->SetEnabled(false);
  EXPECT_FALSE(r->enabled());

  r->SetSharedMaterials({Ref<Material>(first.get()), Ref<Material>(second.get())});
  auto shared = r->sharedMaterials();
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[1].get(), second.get());
  // Reading all materials makes a copy for each slot, in slot order, and leaves the copies in the
  // slots.
  auto own = r->materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0]->name(), "First (Instance)");
  EXPECT_EQ(own[1]->name(), "Second (Instance)");

  r->SetSharedMaterial(Ref<Material>(second.get()));  // the first slot only
  shared = r->sharedMaterials();
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0].get(), second.get());
  // Slot 1 still holds the copy made by materials(), not the original Second.
  EXPECT_EQ(shared[1].get(), own[1].get());

  r->SetMaterials({});
  EXPECT_TRUE(r->sharedMaterials().empty());
  // With no slots left, the single read gives null.
  EXPECT_FALSE(r->sharedMaterial());
}

}  // namespace
