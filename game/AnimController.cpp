/*
 * Turns gameplay state into parameter writes on the animator of the owner's model. Init has to run
 * first, since it stores the owner and the hashed ids that the setters pass on. Each setter then
 * finds the animator through Target and does nothing if there is none, so a value sent before the
 * model exists is dropped, not kept for later.
 */
#include "game/AnimController.h"

#include "game/ItemView.h"
#include "game/TankView.h"

namespace Scripts::Core {

void AnimController::Init(const engine::Ref<LevelObjects::ItemView>& owner) {
  m_owner = owner;
  m_speedId = engine::Animator::StringToHash("Speed_f");
  m_moveDirXId = engine::Animator::StringToHash("MoveDirX");
  m_moveDirYId = engine::Animator::StringToHash("MoveDirY");
  m_deathId = engine::Animator::StringToHash("Death");
  m_shootId = engine::Animator::StringToHash("Shoot_b");
  m_reloadId = engine::Animator::StringToHash("Reload_b");
  m_weaponTypeId = engine::Animator::StringToHash("WeaponType_int");
  m_groundedId = engine::Animator::StringToHash("Grounded_b");
  m_bulletSpawnId = engine::Animator::StringToHash("BulletSpawn");
  m_flyId = engine::Animator::StringToHash("Fly_b");
}

// Looks the animator up on every call instead of caching it, so a replaced model is picked up at
// once. The raw pointer is meant for use within the calling method only.
engine::Animator* AnimController::Target() const {
  LevelObjects::ItemView* owner = m_owner.get();
  if (!owner) return nullptr;
  LevelObjects::TankView* view = owner->View().get();
  if (!view) return nullptr;
  return view->m_animator.get();
}

void AnimController::UpdateSpeed(float speed, float moveX, float moveY) {
  engine::Animator* a = Target();
  if (!a || !a->gameObject().activeInHierarchy()) return;
  a->SetFloat(m_speedId, speed);
  a->SetFloat(m_moveDirXId, moveX);
  a->SetFloat(m_moveDirYId, moveY);
}

void AnimController::SetDead(bool dead) {
  engine::Animator* a = Target();
  if (!a) return;
  // Has to come before the two writes below, because a reset after them would undo the values just
  // set.
  if (!dead) a->Rebind();
  a->SetBool(m_deathId, dead);
  a->SetLayerWeight(1, dead ? 0.0f : 1.0f);
}

void AnimController::SetFire(bool value) {
  if (engine::Animator* a = Target()) a->SetBool(m_shootId, value);
}

void AnimController::SetReload(bool value) {
  if (engine::Animator* a = Target()) a->SetBool(m_reloadId, value);
}

void AnimController::SetGrounded(bool value) {
  if (engine::Animator* a = Target()) a->SetBool(m_groundedId, value);
}

void AnimController::SetFly(bool value) {
  if (engine::Animator* a = Target()) a->SetBool(m_flyId, value);
}

void AnimController::SetItemId(int id) {
  if (engine::Animator* a = Target()) a->SetInteger(m_weaponTypeId, id);
}

void AnimController::OnBulletSpawn() {
  if (engine::Animator* a = Target()) a->SetTrigger(m_bulletSpawnId);
}

void AnimController::SetDeath(bool) {
  if (engine::Animator* a = Target()) a->SetTrigger(m_deathId);
}

}  // namespace Scripts::Core
