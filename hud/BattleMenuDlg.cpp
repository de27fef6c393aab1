/*
 * Handles the pause menu's buttons and its Escape key, which closes one layer per press.
 */
#include "hud/BattleMenuDlg.h"

#include "client/NetGame.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "foundation/AdsManager.h"
#include "game/RcClient.h"
#include "hud/BattleUi.h"

namespace UI {

void BattleMenuDlg::Update() {
  // Update runs only while the panel is active, so a hidden menu does not react to the key;
  // BattleUi opens it.
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  if (m_optionsDlg && m_optionsDlg->activeSelf())
    m_optionsDlg->SetActive(false);
  else
    gameObject().SetActive(false);
}

void BattleMenuDlg::OnShowOptionsDlg() {
  if (m_optionsDlg) m_optionsDlg->SetActive(true);
}

void BattleMenuDlg::OnPressOk() {
  gameObject().SetActive(false);
}

void BattleMenuDlg::OnPressExitGame() {
  AdsManager::Instance().Show();
  engine::SceneManager::LoadScene("Start");
  // Either client may be absent, so each is checked separately.
  if (auto holder = Reseption::RcClient::Instance()) holder->Disconnect();
  if (auto net = NetGame::Instance()) net->SetDisconnected(MMO::Network::StatusCode::Disconnect);
}

}  // namespace UI
