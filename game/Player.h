#pragma once
// The scene view of the local player's avatar (template "Player_Module"). Every frame it turns
// the on-screen controls and the key axes into movement, rotation, look and jump requests of its
// movement controller, which sends them to the battle server at limited rates and moves the
// player's character; it applies the avatar's replicated properties (vehicle model, team, speed,
// damage multiplier, health) and its state changes (alive, dead, hidden), and drives the
// animator and the sounds. The server decides positions, hits and deaths.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Event.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "foundation/SoundLooper.h"
#include "game/GsInventory.h"
#include "game/ItemView.h"
#include "game/PlayerMovement.h"

class Camera3d;

namespace LevelObjects {

class Player : public ItemView {
 public:
  using EItemStates = MMO::Common::EItemStates;

  BASE_DERIVED_MEMBERS(Player, ItemView)

  Player();
  ~Player() override;

  // ---- Editor values ----
  // Culling mask the battle camera takes.
  engine::LayerMask m_cameraCullMode;
  // Layers of the aiming ray; also given to a weapon when it is equipped.
  engine::LayerMask m_weaponsRayMode;
  engine::Ref<Utils::SoundLooper> m_painSounds;
  engine::Ref<Utils::SoundLooper> m_jumpSounds;
  // Carries the active weapon.
  engine::Ref<engine::Transform> m_activeWeaponJoint;
  // The camera's parent; takes the recoil.
  engine::Ref<engine::Transform> m_cameraPivot;
  // Layers of the lightmap probe ray.
  engine::LayerMask mask;
  // The active weapon changed.
  base::Event<> onChangeActiveWeapon;
  engine::Ref<engine::AudioSource> m_soundWalk;
  engine::Ref<engine::AudioSource> m_soundRun;
  engine::Ref<engine::AudioSource> m_soundFromAnimation;

  // ---- State ----
  float m_oldPainSountTime = 0.0f;
  bool m_autoAttackEnable = true;
  engine::Vector3 m_defaultActiveWeaponOffset = engine::Vector3(0.081f, -0.025f, 0.125f);
  float m_oldLightmapsUpdateTime = 0.0f;
  // Aiming wanted (toggled by the HUD).
  bool InAim = false;
  // Dropped weapons within pick-up reach.
  std::vector<engine::Ref<ItemView>> ActivePickUpBonuses;
  base::Ptr<Core::Inventory::GsInventorySlot> ActiveWeaponSlot;
  base::Ptr<Core::Inventory::GsInventorySlot> PrewActiveWeaponSlot;
  // The engine camera the local player looks through.
  static engine::Ref<engine::Camera> ActiveCamera;
  // The local player's battle camera.
  static engine::Ref<::Camera3d> ActiveCamera3D;
  // Health fraction, hp / hp.max.
  float HpProgress = 0.0f;

  // The item's state (Idle without an item).
  EItemStates State() const;
  // There is an active slot whose controller exists, has a weapon view and is not empty.
  bool IsValidActiveWeapon() const;
  static float Lerp(float min, float max, float progress) { return (max - min) * progress + min; }

  // ---- ItemView ----
  void OnEndGame() override;
  base::Ptr<Core::IMovementController> MovementCtrl() const override { return m_movement; }
  void OnAttachItem() override;
  void OnDetachItem() override;
  void OnStart() override;

  const base::Ptr<Core::PlayerMovement>& Movement() const { return m_movement; }

  // ---- Handlers and other operations ----
  void OnInstantiateController(int32_t slotId);
  // Toggles InAim; true.
  bool OnChangeViewMode();
  void OnEnterToPickUpArea(const engine::Ref<ItemView>& weapon);
  void OnExitFromPickUpArea(const engine::Ref<ItemView>& weapon);
  // Each source plays when asked and not yet playing, and pauses when not asked.
  void PlayWalkSound(bool walk, bool run);
  // Destroys the current vehicle model and makes the model of `vehicleId` in its place.
  void ChangeView(int32_t vehicleId);
  // Makes `slot`'s weapon the active one; false for a slot without a weapon. The server hears
  // of it only when the active slot changes.
  bool SetActiveWeapon(const base::Ptr<Core::Inventory::GsInventorySlot>& slot);
  // Activates the battle slot of that id when its weapon has bullets.
  bool TryActivateSlot(int32_t slotId);
  void OnCastBullet(const base::Ptr<Items::Bullet>& bullet) override;
  // The battle camera on this object, or none.
  const engine::Ref<::Camera3d>& Camera3d() const { return m_camera; }

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

 private:
  void Item_SetProperty(::Item& item);
  void Item_PropertyChanged(::Item& item, const std::string& name,
                            const MMO::Common::PropertyValue& value);
  void Item_StateChanged(EItemStates newState, EItemStates oldState);
  void Item_Teleported(::Item& item);
  void OnEquipInited();
  // The vehicle of that id: the model and the move speed from the vehicle row's speed.
  void ApplyVehicle(int32_t vehicleId);
  void ApplyTeam(const MMO::Common::PropertyValue& value);
  void UpdateHealth();
  void ApplyState(EItemStates state);
  void SetColliders(bool enabled);
  void StopMoveSounds();
  // The active weapon's frame: fallback, sprint view, aim and fire.
  void UpdateWeaponFallback();
  void UpdateSprint(bool sprint);
  void UpdateFire(float attack, bool sprint);
  void ApplyRecoil();
  // The lightmap of the ground below on the body and the active weapon's view.
  void UpdateMaterial();
  WeaponController* ActiveController() const;

  base::Ptr<Core::PlayerMovement> m_movement;
  engine::Ref<::Camera3d> m_camera;
  std::vector<std::function<void()>> m_unsubscribe;
  // The inventory whose controller event the view follows, with its token.
  base::WPtr<Core::Inventory::GsInventory> m_followedInventory;
  base::Event<int32_t>::Token m_instantiateToken = 0;
};

}  // namespace LevelObjects
