/*
 * Switches its object on or off when the followed rule view reports a team change. A coroutine
 * begun in Start subscribes once such a view exists, and OnDestroy ends that subscription.
 */
#include "world/TeamVisibleChange.h"

#include "game/Game.h"
#include "game/Player.h"
#include "world/GameRules.h"

namespace Rules {

void TeamVisibleChange::Start() {
  StartCoroutine(WaitForRules());
}

engine::Routine TeamVisibleChange::WaitForRules() {
  // Looks once per frame, because the rules may be registered after this object starts; the first
  // match ends the loop.
  for (;;) {
    if (auto* rules = dynamic_cast<GameRules*>(Core::Game::Instance()->Rules.get())) {
      m_followed = engine::Ref<GameRules>(rules);
      m_token = rules->onChangeLocalPlayerTeam.Add(Life(), [this] { OnChangeLocalPlayerTeam(); });
      co_return;
    }
    co_await engine::NextFrame();
  }
}

void TeamVisibleChange::OnChangeLocalPlayerTeam() {
  const GameRules* rules = m_followed.get();
  const LevelObjects::Player* player = rules ? rules->LocalPlayer.get() : nullptr;
  if (!player || !player->Item()) return;
  const int32_t team = player->Item()->Team();
  // For team id 1, a local player of team 2 sees the object here but not in the friend branch.
  // With neither flag set its visibility is left alone.
  if (m_bVisibleIfEnamy)
    gameObject().SetActive(team != m_iTeamId);
  else if (m_bVisibleIfFriend)
    gameObject().SetActive(team == m_iTeamId);
}

void TeamVisibleChange::OnDestroy() {
  // Its own subscription, on the view it subscribed to, whichever is registered now.
  if (GameRules* rules = m_followed.get()) rules->onChangeLocalPlayerTeam.Remove(m_token);
  m_followed.reset();
}

}  // namespace Rules
