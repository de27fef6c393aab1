/*
 * Hides the dialog through its group's alpha, sends one analytics report a frame later and
 * restores the alpha after the delay. The exit handler loads the hangar scene, requests an ad and
 * ends the game.
 */
#include "hud/DisconnectDlg.h"

#include "base/Enum.h"
#include "client/NetGame.h"
#include "client/Rc.h"
#include "engine/Application.h"
#include "engine/SceneManager.h"
#include "foundation/AdsManager.h"
#include "foundation/AnalyticsManager.h"
#include "game/Game.h"

void DisconnectDlg::OnEnable() {
  // Once: a dialog switched off before its report begins again when it is shown again.
  if (m_reported) return;
  StartCoroutine(Appear());
}

engine::Routine DisconnectDlg::Appear() {
  if (m_group) m_group->SetAlpha(0.0f);
  co_await engine::NextFrame();
  const auto net = NetGame::Instance();
  int32_t ping = kNoServerPing;
  // The first listed server supplies the ping; a missing Rc, an empty list or a null first entry
  // leaves the default of 1000.
  if (auto rc = Reseption::Rc::Instance())
    if (!rc->GameServers().empty() && rc->GameServers().front())
      ping = rc->GameServers().front()->ping;
  AnalyticsManager::Instance().OnDisconnectFromBattle(
      net ? net->LastServer().ValueOrEmpty() : std::string(),
      base::EnumName(engine::Application::internetReachability()), ping);
  m_reported = true;
  co_await engine::WaitForSeconds(kShowDelaySeconds);
  if (m_group) m_group->SetAlpha(1.0f);
}

void DisconnectDlg::OnPressExit() {
  engine::SceneManager::LoadScene("ZareDevid");
  AdsManager::Instance().Show();
  Core::Game::Instance()->EndGame();
}
