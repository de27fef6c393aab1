/*
 * Parents weapon views to a slot's attach points and moves the slot's whole hierarchy between two
 * layers.
 */
#include "game/WeaponSlot.h"

namespace Core::Weapon {

namespace {

constexpr int kHiddenLayer = 9;
constexpr int kShownLayer = 30;

void SetLayerBelow(engine::Transform& t, int layer) {
  for (int i = 0; i < t.childCount(); ++i) SetLayerBelow(t.GetChild(i), layer);
  t.gameObject().SetLayer(layer);
}

}  // namespace

void WeaponSlot::Attach(engine::Transform& view, int index) {
  engine::Transform* target = &transform();
  // An index outside the list, such as -1, or an unset point leaves the slot's own transform as
  // parent.
  if (index >= 0 && index < static_cast<int>(m_attachPoints.size()) && m_attachPoints[index])
    target = m_attachPoints[index].get();
  view.SetParent(target, false);
}

void WeaponSlot::Hide(bool hide) {
  SetLayerBelow(transform(), hide ? kHiddenLayer : kShownLayer);
}

}  // namespace Core::Weapon
