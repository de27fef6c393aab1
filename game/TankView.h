#pragma once
// The visible body of an avatar (a mech or a tank), on every vehicle model template: it names
// the parts the game needs (body, animator, weapon slots, aim bones, body parts, default hats,
// effect and foot bones), puts hats and masks on the head slot and hides or shows the body.

#include <cstdint>
#include <vector>

#include "engine/Animator.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "game/HatView.h"
#include "game/WeaponSlot.h"

namespace LevelObjects {

class TankView : public engine::MonoBehaviour {
 public:
  using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

  BASE_DERIVED_MEMBERS(TankView, engine::MonoBehaviour)

  engine::Ref<engine::Transform> m_body;
  engine::Ref<engine::Renderer> m_bodyRenderer;
  engine::Ref<engine::Animator> m_animator;
  std::vector<engine::Ref<Core::Weapon::WeaponSlot>> m_weaponSlots;
  // Turned up and down with the look direction; the first is a bot turret's turret.
  std::vector<engine::Ref<engine::Transform>> m_aimBones;
  // Where another avatar's active weapon is equipped.
  engine::Ref<Core::Weapon::WeaponSlot> m_activeWeapon;
  std::vector<engine::Ref<engine::Transform>> m_bodyView;
  std::vector<engine::Ref<HatView>> m_defaultHats;
  engine::Ref<engine::Transform> m_effectBone;
  std::vector<engine::Ref<engine::Transform>> m_footBones;

  const engine::Ref<HatView>& Hat() const { return m_activeHat; }
  int32_t ActiveHatId() const { return m_activeHatId; }
  // The vehicle id the model was made for.
  int32_t VehicleId() const { return m_vehicleId; }
  void SetVehicleId(int32_t id) { m_vehicleId = id; }

  // The body renderer exists and some camera sees it.
  bool IsVisible() const;
  // The first weapon slot of that type, or none.
  engine::Ref<Core::Weapon::WeaponSlot> GetWeaponSlot(EWeaponSlotType type) const;
  engine::Ref<Core::Weapon::WeaponSlot> GetWeaponSlot(int32_t type) const;
  // The head-armour slot while the active hat is a hat: its weapon shows no model.
  bool IsOwerrideVisual(EWeaponSlotType slot) const;
  // Puts hat template `id` of the object factory on the head slot; below 1 removes the hat. An id
  // not below the number of hat templates is ignored.
  void SetHat(int32_t id);
  void HideBody(bool hide);
  // Activates or deactivates every direct child that carries a particle system.
  void EnableParticles(bool enable);

 protected:
  void Start() override;

 private:
  // Shows every default hat, then hides those of the active hat's kind.
  void ApplyDefaultHats();

  engine::Ref<HatView> m_activeHat;
  int32_t m_activeHatId = 0;
  int32_t m_vehicleId = 0;
  engine::Ref<engine::Renderer> m_renderer;
};

}  // namespace LevelObjects
