/*
 * Connects animator states to the local player's weapon and sound source. Each callback looks the
 * player up afresh through the game's rules, so it does nothing while there is no game, no rules
 * or no player. The animator passed in is not consulted: the weapon hooks act on whichever weapon
 * is active at the time of the call.
 */
#include "game/WeaponAnimHooks.h"

#include "game/Game.h"
#include "game/Player.h"
#include "game/WeaponView.h"

namespace {

LevelObjects::Player* LocalPlayer() {
  auto game = Core::Game::Instance();
  if (!game) return nullptr;
  Core::IGameRules* rules = game->Rules.get();
  return rules ? rules->LocalPlayer.get() : nullptr;
}

}  // namespace

WeaponController* WeaponAnimHooks::LocalActiveWeapon() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player || !player->ActiveWeaponSlot) return nullptr;
  return player->ActiveWeaponSlot->Controller().get();
}

void SetAnimState::OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& stateInfo,
                                 int) {
  WeaponController* weapon = WeaponAnimHooks::LocalActiveWeapon();
  if (!weapon) return;
  // Written on every update, because the weapon's fire checks read this state. Past
  // m_baginSecondTime the second call overrides the first: with 0.7, a normalised time of 0.5
  // leaves m_state and 0.8 leaves m_secondState.
  weapon->SetAnimState(m_state);
  if (m_secondState != EAnimState::INVALID && stateInfo.normalizedTime > m_baginSecondTime)
    weapon->SetAnimState(m_secondState);
}

void SetAimMode::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (WeaponController* weapon = WeaponAnimHooks::LocalActiveWeapon())
    if (WeaponView* view = weapon->View().get()) view->SetAimHide(true);
}

void SetAimMode::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (WeaponController* weapon = WeaponAnimHooks::LocalActiveWeapon())
    if (WeaponView* view = weapon->View().get()) view->SetAimHide(false);
}

void PlaySoundScript::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  if (engine::AudioSource* source = player->m_soundFromAnimation.get()) {
    source->SetClip(soundClip);
    source->Play();
  }
}

void PlaySoundScript::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  if (engine::AudioSource* source = player->m_soundFromAnimation.get()) source->Stop();
}
