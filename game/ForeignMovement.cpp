/*
 * Smooths the server's move steps for avatars the client does not control. OnItemMoved queues a
 * step, and OnFixedUpdate spends physics time on the head step, eases the view toward its target
 * and derives the speed. The queue is emptied on spawn, when the item is not alive and when the
 * view jumps to m_serverPos.
 */
#include "game/ForeignMovement.h"

#include "engine/Time.h"
#include "game/Game.h"
#include "game/ItemView.h"

namespace Core {

using engine::Vector3;

namespace {

// Beyond this many queued steps the replay runs faster than real time.
constexpr size_t kCatchUpSteps = 20;
constexpr float kCatchUpFactor = 1.5f;
// Beyond this many queued steps the view jumps to the last server position.
constexpr size_t kSnapSteps = 100;
// Finished steps dropped at most in one physics step.
constexpr int kMaxDropsPerStep = 10;

bool RulesHaveLocalPlayer() {
  if (!Game::Exists()) return false;
  IGameRules* rules = Game::Instance()->Rules.get();
  return rules && rules->LocalPlayer;
}

}  // namespace

bool ForeignMovement::IsAlive() const {
  LevelObjects::ItemView* view = m_itemView.get();
  return view && view->Item() && view->Item()->State() == MMO::Common::EItemStates::Idle;
}

void ForeignMovement::OnItemMoved(const MMO::Common::ItemMoved& moved) {
  m_moveReqTime = engine::Time::time();
  const Mathv::Vec3& p = *moved.m_position;
  m_serverPos = Vector3(p.x, p.y, p.z);
  if (!RulesHaveLocalPlayer() || !IsAlive()) {
    if (LevelObjects::ItemView* view = m_itemView.get()) view->transform().SetPosition(m_serverPos);
    m_arSteps.clear();
    return;
  }
  m_arSteps.push_back(HistoryStep{m_serverPos, 0.0f, moved.m_dt});
}

void ForeignMovement::OnSpawn() {
  m_arSteps.clear();
}

void ForeignMovement::OnFixedUpdate() {
  m_stayOnStair = false;
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view) return;
  if (!IsAlive()) {
    m_arSteps.clear();
    return;
  }
  const float fixedStep = engine::Time::fixedDeltaTime();
  int dropped = 0;
  while (!m_arSteps.empty()) {
    if (m_arSteps.size() > kSnapSteps) {
      view->transform().SetPosition(m_serverPos);
      m_arSteps.clear();
      return;
    }
    // At a fixed step of 0.02 s, 20 queued steps add 0.02 s to the head and 21 add 0.03 s. After a
    // drop the new head gets its own share within the same physics step.
    HistoryStep& head = m_arSteps.front();
    head.m_timeInStep += fixedStep * (m_arSteps.size() <= kCatchUpSteps ? 1.0f : kCatchUpFactor);
    // A step of zero length counts as finished, which also keeps the division from running on it.
    const bool finished =
        !(head.m_stateLength > 0.0f) || head.m_timeInStep / head.m_stateLength > 1.0f;
    // The last step stays queued even when finished, so the view keeps easing toward it until a
    // newer one arrives.
    if (finished && m_arSteps.size() >= 2) {
      m_arSteps.pop_front();
      if (++dropped == kMaxDropsPerStep) return;
      continue;
    }
    const Vector3 pos =
        Vector3::Lerp(view->transform().position(), head.m_targetPos, fixedStep * 8.0f);
    view->transform().SetPosition(pos);
    Vector3 speed =
        head.m_stateLength > 0.0f ? (head.m_targetPos - pos) / head.m_stateLength : Vector3::zero();
    // Speeds below 1 count as standing, so the small remainder of the easing does not read as
    // walking.
    if (speed.sqrMagnitude() < 1.0f) speed = Vector3::zero();
    SetCurrSpeed(speed);
    m_requestMove = 0.5f;
    return;
  }
}

void AiForeignMovement::OnUpdate() {
  if (IsDead()) return;
  UpdateMove();
  if (m_characterController) SetCurrSpeed(m_characterController->velocity());
}

}  // namespace Core
