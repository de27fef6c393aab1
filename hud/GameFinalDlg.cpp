/*
 * Fills the result labels from the match result and the user name, then serves the dialog's
 * buttons. Sharing runs as a coroutine that captures the screen, waits and passes the picture's
 * path to the platform's share service, with m_shareActive spanning all of it. Exit loads the
 * hangar scene, requests an ad and ends the game.
 */
#include "hud/GameFinalDlg.h"

#include "client/Rc.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/ScreenCapture.h"
#include "foundation/Achievements.h"
#include "foundation/AdsManager.h"
#include "foundation/GameLinks.h"
#include "game/Game.h"
#include "platform/share/Share.h"

namespace UI::Battle {

namespace {

// Labels the scene left unset are skipped.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

}  // namespace

void GameFinalDlg::Init(const base::Ptr<MMO::Common::PlayerGameResult>& result) {
  if (auto rc = Reseption::Rc::Instance()) SetText(m_playerName, rc->UserName.ValueOrEmpty());
  if (result) {
    SetText(m_rank, "#" + std::to_string(result->m_place));
    SetText(m_rankBig, "#" + std::to_string(result->m_place));
    SetText(m_kills, std::to_string(result->m_kills));
    SetText(m_addGolds, std::to_string(result->m_addGolds));
    SetText(m_addMoney, std::to_string(result->m_addMoney));
    SetText(m_addXp, std::to_string(result->m_addXp));
  }
  // Place 1 shows the winning text and signals the achievement; place 2, or a null result, shows
  // the losing text.
  const bool won = result && result->m_place == 1;
  SetText(m_message, won ? kWinText : kLoseText);
  if (m_rewardedAdsBonus) m_rewardedAdsBonus->SetActive(false);
  if (won) Achievements::Manager::Instance().OnSignal(Achievements::ESignal::WIN);
}

void GameFinalDlg::ShowRewardedVideo() {
  if (m_rewardedAdsBonus) m_rewardedAdsBonus->SetActive(false);
  AdsManager::Instance().ShowRewarded([] {
    engine::PlayerPrefs::SetInt("sound_volume", 73);
    engine::PlayerPrefs::Save();
  });
}

void GameFinalDlg::OnPressShare() {
  // The flag stays set through the capture wait, so repeated presses cannot start a second
  // capture.
  if (m_shareActive) return;
  StartCoroutine(Share());
}

engine::Routine GameFinalDlg::Share() {
  m_shareActive = true;
  // One reading of the clock names both the captured file and the shared path.
  const std::string time = engine::Clock::LocalNow().Format(kTimeFormat);
  engine::ScreenCapture::CaptureScreenshot(CaptureName(time));
  // The capture is written in the background, so the file gets time to land before its path is
  // shared.
  co_await engine::WaitForSeconds(kCaptureWaitSeconds);
  const std::string store = GameLinks::Current().StorePage;
  // The capture took a bare file name while sharing needs a full path, so this relies on captures
  // landing in the persistent data folder.
  platform::share::Share::Current().Share(
      {std::string(kShareTitle) + " " + store,
       engine::Application::persistentDataPath() + "/" + CaptureName(time), store, "",
       kShareMimeType, false, kChooserTitle});
  m_shareActive = false;
}

void GameFinalDlg::OnPressExit() {
  engine::SceneManager::LoadScene("ZareDevid");
  AdsManager::Instance().Show();
  Core::Game::Instance()->EndGame();
}

}  // namespace UI::Battle
