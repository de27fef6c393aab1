/*
 * Keeps each slot's weapon controller in step with the weapon the slot holds and the vehicle model
 * it hangs on. A value arriving through SetValue, or a model change through OnChangeItemView, can
 * lead to InstantiateController, which finds the owner's view through the item's user data, clones
 * the template and reports the slot id through the inventory's event. Listeners therefore run
 * after the new controller has been stored and initialised.
 */
#include "game/GsInventory.h"

#include "client/Item.h"
#include "engine/Template.h"
#include "game/Factory.h"
#include "game/ItemUserData.h"
#include "game/ItemView.h"
#include "game/TankView.h"
#include "game/WeaponController.h"

namespace Core::Inventory {

GsInventory::GsInventory(const base::Ptr<AvatarItem>& owner) : Items::Inventory(owner) {}

base::Ptr<MMO::Common::InventorySlot> GsInventory::CreateSlot(int32_t slotId) {
  return base::New<GsInventorySlot>(Self(), slotId);
}

void GsInventory::OnInstantiateController(int32_t slotId) {
  if (onInstantiateController.HasSubscribers()) onInstantiateController.Raise(slotId);
}

void GsInventory::OnChangeItemView() {
  // Slots() is ordered by id.
  for (const auto& [id, slot] : Slots())
    if (auto gs = base::As<GsInventorySlot>(slot)) gs->InstantiateController();
}

GsInventorySlot::GsInventorySlot(base::WPtr<MMO::Common::Inventory> owner, int32_t slotId)
    : Items::InventorySlot(std::move(owner), slotId) {}

// Goes from slot to inventory to avatar item to its user data; a missing link gives an empty
// reference, so callers test only the result.
engine::Ref<LevelObjects::ItemView> GsInventorySlot::OwnerItemView() const {
  auto inventory = base::As<Items::Inventory>(Owner().Obj());
  if (!inventory) return {};
  base::Ptr<AvatarItem> owner = inventory->Owner();
  if (!owner) return {};
  const ItemUserData* data = ItemUserData::From(owner->UserData());
  if (!data || !data->transform) return {};
  return data->transform->GetComponent<LevelObjects::ItemView>();
}

void GsInventorySlot::SetValue(base::Ptr<MMO::Common::ItemEquipmentSlotInfo> value) {
  Items::InventorySlot::SetValue(std::move(value));
  if (!Weapon()) {
    ClearController();
    return;
  }
  // A controller for weapon id 7 is kept when another weapon object with id 7 arrives, while id 8
  // rebuilds it.
  if (!m_controller || m_controller->Id() != Weapon()->Id()) {
    InstantiateController();
    return;
  }
  // The view or its model may be absent here; the rebind then goes ahead with an empty weapon
  // slot.
  engine::Ref<LevelObjects::ItemView> ownerView = OwnerItemView();
  engine::Ref<Core::Weapon::WeaponSlot> slot;
  if (ownerView && ownerView->View()) slot = ownerView->View()->GetWeaponSlot(SlotId());
  m_controller->RefrashInstance(Weapon(), slot, ownerView);
}

void GsInventorySlot::InstantiateController() {
  // Clearing comes before the checks, so a slot that fails one of them ends without a controller
  // instead of keeping the old weapon's.
  ClearController();
  engine::Ref<LevelObjects::ItemView> ownerView = OwnerItemView();
  if (!ownerView || !ownerView->View() || !Weapon()) return;
  engine::Ref<Core::Weapon::WeaponSlot> slot = ownerView->View()->GetWeaponSlot(SlotId());
  engine::Ref<engine::Template> controllerTemplate =
      LevelObjects::Factory::Instance()->GetWeapon(Weapon()->Id());
  if (!slot || !controllerTemplate) return;
  engine::Ref<engine::GameObject> copy =
      engine::Instantiate(controllerTemplate, engine::Ref<engine::Transform>(slot->transform()));
  copy->transform().SetLocalPosition(engine::Vector3::zero());
  copy->transform().SetLocalRotation(engine::Quaternion::identity());
  m_controller = copy->GetComponent<WeaponController>();
  if (!m_controller) return;
  m_controller->Init(Weapon(), slot, ownerView);
  m_controller->PlayPickupEffect();
  if (auto inventory = base::As<GsInventory>(Owner().Obj()))
    inventory->OnInstantiateController(SlotId());
}

void GsInventorySlot::ClearController() {
  if (m_controller) engine::Object::Destroy(m_controller->gameObject());
  m_controller.reset();
}

}  // namespace Core::Inventory
