/*
 * Runs the walking bot's behaviour from its state machine. Entering a state looks up the bot
 * component and then runs that state's own enter step; updates and exits work through the
 * reference kept from there. Patrol walks the bot's path and clears it at the end, while the chase
 * and the attack read its active target. The states share one navigation agent: Patrol and
 * MoveToTarget lift its stop when they set out, and the attack and death switch it off.
 */
#include "world/AiStates.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "game/AnimController.h"
#include "game/ForeignPlayer.h"
#include "game/WeaponController.h"

namespace LevelObjects::AI::States {

using engine::Quaternion;
using engine::Vector3;

namespace {

// The slots the bot fires from: the first automatic weapon and the second.
constexpr size_t kMainSlot = 0;
constexpr size_t kSecondSlot = 7;

WeaponController* ControllerOf(const std::vector<engine::Ref<WeaponController>>& controllers,
                               size_t slot) {
  return slot < controllers.size() ? controllers[slot].get() : nullptr;
}

void EndFire(const std::vector<engine::Ref<WeaponController>>& controllers) {
  for (size_t slot : {kMainSlot, kSecondSlot})
    if (WeaponController* c = ControllerOf(controllers, slot)) c->EndFire(false);
}

}  // namespace

// Enter runs only once the bot is found, so its overrides may use m_parent without a check;
// updates and exits still test it.
void BotState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  m_parent = animator.GetComponent<AiSimplePlayer>();
  if (m_parent) Enter();
}

void BotState::SetAgentEnabled(bool enabled) const {
  if (engine::NavMeshAgent* agent = m_parent ? m_parent->NavAgent().get() : nullptr)
    agent->SetEnabled(enabled);
}

// ---- Idle ----

void Idle::Enter() {
  SetAgentEnabled(true);
  // Starting the timer here delays the first request: entered at 10.0 s, the state asks on the
  // first frame after 11.0 s.
  m_oldRequestTime = engine::Time::time();
}

void Idle::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  AiSimplePlayer* parent = m_parent.get();
  if (!parent) return;
  const float now = engine::Time::time();
  if (now - m_oldRequestTime > kAskInterval) {
    m_oldRequestTime = now;
    parent->RequestNextNavPoint();
  }
}

// ---- Patrol ----

void Patrol::Enter() {
  m_pathIndex = 0;
  engine::NavMeshAgent* agent = m_parent->NavAgent().get();
  const std::vector<Vector3>& path = *m_parent->Path();
  if (!path.empty()) {
    if (!agent) return;
    agent->SetEnabled(true);
    agent->SetDestination(path.front());
    agent->SetIsStopped(false);
    agent->SetUpdateRotation(true);
  } else {
    if (agent) agent->SetIsStopped(true);
    m_parent->SetCurrentTargetPointId(-1);
    if (engine::Animator* controller = m_parent->m_controller.get())
      controller->SetTrigger(AiControll::PORT_Break);
  }
}

void Patrol::Finish(engine::Animator& animator) {
  // An empty path makes further updates before the transition return at the index check instead of
  // finishing again.
  m_parent->ClearPath();
  if (engine::NavMeshAgent* agent = m_parent->NavAgent().get()) agent->SetIsStopped(true);
  m_parent->SetCurrentTargetPointId(-1);
  animator.SetTrigger(AiControll::PORT_Break);
}

void Patrol::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  AiSimplePlayer* parent = m_parent.get();
  engine::NavMeshAgent* agent = parent ? parent->NavAgent().get() : nullptr;
  if (!agent || !parent->ForeignPlayer()) return;
  ForeignPlayer& view = *parent->ForeignPlayer();
  const Vector3 velocity = agent->velocity();
  // The world velocity is turned into the body's frame: walking straight ahead at 3 gives speed 3
  // with x 0 and z 1.
  const Vector3 local = (Quaternion::Inverse(view.transform().rotation()) * velocity).normalized();
  view.AnimController()->UpdateSpeed(velocity.magnitude(), local.x, local.z);

  const std::vector<Vector3>& path = *parent->Path();
  if (m_pathIndex >= path.size()) return;
  // While a path is pending the remaining distance does not yet describe the new destination. With
  // three points the index goes 0, 1, 2, and reaching the last makes it 3, which finishes the
  // walk.
  if (agent->remainingDistance() <= agent->stoppingDistance() && !agent->pathPending()) {
    ++m_pathIndex;
    if (m_pathIndex < path.size())
      agent->SetDestination(path[m_pathIndex]);
    else
      Finish(animator);
  }
}

// Runs for an interrupted walk as well as a finished one, so the next point is requested either
// way.
void Patrol::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (AiSimplePlayer* parent = m_parent.get()) parent->RequestNextNavPoint();
}

// ---- MoveToTarget ----

void MoveToTarget::Enter() {
  SetAgentEnabled(true);
  engine::NavMeshAgent* agent = m_parent->NavAgent().get();
  if (!agent) return;
  if (ItemView* target = m_parent->ActiveTarget().get())
    agent->SetDestination(target->transform().position());
  agent->SetIsStopped(false);
}

void MoveToTarget::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  AiSimplePlayer* parent = m_parent.get();
  engine::NavMeshAgent* agent = parent ? parent->NavAgent().get() : nullptr;
  if (!agent) return;
  if (ItemView* target = parent->ActiveTarget().get())
    agent->SetDestination(target->transform().position());
}

// Without the stop the agent would go on toward its last destination after the state is left.
void MoveToTarget::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  AiSimplePlayer* parent = m_parent.get();
  if (engine::NavMeshAgent* agent = parent ? parent->NavAgent().get() : nullptr)
    agent->SetIsStopped(true);
}

// ---- SimpleAttack ----

void SimpleAttack::Enter() {
  // The attack writes the view's rotation itself, which a running agent could also steer.
  SetAgentEnabled(false);
}

void SimpleAttack::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  AiSimplePlayer* parent = m_parent.get();
  if (!parent || !parent->ForeignPlayer()) return;
  ForeignPlayer& view = *parent->ForeignPlayer();
  view.AnimController()->UpdateSpeed(0.0f, 0.0f, 0.0f);
  ItemView* target = parent->ActiveTarget().get();
  const std::vector<engine::Ref<WeaponController>> controllers = view.WeaponControllers();
  WeaponController* main = ControllerOf(controllers, kMainSlot);
  if (!target || !main) return;
  engine::Ref<engine::Transform> spawn = main->BulletSpawnPoint();
  if (!spawn) return;

  const Vector3 targetPoint = target->transform().position() + Vector3::up();
  const Vector3 aim = targetPoint - spawn->position();
  // The turn is capped: at 0.02 s a frame it covers at most 1.8 degrees, so a half turn takes
  // about two seconds.
  view.transform().SetRotation(Quaternion::RotateTowards(
      view.transform().rotation(), Quaternion::LookRotation(aim, Vector3::up()),
      kTurnSpeed * engine::Time::deltaTime()));

  WeaponController* second = ControllerOf(controllers, kSecondSlot);
  if (Vector3::Angle(spawn->forward(), aim) < kAimAngle) {
    parent->RequestAttack(true);
    // The shot follows the barrel, not the target: the point lies on the muzzle's line at the
    // target's distance. At 20 units and 9 degrees off, it is about 3.1 units from the aim point.
    main->SetRayTargetPoint(spawn->position() + spawn->forward() * aim.magnitude(), false);
    if (second) {
      if (engine::Ref<engine::Transform> spawn7 = second->BulletSpawnPoint())
        spawn7->SetRotation(Quaternion::LookRotation(targetPoint - spawn7->position()));
    }
    main->BeginFire();
    if (second) second->BeginFire();
  } else {
    parent->RequestAttack(false);
    main->EndFire(false);
    if (second) second->EndFire(false);
  }
}

// No update follows the exit, so firing must end here in both slots; the attack is called off even
// without a view.
void SimpleAttack::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  AiSimplePlayer* parent = m_parent.get();
  if (!parent) return;
  if (ForeignPlayer* view = parent->ForeignPlayer().get()) EndFire(view->WeaponControllers());
  parent->RequestAttack(false);
}

// ---- Death ----

void Death::Enter() {
  SetAgentEnabled(false);
}

}  // namespace LevelObjects::AI::States
