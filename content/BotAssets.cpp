#include "content/BotAssets.h"

#include <initializer_list>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/NavMesh.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "game/TankView.h"
#include "world/AiSimplePlayer.h"
#include "world/AiStates.h"
#include "world/AiTurret.h"

namespace content {

namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorControllerParameterType;
using engine::GameObject;
using engine::Ref;
using engine::Resources;
using engine::Template;

constexpr const char* kBotView = "Battle/Views/AiForeignPlayer";
// The turret bodies' models.
constexpr int kTurretModels[] = {1, 2, 3};

int32_t Layers(std::initializer_list<int> layers) {
  int32_t mask = 0;
  for (int layer : layers) mask |= 1 << layer;
  return mask;
}

// Ground, stairs and static scenery block the line of sight.
const int32_t kSightMask = Layers({0, 8, 10});
// What the turret's weapon rays hit: the ground and the avatars' hit volumes.
const int32_t kWeaponRayMask = Layers({0, 8, 10, 18, 19, 31});

// The walking bot's state machine (one layer, "Base"):
//
//   Idle (default) --OnNextNavPoint--> Patrol --Break--> Idle
//   Idle, Patrol --HaveTarget, Distance2Target > 15--> MoveToTarget
//   Idle, Patrol, MoveToTarget --HaveTarget, Distance2Target < 15--> SimpleAttack
//   SimpleAttack --HaveTarget, Distance2Target > 18--> MoveToTarget
//   MoveToTarget, SimpleAttack --not HaveTarget--> Idle
//   any state --Death--> Death --not Death--> Idle
//
// A target outranks the patrol; the attack keeps a 3-unit margin before it chases again, so a
// target at the edge does not flip the bot between the two every frame. "Distance2Target"
// starts at 99999 (no target).
void BuildBotAnimator(engine::AnimatorController& c) {
  using T = AnimatorControllerParameterType;
  c.AddParameter("OnNextNavPoint", T::Trigger);
  c.AddParameter("Break", T::Trigger);
  c.AddParameter("Distance2Target", T::Float, LevelObjects::AI::AiControll::kNoTargetDistance);
  c.AddParameter("HaveTarget", T::Bool);
  c.AddParameter("Death", T::Bool);
  const int layer = c.AddLayer("Base", 1);
  c.AddState(layer, "Idle", 1, true);
  c.AddState(layer, "Patrol", 1, true);
  c.AddState(layer, "MoveToTarget", 1, true);
  c.AddState(layer, "SimpleAttack", 1, true);
  c.AddState(layer, "Death", 1);
  c.SetDefaultState(layer, "Idle");
  namespace S = LevelObjects::AI::States;
  c.AddBehaviour<S::Idle>(layer, "Idle");
  c.AddBehaviour<S::Patrol>(layer, "Patrol");
  c.AddBehaviour<S::MoveToTarget>(layer, "MoveToTarget");
  c.AddBehaviour<S::SimpleAttack>(layer, "SimpleAttack");
  c.AddBehaviour<S::Death>(layer, "Death");

  const engine::AnimatorCondition haveTarget{AnimatorConditionMode::If, "HaveTarget", 0};
  const engine::AnimatorCondition noTarget{AnimatorConditionMode::IfNot, "HaveTarget", 0};
  const engine::AnimatorCondition near{AnimatorConditionMode::Less, "Distance2Target",
                                       kBotAttackDistance};
  const engine::AnimatorCondition far{AnimatorConditionMode::Greater, "Distance2Target",
                                      kBotAttackDistance};
  const engine::AnimatorCondition farAgain{AnimatorConditionMode::Greater, "Distance2Target",
                                           kBotChaseAgainDistance};

  c.AddAnyStateTransition(layer,
                          {"Death", {{AnimatorConditionMode::If, "Death", 0}}, false, 1, false});
  c.AddTransition(layer, "Death", {"Idle", {{AnimatorConditionMode::IfNot, "Death", 0}}});
  for (const char* from : {"Idle", "Patrol"}) {
    c.AddTransition(layer, from, {"SimpleAttack", {haveTarget, near}});
    c.AddTransition(layer, from, {"MoveToTarget", {haveTarget, far}});
  }
  c.AddTransition(layer, "Idle", {"Patrol", {{AnimatorConditionMode::If, "OnNextNavPoint", 0}}});
  c.AddTransition(layer, "Patrol", {"Idle", {{AnimatorConditionMode::If, "Break", 0}}});
  c.AddTransition(layer, "MoveToTarget", {"SimpleAttack", {haveTarget, near}});
  c.AddTransition(layer, "MoveToTarget", {"Idle", {noTarget}});
  c.AddTransition(layer, "SimpleAttack", {"MoveToTarget", {haveTarget, farAgain}});
  c.AddTransition(layer, "SimpleAttack", {"Idle", {noTarget}});
}

// The bot's parts beside its avatar view: the agent, the state machine and the controller.
void AddWalkingBot(GameObject& root) {
  auto agent = root.AddComponent<engine::NavMeshAgent>();
  agent->SetStoppingDistance(0.5f);
  agent->SetSpeed(5.0f);
  auto animator = root.AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController(Resources::Load<engine::AnimatorController>(kBotAnimator));
  auto bot = root.AddComponent<LevelObjects::AI::AiSimplePlayer>();
  bot->m_controller = animator;
  bot->m_navAgent = agent;
  bot->m_attackRadius = 30.0f;
  bot->m_targetRaycastMask = engine::LayerMask(kSightMask);
  bot->m_rayWaponMask = engine::LayerMask(kWeaponRayMask);
}

void WrapBotView() {
  Ref<Template> original = Resources::Load<Template>(kBotView);
  if (!original) return;
  Template::Builder build = original->builder();
  const std::string name = original->name();
  Resources::UnloadAsset(original);
  Resources::Register(kBotView, [build, name] {
    return Template::Make(name, [build](GameObject& root) {
      build(root);
      if (!root.GetComponent<LevelObjects::AI::AiSimplePlayer>()) AddWalkingBot(root);
    });
  });
}

// The turret's controller on its model, a barrel that spins while it fires (the model's second
// body part, on the turning tower) and the destroy effect.
void AddTurret(GameObject& root) {
  Ref<LevelObjects::TankView> view = root.GetComponent<LevelObjects::TankView>();
  if (!view || root.GetComponent<LevelObjects::AI::AiTurret>()) return;
  engine::Transform* tower = view->m_aimBones.empty() ? nullptr : view->m_aimBones.front().get();
  Ref<GameObject> barrel = GameObject::Create("Barrel");
  barrel->transform().SetParent(tower ? tower : &root.transform(), false);
  view->m_bodyView.push_back(Ref<engine::Transform>(barrel->transform()));
  auto turret = root.AddComponent<LevelObjects::AI::AiTurret>();
  turret->m_attackRadius = 30.0f;
  turret->m_rotateSpeed = 180.0f;
  turret->m_maxVerticaleAngle = 30.0f;
  turret->m_minVerticaleAngle = -10.0f;
  turret->m_targetRaycastMask = engine::LayerMask(kSightMask);
  turret->m_rayWaponMask = engine::LayerMask(kWeaponRayMask);
  turret->m_destroyEffect = Resources::Load<Template>(kTurretDestroyEffect);
}

void WrapTurretModels() {
  for (int id : kTurretModels) {
    const std::string path = "Vehicles/Models/" + std::to_string(id);
    Ref<Template> original = Resources::Load<Template>(path);
    if (!original) continue;
    Template::Builder build = original->builder();
    const std::string name = original->name();
    Resources::UnloadAsset(original);
    Resources::Register(path, [build, name] {
      return Template::Make(name, [build](GameObject& root) {
        build(root);
        AddTurret(root);
      });
    });
  }
}

}  // namespace

void RegisterBotAssets() {
  Resources::RegisterAsset<engine::AnimatorController>(kBotAnimator, BuildBotAnimator);
  Resources::Register(kTurretDestroyEffect, [] {
    return Template::Make("TurretDestroy",
                          [](GameObject& root) { root.AddComponent<engine::ParticleSystem>(); });
  });
  WrapBotView();
  WrapTurretModels();
}

}  // namespace content
