#pragma once
// Hooks on the states of the first-person weapon animator: one tells the local player's active
// weapon in which animation state it is, one refuses aim zoom while its state runs; a third
// plays a clip on the local player's animation audio source while its state runs.

#include "engine/AnimatorController.h"
#include "engine/Audio.h"
#include "game/WeaponController.h"

class WeaponController;

namespace WeaponAnimHooks {
// The local player's active weapon controller, when there is one.
WeaponController* LocalActiveWeapon();
}  // namespace WeaponAnimHooks

class SetAnimState : public engine::StateMachineBehaviour {
 public:
  EAnimState m_state = EAnimState::IDLE;
  // INVALID: none.
  EAnimState m_secondState = EAnimState::INVALID;
  // Normalised state time after which the second state holds.
  float m_baginSecondTime = 0.7f;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
};

class SetAimMode : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                    int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                   int layerIndex) override;
};

class PlaySoundScript : public engine::StateMachineBehaviour {
 public:
  engine::Ref<engine::AudioClip> soundClip;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                    int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                   int layerIndex) override;
};
