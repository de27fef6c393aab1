/*
 * Feeds the team battle royale HUD from two sources: a repeating timer polls the local player's
 * kill count, while rule events bring the game state, the spawn choices and the number alive. The
 * stored game state links the handlers: the event that sets it also switches the spawn screen, and
 * a later respawn reads it to decide whether to place a capsule. Handled events still go on to the
 * base view unless a value they need can't be read.
 */
#include "world/TeamBattleRoyale.h"

#include <string>

#include "engine/Debug.h"
#include "game/Game.h"
#include "game/ItemView.h"
#include "game/Player.h"
#include "protocol/WorldRules.h"
#include "world/RuleMarkers.h"

namespace Rules {

namespace {

using Events = World::Rules::TeamBattleRoyale::EEvents;

constexpr int32_t kSpawnScreenState = 1;
constexpr int32_t kFadeOutState = 2;

}  // namespace

void TeamBattleRoyale::Init() {
  InvokeRepeating(
      "UpdateKills", [this] { UpdateKills(); }, kKillsFirst, kKillsInterval);
}

void TeamBattleRoyale::UpdateKills() {
  const LevelObjects::Player* player = LocalPlayer.get();
  // A tick without a player or item leaves the label as it was; the next tick tries again.
  if (!player || !player->Item()) return;
  const std::optional<int32_t> kills =
      player->Item()->IntProperty(World::Rules::Base::Property_ItemKills);
  // A missing kills property is shown as "0", not as an empty label.
  if (engine::Text* label = m_killsView.get()) label->SetText(std::to_string(kills.value_or(0)));
}

void TeamBattleRoyale::OnGameRulerEvent(int32_t iEventId, const MMO::Common::PropertyTable& param) {
  if (iEventId == static_cast<int32_t>(Events::ON_CHANGE_GAME_STATE)) {
    int32_t state = 0;
    // An unreadable value ends the event here, before the base view sees it, and the stored state
    // stays unchanged.
    if (!TryReadValue("state", param, state)) return;
    OnChangeGameState(state);
  } else if (iEventId == static_cast<int32_t>(Events::ON_SYNCH_SELECT_SPAWN)) {
    int32_t spawnId = 0;
    int32_t accId = 0;
    if (!TryReadValue("spawnId", param, spawnId)) return;
    if (!TryReadValue("accId", param, accId)) return;
    // A cell keeps the first player who chose it.
    if (const int32_t* first = m_spawn2ItemId.find(spawnId)) {
      engine::Debug::LogWarning("TeamBattleRoyale - spawn cell " + std::to_string(spawnId) +
                                " already chosen by account " + std::to_string(*first) +
                                "; account " + std::to_string(accId) + " refused");
    } else {
      m_spawn2ItemId.Add(spawnId, accId);
    }
  } else if (iEventId == static_cast<int32_t>(Events::ON_SYNCH_ALIVE) && LocalPlayer) {
    int32_t alive = 0;
    if (!TryReadValue("alive", param, alive)) return;
    // The callback may run later, when the label is gone, so it holds a Ref and checks it again;
    // the count is captured by value.
    engine::Ref<engine::Text> label = m_aliveView;
    Core::Game::Instance()->WaitPlayerConnected([label, alive](const base::Ptr<Item>&) {
      if (engine::Text* text = label.get()) text->SetText(std::to_string(alive));
    });
  }
  GameRules::OnGameRulerEvent(iEventId, param);
}

void TeamBattleRoyale::OnChangeGameState(int32_t state) {
  // Stored before the fade starts, so a respawn during the fade already counts as state 2.
  m_gameState = state;
  if (state == kFadeOutState) {
    // The spawn screen goes while the screen is covered.
    engine::Ref<TeamBattleRoyale> self(this);
    auto hide = [self] {
      if (TeamBattleRoyale* view = self.get()) view->HideSpawnScreen();
    };
    if (IFadeCanvas* fade = m_fade.get())
      fade->CrossFade(kFadeIn, kFadeDelay, kFadeOut, hide);
    else
      hide();
    return;
  }
  // States other than 1 and 2 hide the screen at once, without a fade: state 3 gives
  // SetActive(false).
  if (engine::GameObject* screen = m_selectSpawnCanvas.get())
    screen->SetActive(state == kSpawnScreenState);
}

void TeamBattleRoyale::HideSpawnScreen() {
  if (engine::GameObject* screen = m_selectSpawnCanvas.get()) screen->SetActive(false);
}

void TeamBattleRoyale::OnRespawnItemView(LevelObjects::ItemView& itemView) {
  GameRules::OnRespawnItemView(itemView);
  if (m_gameState != kFadeOutState || !m_spawnCellPref) return;
  engine::Instantiate(m_spawnCellPref, itemView.transform().position(),
                      engine::Quaternion::identity());
}

void TeamBattleRoyale::OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& data) {
  GameRules::OnPlayerGameResult(data);
  if (engine::GameObject* panel = m_inGameUI.get()) panel->SetActive(false);
}

}  // namespace Rules
