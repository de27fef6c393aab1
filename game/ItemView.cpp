/*
 * Binds a scene view to a replicated item and turns the item's events into scene effects. AttachTo
 * serves for binding, swapping and releasing: it first undoes the old binding, then stores the new
 * item, runs the subclass hook, raises the event and subscribes last. OnDestroy goes through it
 * too, so the view's interactor handlers come off the item. Bullet casts run from the bullet's
 * slot id through the battle inventory to the weapon controller.
 */
#include "game/ItemView.h"

#include "game/Factory.h"
#include "game/GsInventory.h"
#include "game/InteractorView.h"
#include "game/TankView.h"
#include "game/WeaponController.h"

namespace LevelObjects {

ItemView::ItemView() : m_animController(base::New<Scripts::Core::AnimController>()) {}

ItemView::~ItemView() = default;

std::vector<engine::Ref<WeaponController>> ItemView::WeaponControllers() const {
  std::vector<engine::Ref<WeaponController>> out;
  base::Ptr<Core::Inventory::GsInventory> inventory = Inventory();
  if (!inventory) return out;
  const int32_t count = static_cast<int32_t>(inventory->Slots().size());
  out.resize(static_cast<size_t>(count));
  // Position in the result equals slot id, which relies on ids running from 0 to count - 1: three
  // slots are read as ids 0, 1 and 2.
  for (int32_t id = 0; id < count; ++id) {
    auto slot = std::dynamic_pointer_cast<Core::Inventory::GsInventorySlot>(
        inventory->GetSlot(id).shared());
    if (slot) out[static_cast<size_t>(id)] = slot->Controller();
  }
  return out;
}

base::Ptr<Core::Inventory::GsInventory> ItemView::Inventory() const {
  auto avatar = std::dynamic_pointer_cast<AvatarItem>(Item().shared());
  if (!avatar) return nullptr;
  return std::dynamic_pointer_cast<Core::Inventory::GsInventory>(avatar->Inventory().shared());
}

void ItemView::SetParachuteMode(bool enable) {
  if (base::Ptr<Core::IMovementController> movement = MovementCtrl())
    movement->SetParachuteMode(enable);
}

void ItemView::OnAddInteractor(::Item&, int32_t interactorId, int32_t instanceId) {
  Factory::Instance()->InstanceInteractor(interactorId, instanceId,
                                          engine::Ref<engine::Transform>(transform()));
}

void ItemView::OnRemoveInteractor(::Item&, int32_t instanceId) {
  engine::Transform& t = transform();
  // Matches are gathered first because destroying a child at once would shift the child indices
  // the loop is walking.
  std::vector<engine::GameObject*> matching;
  for (int i = 0; i < t.childCount(); ++i) {
    engine::GameObject& child = t.GetChild(i).gameObject();
    engine::Ref<InteractorView> interactor = child.GetComponent<InteractorView>();
    if (interactor && interactor->InstanceId() == instanceId) matching.push_back(&child);
  }
  for (engine::GameObject* child : matching) engine::Object::DestroyImmediate(child);
}

void ItemView::AttachTo(const base::Ptr<::Item>& item) {
  if (base::Ptr<::Item> old = Item()) {
    old->AddInteractor.Remove(m_addToken);
    old->RemoveInteractor.Remove(m_removeToken);
    m_addToken = 0;
    m_removeToken = 0;
    // The hook and the event run while Item() still returns the old item, so subclasses can
    // unsubscribe from it.
    OnDetachItem();
    onDetachItem.Raise();
  }
  if (!item) {
    SetItem(nullptr);
    return;
  }
  SetItem(item);
  OnAttachItem();
  onAttachItem.Raise();
  engine::Ref<ItemView> self(this);
  m_addToken = item->AddInteractor.Add(Life(), [self](::Item& it, int32_t interactor, int32_t id) {
    if (ItemView* view = self.get()) view->OnAddInteractor(it, interactor, id);
  });
  m_removeToken = item->RemoveInteractor.Add(Life(), [self](::Item& it, int32_t id) {
    if (ItemView* view = self.get()) view->OnRemoveInteractor(it, id);
  });
}

void ItemView::OnDestroy() {
  // OnEnd comes first, while the item is still attached.
  OnEnd();
  AttachTo(nullptr);
}

void ItemView::CastFromItsSlot(const base::Ptr<Items::Bullet>& bullet) {
  if (!bullet) return;
  const int32_t slotId = bullet->SlotId;
  const auto controllers = WeaponControllers();
  if (slotId < 0 || static_cast<size_t>(slotId) >= controllers.size()) return;
  WeaponController* controller = controllers[static_cast<size_t>(slotId)].get();
  if (!controller) return;
  const auto& record = bullet->DbRecord();
  // A bullet whose record id differs from the bullet id of the weapon now in the slot plays
  // nothing.
  if (!record || controller->WeaponRecord()->bullet_id->Value() != record->id->Value()) return;
  controller->OnCastBullet();
  AnimController()->OnBulletSpawn();
}

}  // namespace LevelObjects
