/*
 * Drives one weapon of an avatar, from building its model to tracing rays and reporting attacks.
 * Init binds the data weapon, the slot and the owner, and Equipped sets the ray mask. BeginFire
 * raises m_inFire, Update runs FireStep each frame, and that hands over to the ray or the
 * projectile routine until EndFire reaches FinishFire. Own weapons send their fire state and
 * collect hits for TryAttack; the weapons of others follow the state changes of the data weapon
 * and trace rays without reporting hits.
 */
#include "game/WeaponController.h"

#include "client/BattleOperations.h"
#include "client/Item.h"
#include "client/Rc.h"
#include "client/ops/InventoryOperations.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "game/Factory.h"
#include "game/ForeignPlayer.h"
#include "game/Game.h"
#include "game/ItemView.h"
#include "game/Player.h"
#include "game/ScatterController.h"
#include "game/TankView.h"
#include "game/TargeringModule.h"
#include "game/WeaponView.h"
#include "game/WeaponViewEffect.h"

using engine::Vector3;
using EWeaponState = ::Weapon::BaseWeapon::EWeaponState;

// Shared by all controllers. Init and RefrashInstance each take a fresh number, so InstanceId
// changes when the weapon behind a controller is replaced.
int32_t WeaponController::s_oldGenInstanceId = 0;

void WeaponController::Init(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon,
                            const engine::Ref<Core::Weapon::WeaponSlot>& slot,
                            const engine::Ref<LevelObjects::ItemView>& owner) {
  // Owner, m_baseWeapon and Slot must be set before InitOwnParts, which builds the view of another
  // avatar's weapon at once and needs all three.
  Owner = owner;
  InstanceId = s_oldGenInstanceId++;
  IsEnable = true;
  m_baseWeapon = baseWeapon;
  Follow(baseWeapon);
  Slot = slot;
  const auto& bullet = m_baseWeapon->RecordBullet();
  // The range is speed times lifetime: a speed of 100 and a life of 2 s give a trace of 200.
  m_traceDist = bullet->speed->Value() * bullet->life_time->Value();
  m_bulletSpawnPoint = engine::Ref<engine::Transform>(transform());
  InitOwnParts();
}

void WeaponController::RefrashInstance(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon,
                                       const engine::Ref<Core::Weapon::WeaponSlot>&,
                                       const engine::Ref<LevelObjects::ItemView>&) {
  // Only the data weapon, the instance number and the range change here; the slot, owner, view and
  // targeting module are kept.
  InstanceId = s_oldGenInstanceId++;
  m_baseWeapon = baseWeapon;
  Follow(baseWeapon);
  const auto& bullet = m_baseWeapon->RecordBullet();
  m_traceDist = bullet->speed->Value() * bullet->life_time->Value();
}

void WeaponController::PlayPickupEffect() {
  if (m_equippedSoundSource && m_equippedSound) m_equippedSound->Play(*m_equippedSoundSource);
}

// A missing data weapon or owner counts as not own, so such a weapon sends no state.
bool WeaponController::IsMine() const {
  if (!m_baseWeapon) return false;
  const auto owner = m_baseWeapon->Owner();
  return owner && owner->IsMine();
}

int32_t WeaponController::Id() const {
  return m_baseWeapon->Id();
}

const base::Ptr<StaticData::weapon>& WeaponController::WeaponRecord() const {
  return m_baseWeapon->Record();
}

WeaponController::EWeaponSlotType WeaponController::SlotType() const {
  return static_cast<EWeaponSlotType>(WeaponRecord()->weapon_slot_type_id->Value());
}

WeaponController::EWeaponType WeaponController::WeaponType() const {
  return static_cast<EWeaponType>(WeaponRecord()->weapon_type_id->Value());
}

bool WeaponController::IsInReload() const {
  return m_baseWeapon->State() == ::Weapon::BaseWeapon::EWeaponState::RELOAD;
}

bool WeaponController::IsEmpty() const {
  // Loaded and stored rounds count together, so a weapon with nothing loaded but rounds in storage
  // is not empty.
  return m_baseWeapon->CurrBulletsCount() + m_baseWeapon->StorageBulletsCount() == 0;
}

bool WeaponController::CanMove() const {
  return !m_inFire || WeaponRecord()->can_move->Value() > 0;
}

bool WeaponController::LockWeaponSlots() const {
  return engine::Time::time() - BeginFireTime < m_waitAnimationTime;
}

float WeaponController::ShootDelayProgress() const {
  const float delay = WeaponRecord()->shoot_delay->Value();
  // The zero test also guards the division. With a delay of 2 s the result is 0.5 after 1 s, and
  // it passes 1 when fire lasts longer than the delay.
  if (!m_inFire || delay == 0.0f) return 0.0f;
  const float elapsed = engine::Time::time() - BeginFireTime;
  return elapsed / delay;
}

void WeaponController::Follow(const base::Ptr<::Weapon::BaseWeapon>& baseWeapon) {
  // Dropping the previous subscription first keeps the controller on one weapon at a time;
  // otherwise a refreshed instance would still react to the old weapon's state changes.
  Unfollow();
  m_followed = baseWeapon;
  m_stateToken = baseWeapon->onChangeState.Add(
      Life(),
      [this](::Weapon::BaseWeapon::EWeaponState previous) { BaseWeapon_OnChangeState(previous); });
}

void WeaponController::Unfollow() {
  if (m_followed) m_followed->onChangeState.Remove(m_stateToken);
  m_followed.reset();
  m_stateToken = 0;
}

void WeaponController::OnDestroy() {
  Unfollow();
  DestroyView();
}

// ---- Own parts, views and equipment ----

void WeaponController::InitOwnParts() {
  if (ScatterController* scatter = m_scatter.get())
    scatter->Owner = engine::Ref<WeaponController>(this);
  // The weapon of another avatar gets its view right away. An own weapon waits for Equipped to
  // build one and receives only its targeting module here.
  if (!IsMine()) {
    InitVisual();
    return;
  }
  if (!m_targetingPref) return;
  auto module = engine::Instantiate<::TargeringModule>(m_targetingPref,
                                                       engine::Ref<engine::Transform>(transform()));
  if (!module) return;
  m_targeting = module;
  module->Init(engine::Ref<WeaponController>(this));
}

void WeaponController::DestroyView() {
  if (WeaponView* view = m_weaponView.get()) engine::Object::Destroy(&view->gameObject());
  m_weaponView.reset();
}

void WeaponController::InitVisual() {
  DestroyView();
  // Falls back to the weapon's own node, since the view just destroyed may have held the previous
  // spawn point.
  m_bulletSpawnPoint = engine::Ref<engine::Transform>(transform());
  Core::Weapon::WeaponSlot* slot = Slot.get();
  LevelObjects::ItemView* owner = Owner.get();
  LevelObjects::TankView* tank = owner ? owner->View().get() : nullptr;
  // A slot without visuals gets no view, and neither does head armour while an active hat takes
  // its place.
  if (!slot || !slot->m_visual || (tank && tank->IsOwerrideVisual(SlotType()))) return;
  engine::Ref<engine::Template> pref;
  if (IsMine() && m_viewFPSPref) {
    pref = m_viewFPSPref;
  } else {
    pref = m_viewPref;
    m_animState = EAnimState::IDLE;
  }
  if (!pref) return;
  auto view =
      engine::Instantiate<WeaponView>(pref, engine::Ref<engine::Transform>(slot->transform()));
  if (!view) return;
  slot->Attach(view->transform(), m_attackPointIndex);
  view->transform().SetLocalPosition(view->m_slotOffset);
  view->transform().SetLocalRotation(engine::Quaternion::identity());
  view->Init(false);
  m_weaponView = view;
  // The owner's transform serves when the view uses an offset, which UpdateBulletWeapon adds
  // later. Otherwise the view's own spawn point is taken, and without one the weapon's node
  // remains.
  if (view->m_useBuletSpawnPointOffset && owner)
    m_bulletSpawnPoint = engine::Ref<engine::Transform>(owner->transform());
  else if (auto spawn = view->BulletSpawnPoint())
    m_bulletSpawnPoint = spawn;
}

void WeaponController::Equipped(const engine::Ref<engine::Transform>& joint, int32_t rayLayerMask) {
  // Has to precede InitVisual, which sets IDLE when an own weapon has no first-person model; in
  // the reverse order that IDLE would be lost.
  m_animState = EAnimState::INVALID;
  if (IsMine()) InitVisual();
  IsEquipped = true;
  m_rayLayerMask = rayLayerMask;
  Core::Weapon::WeaponSlot* slot = Slot.get();
  if (slot && slot->m_visual)
    if (WeaponView* view = m_weaponView.get()) {
      view->transform().SetParent(joint, false);
      view->transform().SetLocalPosition(Vector3::zero());
      view->transform().SetLocalRotation(engine::Quaternion::identity());
    }
}

void WeaponController::UnEquipped() {
  IsEquipped = false;
  Core::Weapon::WeaponSlot* slot = Slot.get();
  // Undoes the change of parent made by Equipped and restores the offset the view had in its slot.
  if (slot && slot->m_visual)
    if (WeaponView* view = m_weaponView.get()) {
      slot->Attach(view->transform(), m_attackPointIndex);
      view->transform().SetLocalPosition(view->m_slotOffset);
    }
  EndFire(false);
  // A weapon put away never fires: a fire still held by the shoot delay or by the first-bullet
  // lock ends too.
  if (IsEnable) FinishFire();
  // Comes last because FinishFire still has to end the fire on the view.
  if (IsMine()) DestroyView();
}

// ---- Aim and fire ----

void WeaponController::SetRayTargetPoint(const Vector3& rayPoint, bool autoAttack) {
  m_rayTraceEndPoint = rayPoint;
  IsInAutoAttackMode = autoAttack;
}

void WeaponController::Attack() {
  if (IsEnable && WeaponType() != EWeaponType::PASSIVE && IsCanFire()) BeginFire();
}

bool WeaponController::IsCanFire() {
  // An owner without movement control is not held back by the ground test.
  if (!m_canFireOnFly)
    if (LevelObjects::ItemView* owner = Owner.get())
      if (const auto movement = owner->MovementCtrl())
        if (!movement->IsGrounded()) return false;
  // A weapon loaded bullet by bullet may fire during its reload; others have to finish it first.
  if (IsInReload() && WeaponRecord()->is_reload_per_bullet->Value() == 0) return false;
  if (m_animState == EAnimState::RELOAD || m_animState == EAnimState::RUN) return false;
  // A targeting module has the last word once the other checks pass, and the base kind answers
  // false.
  if (::TargeringModule* module = m_targeting.get()) return module->IsCanBeginFire();
  return true;
}

void WeaponController::SendWeaponState(EWeaponState state) {
  auto game = Core::Game::Instance();
  if (!game) return;
  auto net = game->GetNetGame();
  if (!net) return;
  Operations::Cl2Sv_ChangeWeaponState::SendRequest(*net, Id(), static_cast<uint8_t>(SlotType()),
                                                   state);
}

void WeaponController::BeginFire() {
  // A call during a running fire is ignored, so repeated input restarts neither BeginFireTime nor
  // the shot count.
  if (!IsCanFire() || !IsEnable || m_inFire || WeaponType() == EWeaponType::PASSIVE) return;
  if (ScatterController* scatter = m_scatter.get()) scatter->OnBeginFire();
  m_inFire = true;
  BeginFireTime = engine::Time::time();
  m_shootCount = 0;
  // With a delay, FireStep makes the effects once the wait is over; with m_activeOnlyInSuccessHit
  // it makes them once its ray strikes something.
  if (WeaponRecord()->shoot_delay->Value() <= 0.0f && !m_activeOnlyInSuccessHit)
    CreateFireEffects();
  if (IsMine()) SendWeaponState(EWeaponState::FIRE);
}

void WeaponController::EndFire(bool bFromSv) {
  if (!IsEnable || !m_inFire) return;
  if (ScatterController* scatter = m_scatter.get()) scatter->OnEndFire();
  const bool mine = IsMine();
  // The fire of another avatar can begin and end between two frames; this step gives it a chance
  // to show a shot.
  if (!mine && m_shootCount == 0) FireStep();
  if (!m_inFire) return;  // the step ended it
  // Returns with m_inFire still set, so Update keeps stepping until the first shot is out.
  if (m_lockAttackToFirstBullet && m_shootCount == 0) return;
  // A local release during the delay does not end the fire: with a delay of 1 s, a release at 0.5
  // s is passed over and one after 0.99 s is accepted. A call made for the server skips this wait.
  if (!bFromSv &&
      engine::Time::time() - BeginFireTime < WeaponRecord()->shoot_delay->Value() - 0.01f)
    return;
  FinishFire();
}

void WeaponController::FinishFire() {
  // UnEquipped calls this after EndFire may already have done so; the test keeps the idle state
  // from being sent twice.
  if (!m_inFire) return;
  const bool mine = IsMine();
  m_inFire = false;
  if (engine::ParticleSystem* charge = m_shootDelayEffect.get()) {
    // Only the emission stops, so particles already out can fade during the 2 s before the node is
    // destroyed.
    charge->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
    engine::Object::Destroy(&charge->gameObject(), 2.0f);
  }
  m_shootDelayEffect.reset();
  if (m_shootType == EWeaponShootType::RAY) {
    // A fire that ended before its effects were made, as when the server stops it during the
    // delay, gets them here and has them ended on the next line.
    if (!m_fireEffects && !m_activeOnlyInSuccessHit) CreateFireEffects();
    DestroyFireEffects(false);
    if (WeaponView* view = m_weaponView.get()) view->EndFire();
  }
  if (mine) SendWeaponState(EWeaponState::IDLE);
}

void WeaponController::OnDeath() {
  if (m_inFire) EndFire(false);
}

void WeaponController::OneShoot() {
  if (!IsEnable || !IsCanFire() || !m_baseWeapon->IsCanAttack()) return;
  // One consume per shot, from the first owned row that can pay for it.
  if (auto rc = Reseption::Rc::Instance(); rc && rc->Items) {
    for (const auto& row : *rc->Items) {
      if (!row || !row->weapon_id || !row->count) continue;
      const int32_t count = row->count->Value();
      // The row must hold at least as many rounds as are loaded: with 3 in the weapon, a row of 2
      // is passed over and a row of 5 is used.
      if (row->weapon_id->Value() != Id() || count <= 0 || count < m_baseWeapon->CurrBulletsCount())
        continue;
      Reseption::Operations::Cl2Rc_ConsumeWeapon::SendRequest(*rc, Id(), {});
      break;
    }
  }
  // A delayed shot goes through BeginFire so that the wait and its charge effect run. Without a
  // delay the projectile is tried at once and m_inFire is not raised.
  if (WeaponRecord()->shoot_delay->Value() > 0.0f)
    BeginFire();
  else
    UpdateBulletWeapon();
}

void WeaponController::OnCastBullet() {
  if (m_shootType == EWeaponShootType::RAY) return;
  const float now = engine::Time::time();
  // Casts less than 0.1 s apart share one effect, so a quick volley does not pile up copies.
  if (now - m_shootEffectSpawnTime < 0.1f) return;
  m_shootEffectSpawnTime = now;
  if (m_fireEffect) {
    auto copy = engine::Instantiate(m_fireEffect, BulletSpawnPoint());
    copy->transform().SetLocalPosition(Vector3::zero());
    copy->transform().SetLocalRotation(engine::Quaternion::identity());
    engine::Object::Destroy(copy, 4.5f);
  }
  if (WeaponView* view = m_weaponView.get()) view->PlayFireAnimation();
}

engine::Ref<engine::Transform> WeaponController::BulletSpawnPoint() {
  // The call can move things: when the module names a point, the spawn transform itself is set
  // there before it is returned. With no point the transform stays where it was.
  if (::TargeringModule* module = m_targeting.get())
    if (const auto point = module->GetBulletSpawnPoint())
      if (engine::Transform* spawn = m_bulletSpawnPoint.get()) spawn->SetPosition(*point);
  return m_bulletSpawnPoint;
}

Vector3 WeaponController::ShotDirection(const engine::Transform& spawn) {
  const Vector3 forward = spawn.forward();
  // A mirrored node has a negative z scale, and its forward is turned round to match the mirrored
  // axis.
  return spawn.lossyScale().z < 0.0f ? -forward : forward;
}

float WeaponController::OwnerSpeed() const {
  if (LevelObjects::ItemView* owner = Owner.get())
    if (const auto movement = owner->MovementCtrl()) return movement->CurrSpeed().magnitude();
  return 0.0f;
}

float WeaponController::GetCurrScatter() {
  // The pattern takes precedence; the scatter values of the record count only for a weapon without
  // a ScatterController.
  if (ScatterController* scatter = m_scatter.get()) return scatter->GetCurrPoint().magnitude();
  const float speed = OwnerSpeed();
  const float standing = WeaponRecord()->scatter->Value();
  const float moving = WeaponRecord()->scatter_in_move->Value();
  if (speed < 0.1f && standing > 0.0f) {
    // Standing scatter grows over the first 2 s of fire: a record value of 4 gives 4 * 1 / 2 = 2
    // after 1 s and stays at 4 from 2 s on. Out of fire t is 0, and so is the result.
    const float t = m_inFire ? engine::Time::time() - BeginFireTime : 0.0f;
    return t < 2.0f ? standing * t / 2.0f : standing;
  }
  if (speed > 0.1f && moving > 0.0f) return moving;
  return 0.0f;
}

Vector3 WeaponController::AddScatter(const Vector3& dir) {
  // Half the scatter in degrees is turned into radians and bounds the offset on each axis: a
  // scatter of 4 gives 4 * 0.5 * 0.0174533, about 0.035.
  const float a = GetCurrScatter() * 0.5f * 0.0174533f;
  Vector3 result = dir;
  for (int i = 0; i < 3; ++i) result[i] = result[i] + (engine::Random::value() - 0.5f) * 2.0f * a;
  return result.normalized();
}

// Returns the id of the item struck, or -1 for a miss, for ground, for a body without an item, for
// the owner's own team and for an item that is not idle. The hit point and the chunk are outputs
// even when the result is -1.
int32_t WeaponController::TraiceBullet(const engine::Transform& from, int32_t& chunkId,
                                       Vector3& hitPoint, bool createEffects, bool applyScatter,
                                       bool increaseScatterProgress) {
  chunkId = 0;
  const Vector3 origin = from.position();
  Vector3 dir = (m_rayTraceEndPoint - origin).normalized();
  if (applyScatter) {
    if (ScatterController* scatter = m_scatter.get()) {
      const engine::Vector2 s = scatter->GetNextBulletScatter(increaseScatterProgress, IsMine());
      // The offset is set against a depth of 10 and then averaged with the aim direction, which
      // leaves about half of it. If the muzzle points at the target, an offset of 1 is about 5.7
      // degrees here and about 2.9 after the blend.
      const Vector3 v = (from.rotation() * Vector3(s.x, s.y, 10.0f)).normalized();
      dir = (dir + v).normalized();
    } else {
      dir = AddScatter(dir);
    }
  }
  // The far end of the range is stored first, so callers have a point to aim effects at when
  // nothing is struck.
  hitPoint = origin + dir * m_traceDist;
  // A barrel inside a wall traces nothing.
  if (engine::Physics::Raycast(origin - from.forward(), dir, 1.0f, m_rayLayerMask)) return -1;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, dir, hit, m_traceDist, m_rayLayerMask)) return -1;
  hitPoint = hit.point;
  const int layer = hit.collider->gameObject().layer();
  WeaponViewEffect* effects = nullptr;
  // The component is read from m_fireEffect itself and not from the running copy, so impacts can
  // show even when no m_fireEffects exists.
  if (createEffects && m_fireEffect)
    if (auto recorded = m_fireEffect->GetComponent<WeaponViewEffect>()) effects = recorded.get();
  if (IsGroundLayer(layer)) {
    if (effects) effects->CreareGroundEffect(hit, dir);
    return -1;
  }
  chunkId = layer == 18 ? 1 : layer == 19 ? 2 : 0;
  if (effects) effects->CreateHitEffect(chunkId, hit, dir);
  // Tied to the ray that advances the pattern, so a shot of several rays reports at most one local
  // hit. It comes before the team and state tests, so it does not depend on their outcome.
  if (increaseScatterProgress && Owner.As<LevelObjects::Player>())
    if (auto game = Core::Game::Instance())
      if (Core::IGameRules* rules = game->Rules.get()) rules->OnLocalHit(chunkId, hit, dir);
  const auto body = hit.collider->attachedRigidbody();
  if (!body) return -1;
  const auto view = body->GetComponent<LevelObjects::ItemView>();
  if (!view || !view->Item()) return -1;
  const auto& item = view->Item();
  const auto ownerItem = m_baseWeapon->Owner();
  const int32_t ownerTeam = ownerItem ? ownerItem->Team() : -1;
  if (item->Team() == ownerTeam || item->State() != MMO::Common::EItemStates::Idle) return -1;
  return item->Id();
}

// ---- The frame ----

void WeaponController::Update() {
  // The module goes first so that the fire step works with this frame's targeting.
  if (::TargeringModule* module = m_targeting.get()) module->OnUpdate();
  FireStep();
}

void WeaponController::FireStep() {
  if (!m_inFire) return;
  // The count was raised by an earlier step, so a one-shot weapon ends its fire on the step after
  // its shot.
  if (m_oneShoot && m_shootCount >= 1) {
    EndFire(false);
    return;
  }
  const bool mine = IsMine();
  // An own weapon with a view holds its fire while the reported animation state lies above IDLE.
  // This relies on the numeric order of EAnimState.
  if (mine && m_weaponView &&
      static_cast<int32_t>(m_animState) > static_cast<int32_t>(EAnimState::IDLE))
    return;
  const auto& record = WeaponRecord();
  if (IsInReload() && record->is_reload_per_bullet->Value() == 0) return;
  float delay = record->shoot_delay->Value();
  // Other avatars' weapons wait 0.1 s less: a delay of 0.5 s becomes 0.4 s.
  if (!mine) delay = delay - 0.1f;
  if (delay > 0.0f && engine::Time::time() - BeginFireTime < delay) {
    // The charge's particle system is kept in m_shootDelayEffect, so later frames of the wait find
    // it and make no second copy. FinishFire releases it.
    if (!m_shootDelayEffect && m_shootDelayEffectPref) {
      auto charge = engine::Instantiate(m_shootDelayEffectPref, BulletSpawnPoint());
      charge->transform().SetLocalPosition(Vector3::zero());
      charge->transform().SetLocalRotation(engine::Quaternion::identity());
      m_shootDelayEffect = charge->GetComponent<engine::ParticleSystem>();
    }
    return;
  }
  // Such a weapon works only while something lies within range; when the ray finds nothing, its
  // effects end and no attack is tried.
  if (m_activeOnlyInSuccessHit) {
    const engine::Transform& spawn = *BulletSpawnPoint();
    if (!engine::Physics::Raycast(spawn.position(), ShotDirection(spawn), m_traceDist,
                                  m_rayLayerMask)) {
      DestroyFireEffects(true);
      return;
    }
  }
  if (!m_fireEffects) CreateFireEffects();
  if (m_shootType == EWeaponShootType::RAY)
    UpdateRayWeapon();
  else
    UpdateBulletWeapon();
}

void WeaponController::UpdateRayWeapon() {
  const engine::Ref<engine::Transform> spawnRef = BulletSpawnPoint();
  const engine::Transform& spawn = *spawnRef;
  const Vector3 origin = spawn.position();
  // The effect's reach is refreshed before the IsCanAttack test, so it follows obstacles between
  // shots too. With nothing in the way it extends over the bullet's full range.
  if (WeaponViewEffect* effects = m_fireEffects.get(); effects && m_inFire) {
    engine::RaycastHit hit;
    const auto& bullet = m_baseWeapon->RecordBullet();
    if (engine::Physics::Raycast(origin, ShotDirection(spawn), hit, m_traceDist, m_rayLayerMask))
      effects->SetMaxDist(hit.distance);
    else
      effects->SetMaxDist(bullet->life_time->Value() * bullet->speed->Value());
  }
  if (!m_baseWeapon->IsCanAttack()) return;
  const int32_t rays = WeaponRecord()->rays_per_attack->Value();
  const int32_t slotId = static_cast<int32_t>(SlotType());
  Vector3 hitPoint;
  if (IsMine()) {
    ::Weapon::BaseWeapon::HitList hits;
    for (int32_t i = 0; i < rays; ++i) {
      int32_t chunk = 0;
      // Only the first ray advances the pattern, so a shot of 8 rays moves it by one point.
      const int32_t id = TraiceBullet(spawn, chunk, hitPoint, true, true, i == 0);
      if (id < 0) continue;
      // The list is made at the first hit, so a shot that strikes no enemy passes an empty
      // pointer.
      if (!hits) hits = base::New<std::vector<base::Ptr<MMO::Common::TryAttack::HitInfo>>>();
      auto info = base::New<MMO::Common::TryAttack::HitInfo>();
      info->m_itemId = id;
      info->m_chunkId = static_cast<uint8_t>(chunk);
      hits->push_back(info);
    }
    // With several rays, hitPoint is that of the last one. A refused attack returns before the
    // count rises, so a one-shot weapon tries again on a later frame.
    if (!m_baseWeapon->TryAttack(origin, hitPoint, slotId, true, hits, 1)) return;
    ++m_shootCount;
    if (WeaponViewEffect* effects = m_fireEffects.get()) {
      effects->transform().SetRotation(engine::Quaternion::LookRotation(hitPoint - origin));
      effects->OnShoot();
    }
    if (::TargeringModule* module = m_targeting.get()) module->OnShoot();
    if (WeaponView* view = m_weaponView.get()) view->OnShoot(hitPoint);
    return;
  }
  // These rays are traced for their impact effects; the ids found are dropped and TryAttack gets
  // no hit list.
  for (int32_t i = 0; i < rays; ++i) {
    int32_t chunk = 0;
    TraiceBullet(spawn, chunk, hitPoint, true, true, i == 0);
  }
  if (hitPoint.magnitude() > 1.0f)
    if (auto factory = LevelObjects::Factory::Instance()) factory->PlayMissingHit(hitPoint);
  if (!m_baseWeapon->TryAttack(origin, Vector3::zero(), slotId, false, nullptr, 0)) return;
  if (WeaponViewEffect* effects = m_fireEffects.get()) effects->OnShoot();
  ++m_shootCount;
}

void WeaponController::UpdateBulletWeapon() {
  // Nothing is launched or counted for another avatar, so m_shootCount stays 0 on its projectile
  // weapons.
  if (!IsMine()) return;
  const engine::Ref<engine::Transform> spawnRef = BulletSpawnPoint();
  const engine::Transform& spawn = *spawnRef;
  Vector3 dir = ShotDirection(spawn);
  Vector3 pos = spawn.position();
  // The offset is turned with the owner, so a point ahead of it stays ahead whichever way it
  // faces.
  if (WeaponView* view = m_weaponView.get(); view && view->m_useBuletSpawnPointOffset)
    if (LevelObjects::ItemView* owner = Owner.get())
      pos =
          owner->transform().position() + owner->transform().rotation() * view->m_spawnPointOffset;
  if (m_forwardFromCamera)
    if (engine::Camera* camera = LevelObjects::Player::ActiveCamera.get())
      dir = camera->transform().forward();
  ::Weapon::BaseWeapon::HitList hits;
  // Without a target that has an item no attack is tried, yet the shot is counted, which lets a
  // one-shot weapon end its fire.
  if (::TargeringModule* module = m_targeting.get(); module && module->UseTarget()) {
    LevelObjects::ForeignPlayer* target = module->GetTarget().get();
    if (!target || !target->Item()) {
      ++m_shootCount;
      return;
    }
    hits = base::New<std::vector<base::Ptr<MMO::Common::TryAttack::HitInfo>>>();
    auto info = base::New<MMO::Common::TryAttack::HitInfo>();
    info->m_itemId = target->Item()->Id();
    info->m_chunkId = 2;
    hits->push_back(info);
  }
  m_baseWeapon->TryAttack(pos, dir, static_cast<int32_t>(SlotType()), true, hits, 1);
  ++m_shootCount;
}

void WeaponController::CreateFireEffects() {
  if (m_shootType != EWeaponShootType::RAY || !m_fireEffect) return;
  if (WeaponView* view = m_weaponView.get(); view && view->SelfEffectControll()) return;
  // Tested before anything is instantiated, so a weapon with neither loaded nor stored rounds
  // shows no muzzle effect.
  if (IsEmpty()) return;
  const engine::Ref<engine::Transform> spawn = BulletSpawnPoint();
  auto effects = engine::Instantiate<WeaponViewEffect>(m_fireEffect, spawn);
  if (!effects) return;
  engine::Transform& node = effects->transform();
  node.SetLocalPosition(Vector3::zero());
  node.SetLocalRotation(engine::Quaternion::identity());
  // The node takes its pose from the spawn point first. Detaching then keeps its world pose, so an
  // effect outside local space does not follow the muzzle.
  if (!effects->m_localSpace) node.SetParent(nullptr, true);
  if (spawn && spawn->lossyScale().z < 0.0f) node.SetLocalScale(Vector3(1.0f, 1.0f, -1.0f));
  m_fireEffects = effects;
  effects->BeginFire();
  if (WeaponView* view = m_weaponView.get()) view->BeginFire();
}

void WeaponController::DestroyFireEffects(bool bWait) {
  WeaponViewEffect* effects = m_fireEffects.get();
  if (effects) {
    // A running effect is destroyed after the time its EndFire returns, which leaves it room to
    // finish. One not in fire goes at once unless bWait asks for the same delay.
    if (effects->InFire() || bWait)
      engine::Object::Destroy(&effects->gameObject(), effects->EndFire());
    else
      engine::Object::Destroy(&effects->gameObject());
  }
  // Dropped even while the destruction is still pending, so the next fire makes a fresh copy.
  m_fireEffects.reset();
}

// ---- The server's fire state ----

void WeaponController::BaseWeapon_OnChangeState(EWeaponState previous) {
  const EWeaponState state = m_baseWeapon->State();
  if (previous == EWeaponState::RELOAD)
    if (WeaponView* view = m_weaponView.get()) view->BreakReload();
  // Passing true marks the end as the server's, so EndFire skips the shoot-delay wait.
  if (previous == EWeaponState::FIRE && state == EWeaponState::IDLE) EndFire(true);
  // An own weapon begins fire locally and reports it, so only the weapons of others are started
  // from here.
  if (previous == EWeaponState::IDLE && state == EWeaponState::FIRE && !IsMine()) BeginFire();
  // Entering a reload ends the fire too, since the test above covers only the change from FIRE to
  // IDLE.
  if (state == EWeaponState::RELOAD) {
    if (WeaponView* view = m_weaponView.get()) view->OnReload(true);
    EndFire(true);
  }
}
