#pragma once
// The base of every scene component that shows a replicated item of a match (the local player,
// other players and bots, projectiles, weapons lying in the level). It binds the view to its
// item, gives the subclasses their hooks in a fixed order, makes and removes the interactor
// effects the server attaches to the item, and carries what movement and weapons share.

#include <cstdint>
#include <vector>

#include "base/Event.h"
#include "base/Ptr.h"
#include "client/Item.h"
#include "engine/Rigidbody.h"
#include "game/AnimController.h"
#include "game/IMovementController.h"

class WeaponController;

namespace Core::Inventory {
class GsInventory;
}

namespace LevelObjects {

class TankView;

class ItemView : public Items::ItemView {
 public:
  BASE_DERIVED_MEMBERS(ItemView, Items::ItemView)

  // Makes the animator driver.
  ItemView();
  ~ItemView() override;

  base::Event<> onAttachItem;
  base::Event<> onDetachItem;
  // Raised just before the vehicle model is destroyed to make way for another one, so that
  // what hangs on the model can leave it first.
  base::Event<> onReleaseModel;

  const engine::Ref<TankView>& View() const { return m_view; }
  void SetView(engine::Ref<TankView> view) { m_view = std::move(view); }

  // Extra height of a teleport target.
  float FlyHeigth() const { return m_flyHeigth; }
  void SetFlyHeigth(float v) { m_flyHeigth = v; }
  // The avatar's damage multiplier.
  float DamageMult() const { return m_damageMult; }
  void SetDamageMult(float v) { m_damageMult = v; }
  // The avatar's move speed used by the motion model.
  float MoveSpeed() const { return m_moveSpeed; }
  void SetMoveSpeed(float v) { m_moveSpeed = v; }

  // Seconds between the release of the view and its destruction or return to its pool.
  virtual float DestroyDelay() const { return 0.0f; }
  virtual base::Ptr<Scripts::Core::AnimController> AnimController() const {
    return m_animController;
  }
  virtual base::Ptr<Core::IMovementController> MovementCtrl() const { return nullptr; }
  // Entry i: the weapon controller of the inventory slot with id i, or none (one entry per
  // slot; none without a battle inventory).
  virtual std::vector<engine::Ref<WeaponController>> WeaponControllers() const;
  // The item's inventory when it is a battle inventory, else none.
  virtual base::Ptr<Core::Inventory::GsInventory> Inventory() const;
  virtual void SetParachuteMode(bool enable);
  virtual void HideFromRadar(bool hide) { (void)hide; }
  virtual void OnCastBullet(const base::Ptr<Items::Bullet>& bullet) { (void)bullet; }
  // The item's AddInteractor: the factory makes the effect as a child of this view.
  virtual void OnAddInteractor(::Item& item, int32_t interactorId, int32_t instanceId);
  // The item's RemoveInteractor: every direct child carrying an interactor view with that
  // instance id is destroyed at once.
  virtual void OnRemoveInteractor(::Item& item, int32_t instanceId);
  virtual void OnAttachItem() {}
  virtual void OnDetachItem() {}
  virtual void OnCollision(const engine::Collision& collision) { (void)collision; }
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnEnd() {}

  // Detaches the current item (its interactor handlers, OnDetachItem, onDetachItem), then
  // attaches `item` (OnAttachItem, onAttachItem, its interactor handlers); none only detaches.
  void AttachTo(const base::Ptr<::Item>& item);

 protected:
  void Start() override { OnStart(); }
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override { OnCollision(collision); }
  // A bullet cast from one of this avatar's slots: the slot's controller, when it fires that
  // bullet's kind, plays the cast, and the animator the bullet's spawn. A slot id outside the
  // controllers is no controller.
  void CastFromItsSlot(const base::Ptr<Items::Bullet>& bullet);

  engine::Ref<TankView> m_view;
  base::Ptr<Scripts::Core::AnimController> m_animController;

 private:
  float m_flyHeigth = 0.0f;
  float m_damageMult = 0.0f;
  float m_moveSpeed = 0.0f;
  base::Event<::Item&, int32_t, int32_t>::Token m_addToken = 0;
  base::Event<::Item&, int32_t>::Token m_removeToken = 0;
};

}  // namespace LevelObjects
