#pragma once
// One weapon slot button of the battle screen, for one slot type: the weapon's icon, ammunition
// text and cooldown, reload or armour-wear fill, a 3 s blink when a new weapon enters the slot,
// a drop request every frame while an emptied weapon is still held (falling back to the
// previous slot), the return from a one-shot weapon, and the offers of weapons lying nearby for
// this slot (an empty slot, the placeholder weapon or the same weapon picks up at once, at most
// once a second). Reads the local player every frame; nothing without one. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "staticdb/WeaponEnums.h"

class WeaponController;
namespace LevelObjects {
class Player;
}

namespace UI {

class ActivePickUpViewSlot;

class LocalPlayerWeaponSlot : public engine::MonoBehaviour {
 public:
  using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

  BASE_DERIVED_MEMBERS(LocalPlayerWeaponSlot, engine::MonoBehaviour, m_weaponSlotType,
                       m_oldBulletsCount, m_oldStorageBulletsCount, m_isEnable, m_currInstanceId,
                       m_updatePickupDelayStart)

  // Forces the ammunition text to be rebuilt.
  static constexpr int32_t kRefreshCount = -999;
  static constexpr float kPickUpPauseSeconds = 1.0f;
  static constexpr float kBlinkSeconds = 3.0f;
  static constexpr float kBlinkSpeed = 5.0f;
  static constexpr float kDimmedAlpha = 0.5f;
  // Shorter cooldowns show no fill.
  static constexpr float kShownCooldownSeconds = 0.5f;
  // The placeholder weapon a slot holds until a real one is picked up.
  static constexpr int32_t kPlaceholderWeaponId = 1;

  // ---- Set by the scene ----
  engine::Ref<engine::Text> m_bulletsCount;
  engine::Ref<engine::Image> m_icon;
  engine::Ref<engine::Image> m_icon_empty;
  engine::Ref<engine::Image> m_cooldown;
  engine::Ref<engine::CanvasGroup> m_canvasGroup;
  EWeaponSlotType m_weaponSlotType = EWeaponSlotType::AUTO1;
  engine::Ref<engine::Button> m_dropWeapon;
  engine::Ref<engine::GameObject> m_pickupView;
  std::vector<engine::Ref<ActivePickUpViewSlot>> m_groundSlots;

  // ---- State ----
  int32_t m_oldBulletsCount = kRefreshCount;
  int32_t m_oldStorageBulletsCount = kRefreshCount;
  bool m_isEnable = true;
  int32_t m_currInstanceId = -1;
  float m_updatePickupDelayStart = -1000.0f;

  // The slot button's handler.
  void OnActivate();
  // Asks the battle server to drop this slot's weapon; nothing without one.
  void DropWeapon();

 protected:
  void Start() override;
  void Update() override;

 private:
  // The local player's first weapon controller of this slot type; null without one.
  WeaponController* FindController(LevelObjects::Player& player) const;
  void UpdatePickup(LevelObjects::Player& player);
  void UpdateBulletsLable(WeaponController& controller);
  void SetAlpha(float alpha);
  bool IsArmour() const;
  engine::Routine Blink();

  engine::Coroutine m_blink;
};

}  // namespace UI
