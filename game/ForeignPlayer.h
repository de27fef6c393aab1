#pragma once
// The scene view of every avatar that is not the local player: other players (template
// "ForeignPlayer") and bots run by the server (template "AiForeignPlayer"). It builds the
// avatar's vehicle model from its properties, replays the server's movement through a remote
// movement controller, shows state changes, sounds and the animator, feeds a bot's controller,
// and drives a name plate for squad mates. Enemies farther than 150 units from the local player
// are out of view range: their moves are applied directly and most per-frame work stops.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Template.h"
#include "foundation/SoundLooper.h"
#include "game/ForeignMovement.h"
#include "game/IAiControll.h"
#include "game/IObjectLable.h"
#include "game/ItemView.h"

class WeaponController;

namespace LevelObjects {

class ForeignPlayer : public ItemView {
 public:
  using EItemStates = MMO::Common::EItemStates;

  BASE_DERIVED_MEMBERS(ForeignPlayer, ItemView)

  // Enemies farther than this from the local player are out of view range.
  static constexpr float kViewRange = 150.0f;

  ForeignPlayer();
  ~ForeignPlayer() override;

  // ---- Editor values ----
  engine::Ref<Utils::SoundLooper> m_moveSounds;
  // Given to the active weapon when it is equipped.
  engine::LayerMask m_weaponsRayMode;
  // The name plate's anchor and template (a plate component on its root).
  engine::Ref<engine::Transform> m_lableAnchore;
  engine::Ref<engine::Template> m_lablePref;
  engine::LayerMask m_lightMapMask;

  // ---- State ----
  // True after the first full property set.
  bool m_bInited = false;
  engine::Ref<IObjectLable> m_lable;
  float m_oldLightmapsUpdateTime = 0.0f;
  bool IsOutOfViewRange = false;
  // Set by the bot controller itself when it starts.
  engine::Ref<AI::IAiControll> AiControll;
  engine::Ref<WeaponController> ActiveWeapon;
  // A projectile of this avatar appeared: its weapon's cast effect.
  void OnCastBullet(const base::Ptr<Items::Bullet>& bullet) override;

  EItemStates State() const;
  void SetAiControll(const engine::Ref<AI::IAiControll>& controll) { AiControll = controll; }
  void AnimateShoot(const base::Ptr<Items::Bullet>&) {}
  const base::Ptr<Core::ForeignMovement>& Movement() const { return m_movement; }

  // ---- ItemView ----
  void OnEndGame() override;
  base::Ptr<Core::IMovementController> MovementCtrl() const override { return m_movement; }
  void OnAttachItem() override;
  void OnDetachItem() override;
  void OnStart() override;
  void OnEnd() override {}

 protected:
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

 private:
  void Item_SetProperty(::Item& item);
  void Item_PropertyChanged(::Item& item, const std::string& name,
                            const MMO::Common::PropertyValue& value);
  void Item_StateChanged(EItemStates newState, EItemStates oldState);
  void Item_Moved(::Item& item, const base::Ptr<MMO::Common::ItemMoved>& moved);
  void Item_Teleported(::Item& item);
  void Item_LookingTo(::Item& item, const engine::Vector3& point);
  void Item_VisibilityChanged(::Item& item, bool visible);
  void Item_OnShowEmoji(const base::NullableString& emoji);
  void Item_OnJump();
  // The avatar's active weapon slot changed: only when initialised and that slot is a battle
  // slot, the current weapon is unequipped and the slot's controller becomes the active one.
  void Item_ChangeActiveWeaponSlot(int32_t slotId);
  // Puts the active weapon on the model's active-weapon slot.
  void EquipActiveWeapon();
  // The frame's weapon steps: a weapon from "$wpn_atv", the animator's weapon state, and the
  // weapon put away while running.
  void UpdateActiveWeapon(bool running);
  // The lightmap of the ground below on the body, the hat and every slot's weapon view.
  void UpdateMaterial();
  // Makes the plate when the item is a member of the local account's squad.
  void MakeSquadPlate(::Item& item);
  // The model id: a bot draws one, a player has "vehicleId".
  std::optional<int32_t> ModelId(::Item& item) const;
  void ApplyState(EItemStates state);
  void UpdateHealth();
  void SetColliders(bool enabled);
  void StopMoveSound();
  void UpdateViewRange();

  base::Ptr<Core::ForeignMovement> m_movement;
  std::vector<std::function<void()>> m_unsubscribe;
};

}  // namespace LevelObjects
