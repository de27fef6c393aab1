// The vehicle model's hats and masks, body hiding, and the animator driver.

#include <gtest/gtest.h>

#include "game/AnimController.h"
#include "game/TankView.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using LevelObjects::Factory;
using LevelObjects::TankView;
using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

// Builds a real model from the content's vehicle with view 0. The tests rely on its default hats:
// index 0 is a hat and index 1 a mask.
class TankViewTest : public BattleViewsTest {
 protected:
  TankViewTest() {
    auto root = engine::GameObject::Create("Hangar");
    model =
        Factory::Instance()->InstanceTankView(VehicleWithView([](int32_t v) { return v == 0; }),
                                              engine::Ref<engine::Transform>(root->transform()));
    // The content's mech wears hat 36 and mask 35 by default.
    defaultHat = model->m_defaultHats.at(0);
    defaultMask = model->m_defaultHats.at(1);
  }

  // Reads the hat's own switch, not that of its parents, so a hidden parent does not make a hat
  // count as hidden.
  bool Shown(const engine::Ref<HatView>& hat) const { return hat->gameObject().activeSelf(); }

  engine::Ref<TankView> model;
  engine::Ref<HatView> defaultHat;
  engine::Ref<HatView> defaultMask;
};

TEST_F(TankViewTest, HatsAndMasksReplaceOnlyTheirOwnKind) {
  ASSERT_TRUE(defaultHat->m_isHat);
  ASSERT_TRUE(defaultMask->m_isMask);
  auto head = model->GetWeaponSlot(SlotType::ARMOR_HEAD);
  ASSERT_TRUE(head);
  // A plain child of the head slot plays the armour worn there, so the test can see what a hat
  // does to the slot's contents.
  auto armour = engine::GameObject::Create("HeadArmour");
  armour->transform().SetParent(&head->transform(), false);

  // A hat takes over the head slot, so the default hat and the armour go off while the default
  // mask stays on.
  model->SetHat(41);  // a hat
  ASSERT_TRUE(model->Hat());
  EXPECT_TRUE(model->Hat()->m_isHat);
  EXPECT_EQ(model->Hat()->transform().parentRaw(), &head->transform());
  EXPECT_FALSE(armour->activeSelf()) << "what the head slot held is switched off";
  EXPECT_FALSE(Shown(defaultHat));
  EXPECT_TRUE(Shown(defaultMask));
  EXPECT_TRUE(model->IsOwerrideVisual(SlotType::ARMOR_HEAD));
  EXPECT_FALSE(model->IsOwerrideVisual(SlotType::AUTO1));

  engine::Ref<HatView> firstHat = model->Hat();
  // Changing kind reverses the rule: the default hat returns, the default mask goes off, and the
  // head slot is no longer overridden.
  model->SetHat(37);  // a mask
  // Destruction takes effect at the end of the frame; without this frame the old reference would
  // still be valid.
  loop.Frame();
  EXPECT_FALSE(firstHat) << "the previous hat is destroyed";
  EXPECT_TRUE(model->Hat()->m_isMask);
  EXPECT_TRUE(Shown(defaultHat));
  EXPECT_FALSE(Shown(defaultMask));
  EXPECT_FALSE(model->IsOwerrideVisual(SlotType::ARMOR_HEAD));
  EXPECT_EQ(model->ActiveHatId(), 37);
}

TEST_F(TankViewTest, SetHatIdsAtTheEdges) {
  // Valid indices end at count - 1, so count is the first id outside the table and the edge worth
  // testing.
  const int32_t count = static_cast<int32_t>(Factory::Instance()->m_hats.size());
  struct Case {
    int32_t id;
    int32_t activeHatId;  // after the call
    bool hatWorn;
  };
  const Case cases[] = {
      {0, 0, false},          // removes
      {-3, -3, false},        // removes too, keeping the id
      {count, 41, true},      // ignored: the id stays
      {count + 5, 41, true},  // ignored
      {63, 63, true},         // an empty entry: the id is kept, nothing else changes
  };
  for (const Case& c : cases) {
    // Each case starts from a worn hat 41, so an ignored id is visible as 41 remaining and a
    // removal as no hat.
    model->SetHat(41);
    model->SetHat(c.id);
    loop.Frame();
    EXPECT_EQ(model->ActiveHatId(), c.activeHatId) << c.id;
    EXPECT_EQ(static_cast<bool>(model->Hat()), c.hatWorn) << c.id;
    // Without a worn hat both defaults must be back, whichever of the two had been replaced.
    if (!c.hatWorn) {
      EXPECT_TRUE(Shown(defaultHat)) << c.id;
      EXPECT_TRUE(Shown(defaultMask)) << c.id;
    }
  }
}

TEST_F(TankViewTest, HidingTheBodyMovesItsPartsAndHidesEveryHat) {
  // Wearing a mask first leaves the default hat visible, so hiding has both a worn and a default
  // piece to switch off.
  model->SetHat(37);
  model->HideBody(true);
  EXPECT_EQ(model->m_body->gameObject().layer(), 9);
  EXPECT_EQ(model->GetWeaponSlot(SlotType::AUTO1)->gameObject().layer(), 9);
  EXPECT_FALSE(Shown(defaultHat));
  EXPECT_FALSE(Shown(model->Hat()));
  // A hidden model is not drawn, and an animator that culls would stop moving its bones;
  // AlwaysAnimate keeps the attach points following the animation.
  EXPECT_EQ(model->m_animator->cullingMode(), engine::AnimatorCullingMode::AlwaysAnimate);

  model->HideBody(false);
  EXPECT_EQ(model->m_body->gameObject().layer(), 30);
  // The attach point is checked instead of the slot, so the layer change must reach the objects
  // below the slot as well.
  EXPECT_EQ(model->GetWeaponSlot(SlotType::AUTO1)->m_attachPoints[0]->gameObject().layer(), 30);
  EXPECT_TRUE(Shown(model->Hat()));
  EXPECT_TRUE(Shown(defaultHat));
  EXPECT_FALSE(Shown(defaultMask)) << "the mask rule applies again";
}

TEST_F(TankViewTest, TheAnimatorDriverWritesTheModelsParameters) {
  auto root = engine::GameObject::Create("Avatar");
  auto view = root->AddComponent<LevelObjects::ItemView>();
  auto driver = view->AnimController();
  driver->Init(view);
  // The driver may be used before a model is set, so it has to tolerate a missing animator.
  driver->UpdateSpeed(1, 0.5f, 0.25f);  // no model yet: nothing to write, nothing breaks
  view->SetView(model);
  engine::Animator& animator = *model->m_animator;
  loop.Frame();

  driver->UpdateSpeed(0.8f, 0.5f, -0.5f);
  driver->SetFire(true);
  driver->SetReload(true);
  driver->SetFly(true);
  driver->SetGrounded(false);
  driver->SetItemId(4);
  driver->OnBulletSpawn();
  EXPECT_EQ(animator.GetFloat("Speed_f"), 0.8f);
  EXPECT_EQ(animator.GetFloat("MoveDirX"), 0.5f);
  EXPECT_EQ(animator.GetFloat("MoveDirY"), -0.5f);
  EXPECT_TRUE(animator.GetBool("Shoot_b"));
  EXPECT_TRUE(animator.GetBool("Reload_b"));
  EXPECT_TRUE(animator.GetBool("Fly_b"));
  EXPECT_FALSE(animator.GetBool("Grounded_b"));
  EXPECT_EQ(animator.GetInteger("WeaponType_int"), 4);
  EXPECT_TRUE(animator.IsTriggerSet("BulletSpawn"));

  driver->SetDead(true);
  EXPECT_TRUE(animator.GetBool("Death"));
  // At weight 0 layer 1 no longer blends over the base layer, so it cannot cover the death
  // animation.
  EXPECT_EQ(animator.GetLayerWeight(1), 0.0f);
  driver->SetDead(false);
  EXPECT_FALSE(animator.GetBool("Death"));
  EXPECT_EQ(animator.GetLayerWeight(1), 1.0f);
  // Shoot_b was set before the death. Reviving resets the parameters and only then restores the
  // layer weight, which is why the weight is 1 while the flag is gone.
  EXPECT_FALSE(animator.GetBool("Shoot_b")) << "reviving put the animator back first";

  model->gameObject().SetActive(false);
  driver->UpdateSpeed(0.1f, 0, 0);
  // The result is neither the earlier 0.8 nor the 0.1 just passed: the call on the switched-off
  // model left no trace.
  EXPECT_EQ(animator.GetFloat("Speed_f"), 0.0f) << "an inactive model is not written";
}

}  // namespace
}  // namespace game_test
