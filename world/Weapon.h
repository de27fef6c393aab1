#pragma once
// The view of a weapon lying in the level: the weapon's model hangs under a pivot and a glow
// shows its slot type by colour. While the local player's avatar is inside its trigger the
// weapon is in the player's list of pick-ups in reach, which the battle HUD shows.

#include <cstdint>

#include "base/Ptr.h"
#include "engine/Color.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "game/ItemView.h"
#include "staticdb/Records.h"

namespace LevelObjects {

class Weapon : public ItemView {
 public:
  BASE_DERIVED_MEMBERS(Weapon, ItemView)

  // ---- Editor values ----
  // Where the weapon model hangs.
  engine::Ref<engine::Transform> m_pivot;
  // The glow; its material's "_TintColor" shows the slot type.
  engine::Ref<engine::Renderer> m_effect;

  // The weapon row of the replicated weapon item; none without one.
  base::Ptr<StaticData::weapon> Record() const;
  // The glow colour of a weapon slot type (green for a type without its own colour).
  static engine::Color GlowColor(int32_t slotType);

  void OnAttachItem() override;
  void OnDetachItem() override;

 protected:
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace LevelObjects
