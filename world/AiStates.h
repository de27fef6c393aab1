#pragma once
// The walking bot's behaviour states: state behaviours on the states of its state machine. Each
// finds the bot's controller on the state machine's object when the state is entered.

#include <cstddef>

#include "engine/AnimatorController.h"
#include "world/AiSimplePlayer.h"

class WeaponController;

namespace LevelObjects::AI::States {

class BotState : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                    int layerIndex) override;

  AiSimplePlayer* Parent() const { return m_parent.get(); }

 protected:
  // The state's own enter step, with the controller found.
  virtual void Enter() {}
  // The agent switched on or off.
  void SetAgentEnabled(bool enabled) const;

  engine::Ref<AiSimplePlayer> m_parent;
};

// Waits for a path; asks the server for the next navigation point once a second.
class Idle : public BotState {
 public:
  static constexpr float kAskInterval = 1.0f;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;

 protected:
  void Enter() override;

 private:
  float m_oldRequestTime = 0.0f;
};

// Walks the path point by point; "Break" at its end.
class Patrol : public BotState {
 public:
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                   int layerIndex) override;

  size_t PathIndex() const { return m_pathIndex; }

 protected:
  void Enter() override;

 private:
  // The path is empty or finished: the agent stops, the point is forgotten and "Break" fires.
  void Finish(engine::Animator& animator);

  size_t m_pathIndex = 0;
};

// Runs toward the target.
class MoveToTarget : public BotState {
 public:
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                   int layerIndex) override;

 protected:
  void Enter() override;
};

// Stands, turns toward the target and fires while aimed.
class SimpleAttack : public BotState {
 public:
  // Largest turn per second, degrees.
  static constexpr float kTurnSpeed = 90.0f;
  // Aimed below this angle, degrees.
  static constexpr float kAimAngle = 10.0f;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                   int layerIndex) override;

 protected:
  void Enter() override;
};

// Lies still.
class Death : public BotState {
 protected:
  void Enter() override;
};

}  // namespace LevelObjects::AI::States
