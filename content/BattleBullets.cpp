/*
 * Registers factories for the projectile templates and for the two burst effects they refer to.
 * RegisterBulletTemplates walks the bullet table and stores one factory per record, keyed by the
 * caller's path. Game objects are put together only when a template's builder runs, and
 * BuildBullet then picks the components from the record's type and trajectory. BuildBullet looks
 * the effects up by path, so both must be registered before a projectile is built.
 */
#include "content/BattleBullets.h"

#include "client/ObjectsPool.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Rigidbody.h"
#include "engine/Template.h"
#include "game/Bullet.h"
#include "staticdb/StaticDb.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Resources;
using engine::Template;

constexpr const char* kExplosion = "Battle/Effects/Explosion";
constexpr const char* kBulletHit = "Battle/Effects/BulletHit";

// Rays test the ground (default, stairs, static, the lowest layer), the avatars' hit volumes and
// the other players' capsules; the local player's capsule ignores rays.
constexpr int32_t kHitMask = 1 << 0 | 1 << 8 | 1 << 10 | 1 << 18 | 1 << 19 | 1 << 20 | 1 << 31;
// Thrown projectiles are kept out of every other ray.
constexpr int32_t kThrownLayer = 2;

Ref<GameObject> Child(GameObject& parent, const std::string& name) {
  Ref<GameObject> child = GameObject::Create(name);
  child->transform().SetParent(&parent.transform(), false);
  return child;
}

// Emission rate times lifetime gives the number alive at once: the trail's 20 per second for 0.5 s
// is about 10, well under the cap of 50.
Ref<engine::ParticleSystem> Particles(GameObject& parent, const std::string& name, float rate,
                                      float lifetime) {
  auto system = Child(parent, name)->AddComponent<engine::ParticleSystem>();
  system->emission().rateOverTime = rate;
  system->main().startSpeed = 0.0f;
  system->main().startLifetime = lifetime;
  system->main().maxParticles = 50;
  return system;
}

// A pooled one-off effect: a burst that returns to its pool by itself.
void RegisterEffect(const char* path, int count, float lifetime) {
  Resources::Register(path, [path, count, lifetime] {
    return Template::Make(path, [count, lifetime](GameObject& root) {
      // The pool delay equals the particle lifetime and the burst fires at time 0, so object and
      // particles run out together: 2 s for the explosion, 0.5 s for a hit.
      root.AddComponent<World::ObjectInPool>()->m_fAvtoDeleteTime = lifetime;
      auto system = root.AddComponent<engine::ParticleSystem>();
      system->main().loop = false;
      system->main().duration = 0.1f;
      system->main().startLifetime = lifetime;
      system->emission().rateOverTime = 0.0f;
      // With the rate at zero this burst is the only emission, and equal minimum and maximum make
      // it exactly `count` particles.
      system->emission().bursts = {{0.0f, count, count}};
    });
  });
}

void BuildBullet(GameObject& root, int32_t type, int32_t trajectory) {
  root.AddComponent<World::ObjectInPool>();
  auto view = root.AddComponent<LevelObjects::Bullet>();
  view->m_mask = engine::LayerMask(kHitMask);
  view->m_destroyDelay = 1.0f;
  view->m_explosionEffect = Resources::Load<Template>(kExplosion);
  view->m_hitExplosionEffect = Resources::Load<Template>(kBulletHit);
  // Mines leave here with a mesh only, so their m_viewEffect and m_trailEffect stay unset.
  if (type == LevelObjects::Bullet::kMine) {
    root.AddComponent<engine::MeshRenderer>();
    return;
  }
  // The visible particles on the projectile's own object, the trail on a child: a projectile
  // costs two scene objects.
  view->m_viewEffect = root.AddComponent<engine::ParticleSystem>();
  view->m_viewEffect->emission().rateOverTime = 30.0f;
  view->m_viewEffect->main().startSpeed = 0.0f;
  view->m_viewEffect->main().startLifetime = 0.2f;
  view->m_viewEffect->main().maxParticles = 50;
  view->m_trailEffect = Particles(root, "Trail", 20.0f, 0.5f);
  if (trajectory == LevelObjects::Bullet::kThrown) {
    root.AddComponent<engine::MeshRenderer>();
    // Both sides' projectiles use layer 2. Its bit is not in kHitMask, so projectile rays pass
    // through thrown grenades.
    view->m_selfBulletLayer = kThrownLayer;
    view->m_foreignBulletLayer = kThrownLayer;
    auto body = root.AddComponent<engine::Rigidbody>();
    body->SetMass(0.4f);
    root.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  }
}

}  // namespace

void RegisterBulletTemplates(const std::function<std::string(int64_t)>& path) {
  RegisterEffect(kExplosion, 20, 2.0f);
  RegisterEffect(kBulletHit, 6, 0.5f);
  for (const auto& [id, row] : *StaticDb::Instance().bullet) {
    // Both ids are read now and captured by value, so the builder does not need the row later.
    const int32_t type = row->bullet_type_id->Value();
    const int32_t trajectory = row->trajectory_id->Value();
    Resources::Register(path(id), [id = id, type, trajectory] {
      return Template::Make("Bullet" + std::to_string(id), [type, trajectory](GameObject& root) {
        BuildBullet(root, type, trajectory);
      });
    });
  }
}

}  // namespace content
