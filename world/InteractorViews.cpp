/*
 * Drives the visual side of interactors that sit under an avatar's object. Start spawns an
 * optional effect, marks the view as started and hands over to the subclass's OnStart, and the
 * OnDestroy methods take back what was set up. Subclasses reach the avatar through AvatarView and
 * from there its model bones, movement and animation. Foot effects are gathered in a list so that
 * they can be destroyed later.
 */
#include "world/InteractorViews.h"

#include "engine/Transform.h"
#include "game/AnimController.h"
#include "game/IMovementController.h"
#include "game/TankView.h"

namespace LevelObjects {

// ---- InteractorView ----

engine::Ref<ItemView> InteractorView::AvatarView() const {
  // Only the direct parent is searched, so the view must hang right below the object that carries
  // the ItemView; otherwise callers get an empty reference.
  engine::Ref<engine::Transform> parent = transform().parent();
  if (!parent) return {};
  return parent->GetComponent<ItemView>();
}

void InteractorView::Start() {
  if (m_effect)
    Factory::Instance()->SpawnEffect(m_effect, transform().position(), transform().rotation(),
                                     kStartEffectTime);
  // Set before OnStart, so InteractorJump::OnDestroy knows there may be modes to switch back.
  m_started = true;
  OnStart();
}

void InteractorView::AddFootEffects(const engine::Ref<engine::Template>& pref,
                                    std::vector<engine::Ref<engine::GameObject>>& effects) const {
  engine::Ref<ItemView> avatar = AvatarView();
  if (!avatar || !pref) return;
  engine::Ref<TankView> model = avatar->View();
  if (!model) return;
  for (const engine::Ref<engine::Transform>& bone : model->m_footBones) {
    if (!bone) continue;
    effects.push_back(engine::Instantiate(pref, bone));
  }
}

void InteractorView::DestroyEffects(std::vector<engine::Ref<engine::GameObject>>& effects) {
  // An effect may already be gone by now, so empty references are skipped. Clearing the list makes
  // a repeated call do nothing.
  for (const engine::Ref<engine::GameObject>& effect : effects)
    if (effect) engine::Destroy(effect);
  effects.clear();
}

// ---- InteractorJump ----

void InteractorJump::OnStart() {
  AddFootEffects(m_footEffectPref, m_effects);
  // Kept in a member so that OnDestroy resets the same avatar without looking up the parent again.
  m_avatar = AvatarView();
  if (!m_avatar) return;
  if (base::Ptr<Core::IMovementController> movement = m_avatar->MovementCtrl()) {
    movement->SetFlyMode(true);
    movement->SetParachuteMode(true);
  }
  if (base::Ptr<Scripts::Core::AnimController> anim = m_avatar->AnimController())
    anim->SetFly(true);
}

void InteractorJump::OnDestroy() {
  // A view destroyed before Start switched nothing on, so the avatar's modes are left as they are.
  if (!m_started) return;
  if (m_avatar) {
    if (base::Ptr<Core::IMovementController> movement = m_avatar->MovementCtrl()) {
      movement->SetFlyMode(false);
      movement->SetParachuteMode(false);
    }
    if (base::Ptr<Scripts::Core::AnimController> anim = m_avatar->AnimController())
      anim->SetFly(false);
  }
  DestroyEffects(m_effects);
}

// ---- InteractorModuleMoveSpeed ----

void InteractorModuleMoveSpeed::OnStart() {
  AddFootEffects(m_footEffectPref, m_effects);
}

void InteractorModuleMoveSpeed::OnDestroy() {
  DestroyEffects(m_effects);
}

// ---- ShieldInteractorView ----

void ShieldInteractorView::OnStart() {
  if (!m_effect2Bone) return;
  engine::Ref<ItemView> avatar = AvatarView();
  engine::Ref<TankView> model = avatar ? avatar->View() : engine::Ref<TankView>();
  if (!model || !model->m_effectBone) return;
  m_effect2Bone->transform().SetParent(model->m_effectBone, false);
  // A local position is relative to the parent, so it is zeroed after the move to put the effect
  // exactly on the bone.
  m_effect2Bone->transform().SetLocalPosition(engine::Vector3::zero());
}

void ShieldInteractorView::OnDestroy() {
  // The effect may hang on the avatar's bone by now, so it is destroyed explicitly.
  if (m_effect2Bone) engine::Destroy(m_effect2Bone);
}

}  // namespace LevelObjects
