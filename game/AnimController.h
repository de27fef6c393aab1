#pragma once
// Writes an avatar's state into its vehicle model's animator parameters. Every item view makes
// one; each operation acts only while the owner, its vehicle model and the model's animator all
// exist.

#include "engine/Animator.h"
#include "engine/Object.h"

namespace LevelObjects {
class ItemView;
}

namespace Scripts::Core {

class AnimController {
 public:
  // Keeps the owner and hashes the ten parameter names.
  void Init(const engine::Ref<LevelObjects::ItemView>& owner);

  // "Speed_f", "MoveDirX", "MoveDirY"; only while the animator's object is active.
  void UpdateSpeed(float speed, float moveX, float moveY);
  // Reviving first puts the animator back to its initial state; then "Death" and the weight of
  // layer 1 (0 while dead, else 1).
  void SetDead(bool dead);
  void SetFire(bool value);
  void SetReload(bool value);
  void SetGrounded(bool value);
  void SetFly(bool value);
  void SetItemId(int id);
  // Fires the trigger "BulletSpawn".
  void OnBulletSpawn();
  // Fires the trigger "Death", whatever the value.
  void SetDeath(bool value);

 private:
  engine::Animator* Target() const;

  engine::Ref<LevelObjects::ItemView> m_owner;
  int m_speedId = 0;
  int m_moveDirXId = 0;
  int m_moveDirYId = 0;
  int m_deathId = 0;
  int m_shootId = 0;
  int m_reloadId = 0;
  int m_weaponTypeId = 0;
  int m_groundedId = 0;
  int m_bulletSpawnId = 0;
  int m_flyId = 0;
};

}  // namespace Scripts::Core
