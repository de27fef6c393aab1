/*
 * Builds the start screen's controls in code and hands those the screen works with to fields of
 * its UI::StartScreen component. The canvas comes first because the labels and dialogs hang below
 * it, and the four dialog panels start hidden. Registration gives one builder to both scenes, so a
 * change to the layout shows in both.
 */
#include "content/StartScene.h"

#include "content/UiBuild.h"
#include "engine/SceneManager.h"
#include "screens/StartScreen.h"

namespace content {

namespace {

void BuildStartScreen() {
  using engine::Rect;
  auto canvas = ui::MakeCanvas("Canvas");
  auto screen = engine::GameObject::Create("StartScreen")->AddComponent<UI::StartScreen>();
  // The Update button's handler captures this reference and tests it before the call, since a
  // click could come once the component is gone.
  engine::Ref<UI::StartScreen> self = screen;

  screen->m_progress = ui::MakeLabel("Progress", canvas, Rect(20, 20, 600, 40), "Connecting...");
  screen->m_version = ui::MakeLabel("Version", canvas, Rect(20, 680, 300, 30));

  auto wifi = ui::MakePanel("WifiErrorDlg", canvas, Rect(240, 160, 800, 400), false);
  ui::MakeLabel("Text", wifi, Rect(40, 200, 720, 80), "No internet connection");
  screen->m_wifiErrorDlg = &wifi->gameObject();

  auto version = ui::MakePanel("VersionErrorDlg", canvas, Rect(240, 160, 800, 400), false);
  ui::MakeLabel("Text", version, Rect(40, 200, 720, 80), "A new version is available");
  ui::MakeButton("Update", version, Rect(300, 40, 200, 80), "Update", [self] {
    if (self) self->OnPressUpdate();
  });
  screen->m_versionErrorDlg = &version->gameObject();

  auto works = ui::MakePanel("ServerWorksDlg", canvas, Rect(240, 160, 800, 400), false);
  screen->m_serverWorksText = ui::MakeLabel("Text", works, Rect(40, 160, 720, 200));
  // The OK handler hides the dialog through its game object, so it captures that rather than the
  // rect transform.
  engine::Ref<engine::GameObject> worksObject = &works->gameObject();
  ui::MakeButton("Ok", works, Rect(300, 40, 200, 80), "OK", [worksObject] {
    if (worksObject) worksObject->SetActive(false);
  });
  screen->m_serverWorksDlg = worksObject;

  auto download = ui::MakePanel("DownloadDb", canvas, Rect(240, 160, 800, 400), false);
  auto downloadDb = download->gameObject().AddComponent<UI::DownloadDb>();
  // MakePanel returns the rect transform, so the bar's image, which MakePanel has already added,
  // is fetched from the object.
  downloadDb->m_progress = ui::MakePanel("Progress", download, Rect(40, 100, 720, 40), true)
                               ->gameObject()
                               .GetComponent<engine::Image>();
  downloadDb->m_progressText = ui::MakeLabel("Text", download, Rect(40, 200, 720, 80));
  screen->m_downloadDb = downloadDb;
}

}  // namespace

void RegisterStartScenes() {
  engine::SceneManager::Register(kStartSceneName, kStartSceneIndex, BuildStartScreen);
  engine::SceneManager::Register(kConnectSceneName, kConnectSceneIndex, BuildStartScreen);
}

}  // namespace content
