/*
 * Drives one slot button by polling the local player. Update deals with weapons on the ground
 * first, then finds the slot's controller and takes one of two paths: the empty path clears and
 * dims the button, the held path refreshes icon, text, fill and alpha. The last drawn instance id
 * and bullet counts are kept, so icon and text are redrawn on a change and not on each frame.
 * Drops and pick-ups are sent as requests to the battle server, while switching weapons goes
 * through the player's SetActiveWeapon.
 */
#include "hud/LocalPlayerWeaponSlot.h"

#include <string>

#include "client/BattleOperations.h"
#include "client/ClientInventory.h"
#include "client/NetGame.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "game/Game.h"
#include "game/GsInventory.h"
#include "game/Player.h"
#include "game/WeaponController.h"
#include "hud/ActivePickUpView.h"
#include "world/Weapon.h"

namespace UI {

namespace {

using EWeaponSlotType = LocalPlayerWeaponSlot::EWeaponSlotType;
using Core::Inventory::GsInventorySlot;

LevelObjects::Player* LocalPlayer() {
  if (!Core::Game::Exists()) return nullptr;
  auto game = Core::Game::Instance();
  return game->Rules ? game->Rules->LocalPlayer.get() : nullptr;
}

bool IsPrimary(int32_t slotType) {
  return slotType == static_cast<int32_t>(EWeaponSlotType::AUTO1) ||
         slotType == static_cast<int32_t>(EWeaponSlotType::AUTO2);
}

// Loaded plus stored rounds, so 0 loaded with 30 stored gives 30 and a weapon waiting for a reload
// does not count as empty. A controller without a base weapon gives 0 and is handled like an
// emptied one.
int32_t Bullets(const WeaponController& controller) {
  const auto& weapon = controller.BaseWeapon();
  return weapon ? weapon->CurrBulletsCount() + weapon->StorageBulletsCount() : 0;
}

WeaponController* ActiveController(const LevelObjects::Player& player) {
  return player.ActiveWeaponSlot ? player.ActiveWeaponSlot->Controller().get() : nullptr;
}

}  // namespace

void LocalPlayerWeaponSlot::Start() {
  if (m_pickupView) m_pickupView->SetActive(false);
}

bool LocalPlayerWeaponSlot::IsArmour() const {
  return m_weaponSlotType == EWeaponSlotType::ARMOR_HEAD ||
         m_weaponSlotType == EWeaponSlotType::ARMOR_BODY;
}

void LocalPlayerWeaponSlot::SetAlpha(float alpha) {
  if (m_canvasGroup) m_canvasGroup->SetAlpha(alpha);
}

// Matches on the controller's own slot type, whereas OnActivate and UpdatePickup ask the inventory
// for the slot whose id is the slot type.
WeaponController* LocalPlayerWeaponSlot::FindController(LevelObjects::Player& player) const {
  base::Ptr<Core::Inventory::GsInventory> inventory = player.Inventory();
  if (!inventory) return nullptr;
  for (const auto& [id, slot] : inventory->Slots()) {
    auto weaponSlot = base::As<GsInventorySlot>(slot);
    WeaponController* controller = weaponSlot ? weaponSlot->Controller().get() : nullptr;
    if (controller && controller->SlotType() == m_weaponSlotType) return controller;
  }
  return nullptr;
}

void LocalPlayerWeaponSlot::OnActivate() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  WeaponController* active = ActiveController(*player);
  // An active weapon that locks the slots blocks the whole button, including items that would fire
  // without a switch.
  if (player->IsValidActiveWeapon() && active && active->LockWeaponSlots()) return;
  base::Ptr<Core::Inventory::GsInventory> inventory = player->Inventory();
  if (!inventory) return;
  auto slot = base::As<GsInventorySlot>(inventory->GetSlot(static_cast<int32_t>(m_weaponSlotType)));
  if (!slot || !slot->Controller()) return;
  switch (slot->Controller()->SlotType()) {
    // An item fires without becoming the active weapon, so the weapon in hand stays selected.
    case EWeaponSlotType::ITEM:
      slot->Controller()->OneShoot();
      break;
    // A grenade has to become active before it fires. The controller is tested again because the
    // switch runs in between; Update later brings back the previous slot.
    case EWeaponSlotType::GRENADE:
      player->SetActiveWeapon(slot);
      if (slot->Controller()) slot->Controller()->OneShoot();
      break;
    default:
      player->SetActiveWeapon(slot);
      break;
  }
}

void LocalPlayerWeaponSlot::DropWeapon() {
  LevelObjects::Player* player = LocalPlayer();
  base::Ptr<NetGame> net = NetGame::Instance();
  if (!player || !net) return;
  if (WeaponController* controller = FindController(*player))
    ::Operations::Cl2Sv_DropWeapon::SendRequest(*net, controller->Id(),
                                                static_cast<int32_t>(m_weaponSlotType));
}

void LocalPlayerWeaponSlot::Update() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  UpdatePickup(*player);
  WeaponController* controller = FindController(*player);
  // DropWeapon looks the controller up itself, so this path sends a request for an emptied weapon
  // and nothing for a slot that has no controller.
  if (!controller || Bullets(*controller) == 0) {
    DropWeapon();
    SetAlpha(kDimmedAlpha);
    if (m_canvasGroup) m_canvasGroup->SetInteractable(false);
    if (m_icon) m_icon->gameObject().SetActive(false);
    if (m_icon_empty) m_icon_empty->gameObject().SetActive(true);
    if (m_bulletsCount) m_bulletsCount->SetText("");
    if (m_dropWeapon) m_dropWeapon->gameObject().SetActive(false);
    // Falls back just when the emptied weapon is the one in hand; a weapon active in another slot
    // is left alone.
    if (controller && player->PrewActiveWeaponSlot && ActiveController(*player) == controller)
      player->SetActiveWeapon(player->PrewActiveWeaponSlot);
    return;
  }
  // A different instance has entered the slot. Resetting both counts to kRefreshCount makes
  // UpdateBulletsLable see a change and write the text even if the new weapon has the same
  // ammunition as the old one.
  if (controller->InstanceId != m_currInstanceId) {
    m_oldBulletsCount = kRefreshCount;
    m_oldStorageBulletsCount = kRefreshCount;
    if (m_icon) {
      m_icon->SetSprite(controller->m_iconHD ? controller->m_iconHD : controller->m_icon);
      m_icon->gameObject().SetActive(true);
    }
    if (m_icon_empty) m_icon_empty->gameObject().SetActive(false);
    if (m_canvasGroup)
      m_canvasGroup->SetInteractable(controller->WeaponType() !=
                                     MMO::DbProxy::StaticData::EWeaponType::PASSIVE);
    SetAlpha(1.0f);
    if (m_dropWeapon) m_dropWeapon->gameObject().SetActive(true);
    // The old blink is stopped first, or two routines would write the alpha with different start
    // times. Update writes the same canvas group, so the last writer in a frame decides what is
    // seen.
    StopCoroutine(m_blink);
    m_blink = StartCoroutine(Blink());
    m_currInstanceId = controller->InstanceId;
  }
  SetAlpha(controller->IsCanFire() ? 1.0f : kDimmedAlpha);
  UpdateBulletsLable(*controller);
  const auto& weapon = controller->BaseWeapon();
  if (m_cooldown && weapon) {
    // Armour is left out because its fill shows wear, which UpdateBulletsLable writes on a change
    // of counts. For the others, a 2 s cooldown at progress 0.25 fills 0.75, and one of 0.5 s or
    // less fills nothing. The reload test comes second so that its fill replaces the cooldown's.
    if (!IsArmour())
      m_cooldown->SetFillAmount(
          weapon->Cooldown() > kShownCooldownSeconds ? 1.0f - weapon->CooldownProgress() : 0.0f);
    if (weapon->State() == MMO::Common::EWeaponState::RELOAD)
      m_cooldown->SetFillAmount(1.0f - weapon->ReloadProgress());
  }
  controller->IsEnable = m_isEnable;
  // Comes after the IsCanFire alpha so that a disabled slot stays dimmed even when its weapon
  // could fire.
  if (!m_isEnable) SetAlpha(kDimmedAlpha);
  // Return from a one-shot weapon: once it has fired and no longer locks the slots, the previous
  // slot becomes active again.
  if (ActiveController(*player) == controller && controller->m_oneShoot &&
      controller->ShootCount() > 0 && !controller->LockWeaponSlots())
    player->SetActiveWeapon(player->PrewActiveWeaponSlot);
}

void LocalPlayerWeaponSlot::UpdatePickup(LevelObjects::Player& player) {
  // All offers are hidden and then built again on each call, so a weapon that is no longer nearby
  // drops out by itself. During the pause after a request nothing is offered either.
  if (m_pickupView) m_pickupView->SetActive(false);
  for (const engine::Ref<ActivePickUpViewSlot>& button : m_groundSlots)
    if (button) button->gameObject().SetActive(false);
  if (engine::Time::time() - m_updatePickupDelayStart < kPickUpPauseSeconds) return;
  base::Ptr<Core::Inventory::GsInventory> inventory = player.Inventory();
  auto slot =
      inventory
          ? base::As<GsInventorySlot>(inventory->GetSlot(static_cast<int32_t>(m_weaponSlotType)))
          : nullptr;
  const int32_t ownType = static_cast<int32_t>(m_weaponSlotType);
  size_t next = 0;
  for (const engine::Ref<LevelObjects::ItemView>& bonus : player.ActivePickUpBonuses) {
    // There are at most as many offers as ground buttons. Reaching that number also ends the
    // search for a weapon to take at once.
    if (next >= m_groundSlots.size()) break;
    auto* lying = dynamic_cast<LevelObjects::Weapon*>(bonus.get());
    base::Ptr<StaticData::weapon> record = lying ? lying->Record() : nullptr;
    if (!record) continue;
    const int32_t type = record->weapon_slot_type_id->Value();
    // The two primary slots accept each other's weapons: one made for AUTO1 is also considered by
    // the AUTO2 button. Other types must match exactly.
    if (type != ownType && !(IsPrimary(type) && IsPrimary(ownType))) continue;
    // Taking at once needs an inventory slot to exist; without one the weapon is merely offered.
    if (slot) {
      WeaponController* held = slot->Controller().get();
      const bool take = !held || Bullets(*held) == 0 || held->Id() == kPlaceholderWeaponId ||
                        held->Id() == record->id->Value();
      base::Ptr<NetGame> net = NetGame::Instance();
      if (take && net && player.Item() && lying->Item()) {
        ::Operations::TryPickUp::SendRequest(*net, *player.Item(), *lying->Item(),
                                             static_cast<uint16_t>(m_weaponSlotType));
        // One request per call: the pause starts here and the remaining weapons wait until it is
        // over.
        m_updatePickupDelayStart = engine::Time::time();
        return;
      }
      // A weapon that qualifies for taking but could not be requested is skipped, not shown as a
      // choice.
      if (take) continue;
    }
    if (m_pickupView) m_pickupView->SetActive(true);
    if (const engine::Ref<ActivePickUpViewSlot>& button = m_groundSlots[next]) {
      button->m_slotId = m_weaponSlotType;
      button->Show(engine::Ref<LevelObjects::Weapon>(lying));
    }
    ++next;
  }
}

void LocalPlayerWeaponSlot::UpdateBulletsLable(WeaponController& controller) {
  const auto& weapon = controller.BaseWeapon();
  if (!weapon) return;
  const int32_t loaded = weapon->CurrBulletsCount();
  const int32_t stored = weapon->StorageBulletsCount();
  if (loaded == m_oldBulletsCount && stored == m_oldStorageBulletsCount) return;
  m_oldBulletsCount = loaded;
  m_oldStorageBulletsCount = stored;
  const base::Ptr<StaticData::weapon>& record = weapon->Record();
  // Armour wear: with a storage of 100 and 40 left the fill is 0.6. The test for a storage above 0
  // prevents a division by zero, and the step precedes the label test so that it works without a
  // label.
  if (IsArmour() && m_cooldown && record && record->bullets_storage->Value() > 0)
    m_cooldown->SetFillAmount(1.0f - static_cast<float>(stored) /
                                         static_cast<float>(record->bullets_storage->Value()));
  if (!m_bulletsCount) return;
  // A negative loaded count shows no text. A weapon holding one round at a time shows the sum, so
  // 1 loaded and 4 stored reads "5"; others read like "30/90".
  if (loaded < 0)
    m_bulletsCount->SetText("");
  else if (record && record->bullets_count->Value() == 1)
    m_bulletsCount->SetText(std::to_string(loaded + stored));
  else
    m_bulletsCount->SetText(std::to_string(loaded) + "/" + std::to_string(stored));
}

engine::Routine LocalPlayerWeaponSlot::Blink() {
  const float start = engine::Time::time();
  while (engine::Time::time() - start <= kBlinkSeconds) {
    // At speed 5 the alpha climbs from 0 to 1 in 0.2 s and falls back in another 0.2 s, about
    // seven and a half cycles in 3 s.
    SetAlpha(engine::Mathf::PingPong((engine::Time::time() - start) * kBlinkSpeed, 1.0f));
    co_await engine::NextFrame();
  }
  SetAlpha(1.0f);
}

}  // namespace UI
