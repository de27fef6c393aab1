#pragma once
// The view of a projectile in flight: a pooled copy of its bullet record's template that flies
// the projectile on this client (the server's moves of the item do not move it). It chooses the
// flight by the record's trajectory, tests for hits with one short ray every 0.03 s covering the
// distance flown since the last test, and blows up when its life time is over, when it hits or
// when its item goes. Only the client of the player who fired it reports the explosion to the
// battle server. Flight steps run in the update ring. Main thread only.

#include <cstdint>

#include "base/Event.h"
#include "base/Ptr.h"
#include "client/Item.h"
#include "client/ObjectsPool.h"
#include "engine/Physics.h"
#include "engine/Template.h"
#include "engine/Vector3.h"
#include "foundation/UpdateQueue.h"
#include "game/ItemView.h"

namespace engine {
class Collider;
class ParticleSystem;
class AudioSource;
}  // namespace engine

namespace LevelObjects {

class Bullet : public ItemView, public IUpdatable {
 public:
  BASE_DERIVED_MEMBERS(Bullet, ItemView)

  // Bullet types and trajectories of the bullet record.
  static constexpr int32_t kSimple = 1;
  static constexpr int32_t kMine = 2;
  static constexpr int32_t kRay = 3;
  static constexpr int32_t kGrenade = 4;
  static constexpr int32_t kLine = 0;
  static constexpr int32_t kHoming = 1;
  static constexpr int32_t kNuke = 2;
  static constexpr int32_t kMortar = 3;
  static constexpr int32_t kThrown = 4;
  // Seconds between two hit tests.
  static constexpr float kHitTestInterval = 0.03f;
  // Seconds the explosion and the hit effect stay out of their pool.
  static constexpr float kExplosionEffectTime = 7.0f;
  static constexpr float kHitEffectTime = 5.0f;

  Bullet();
  ~Bullet() override;

  // The projectile's visible particles and its trail.
  engine::Ref<engine::ParticleSystem> m_viewEffect;
  engine::Ref<engine::ParticleSystem> m_trailEffect;
  // Spawned for 7 s at an explosion; spawned for 5 s where a simple projectile hits a view.
  engine::Ref<engine::Template> m_explosionEffect;
  engine::Ref<engine::Template> m_hitExplosionEffect;
  // Layers of the hit rays and of the grenade's overlap test.
  engine::LayerMask m_mask;
  // Layers of the player's own projectiles and of the others'; -1 leaves the layer alone.
  int32_t m_selfBulletLayer = -1;
  int32_t m_foreignBulletLayer = -1;
  // Seconds the view stays in use after its item is gone.
  float m_destroyDelay = 1.0f;
  // Whether a thrown projectile (a grenade) reacts to hits.
  bool m_destroyOnCollision = false;

  // The attached item as a projectile, or none.
  base::Ptr<Items::Bullet> ItemBullet() const;

  float DestroyDelay() const override { return m_destroyDelay; }
  void OnAttachItem() override;
  void OnDetachItem() override;
  void OnCollision(const engine::Collision& collision) override;
  void OnStart() override;
  void OnEnd() override;
  // One flight step, from the update ring.
  void DoUpdate() override;

  // Exploded during this flight.
  bool Exploded() const { return m_bExplosion; }
  // Running time when the flight began; negative before the first.
  float StartTime() const { return m_fStartTime; }
  // The captured target point (zero when none is captured).
  const engine::Vector3& StartTargetPos() const { return m_startTargetPos; }
  // The start of the next hit ray.
  const engine::Vector3& OldCheckPos() const { return m_oldCheckPos; }

 protected:
  // A hit of `collider` at `point`, by the bullet type's rules.
  void OnHit(engine::Collider& collider, const engine::Vector3& point);
  // Blows up at `pos`: the first explosion of a flight shows its effect and, for the player's
  // own projectile, reports to the server; every one stops the hit test and the particles.
  void Explosion(const engine::Vector3& pos);

 private:
  static constexpr const char* kHitTest = "Bullet.HitTest";

  // Begins a flight at the current place (at OnStart and at every take from the pool).
  void Reset();
  void OnPool(bool taken);
  void HitTest();
  // The grenade's report: each living enemy avatar in the radius, seen from `pos`, once.
  void ExplosionGrenate(const engine::Vector3& pos);
  // The local player's item through the rule view; base::NullReference without a rule view.
  base::Ptr<::Item> LocalPlayerItem() const;
  void SetVelocityOverLifetime(engine::ParticleSystem& system, const engine::Vector3& v);

  engine::Vector3 m_vOldPos;
  bool m_bExplosion = false;
  float m_fStartTime = -1.0f;
  engine::Vector3 m_vStartPos;
  engine::Ref<engine::AudioSource> m_audio;
  float m_fOldUpdateTime = 0.0f;
  engine::Vector3 m_oldCheckPos;
  engine::Vector3 m_startTargetPos;

  base::Event<::Item&, const base::Ptr<MMO::Common::ItemMoved>&>::Token m_movedToken = 0;
  base::Event<::Item&, const engine::Vector3&>::Token m_lookToken = 0;
  base::Event<bool>::Token m_poolToken = 0;
  engine::Ref<World::ObjectInPool> m_pooled;
};

}  // namespace LevelObjects
