/*
 * Flies a projectile's view, finds what it strikes and reports the explosions of the player's own
 * projectiles. OnStart hooks into the pool, and Reset begins a flight and its repeating HitTest.
 * OnAttachItem supplies the item, whose record decides trajectory and type, and enters the view in
 * the update queue. DoUpdate moves the view, except for thrown projectiles, which are left to
 * their rigidbody. HitTest sweeps the path covered since its last run and OnCollision brings
 * physics contacts; both pass to OnHit. Expiry, hits that count and detaching end in Explosion,
 * where m_bExplosion limits effect and report to one per flight.
 */
#include "game/Bullet.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/Failure.h"
#include "client/NetGame.h"
#include "engine/Audio.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "game/Factory.h"
#include "game/ForeignPlayer.h"
#include "game/Game.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "game/TankView.h"

namespace LevelObjects {

namespace {

using engine::Vector3;

// The most live particles read back at an explosion.
constexpr int kMaxParticles = 10;
// Height above the target at which a falling missile begins, and the start of its first ray.
constexpr float kNukeHeight = 140.0f;
constexpr float kNukeCheckHeight = 140.1f;
// A falling missile blows up below this height.
constexpr float kNukeExplodeHeight = 10.0f;
// Horizontal distance beyond which guided projectiles climb.
constexpr float kClimbDistance = 15.0f;

// The item view on the collider's object or, failing that, on its parent.
engine::Ref<ItemView> ViewOf(const engine::Collider& collider) {
  engine::GameObject& object = collider.gameObject();
  if (engine::Ref<ItemView> view = object.GetComponent<ItemView>()) return view;
  if (engine::Transform* parent = object.transform().parentRaw())
    return parent->GetComponent<ItemView>();
  return {};
}

// The transform of the item's view, none when its view is gone.
engine::Ref<engine::Transform> ViewTransform(const ::Item& item) {
  const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
  if (!data || !data->transform) return {};
  return data->transform;
}

}  // namespace

Bullet::Bullet() = default;
Bullet::~Bullet() = default;

base::Ptr<Items::Bullet> Bullet::ItemBullet() const {
  return base::As<Items::Bullet>(Item());
}

base::Ptr<::Item> Bullet::LocalPlayerItem() const {
  engine::Ref<Core::Game> game = Core::Game::Instance();
  // A missing rule view is an error, while a missing local player is an ordinary state that gives
  // null and is handled by the callers.
  if (!game->Rules) throw base::NullReference("The battle context has no rule view");
  Player* player = game->Rules->LocalPlayer.get();
  if (!player) return nullptr;
  return player->Item();
}

// ---- Beginning a flight and reuse ----

void Bullet::OnStart() {
  m_pooled = GetComponent<World::ObjectInPool>();
  if (World::ObjectInPool* pooled = m_pooled.get()) {
    // The handler holds a reference that can be tested, so it does nothing once this view is gone.
    engine::Ref<Bullet> self(this);
    m_poolToken = pooled->onAwake.Add(Life(), [self](bool taken) {
      if (Bullet* bullet = self.get()) bullet->OnPool(taken);
    });
  }
  Reset();
}

void Bullet::OnPool(bool taken) {
  // Taking the object from the pool begins a whole new flight; giving it back merely stops the ray
  // test.
  if (taken)
    Reset();
  else
    CancelInvoke(kHitTest);
}

void Bullet::Reset() {
  const float now = engine::Time::time();
  const Vector3 position = transform().position();
  m_bExplosion = false;
  m_fStartTime = now;
  m_vStartPos = position;
  // The sweep has to start at the present position, or the first ray of a reused projectile would
  // run from where its last flight ended.
  m_oldCheckPos = position;
  m_fOldUpdateTime = now;
  // Zero marks the target position as not yet taken; DoUpdate fills it in for the trajectories
  // that need it.
  m_startTargetPos = Vector3::zero();
  // Cancelled before it is set up again, so a reused projectile runs a single timer.
  CancelInvoke(kHitTest);
  HitTest();
  engine::Ref<Bullet> self(this);
  InvokeRepeating(
      kHitTest,
      [self] {
        if (Bullet* bullet = self.get()) bullet->HitTest();
      },
      kHitTestInterval, kHitTestInterval);
}

// ---- Attaching and detaching the item ----

void Bullet::OnAttachItem() {
  const base::Ptr<Items::Bullet> bullet = ItemBullet();
  if (!bullet) return;
  engine::Ref<Bullet> self(this);
  m_movedToken =
      bullet->Moved.Add(Life(), [self](::Item&, const base::Ptr<MMO::Common::ItemMoved>&) {
        if (Bullet* view = self.get()) view->m_vOldPos = view->transform().position();
      });
  m_lookToken = bullet->LookingTo.Add(Life(), [](::Item&, const Vector3&) {});

  engine::Transform& t = transform();
  t.SetForward(bullet->StartForward);
  // Taken again because the view may stand somewhere else than at the last Reset.
  m_oldCheckPos = t.position();

  // Each link may be missing, for instance when the caster's view is already gone; the cast is
  // then not announced.
  if (const base::Ptr<::Item> caster = bullet->Caster())
    if (const engine::Ref<engine::Transform> casterView = ViewTransform(*caster))
      if (const engine::Ref<ItemView> view = casterView->GetComponent<ItemView>())
        view->OnCastBullet(bullet);

  const int32_t layer = bullet->IsMine() ? m_selfBulletLayer : m_foreignBulletLayer;
  // A negative layer leaves the layers as they are. The object and its direct children are
  // changed, deeper ones are not.
  if (layer >= 0) {
    gameObject().SetLayer(layer);
    for (int i = 0; i < t.childCount(); ++i) t.GetChild(i).gameObject().SetLayer(layer);
  }

  const auto& record = bullet->DbRecord();
  const float speed = record->speed->Value();
  if (record->trajectory_id->Value() == kThrown) {
    t.SetForward(bullet->StartForward);
    if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>().get()) {
      // The body has to be dynamic when it gets its velocity, since a kinematic one is not driven
      // by it. Setting both velocities afresh leaves nothing of an earlier flight.
      body->SetIsKinematic(true);
      body->SetIsKinematic(false);
      body->SetVelocity(bullet->StartForward * speed);
      body->SetAngularVelocity(Vector3::zero());
    }
  }

  UpdateQueue::AddToUpdateQueue(*this);

  // The particles get the projectile's own velocity in world space, so they travel along with it.
  const Vector3 velocity = t.forward() * speed;
  if (engine::ParticleSystem* view = m_viewEffect.get()) SetVelocityOverLifetime(*view, velocity);
  if (engine::ParticleSystem* trail = m_trailEffect.get())
    SetVelocityOverLifetime(*trail, velocity);
}

void Bullet::OnDetachItem() {
  if (const base::Ptr<::Item> item = Item()) {
    item->Moved.Remove(m_movedToken);
    item->LookingTo.Remove(m_lookToken);
  }
  m_movedToken = 0;
  m_lookToken = 0;
  // A projectile whose item goes away still ends with its effect. If it has already exploded,
  // effect and report are skipped.
  Explosion(transform().position());
  UpdateQueue::RemoveFromUpdateQueue(*this);
}

void Bullet::OnEnd() {
  if (World::ObjectInPool* pooled = m_pooled.get()) pooled->onAwake.Remove(m_poolToken);
  m_poolToken = 0;
  ItemView::OnEnd();
  // The queue must not keep a view that has ended, whether or not a detach came first.
  UpdateQueue::RemoveFromUpdateQueue(*this);
}

void Bullet::SetVelocityOverLifetime(engine::ParticleSystem& system, const Vector3& v) {
  auto& module = system.velocityOverLifetime();
  module.enabled = true;
  module.x = v.x;
  module.y = v.y;
  module.z = v.z;
  module.space = engine::ParticleSystemSimulationSpace::World;
}

// ---- Hits ----

void Bullet::HitTest() {
  const base::Ptr<Items::Bullet> bullet = ItemBullet();
  // Thrown projectiles are not swept; their contacts come through OnCollision.
  if (!bullet || bullet->DbRecord()->trajectory_id->Value() == kThrown) return;
  const engine::Transform& t = transform();
  const Vector3 position = t.position();
  const float distance = Vector3::Distance(m_oldCheckPos, position);
  engine::RaycastHit hit;
  // Covers the whole stretch since the last test. A projectile at 60 units per second tested every
  // 0.1 s, for instance, would pass 6 units between tests and could skip a thin wall if only its
  // position were checked.
  if (engine::Physics::Raycast(m_oldCheckPos, t.forward(), hit, distance, m_mask.value())) {
    engine::Collider& collider = *hit.collider;
    bool counts = true;
    if (bullet->IsMine()) {
      const base::Ptr<::Item> local = LocalPlayerItem();
      const engine::Ref<Player> owner = collider.GetComponentInParent<Player>();
      // The player's own projectile passes through the player's own colliders, which may sit on
      // child objects, hence the search through the parents.
      counts = !(owner && local && owner->Item() == local);
    }
    if (counts) OnHit(collider, hit.point);
  }
  // Advanced after a hit as well, so no stretch is tested twice.
  m_oldCheckPos = transform().position();
}

void Bullet::OnCollision(const engine::Collision& collision) {
  if (!collision.collider) return;
  // A collision without contact points falls back to the position of the collider's object.
  const Vector3 point = collision.contactCount() > 0 ? collision.GetContact(0).point
                                                     : collision.collider->transform().position();
  OnHit(*collision.collider, point);
}

void Bullet::OnHit(engine::Collider& collider, const Vector3& point) {
  const base::Ptr<Items::Bullet> bullet = ItemBullet();
  if (!bullet) return;
  const auto& record = bullet->DbRecord();
  // Without m_destroyOnCollision a thrown projectile bounces on until its life time runs out.
  if (record->trajectory_id->Value() == kThrown && !m_destroyOnCollision) return;
  switch (record->bullet_type_id->Value()) {
    case kSimple: {
      const engine::Ref<ItemView> view = ViewOf(collider);
      // Applies to other players' projectiles too, for which HitTest has no owner check.
      if (view && view->Item() && view->Item() == bullet->Caster()) return;
      // The extra hit effect needs an item view; scenery gets just the explosion. It faces back
      // along the flight.
      if (view && m_hitExplosionEffect)
        Factory::Instance()->SpawnEffect(m_hitExplosionEffect, point,
                                         engine::Quaternion::LookRotation(-transform().forward()),
                                         kHitEffectTime);
      Explosion(point);
      break;
    }
    case kMine: {
      const engine::Ref<ItemView> view = ViewOf(collider);
      // Scenery and members of the mine's own team do not set it off. It explodes where it lies,
      // not at the point of contact.
      if (!view || !view->Item() || view->Item()->Team() == bullet->Team()) return;
      Explosion(transform().position());
      break;
    }
    // A contact does not end projectiles of other types.
    default:
      break;
  }
}

// ---- Flight ----

void Bullet::DoUpdate() {
  // Once exploded, the view stays where it is until Reset clears the flag.
  if (m_fStartTime < 0.0f || m_bExplosion) return;
  const base::Ptr<Items::Bullet> bullet = ItemBullet();
  if (!bullet || !bullet->DbRecord()) return;
  const base::Ptr<::Item> local = LocalPlayerItem();
  // The early returns leave m_fOldUpdateTime alone, so the next full step also covers the time
  // skipped.
  if (!local) return;

  const auto& record = bullet->DbRecord();
  const float now = engine::Time::time();
  const float dt = now - m_fOldUpdateTime;
  const float speed = record->speed->Value();
  const int32_t trajectory = record->trajectory_id->Value();
  engine::Transform& t = transform();

  if (record->life_time->Value() <= now - m_fStartTime) {
    Explosion(t.position());
  } else {
    if (trajectory == kThrown) return;
    engine::Ref<engine::Transform> target;
    if (bullet->Target) target = ViewTransform(*bullet->Target);
    // Without a target the flight is straight. A target whose view is gone matches no branch, and
    // the projectile waits in place until the view is back or its life time ends.
    if (!bullet->Target) {
      t.SetPosition(t.position() + t.forward() * speed * dt);
    } else if (target && trajectory == kNuke) {
      // Runs on the first step of the fall and fixes the horizontal position: the missile drops
      // straight down even if the target moves away.
      if (m_startTargetPos.magnitude() < 1.0f) {
        const Vector3 at = target->position();
        // Moves the sweep along with the jump to the start height; otherwise the next ray would be
        // as long as the way from the launch point.
        m_oldCheckPos = at + Vector3(0.0f, kNukeCheckHeight, 0.0f);
        m_startTargetPos = at + Vector3(0.0f, kNukeHeight, 0.0f);
        t.SetPosition(m_startTargetPos);
      }
      t.SetPosition(t.position() + Vector3::down() * (speed * dt));
      // A pitch of 90 degrees points forward straight down, the direction HitTest casts along.
      t.SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
      // This is the height in the world, not the height above the target.
      if (t.position().y < kNukeExplodeHeight) Explosion(t.position());
    } else if (target && (trajectory == kHoming || trajectory == kMortar)) {
      if (trajectory == kMortar && m_startTargetPos.magnitude() < 1.0f)
        m_startTargetPos = target->position();
      // A mortar aims at the place the target held when first seen, a homing projectile at where
      // it is now.
      const Vector3 aim = trajectory == kMortar ? m_startTargetPos : target->position();
      const Vector3 position = t.position();
      const Vector3 dir = (aim - position).normalized();
      const float dx = aim.x - position.x;
      const float dz = aim.z - position.z;
      const float d = engine::Mathf::Sqrt(dx * dx + dz * dz);
      if (d > kClimbDistance) {
        // With a target at the same height the sum points 45 degrees upward, so about 0.71 of the
        // speed goes into closing the distance.
        const Vector3 climb = Vector3::up() + dir;
        t.SetPosition(position + climb.normalized() * speed * dt);
        t.SetForward(climb);
      } else {
        // The turn sharpens as the distance shrinks: at 0.02 s the weight is 0.2 at 5 units and
        // 0.3 at zero. The blend is not normalised, so a step made while turning is shorter than
        // speed * dt.
        const Vector3 v =
            Vector3::Lerp(t.forward(), dir, (kClimbDistance - d) * engine::Time::deltaTime());
        const Vector3 step = v * speed * dt;
        t.SetPosition(position + step);
        // A step that covers no time has no direction: the projectile keeps its look.
        if (step.magnitude() > 0.0f) t.SetForward(step);
      }
    }
  }

  // A mine does not fly: any step made above is undone. It is hidden when the local player belongs
  // to another team.
  if (record->bullet_type_id->Value() == kMine) {
    if (local->Team() != bullet->Team()) gameObject().SetActive(false);
    t.SetPosition(m_vStartPos);
  }
  m_fOldUpdateTime = now;
}

// ---- Explosions ----

void Bullet::Explosion(const Vector3& pos) {
  const base::Ptr<Items::Bullet> bullet = ItemBullet();
  if (!m_bExplosion) {
    // The effect is set back one unit against the flight, which keeps it out of the surface that
    // was struck.
    if (m_explosionEffect)
      Factory::Instance()->SpawnEffect(m_explosionEffect, pos - transform().forward(),
                                       engine::Quaternion::Euler(90.0f, 0.0f, 0.0f),
                                       kExplosionEffectTime);
    // Other clients' projectiles show the effect here but send no report.
    if (bullet && bullet->IsMine()) {
      if (bullet->DbRecord()->trajectory_id->Value() == kThrown) {
        ExplosionGrenate(pos);
      } else if (const base::Ptr<MyItem> me = bullet->Game()->Avatar()) {
        // The -1 takes the place of a struck item's id.
        me->TryCreateExplosion(pos, bullet->Id(), -1, bullet->WeaponDbId);
      }
    }
  }
  CancelInvoke(kHitTest);
  // Set after the block above, so later calls in this flight go straight to the particles.
  m_bExplosion = true;
  std::array<engine::ParticleSystem::Particle, kMaxParticles> particles;
  if (engine::ParticleSystem* view = m_viewEffect.get()) {
    const int count = view->GetParticles(particles);
    // Ends the live particles by rewriting them, up to kMaxParticles of them.
    for (int i = 0; i < count; ++i) particles[static_cast<size_t>(i)].remainingLifetime = 0.0f;
    view->SetParticles(particles, count);
  }
  if (engine::ParticleSystem* trail = m_trailEffect.get()) {
    // The trail stops drifting with the projectile, but its particles are not removed.
    SetVelocityOverLifetime(*trail, Vector3::zero());
    if (engine::ParticleSystem* view = m_viewEffect.get()) {
      const int count = view->GetParticles(particles);
      for (int i = 0; i < count; ++i)
        particles[static_cast<size_t>(i)].startColor = engine::Color(0, 0, 0, 0);
      view->SetParticles(particles, count);
    }
  }
}

// Reports one explosion for each enemy avatar found in the radius, or a single one without a
// target when there is none. The caller has already checked that the item exists.
void Bullet::ExplosionGrenate(const Vector3& pos) {
  const base::Ptr<Items::Bullet> bullet = ItemBullet();
  const base::Ptr<MyItem> me = bullet->Game()->Avatar();
  if (!me) return;
  const base::Ptr<::Item> local = LocalPlayerItem();
  const int32_t localTeam = local ? local->Team() : me->Team();
  const auto& record = bullet->DbRecord();
  const float radius = record->explosion_radius->Value();
  const int32_t ground = engine::LayerMask::GetMask({"Default"});
  // An avatar with several colliders in the radius is judged once: its report, or the wall that
  // hides it, is the same for each of them.
  std::vector<const ForeignPlayer*> judged;
  bool reported = false;
  for (const engine::Ref<engine::Collider>& collider :
       engine::Physics::OverlapSphere(pos, radius, m_mask.value())) {
    if (!collider) continue;
    // The rigidbody leads from a collider on a body part to the avatar that owns it.
    const engine::Ref<engine::Rigidbody> body = collider->attachedRigidbody();
    if (!body) continue;
    const engine::Ref<ForeignPlayer> avatar = body->GetComponent<ForeignPlayer>();
    if (!avatar) continue;
    const base::Ptr<::Item> item = avatar->Item();
    // Avatars in a state other than Idle and those of the local team get no report.
    if (!item || item->State() != MMO::Common::EItemStates::Idle || item->Team() == localTeam)
      continue;
    if (std::find(judged.begin(), judged.end(), avatar.get()) != judged.end()) continue;
    judged.push_back(avatar.get());
    // The centre of the drawn body is preferred; the object's own position serves when there is no
    // model or renderer.
    Vector3 centre = avatar->transform().position();
    if (const TankView* model = avatar->View().get())
      if (const engine::Renderer* renderer = model->m_bodyRenderer.get())
        centre = renderer->bounds().center();
    if (engine::Physics::Raycast(pos, centre - pos, radius, ground)) continue;
    me->TryCreateExplosion(pos, bullet->Id(), item->Id(), bullet->WeaponDbId);
    reported = true;
  }
  // An explosion that reached nobody is still reported once.
  if (!reported) me->TryCreateExplosion(pos, bullet->Id(), -1, bullet->WeaponDbId);
}

}  // namespace LevelObjects
