#pragma once
// The battle inventory of an avatar: every equipment slot owns the scene-side weapon controller
// of its weapon, made from the controller template of the weapon's id under the vehicle model's
// weapon slot of that slot type.

#include <cstdint>

#include "base/Event.h"
#include "client/ClientInventory.h"
#include "engine/Object.h"

class WeaponController;

namespace LevelObjects {
class ItemView;
}

namespace Core::Inventory {

class GsInventory : public Items::Inventory {
 public:
  explicit GsInventory(const base::Ptr<AvatarItem>& owner);

  // Raised with the slot id whenever a slot has made a new weapon controller.
  base::Event<int32_t> onInstantiateController;

  base::Ptr<MMO::Common::InventorySlot> CreateSlot(int32_t slotId) override;
  void OnInstantiateController(int32_t slotId);
  // Rebuilds every slot's controller, in ascending slot id (after the vehicle model changed).
  void OnChangeItemView();
};

class GsInventorySlot : public Items::InventorySlot {
 public:
  GsInventorySlot(base::WPtr<MMO::Common::Inventory> owner, int32_t slotId);

  const engine::Ref<WeaponController>& Controller() const { return m_controller; }
  void SetController(engine::Ref<WeaponController> c) { m_controller = std::move(c); }

  // The item view on the scene object of the owner item's user data, or none.
  engine::Ref<LevelObjects::ItemView> OwnerItemView() const;

  // The base sets or clears the weapon; then no weapon clears the controller, a new weapon id
  // makes a new one and the same id rebinds the controller to the new weapon object.
  void SetValue(base::Ptr<MMO::Common::ItemEquipmentSlotInfo> value) override;
  // Replaces the controller by a new one from the weapon's controller template, when the owner
  // view has a vehicle model and the slot a weapon.
  void InstantiateController();
  // Destroys the controller's scene object and clears it.
  void ClearController();
  void OnChangeItemView() { InstantiateController(); }

 private:
  engine::Ref<WeaponController> m_controller;
};

}  // namespace Core::Inventory
