/*
 * Turns each collision that passes the layer mask into a play of one clip.
 */
#include "foundation/PhysHitSound.h"

#include "engine/Collider.h"
#include "engine/Rigidbody.h"

namespace Utils::Sound {

void PhysHitSound::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.collider) return;
  const int layer = collision.collider->gameObject().layer();
  // A layer number selects one bit: layer 3 tests 1 << 3 = 8.
  if ((m_collisionMask.value() & (1 << layer)) == 0) return;
  m_player->SetClip(m_sound);
  m_player->Play();
}

}  // namespace Utils::Sound
