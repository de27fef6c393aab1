/*
 * Carries the dialog from its start to the scene change. The start shows the loading panel and
 * begins a one-second routine, which then calls the same accept method that loads the battle
 * scene. Leaving by the exit before that stops the routine, so the scene is not loaded.
 */
#include "screens/GameFoundDlg.h"

#include "engine/Debug.h"
#include "engine/SceneManager.h"

namespace UI2::Angar {

void GameFoundDlg::Start() {
  ModalDlg::Start();
  if (m_waitProgress) m_waitProgress->SetFillAmount(0.0f);
  if (m_buttonView) m_buttonView->SetActive(false);
  if (m_loadLevelView) m_loadLevelView->SetActive(true);
  if (m_loadProgress) m_loadProgress->SetText("Load map...");
  // A delayed call would outlive the hidden dialog; a routine ends with it.
  StartCoroutine([](engine::Ref<GameFoundDlg> self) -> engine::Routine {
    co_await engine::WaitForSeconds(1.0f);
    if (self) self->OnPressAccept();
  }(engine::Ref<GameFoundDlg>(this)));
}

void GameFoundDlg::OnPressAccept() {
  engine::Debug::Log("GameFoundDlg - Accept");
  if (m_buttonView) m_buttonView->SetActive(false);
  if (m_loadLevelView) m_loadLevelView->SetActive(true);
  if (m_loadProgress) m_loadProgress->SetText("Load game...");
  engine::SceneManager::LoadScene("Map_5");
}

void GameFoundDlg::OnPressExit() {
  // Hides the object where the base's close path destroys it, then runs the cancel action.
  gameObject().SetActive(false);
  if (m_callbacks.m_onCancel) m_callbacks.m_onCancel();
}

}  // namespace UI2::Angar
