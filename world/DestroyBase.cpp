/*
 * Copies the health of both bases into the bars at each update and takes a fall of the second bar
 * as the sign to sound the alarm and start Blink. The local player's team decides which base feeds
 * which bar.
 */
#include "world/DestroyBase.h"

#include "engine/Time.h"
#include "game/Game.h"
#include "game/Player.h"

namespace Rules {

float DestroyBase::HpFill(const World::Objects::Destroyable* base) {
  if (!base || base->hpMax <= 0) return 0.0f;
  return static_cast<float>(base->hp) / static_cast<float>(base->hpMax);
}

void DestroyBase::OnUpdate() {
  Core::IGameRules* registered = Core::Game::Instance()->Rules.get();
  if (!registered) return;
  const LevelObjects::Player* player = registered->LocalPlayer.get();
  if (!player || !player->Item()) return;
  const bool team2 = player->Item()->Team() == 2;
  engine::Image* first = m_redFlagHpView.get();
  engine::Image* second = m_blueFlagHpView.get();
  // Has to be read before the bars are written: the bar itself is the only store of the previous
  // fill.
  const float before = second ? second->fillAmount() : 0.0f;
  const World::Objects::Destroyable* red = m_redFlag.get();
  const World::Objects::Destroyable* blue = m_blueFlag.get();
  if (first) first->SetFillAmount(HpFill(team2 ? red : blue));
  if (!second) return;
  second->SetFillAmount(HpFill(team2 ? blue : red));
  // A fall from 800 to 700 of 1000 takes the fill from 0.8 to 0.7 and passes the first test.
  // Within the gap the bar still moves, but neither sound nor blink starts.
  if (second->fillAmount() < before && engine::Time::time() - m_fOldAttackTime > kAlarmGap) {
    m_fOldAttackTime = engine::Time::time();
    if (engine::AudioSource* alarm = m_audioBaseAttaked.get()) alarm->Play();
    StartCoroutine(Blink());
  }
}

engine::Routine DestroyBase::Blink() {
  co_await engine::NextFrame();
  const float start = engine::Time::time();
  // The time is tested only between full rounds of 0.6 s, so the last one starts at about 3.6 s
  // and ends at about 4.2 s, before the next alarm is allowed.
  while (engine::Time::time() - start < kBlinkTime) {
    if (engine::Image* bar = m_blueFlagHpView.get()) bar->SetColor(kBlinkColor);
    co_await engine::WaitForSeconds(kBlinkHalf);
    if (engine::Image* bar = m_blueFlagHpView.get()) bar->SetColor(engine::Color::white());
    co_await engine::WaitForSeconds(kBlinkHalf);
  }
  if (engine::Image* bar = m_blueFlagHpView.get()) bar->SetColor(engine::Color::white());
}

}  // namespace Rules
