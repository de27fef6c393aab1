#pragma once
// An attach-point group of a vehicle model: the weapons of one equipment slot type are shown at
// its attach points.

#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "staticdb/WeaponEnums.h"

namespace Core::Weapon {

class WeaponSlot : public engine::MonoBehaviour {
 public:
  using EWeaponSlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

  BASE_DERIVED_MEMBERS(WeaponSlot, engine::MonoBehaviour)

  EWeaponSlotType m_type = EWeaponSlotType::AUTO1;
  // Weapons in this slot are shown.
  bool m_visual = true;
  std::vector<engine::Ref<engine::Transform>> m_attachPoints;

  EWeaponSlotType Type() const { return m_type; }
  // Parents `view` (keeping its local values) to attach point `index` when there is one, else
  // to the slot itself.
  void Attach(engine::Transform& view, int index);
  // The slot and everything below it go to layer 9 when hiding, 30 otherwise.
  void Hide(bool hide);
};

}  // namespace Core::Weapon
