/*
 * Builds the hangar scene, the older lobby scene and the dialog templates out of code.
 * RegisterHangarScenes() only stores builder functions under paths and scene names; the builders
 * run later and put the object trees together. BuildHangar() loads templates by path and hands
 * them to the battle button and the dialog triggers, so the paths must be registered before that
 * scene is loaded. Controls reach their screens through callbacks that hold an engine::Ref and
 * test it before each call. The dialogs share one frame, DialogFrame(), which the hangar shell's
 * money dialog uses too.
 */
#include "content/HangarScene.h"

#include "content/HangarShell.h"
#include "content/UiBuild.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Template.h"
#include "foundation/Tabs.h"
#include "screens/AngarRoot.h"
#include "screens/BattleStartButton.h"
#include "screens/GameFoundDlg.h"
#include "screens/Lobby.h"
#include "screens/MainScreen.h"
#include "screens/ModalTriggers.h"

namespace content {

namespace {

using engine::Rect;
using RT = engine::Ref<engine::RectTransform>;

// Centred on the 1280 x 720 canvas: (1280 - 800) / 2 = 240 and (720 - 400) / 2 = 160. The parts of
// the dialogs are laid out for this 800 x 400 size, so a change here means moving them as well.
const Rect kDialogRect(240, 160, 800, 400);

}  // namespace

// Anchors and pivot all go to the lower left corner, so the anchored position is simply the offset
// of the dialog's corner from its parent's corner. The caller adds the dialog component first,
// because its header and close fields are filled here, and then places its own parts under the
// returned rectangle. The header takes y 330 to 380, which leaves the space below 330 for the body
// and the buttons.
RT DialogFrame(engine::GameObject& root, UI2::Angar::ModalDlg& dlg) {
  RT rt(&engine::RectTransform::Of(root));
  rt->SetAnchorMin(engine::Vector2(0, 0));
  rt->SetAnchorMax(engine::Vector2(0, 0));
  rt->SetPivot(engine::Vector2(0, 0));
  rt->SetSizeDelta(kDialogRect.size());
  rt->SetAnchoredPosition(kDialogRect.position());
  root.AddComponent<engine::Image>();
  dlg.m_header = ui::MakeLabel("Header", rt, Rect(40, 330, 720, 50));
  // The button gets no callback here; the dialog receives it through m_closeBtns. The same object
  // also serves as the close icon, so hiding the icon hides the button.
  auto close = ui::MakeButton("Close", rt, Rect(720, 340, 60, 50), "X");
  dlg.m_closeBtns.push_back(close);
  dlg.m_closeIcon = engine::Ref<engine::GameObject>(&close->gameObject());
  return rt;
}

namespace {

// The body label is made without text and handed to the dialog as m_bodyText, since one template
// serves different questions. The two buttons are 240 wide at x 120 and 440, which leaves 120 free
// at either side of the 800 wide frame.
void BuildRequestOkCancel(engine::GameObject& root) {
  auto dlg = root.AddComponent<UI2::Angar::RequestOkCancelDlg>();
  // The callbacks capture this reference by value instead of a raw pointer, and a press does
  // nothing when the reference tests as empty.
  engine::Ref<UI2::Angar::RequestOkCancelDlg> self = dlg;
  RT rt = DialogFrame(root, *dlg);
  dlg->m_bodyText = ui::MakeLabel("Body", rt, Rect(40, 160, 720, 150));
  ui::MakeButton("Ok", rt, Rect(120, 40, 240, 80), "OK", [self] {
    if (self) self->OnPressOk();
  });
  ui::MakeButton("Cancel", rt, Rect(440, 40, 240, 80), "Cancel", [self] {
    if (self) self->OnPressCancel();
  });
}

// Unlike the OK/Cancel dialog, the body text is fixed here and the dialog gets no reference to it.
// The choice is told apart only by the method that each button calls.
void BuildRateUs(engine::GameObject& root) {
  auto dlg = root.AddComponent<UI2::Angar::RateUsDlg>();
  engine::Ref<UI2::Angar::RateUsDlg> self = dlg;
  RT rt = DialogFrame(root, *dlg);
  ui::MakeLabel("Body", rt, Rect(40, 160, 720, 150), "Rate the game");
  ui::MakeButton("Rate14", rt, Rect(120, 40, 240, 80), "4 stars", [self] {
    if (self) self->OnPressRate14();
  });
  ui::MakeButton("Rate5", rt, Rect(440, 40, 240, 80), "5 stars", [self] {
    if (self) self->OnPressRate5();
  });
}

void BuildChangeName(engine::GameObject& root) {
  auto dlg = root.AddComponent<UI2::Angar::Dlg::ChangeNameDlg>();
  DialogFrame(root, *dlg);
}

// The dialog has two groups that it can show or hide as wholes: the buttons at y 0 to 140 and the
// loading view at y 140 to 320. They don't overlap each other or the header at 330, so both may be
// visible together.
void BuildGameFound(engine::GameObject& root) {
  auto dlg = root.AddComponent<UI2::Angar::GameFoundDlg>();
  engine::Ref<UI2::Angar::GameFoundDlg> self = dlg;
  RT rt = DialogFrame(root, *dlg);
  auto buttons = ui::MakeRect("ButtonView", rt, Rect(0, 0, 800, 140));
  ui::MakeButton("Accept", buttons, Rect(120, 40, 240, 80), "Accept", [self] {
    if (self) self->OnPressAccept();
  });
  ui::MakeButton("Exit", buttons, Rect(440, 40, 240, 80), "Exit", [self] {
    if (self) self->OnPressExit();
  });
  dlg->m_buttonView = engine::Ref<engine::GameObject>(&buttons->gameObject());
  auto loading = ui::MakeRect("LoadLevelView", rt, Rect(0, 140, 800, 180));
  dlg->m_loadLevelView = engine::Ref<engine::GameObject>(&loading->gameObject());
  dlg->m_loadProgress = ui::MakeLabel("Progress", loading, Rect(40, 100, 720, 60));
  // The wait bar is the panel's own image, so the field holds that component and not the panel
  // object.
  dlg->m_waitProgress = ui::MakePanel("Wait", loading, Rect(40, 20, 720, 40), true)
                            ->gameObject()
                            .GetComponent<engine::Image>();
}

// Registers a factory, so the template is made when the path is loaded and not here. The name is
// captured as a bare pointer and must outlive the registration; the callers pass string literals.
void RegisterTemplate(const char* path, const char* name, engine::Template::Builder builder) {
  engine::Resources::Register(path,
                              [name, builder] { return engine::Template::Make(name, builder); });
}

// Makes a trigger of type T on a rectangle as large as the canvas and gives it its dialog's
// template. The template is loaded at once, so its path must already be registered. The caller
// appends the result to the root's list, where position matters.
template <class T>
engine::Ref<T> MakeTrigger(const char* name, const RT& parent, const char* templatePath) {
  auto rt = ui::MakeRect(name, parent, Rect(0, 0, 1280, 720));
  auto trigger = rt->gameObject().AddComponent<T>();
  trigger->m_contentPrefab = engine::Resources::Load<engine::Template>(templatePath);
  return trigger;
}

// Builds from the outside in: the root, the pages, the main page's controls, the parent for
// dialogs, the triggers and last the shell. Each step stores its objects in the root or the main
// screen, and these fields are the links between the parts.
void BuildHangar() {
  auto canvas = ui::MakeCanvas("Canvas");
  auto root = engine::GameObject::Create("AngarRoot")->AddComponent<UI2::Angar::AngarRoot>();
  root->m_tankPivot =
      engine::Ref<engine::Transform>(&engine::GameObject::Create("TankPivot")->transform());

  // The pages, with the main page.
  auto screens = ui::MakeRect("Screens", canvas, Rect(0, 0, 1280, 720));
  auto tabs = screens->gameObject().AddComponent<Utils::UiControls::Tabs>();
  auto mainPage = ui::MakeRect("Main", screens, Rect(0, 0, 1280, 720));
  Utils::UiControls::Tabs::Page page;
  // The page is registered under the name "main"; code that selects it through the tabs has to use
  // the same spelling.
  page.m_name = "main";
  page.m_page = engine::Ref<engine::Transform>(&mainPage->gameObject().transform());
  tabs->m_pages.push_back(page);
  root->m_screens = tabs;

  auto mainScreen = mainPage->gameObject().AddComponent<UI2::Angar::Main::MainScreen>();
  engine::Ref<UI2::Angar::Main::MainScreen> main = mainScreen;
  // The label is empty because the idle and searching views below draw the button's content. This
  // button, "Ready" and "NotReady" take the same rectangle, so the main screen gets all three
  // objects to choose which is shown.
  auto battle = ui::MakeButton("Battle", mainPage, Rect(980, 40, 260, 100), "");
  auto button = battle->gameObject().AddComponent<UI2::Angar::Main::BattleStartButton>();
  engine::Ref<UI2::Angar::Main::BattleStartButton> start = button;
  // Added afterwards because the component that handles the press sits on the button's own object,
  // which must exist first.
  battle->onClick.Add([start] {
    if (start) start->OnPress();
  });
  auto battleRect = RT(&engine::RectTransform::Of(battle->gameObject()));
  button->m_stateIdle = engine::Ref<engine::GameObject>(
      &ui::MakeLabel("Idle", battleRect, Rect(0, 0, 260, 100), "BATTLE")->gameObject());
  // The search view splits the button in two halves: the fixed text at y 50 to 100 and the running
  // time at y 0 to 50.
  auto search = ui::MakeRect("Search", battleRect, Rect(0, 0, 260, 100));
  ui::MakeLabel("Text", search, Rect(0, 50, 260, 50), "Searching...");
  button->m_searchingTime = ui::MakeLabel("Time", search, Rect(0, 0, 260, 50));
  button->m_stateSearchGame = engine::Ref<engine::GameObject>(&search->gameObject());
  button->m_lobbyPref = engine::Resources::Load<engine::Template>(kLobbyTemplate);
  root->m_buttonStart = button;
  mainScreen->m_battle = engine::Ref<engine::GameObject>(&battle->gameObject());

  auto ready = ui::MakeButton("Ready", mainPage, Rect(980, 40, 260, 100), "READY", [main] {
    if (main) main->OnPressReady();
  });
  mainScreen->m_ready = engine::Ref<engine::GameObject>(&ready->gameObject());
  auto notReady =
      ui::MakeButton("NotReady", mainPage, Rect(980, 40, 260, 100), "NOT READY", [main] {
        if (main) main->OnPressNotReady();
      });
  mainScreen->m_notReady = engine::Ref<engine::GameObject>(&notReady->gameObject());
  // The leave button is a child of the panel, so showing or hiding the group panel takes the
  // button with it.
  auto group = ui::MakePanel("Group", mainPage, Rect(20, 500, 300, 200), false);
  ui::MakeButton("Leave", group, Rect(20, 20, 260, 60), "Leave", [main] {
    if (main) main->OnPressLeaveGroup();
  });
  mainScreen->m_groupUi = engine::Ref<engine::GameObject>(&group->gameObject());

  auto achievements = ui::MakeButton("Achievements", mainPage, Rect(20, 40, 120, 80), "");
  auto view = achievements->gameObject().AddComponent<UI2::Angar::Main::AchievementsView>();
  engine::Ref<UI2::Angar::Main::AchievementsView> achievementsView = view;
  achievements->onClick.Add([achievementsView] {
    if (achievementsView) achievementsView->OnPressShowAchievemtsUi();
  });
  // A small mark in the button's corner, kept as an object of its own so that the view can switch
  // it without touching the button.
  view->m_activeGp = engine::Ref<engine::GameObject>(
      &ui::MakeLabel("Active", RT(&engine::RectTransform::Of(achievements->gameObject())),
                     Rect(0, 0, 30, 30), "*")
           ->gameObject());

  root->m_modalsRoot = engine::Ref<engine::Transform>(
      &ui::MakeRect("Modals", canvas, Rect(0, 0, 1280, 720))->gameObject().transform());

  // The triggers, in the order they are offered a name; their dialogs appear below them.
  auto triggers = ui::MakeRect("Triggers", canvas, Rect(0, 0, 1280, 720));
  root->m_modalDlg.push_back(
      MakeTrigger<UI2::Angar::ChangeNameDlgTrigger>("ChangeName", triggers, kChangeNameTemplate));
  root->m_modalDlg.push_back(
      MakeTrigger<UI2::Angar::GameFoundDlgTrigger>("GameFound", triggers, kGameFoundTemplate));
  root->m_modalDlg.push_back(
      MakeTrigger<UI2::Angar::RateUsDlgTrigger>("RateUs", triggers, kRateUsTemplate));
  root->m_modalDlg.push_back(MakeTrigger<UI2::Angar::RequestOkCancelDlgTrigger>(
      "RequestOkCancel", triggers, kRequestOkCancelTemplate));
  // Comes after the four triggers above because it appends the not-enough-money trigger to the
  // same list, which makes that one the fifth and last.
  AddHangarShell(*root, canvas, mainPage, triggers);
}

// The lobby component sits on an object of its own, apart from the canvas, and the cancel button
// reaches it through the reference. The button is centred: 520 + 240 / 2 = 640, half of 1280.
void BuildLobbyScene() {
  auto lobby = engine::GameObject::Create("Lobby")->AddComponent<Lobby>();
  engine::Ref<Lobby> self = lobby;
  auto canvas = ui::MakeCanvas("Canvas");
  ui::MakeLabel("Text", canvas, Rect(40, 340, 1200, 60), "Searching for a battle...");
  ui::MakeButton("Cancel", canvas, Rect(520, 100, 240, 80), "Cancel", [self] {
    if (self) self->CancelRequest();
  });
}

}  // namespace

// The scene builders are only stored here and run when their scene loads, by which time the paths
// registered above them can be resolved. A new dialog needs its template added here and its
// trigger in BuildHangar().
void RegisterHangarScenes() {
  RegisterHangarShellTemplates();
  // This lobby is the bare component without any interface; the battle button keeps the template
  // as m_lobbyPref.
  RegisterTemplate(kLobbyTemplate, "Lobby",
                   [](engine::GameObject& root) { root.AddComponent<Lobby>(); });
  RegisterTemplate(kRequestOkCancelTemplate, "RequestOkCancelDlg", BuildRequestOkCancel);
  RegisterTemplate(kRateUsTemplate, "RateUsDlg", BuildRateUs);
  RegisterTemplate(kChangeNameTemplate, "ChangeNameDlg", BuildChangeName);
  RegisterTemplate(kGameFoundTemplate, "GameFoundDlg", BuildGameFound);
  engine::SceneManager::Register(kHangarSceneName, kHangarSceneIndex, BuildHangar);
  engine::SceneManager::Register(kLobbySceneName, kLobbySceneIndex, BuildLobbyScene);
}

}  // namespace content
