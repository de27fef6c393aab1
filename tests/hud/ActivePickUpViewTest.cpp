// The row of pick-up offers over the local player's weapons in reach.

#include "hud/ActivePickUpView.h"

#include <gtest/gtest.h>

#include "tests/hud/HudPlayerFixture.h"
#include "world/Weapon.h"

namespace {

using engine::GameObject;
using engine::Ref;
using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

// Checks how a row of offer buttons follows the local player's list of weapons in reach, which it
// reads again on each frame. Buttons are filled from the front of the list in order, spare buttons
// are hidden, and a button's own slot id stays as configured. The tests change the list, run one
// frame and look at the buttons.
class ActivePickUpViewTest : public hud_test::HudPlayerFixture {
 protected:
  ActivePickUpViewTest() {
    row = GameObject::Create("PickUps")->AddComponent<UI::ActivePickUpView>();
    for (EWeaponSlotType slot : {EWeaponSlotType::AUTO2, EWeaponSlotType::GRENADE}) {
      auto button = GameObject::Create("Offer")->AddComponent<UI::ActivePickUpViewSlot>();
      button->m_icon = button->gameObject().AddComponent<engine::Image>();
      button->m_slotId = slot;
      row->m_slots.push_back(button);
    }
  }
  Ref<LevelObjects::Weapon> Lying(const char* name) {
    return GameObject::Create(name)->AddComponent<LevelObjects::Weapon>();
  }
  bool Shown(size_t i) const { return row->m_slots[i]->gameObject().activeSelf(); }

  Ref<UI::ActivePickUpView> row;
};

TEST_F(ActivePickUpViewTest, ButtonsTakeTheWeaponsInReachInOrderAndKeepTheirSlots) {
  auto first = Lying("First");
  auto second = Lying("Second");
  auto third = Lying("Third");
  // Three weapons for two buttons: the third has no button and must not disturb the first two.
  player->ActivePickUpBonuses = {first, second, third};
  loop.Frame();
  ASSERT_TRUE(Shown(0) && Shown(1));
  EXPECT_EQ(row->m_slots[0]->m_weapon, first);
  EXPECT_EQ(row->m_slots[1]->m_weapon, second);
  EXPECT_EQ(row->m_slots[0]->m_slotId, EWeaponSlotType::AUTO2);
  EXPECT_EQ(row->m_slots[1]->m_slotId, EWeaponSlotType::GRENADE);

  player->ActivePickUpBonuses = {third};
  loop.Frame();
  EXPECT_TRUE(Shown(0));
  // The list shrank from the front, so the first button is rebound from `first` to `third` instead
  // of keeping its old weapon.
  EXPECT_EQ(row->m_slots[0]->m_weapon, third);
  EXPECT_FALSE(Shown(1));

  player->ActivePickUpBonuses.clear();
  loop.Frame();
  EXPECT_FALSE(Shown(0));

  // Without a local player the row stays as it is.
  player->ActivePickUpBonuses = {first};
  rules->LocalPlayer.reset();
  // The first button is hidden and the list holds a weapon, so a refresh in this frame would show
  // it.
  loop.Frame();
  EXPECT_FALSE(Shown(0));
}

}  // namespace
