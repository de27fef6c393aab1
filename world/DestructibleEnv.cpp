/*
 * Gives each scenery object its local behaviour. Start hands the object to the culling grid,
 * OnEnable starts the coroutine of its move mode, and the trigger or a watch ends its life, mostly
 * through Break. Each coroutine notes its own starting pose, so walk range, shift and tilt are
 * measured from where the object stood when it was last switched on, not from where the map placed
 * it.
 */
#include "world/DestructibleEnv.h"

#include <cmath>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "game/AppEntry.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "world/DestructibleEnvPoolObj.h"

namespace LevelObjects {

namespace {

// Seconds the effect of trash driven over is shown, and after which trash without an effect goes.
constexpr float kTrashTime = 10.0f;
// Seconds the effect of any other broken object is shown.
constexpr float kBreakTime = 5.0f;
// Seconds the effect of a fallen water tower is shown.
constexpr float kTowerEffectTime = 8.0f;

// The 3-in-100 chance: an integer from 0 to 99 that is 2 or less.
bool ChanceOfPause() {
  return engine::Random::Range(0, 100) <= 2;
}

}  // namespace

void DestructibleEnv::Start() {
  engine::Ref<engine::GameObject> poolObject = Core::Game::Instance()->DestructibleEnvPool();
  engine::Ref<DestructibleEnvPoolObj> pool =
      poolObject ? poolObject->GetComponent<DestructibleEnvPoolObj>()
                 : engine::Ref<DestructibleEnvPoolObj>();
  // Without a grid, or outside it, the object stays on and is never culled.
  if (!pool || !pool->Add(*this)) return;
  // Switched off only once registered, since from then on a refresh of the grid can switch it on
  // again. Doing so after a failed Add would leave it off for good.
  gameObject().SetActive(false);
}

void DestructibleEnv::OnEnable() {
  if (m_bRest) SleepBody();
  switch (m_eMoveMode) {
    case MoveMode::RANDOM_WALK:
      StartCoroutine(RandomWalk());
      break;
    case MoveMode::TREE:
      StartCoroutine(KnockOverWatch());
      break;
    // An object without a move mode has its body put to sleep even when m_bRest is not set.
    case MoveMode::NONE:
      SleepBody();
      break;
    case MoveMode::WATER_TOWER:
      StartCoroutine(FallWatch());
      break;
    // Trash needs no coroutine: OnTriggerEnter does all its work.
    case MoveMode::TRASH:
    case MoveMode::COUNT:
      break;
  }
}

void DestructibleEnv::OnDestroy() {
  // Only an existing grid is asked: reading the grid's getter would make a new one while the
  // scene unloads after the match was left.
  if (!Core::Game::Exists()) return;
  engine::Ref<Core::Game> game = Core::Game::Instance();
  if (game->DestructibleEnvPoolObjReleased()) return;
  engine::Ref<engine::GameObject> poolObject = game->DestructibleEnvPool();
  if (!poolObject) return;
  if (engine::Ref<DestructibleEnvPoolObj> pool = poolObject->GetComponent<DestructibleEnvPoolObj>())
    pool->Remove(*this);
}

void DestructibleEnv::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (m_eMoveMode == MoveMode::TRASH) {
    if (!m_deathEffect) {
      AppEntry::DestroyDelayed(engine::Ref<engine::GameObject>(gameObject()), kTrashTime);
      return;
    }
    engine::Ref<World::ObjectInPool> effect = LevelObjects::Factory::Instance()->SpawnEffect(
        m_deathEffect, transform().position(), transform().rotation(), kTrashTime);
    // Clearing the velocity before the sleep makes the effect lie where the trash stood, whatever
    // motion its body had.
    if (effect) {
      if (engine::Ref<engine::Rigidbody> body = effect->GetComponent<engine::Rigidbody>()) {
        body->SetVelocity(engine::Vector3::zero());
        body->Sleep();
      }
    }
    engine::Destroy(gameObject());
    return;
  }
  // Without a death effect, driving into the object does not remove it. The tree and tower watches
  // differ: they call Break with or without an effect.
  if (m_deathEffect) Break(kBreakTime);
}

void DestructibleEnv::SleepBody() {
  if (engine::Ref<engine::Rigidbody> body = GetComponent<engine::Rigidbody>()) body->Sleep();
}

void DestructibleEnv::PickDirection() {
  const float x = engine::Random::Range(-1.0f, 1.0f);
  const float z = engine::Random::Range(-1.0f, 1.0f);
  // Normalized so that every step is m_fSpeed long whatever was drawn: draws of 0.3 and 0.4 become
  // 0.6 and 0.8.
  m_direction = engine::Vector3(x, 0.0f, z).normalized();
  FaceDirection();
  m_directionTime = engine::Time::time();
}

void DestructibleEnv::FaceDirection() {
  // Both draws at zero give no direction: the object then keeps its facing.
  if (m_direction != engine::Vector3::zero())
    transform().SetRotation(engine::Quaternion::LookRotation(m_direction));
}

void DestructibleEnv::Break(float seconds) {
  // The effect takes its place and rotation from the object, so it is spawned before the object is
  // destroyed.
  if (m_deathEffect)
    LevelObjects::Factory::Instance()->SpawnEffect(m_deathEffect, transform().position(),
                                                   transform().rotation(), seconds);
  engine::Destroy(gameObject());
}

engine::Routine DestructibleEnv::RandomWalk() {
  const engine::Vector3 start = transform().position();
  PickDirection();
  co_await engine::NextFrame();
  co_await engine::WaitForSeconds(kWalkStepInterval);
  while (true) {
    // The step is not scaled by frame time, so the wait sets the pace: an m_fSpeed of 0.1 every
    // 0.07 s makes about 1.4 units per second at most.
    transform().SetPosition(transform().position() + m_direction * m_fSpeed);
    // Holding the direction for a while lets a walker that has just turned back get into range
    // again. Without it, a walker still outside would turn round at every step.
    if (engine::Time::time() - m_directionTime > kWalkKeepDirection) {
      const engine::Vector3 pos = transform().position();
      if (std::fabs(pos.x - start.x) > m_fMoveDist || std::fabs(pos.z - start.z) > m_fMoveDist) {
        // The integer draw leaves out its upper end, so the wait is 2, 3 or 4 s.
        co_await engine::WaitForSeconds(static_cast<float>(engine::Random::Range(2, 5)));
        m_direction = -m_direction;
        FaceDirection();
        // Noted after the wait, so the time spent standing does not use up the hold time of the
        // new direction.
        m_directionTime = engine::Time::time();
      }
      // Drawn at each step once the hold time is over, so at 3 in 100 a pause comes after some 33
      // steps on average, a little over 2 s.
      if (ChanceOfPause()) {
        co_await engine::WaitForSeconds(engine::Random::Range(1.0f, 3.0f));
        PickDirection();
      }
    }
    co_await engine::WaitForSeconds(kWalkStepInterval);
  }
}

engine::Routine DestructibleEnv::KnockOverWatch() {
  const engine::Vector3 start = transform().position();
  const engine::Vector3 startUp = transform().up();
  SleepBody();
  // Drawn once per switch-on and used for every wait, which spreads the checks of trees switched
  // on together over different frames.
  const float delay = engine::Random::Range(0.3f, 0.5f);
  co_await engine::NextFrame();
  co_await engine::WaitForSeconds(delay);
  while (true) {
    const engine::Vector3 pos = transform().position();
    // Each axis is tested alone: a push of 3 along x and 3 along z does not break the tree, though
    // it has moved more than 4 units. Tilt is taken against the starting up direction, so a tree
    // that was placed slanting is not broken for that.
    if (std::fabs(pos.x - start.x) > kTreeMaxShift || std::fabs(pos.z - start.z) > kTreeMaxShift ||
        engine::Vector3::Angle(startUp, transform().up()) > kTreeMaxTilt) {
      Break(kBreakTime);
      co_return;
    }
    co_await engine::WaitForSeconds(delay);
  }
}

engine::Routine DestructibleEnv::FallWatch() {
  co_await engine::NextFrame();
  while (true) {
    co_await engine::WaitForSeconds(kTowerCheckInterval);
    // This is the absolute world height, not the distance fallen: a tower standing lower than the
    // limit breaks at its first check.
    if (transform().position().y < kTowerBreakHeight) {
      Break(kTowerEffectTime);
      co_return;
    }
  }
}

}  // namespace LevelObjects
