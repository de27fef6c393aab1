// A weapon slot button over the local player's real inventory slot and weapon controller.

#include "hud/LocalPlayerWeaponSlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/ClientInventory.h"
#include "engine/Time.h"
#include "game/GsInventory.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"
#include "tests/hud/HudPlayerFixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using EWeaponSlotType = UI::LocalPlayerWeaponSlot::EWeaponSlotType;
using MMO::Common::EWeaponState;

// Returns the first weapon row whose bullet exists in the bullet table, skipping `other`. Nesting
// the call, AnyWeaponId(AnyWeaponId()), yields a second row that differs from the first. Without a
// match it records a failure and returns 0, and the calling test runs on.
int32_t AnyWeaponId(int32_t other = -1) {
  for (const auto& [id, row] : *StaticDb::Instance().weapon)
    if (StaticDb::Instance().bullet->ContainsKey(row->bullet_id->Value()) &&
        static_cast<int32_t>(id) != other)
      return static_cast<int32_t>(id);
  ADD_FAILURE() << "no weapon row with a bullet";
  return 0;
}

class LocalPlayerWeaponSlotTest : public hud_test::HudPlayerFixture {
 protected:
  LocalPlayerWeaponSlotTest() { localItem->InitEquip(*net, {}); }

  // The player's controller in slot `type`, its weapon of that slot type with a clip of `clip`
  // and a store of `storage`, holding `loaded` and `stored` bullets.
  // Weapons of one row share its record: two slot types need two rows (`weaponId`).
  Ref<WeaponController> Hold(EWeaponSlotType type, int32_t clip, int32_t storage, int32_t loaded,
                             int32_t stored, int32_t weaponId = AnyWeaponId()) {
    auto weapon = std::make_shared<Weapon::BaseWeapon>(
        weaponId, localItem, -1, 0, base::New<MMO::Common::ItemEquipmentSlotUpgrades>());
    // The writes go to the record that weapons of one row share, so a later Hold with the same
    // `weaponId` overwrites the slot type, clip and store of an earlier weapon.
    weapon->Record()->weapon_slot_type_id->SetValue(static_cast<int32_t>(type));
    weapon->Record()->weapon_type_id->SetValue(1);
    weapon->Record()->bullets_count->SetValue(clip);
    weapon->Record()->bullets_storage->SetValue(storage);
    weapon->Record()->cooldown->SetValue(0.25f);
    weapon->ChangeState(EWeaponState::IDLE, loaded, stored);
    auto inventory = player->Inventory();
    const auto slotId = static_cast<int32_t>(type);
    // Comes before GetSlot so that there is a slot to fetch. The result is ignored, since a slot
    // that is already there serves as well.
    inventory->TryAddSlot(slotId);
    auto slot = base::As<Core::Inventory::GsInventorySlot>(inventory->GetSlot(slotId));
    auto controller = GameObject::Create("Weapon")->AddComponent<WeaponController>();
    controller->Init(weapon, {}, Ref<LevelObjects::ItemView>(player.get()));
    // Only the controller is put into the slot here; the fall-back test adds SetWeapon itself
    // before it switches the active weapon.
    slot->SetController(controller);
    return controller;
  }

  // The canvas group sits on the button's root and the label and images on children, so hiding an
  // image does not switch off the button that is being tested.
  Ref<UI::LocalPlayerWeaponSlot> Button(EWeaponSlotType type) {
    auto root = GameObject::Create("Slot");
    auto slot = root->AddComponent<UI::LocalPlayerWeaponSlot>();
    slot->m_weaponSlotType = type;
    slot->m_canvasGroup = root->AddComponent<engine::CanvasGroup>();
    auto child = [&](const char* name) {
      auto go = GameObject::Create(name);
      go->transform().SetParent(&root->transform(), false);
      return go;
    };
    slot->m_bulletsCount = child("Bullets")->AddComponent<engine::Text>();
    slot->m_icon = child("Icon")->AddComponent<engine::Image>();
    slot->m_icon_empty = child("Empty")->AddComponent<engine::Image>();
    slot->m_cooldown = child("Cooldown")->AddComponent<engine::Image>();
    return slot;
  }
};

TEST_F(LocalPlayerWeaponSlotTest, AmmunitionFormsAndArmourWear) {
  struct Case {
    EWeaponSlotType type;
    int32_t clip, storage, loaded, stored;
    const char* text;
    float fill;  // negative: not checked
  };
  // The pistol with a clip of 1 shows one total, 1 + 2 = 3, and the rifle shows loaded/stored.
  // Melee with -1 loaded shows nothing, whatever is stored. Body armour also fills the cooldown
  // image by its wear: 40 of 100 left gives 1 - 0.4 = 0.6.
  const Case cases[] = {
      {EWeaponSlotType::PISTOL, 1, 10, 1, 2, "3", -1.0f},
      {EWeaponSlotType::AUTO1, 30, 90, 12, 60, "12/60", -1.0f},
      {EWeaponSlotType::MELEE, 0, 0, -1, 5, "", -1.0f},
      {EWeaponSlotType::ARMOR_BODY, 100, 100, 0, 40, "0/40", 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto controller = Hold(c.type, c.clip, c.storage, c.loaded, c.stored);
    auto slot = Button(c.type);
    // A placeholder the first frame has to replace, even where the result is an empty text as for
    // melee.
    slot->m_bulletsCount->SetText("editor");
    loop.Frame();
    EXPECT_EQ(slot->m_bulletsCount->text(), c.text);
    EXPECT_TRUE(slot->m_icon->gameObject().activeSelf());
    EXPECT_FALSE(slot->m_icon_empty->gameObject().activeSelf());
    EXPECT_EQ(slot->m_currInstanceId, controller->InstanceId);
    if (c.fill >= 0.0f) {
      EXPECT_NEAR(slot->m_cooldown->fillAmount(), c.fill, 1e-6f);
    }
    // Rebuilt only when a count changes.
    slot->m_bulletsCount->SetText("kept");
    loop.Frame();
    EXPECT_EQ(slot->m_bulletsCount->text(), "kept");
    engine::Object::Destroy(slot->gameObject());
    // Emptied before the next case, which puts the same weapon row into another slot type.
    player->Inventory()->ClearSlot(static_cast<int32_t>(c.type));
    loop.Frame();
  }
}

TEST_F(LocalPlayerWeaponSlotTest, AnEmptySlotIsGreyedAndANewWeaponBlinksForThreeSeconds) {
  auto slot = Button(EWeaponSlotType::AUTO1);
  loop.Frame();  // nothing in the slot
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), 0.5f);
  EXPECT_FALSE(slot->m_canvasGroup->interactable());
  EXPECT_FALSE(slot->m_icon->gameObject().activeSelf());
  EXPECT_TRUE(slot->m_icon_empty->gameObject().activeSelf());

  auto weapon = Hold(EWeaponSlotType::AUTO1, 30, 90, 30, 0);
  // The three seconds are measured from just before the frame in which the button first sees the
  // weapon.
  const float start = engine::Time::time();
  loop.Frame();
  EXPECT_TRUE(slot->m_canvasGroup->interactable());
  bool dimmed = false;
  bool bright = false;
  // Gathers the extremes over many frames, because the alpha of a single frame depends on the
  // phase of the blink. Stopping at 2.9 s keeps nearly all of the sampling within the three
  // seconds.
  while (engine::Time::time() - start < 2.9f) {
    loop.Frame();
    const float alpha = slot->m_canvasGroup->alpha();
    dimmed = dimmed || alpha < 0.2f;
    bright = bright || alpha > 0.8f;
  }
  EXPECT_TRUE(dimmed && bright);
  // At least 3.2 s after the start, so the blink has ended and alpha rests at 1.
  loop.RunFor(0.3f);
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), 1.0f);

  // The slot still holds its controller; 0 loaded and 0 stored are enough to make the button look
  // like that of an empty slot.
  weapon->BaseWeapon()->ChangeState(EWeaponState::IDLE, 0, 0);  // emptied while held
  loop.Frame();
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), 0.5f);
  EXPECT_EQ(slot->m_bulletsCount->text(), "");
  EXPECT_TRUE(slot->m_icon_empty->gameObject().activeSelf());

  slot->m_isEnable = false;
  // Rounds are given back first, so that an empty weapon cannot be what clears IsEnable; the
  // button's own m_isEnable has to be the cause.
  weapon->BaseWeapon()->ChangeState(EWeaponState::IDLE, 5, 0);
  loop.Frame();
  EXPECT_FALSE(weapon->IsEnable);
}

TEST_F(LocalPlayerWeaponSlotTest, CanFireAlphaAndTheFallBackOfAnEmptiedActiveWeapon) {
  // Both weapons are held at once and each writes its slot type to its row's record, hence two
  // different rows.
  auto pistol = Hold(EWeaponSlotType::PISTOL, 8, 16, 8, 16, AnyWeaponId(AnyWeaponId()));
  auto rifle = Hold(EWeaponSlotType::AUTO1, 30, 90, 30, 90);
  rifle->WeaponRecord()->is_reload_per_bullet->SetValue(0);
  auto inventory = player->Inventory();
  auto slotOf = [&](EWeaponSlotType type) {
    return base::As<Core::Inventory::GsInventorySlot>(
        inventory->GetSlot(static_cast<int32_t>(type)));
  };
  slotOf(EWeaponSlotType::PISTOL)->SetWeapon(pistol->BaseWeapon());
  slotOf(EWeaponSlotType::AUTO1)->SetWeapon(rifle->BaseWeapon());
  // The order matters: switching from the pistol to the rifle is what makes the pistol slot the
  // previous one, to which the fall-back returns.
  ASSERT_TRUE(player->SetActiveWeapon(slotOf(EWeaponSlotType::PISTOL)));
  ASSERT_TRUE(player->SetActiveWeapon(slotOf(EWeaponSlotType::AUTO1)));
  ASSERT_EQ(player->PrewActiveWeaponSlot, slotOf(EWeaponSlotType::PISTOL));
  auto slot = Button(EWeaponSlotType::AUTO1);
  loop.Frame();
  // The blink drives alpha by itself, so it has to be over before alpha can tell whether the
  // weapon can fire.
  loop.RunFor(UI::LocalPlayerWeaponSlot::kBlinkSeconds + 0.2f);  // past the blink
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), 1.0f);

  // Reloading a whole clip: the weapon cannot fire, the button is dimmed until it can again.
  rifle->BaseWeapon()->ChangeState(EWeaponState::RELOAD, 0, 90);
  loop.Frame();
  EXPECT_FALSE(rifle->IsCanFire());
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), UI::LocalPlayerWeaponSlot::kDimmedAlpha);
  rifle->BaseWeapon()->ChangeState(EWeaponState::IDLE, 30, 60);
  loop.Frame();
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), 1.0f);
  EXPECT_EQ(player->ActiveWeaponSlot, slotOf(EWeaponSlotType::AUTO1));

  // Emptied while active: back to the previous slot's weapon.
  rifle->BaseWeapon()->ChangeState(EWeaponState::IDLE, 0, 0);
  // During the reload the clip was 0 as well, but 90 stored rounds kept the rifle active. With
  // both counts at 0, the button's frame makes the player change slots.
  loop.Frame();
  EXPECT_EQ(player->ActiveWeaponSlot, slotOf(EWeaponSlotType::PISTOL));
  EXPECT_EQ(player->ActiveWeaponSlot->Controller(), pistol);
  EXPECT_FLOAT_EQ(slot->m_canvasGroup->alpha(), UI::LocalPlayerWeaponSlot::kDimmedAlpha);
}

}  // namespace
