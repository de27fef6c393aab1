#pragma once
// The row of pick-up offers of the battle screen: its buttons show, in order, the weapons lying
// in the level within the local player's reach; a press asks the battle server to pick the
// offered weapon up into the button's slot. The row leaves each button's slot as set in the
// scene. Main thread only.

#include <vector>

#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "staticdb/WeaponEnums.h"

namespace LevelObjects {
class Weapon;
}

namespace UI {

class ActivePickUpViewSlot : public engine::MonoBehaviour {
 public:
  using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

  BASE_DERIVED_MEMBERS(ActivePickUpViewSlot, engine::MonoBehaviour, m_slotId)

  // The offered weapon lying in the level.
  engine::Ref<LevelObjects::Weapon> m_weapon;
  engine::Ref<engine::Image> m_icon;
  // The slot the pick-up asks for.
  EWeaponSlotType m_slotId = EWeaponSlotType::AUTO1;

  // Shows the weapon: its HD sprite, or its normal one without an HD sprite.
  void Show(const engine::Ref<LevelObjects::Weapon>& weapon);
  // The button's handler: sends the pick-up request for the local player, without a callback.
  // Nothing without a local player, a battle client or an offered weapon item.
  void OnPressPickUp();
};

class ActivePickUpView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ActivePickUpView, engine::MonoBehaviour)

  std::vector<engine::Ref<ActivePickUpViewSlot>> m_slots;

 protected:
  void Update() override;
};

}  // namespace UI
