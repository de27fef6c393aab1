/*
 * Looks up weapon slots on a vehicle model, swaps its hat and moves the body between two layers.
 * SetHat builds the new hat under the head slot and lets ApplyDefaultHats settle which default
 * hats stay visible; HideBody uses the same method when it shows the body again. Both depend on
 * m_activeHat, which also decides whether IsOwerrideVisual holds back the head-armour model.
 */
#include "game/TankView.h"

#include "engine/ParticleSystem.h"
#include "engine/Template.h"
#include "game/Factory.h"

namespace LevelObjects {

namespace {
constexpr int kHiddenLayer = 9;
constexpr int kShownLayer = 30;
}  // namespace

void TankView::Start() {
  if (m_body) m_renderer = m_body->GetComponent<engine::Renderer>();
}

bool TankView::IsVisible() const {
  return m_bodyRenderer && m_bodyRenderer->isVisible();
}

engine::Ref<Core::Weapon::WeaponSlot> TankView::GetWeaponSlot(EWeaponSlotType type) const {
  for (const auto& slot : m_weaponSlots)
    if (slot && slot->m_type == type) return slot;
  return {};
}

engine::Ref<Core::Weapon::WeaponSlot> TankView::GetWeaponSlot(int32_t type) const {
  return GetWeaponSlot(static_cast<EWeaponSlotType>(type));
}

bool TankView::IsOwerrideVisual(EWeaponSlotType slot) const {
  return slot == EWeaponSlotType::ARMOR_HEAD && m_activeHat && m_activeHat->m_isHat;
}

void TankView::ApplyDefaultHats() {
  // All are shown first because the previous hat may have hidden another kind: going from a mask
  // to a hat must bring the default masks back.
  for (const auto& hat : m_defaultHats)
    if (hat) hat->gameObject().SetActive(true);
  if (!m_activeHat) return;
  for (const auto& hat : m_defaultHats) {
    if (!hat) continue;
    if ((m_activeHat->m_isHat && hat->m_isHat) || (m_activeHat->m_isMask && hat->m_isMask))
      hat->gameObject().SetActive(false);
  }
}

void TankView::SetHat(int32_t id) {
  engine::Ref<Factory> factory = Factory::Instance();
  if (id >= static_cast<int32_t>(factory->m_hats.size())) return;
  m_activeHatId = id;
  // Zero and negative ids leave in this branch, so the index used below is at least 1.
  if (id < 1) {
    if (m_activeHat) engine::Object::Destroy(m_activeHat->gameObject());
    m_activeHat.reset();
    for (const auto& hat : m_defaultHats)
      if (hat) hat->gameObject().SetActive(true);
    return;
  }
  engine::Ref<engine::Template> hatTemplate = factory->m_hats[static_cast<size_t>(id)];
  if (!hatTemplate) return;
  engine::Ref<Core::Weapon::WeaponSlot> head = GetWeaponSlot(EWeaponSlotType::ARMOR_HEAD);
  if (!head) return;
  engine::Transform& slot = head->transform();
  // Runs before the copy is added; afterwards it would switch off the new hat as well.
  for (int i = 0; i < slot.childCount(); ++i) slot.GetChild(i).gameObject().SetActive(false);
  engine::Ref<engine::GameObject> copy =
      engine::Instantiate(hatTemplate, engine::Ref<engine::Transform>(slot), false);
  copy->transform().SetLocalScale(engine::Vector3::one());
  copy->transform().SetLocalRotation(engine::Quaternion::identity());
  copy->transform().SetLocalPosition(engine::Vector3::zero());
  // The old hat goes once its successor exists, and m_activeHat must be replaced before
  // ApplyDefaultHats reads its kind.
  if (m_activeHat) engine::Object::Destroy(m_activeHat->gameObject());
  m_activeHat = copy->GetComponent<HatView>();
  ApplyDefaultHats();
}

void TankView::HideBody(bool hide) {
  for (const auto& part : m_bodyView)
    if (part) part->gameObject().SetLayer(hide ? kHiddenLayer : kShownLayer);
  // Applied for both values of hide, so the animation keeps running while the body is out of
  // sight.
  if (m_animator) m_animator->SetCullingMode(engine::AnimatorCullingMode::AlwaysAnimate);
  for (const auto& slot : m_weaponSlots)
    if (slot) slot->Hide(hide);
  if (hide) {
    for (const auto& hat : m_defaultHats)
      if (hat) hat->gameObject().SetActive(false);
    if (m_activeHat) m_activeHat->gameObject().SetActive(false);
    return;
  }
  if (m_activeHat) m_activeHat->gameObject().SetActive(true);
  ApplyDefaultHats();
}

void TankView::EnableParticles(bool enable) {
  engine::Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) {
    engine::GameObject& child = t.GetChild(i).gameObject();
    if (child.GetComponent<engine::ParticleSystem>()) child.SetActive(enable);
  }
}

}  // namespace LevelObjects
