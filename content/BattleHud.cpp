/*
 * Builds the battle screen in code: one canvas with the BattleUi root on it, and under it the
 * touch controls, in-game display, dialogs and overlays. AddBattleHud creates each part and stores
 * it in a field of the root, which is how the root reaches it afterwards; presses travel the other
 * way, through lambdas that call handlers on the root or on the dialog concerned. The final dialog
 * is the exception: it is registered as a template by RegisterBattleHudTemplates, which has to run
 * before AddBattleHud loads it. Many parts are switched off once they are filled in, so they start
 * hidden.
 */
#include "content/BattleHud.h"

#include <functional>
#include <string>

#include "content/BattleFeed.h"
#include "content/BattleHudParts.h"
#include "content/UiBuild.h"
#include "engine/Canvas.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "hud/BattleMenuDlg.h"
#include "hud/BattleUi.h"
#include "hud/DisconnectDlg.h"
#include "hud/EmojiDlg.h"
#include "hud/GameFinalDlg.h"
#include "hud/GroupDeathUI.h"
#include "hud/HoldButton.h"
#include "hud/RespTimeDlg.h"
#include "hud/Reticle.h"
#include "hud/TeamListDlg.h"
#include "world/GameRules.h"

namespace content {

namespace {

using engine::Rect;
using RT = engine::Ref<engine::RectTransform>;
using UI::Battle::BattleUi;

// The layout is written for a 1280 by 720 screen. The dialog rectangle is centred in it: 240 + 800
// / 2 = 640 and 160 + 400 / 2 = 360.
const Rect kScreen(0, 0, 1280, 720);
const Rect kDialog(240, 160, 800, 400);

engine::Ref<engine::GameObject> Go(const RT& rt) {
  return engine::Ref<engine::GameObject>(&rt->gameObject());
}

// An image that lets touches through to the controls below it.
engine::Ref<engine::Image> Overlay(const std::string& name, const RT& parent, const Rect& r) {
  auto image = ui::MakeRect(name, parent, r)->gameObject().AddComponent<engine::Image>();
  image->SetRaycastTarget(false);
  // Starts hidden, so the full-screen blood image covers nothing until it is switched on.
  image->gameObject().SetActive(false);
  return image;
}

// A hold button with a caption whose hold event calls `onHold`.
engine::Ref<UI::Buttons::HoldButton> MakeHoldButton(const std::string& name, const RT& parent,
                                                    const Rect& r, const std::string& caption,
                                                    std::function<void()> onHold) {
  RT rt = ui::MakeRect(name, parent, r);
  rt->gameObject().AddComponent<engine::Image>();
  auto button = rt->gameObject().AddComponent<UI::Buttons::HoldButton>();
  ui::MakeLabel("Text", rt, Rect(0, 0, r.width, r.height), caption);
  // Only the hold event is wired here. The callers' lambdas hold a reference to the root and test
  // it themselves, so this helper needs no check of its own.
  button->m_onHold.Add(std::move(onHold));
  return button;
}

// A button of the root that calls one of its handlers.
engine::Ref<engine::Button> RootButton(const engine::Ref<BattleUi>& root, const std::string& name,
                                       const RT& parent, const Rect& r, const std::string& caption,
                                       void (BattleUi::*handler)()) {
  // The handler is a pointer to a BattleUi member, called through the captured reference. The test
  // runs at each press, so a press with an empty reference does nothing.
  return ui::MakeButton(name, parent, r, caption, [root, handler] {
    if (root) (root.get()->*handler)();
  });
}

// Runs as the template's builder, once the root object exists. The button lambdas capture `self`
// and test it before each call, because they can be invoked long after this function has returned.
void BuildFinalDlg(engine::GameObject& root) {
  auto dlg = root.AddComponent<UI::Battle::GameFinalDlg>();
  engine::Ref<UI::Battle::GameFinalDlg> self = dlg;
  RT rt(&engine::RectTransform::Of(root));
  // The same lower-left anchoring as the feed's row templates: with both anchors at one point, the
  // size delta is the dialog's real size, 800 by 400.
  rt->SetAnchorMin(engine::Vector2(0, 0));
  rt->SetAnchorMax(engine::Vector2(0, 0));
  rt->SetPivot(engine::Vector2(0, 0));
  rt->SetSizeDelta(kDialog.size());
  rt->SetAnchoredPosition(kDialog.position());
  root.AddComponent<engine::Image>();
  dlg->m_message = ui::MakeLabel("Message", rt, Rect(40, 330, 720, 50));
  dlg->m_playerName = ui::MakeLabel("PlayerName", rt, Rect(40, 280, 500, 40));
  dlg->m_rankBig = ui::MakeLabel("RankBig", rt, Rect(560, 230, 200, 90));
  dlg->m_rank = ui::MakeLabel("Rank", rt, Rect(40, 240, 200, 30));
  dlg->m_kills = ui::MakeLabel("Kills", rt, Rect(40, 200, 200, 30));
  dlg->m_addGolds = ui::MakeLabel("Golds", rt, Rect(40, 160, 200, 30));
  dlg->m_addMoney = ui::MakeLabel("Money", rt, Rect(260, 160, 200, 30));
  dlg->m_addXp = ui::MakeLabel("Xp", rt, Rect(480, 160, 200, 30));
  // The bonus button is a child of this panel, so switching m_rewardedAdsBonus off hides the
  // button along with it.
  auto bonus = ui::MakePanel("RewardedBonus", rt, Rect(40, 100, 720, 50), true);
  dlg->m_rewardedAdsBonus = Go(bonus);
  ui::MakeButton("Bonus", bonus, Rect(520, 0, 200, 50), "Bonus", [self] {
    if (self) self->ShowRewardedVideo();
  });
  ui::MakeButton("Share", rt, Rect(120, 20, 240, 70), "Share", [self] {
    if (self) self->OnPressShare();
  });
  ui::MakeButton("Exit", rt, Rect(440, 20, 240, 70), "Exit", [self] {
    if (self) self->OnPressExit();
  });
}

// Attack, sprint and jump are hold buttons wired to the OnHold handlers; aim, reload and auto
// attack are ordinary buttons that act once per press. They all hang under one rectangle, so the
// root can show or hide the whole set through m_gameControlls.
void BuildControls(const engine::Ref<BattleUi>& root, const RT& canvas) {
  RT controls = ui::MakeRect("Controls", canvas, kScreen);
  root->m_gameControlls = Go(controls);
  auto attack = MakeHoldButton("Attack", controls, Rect(1120, 200, 140, 140), "Fire", [root] {
    if (root) root->OnHoldAttackBtn();
  });
  // The root keeps the attack button twice: as an object, which can be switched on and off, and as
  // the hold button itself.
  root->m_attackButton = engine::Ref<engine::GameObject>(&attack->gameObject());
  root->m_attackHoldBtn = attack;
  MakeHoldButton("Sprint", controls, Rect(40, 360, 120, 80), "Sprint", [root] {
    if (root) root->OnHoldSprintBtn();
  });
  MakeHoldButton("Jump", controls, Rect(1140, 40, 120, 120), "Jump", [root] {
    if (root) root->OnHoldJumpBtn();
  });
  RootButton(root, "Aim", controls, Rect(980, 60, 120, 80), "Aim", &BattleUi::OnChangeViewBtn);
  RootButton(root, "Reload", controls, Rect(980, 160, 120, 80), "Reload", &BattleUi::OnPressReload);
  auto autoAttack = RootButton(root, "AutoAttack", controls, Rect(980, 260, 120, 80), "",
                               &BattleUi::OnPressAutoAttack);
  RT autoRect(&engine::RectTransform::Of(autoAttack->gameObject()));
  // The Off and On images both fill the 120 by 80 button and take the place of a caption. Neither
  // is hidden here, so the state shown depends on which one gets switched off through these two
  // fields.
  root->m_autoAttackDisable = ui::MakeRect("Off", autoRect, Rect(0, 0, 120, 80))
                                  ->gameObject()
                                  .AddComponent<engine::Image>();
  root->m_autoAttackEnable =
      ui::MakeRect("On", autoRect, Rect(0, 0, 120, 80))->gameObject().AddComponent<engine::Image>();
  // Switched off only after the buttons are built and stored. The references in the root stay
  // valid while the object is inactive.
  controls->gameObject().SetActive(false);
}

// Everything here is a child of one rectangle, so m_inGameGui shows or hides the timer, reticle,
// menu buttons, network notice and emoji picker together.
void BuildInGameGui(const engine::Ref<BattleUi>& root, const RT& canvas) {
  RT gui = ui::MakeRect("InGameGui", canvas, kScreen);
  root->m_inGameGui = Go(gui);
  // The round time, from the root's timer notification.
  auto timer = ui::MakeLabel("RoundTimer", gui, Rect(560, 660, 160, 50));
  // The subscription is given the label's Life(), and the lambda tests the label as well before
  // writing to it. The value arrives in seconds and Time2Str turns it into text.
  root->onTimer.Add(timer->Life(), [timer](int32_t seconds) {
    if (timer) timer->SetText(BattleUi::Time2Str(seconds));
  });
  // The 50 by 50 reticle is centred on the screen: 615 + 25 = 640 and 335 + 25 = 360. Moving it
  // would put the mark off the middle of the view.
  RT reticleRect = ui::MakeRect("Reticle", gui, Rect(615, 335, 50, 50));
  auto reticle = reticleRect->gameObject().AddComponent<UI::Battle::Reticle>();
  RT hit = ui::MakeRect("HitDetect", reticleRect, Rect(0, 0, 50, 50));
  // The hit mark lies over the middle of the screen, so it must not take touches meant for what is
  // below it.
  hit->gameObject().AddComponent<engine::Image>()->SetRaycastTarget(false);
  hit->gameObject().SetActive(false);
  reticle->m_hitDetect = Go(hit);
  root->m_reticle = reticle;
  RootButton(root, "MapButton", gui, Rect(1160, 600, 100, 100), "Map", &BattleUi::OnPressShowMap);
  RootButton(root, "Scores", gui, Rect(1040, 600, 100, 100), "Scores",
             &BattleUi::OnShowCommandsInfoDlg);
  RootButton(root, "Pause", gui, Rect(20, 620, 80, 80), "II", &BattleUi::OnShowBattleMenu);
  RootButton(root, "Exit", gui, Rect(120, 620, 80, 80), "Exit", &BattleUi::OnPressGameExit);
  root->m_videorecordBtn = RootButton(root, "VideoRecord", gui, Rect(220, 620, 80, 80), "Rec",
                                      &BattleUi::StartVideoRecord);
  RT problems = ui::MakePanel("NetworkProblems", gui, Rect(560, 600, 160, 40), false);
  ui::MakeLabel("Text", problems, Rect(0, 0, 160, 40), "Network problems");
  root->m_networkProblems = Go(problems);

  // The emoji picker: its button and a list of entries.
  RT emojiRect = ui::MakeRect("Emoji", gui, Rect(20, 200, 100, 100));
  auto emoji = emojiRect->gameObject().AddComponent<UI::EmojiDlg>();
  engine::Ref<UI::EmojiDlg> emojiDlg = emoji;
  auto emojiButton = ui::MakeButton("Button", emojiRect, Rect(0, 0, 100, 100), ":)", [emojiDlg] {
    if (emojiDlg) emojiDlg->OnPressOpenDlg();
  });
  // Takes the image that the button already has on its object, so the two colours below apply to
  // the button itself and not to an extra picture.
  emoji->m_btnImage = emojiButton->gameObject().GetComponent<engine::Image>();
  emoji->m_openBtnColor = engine::Color(1.0f, 0.9f, 0.4f, 1.0f);
  emoji->m_lockBtnColor = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
  emoji->m_emojiView = Overlay("Shown", emojiRect, Rect(0, 0, 100, 100));
  RT list = ui::MakePanel("List", emojiRect, Rect(110, 0, 300, 100), true);
  // One panel serves as both the dialog's view and the container of its entries, so hiding the
  // view hides the entries too.
  emoji->m_dialogView = Go(list);
  emoji->m_content = Go(list);
  int at = 0;
  // Each tag is used as object name, caption and item name. The entries are 100 wide at x = 0, 100
  // and 200, which fills the 300 wide list exactly, so a fourth tag needs a wider panel. No press
  // handler is passed to these buttons; the entry's EmojiItemView carries the name.
  for (const char* tag : {"smile", "angry", "cry"}) {
    auto entry = ui::MakeButton(tag, list, Rect(static_cast<float>(at * 100), 0, 100, 100), tag);
    entry->gameObject().AddComponent<UI::EmojiItemView>()->m_name = tag;
    ++at;
  }
  gui->gameObject().SetActive(false);
}

void BuildPauseMenu(const engine::Ref<BattleUi>& root, const RT& canvas) {
  RT menuRect = ui::MakePanel("BattleMenu", canvas, kDialog, true);
  auto menu = menuRect->gameObject().AddComponent<UI::BattleMenuDlg>();
  engine::Ref<UI::BattleMenuDlg> self = menu;
  // The menu's owner is the canvas object, the one that also carries the BattleUi root.
  menu->m_owner = Go(canvas);
  ui::MakeLabel("Header", menuRect, Rect(40, 330, 720, 50), "Pause");
  ui::MakeButton("Resume", menuRect, Rect(40, 40, 220, 80), "Resume", [self] {
    if (self) self->OnPressOk();
  });
  ui::MakeButton("Options", menuRect, Rect(290, 40, 220, 80), "Options", [self] {
    if (self) self->OnShowOptionsDlg();
  });
  ui::MakeButton("Exit", menuRect, Rect(540, 40, 220, 80), "Exit", [self] {
    if (self) self->OnPressExitGame();
  });
  // The options panel is a child of the canvas, not of the menu, so hiding the menu does not hide
  // it. Both use the same rectangle and cover the same area.
  RT options = ui::MakePanel("Options", canvas, kDialog, false);
  ui::MakeLabel("Header", options, Rect(40, 330, 720, 50), "Options");
  engine::Ref<engine::GameObject> optionsGo = Go(options);
  // Close only switches the panel off. The object stays alive, so m_optionsDlg can be shown again
  // without rebuilding it.
  ui::MakeButton("Close", options, Rect(720, 340, 60, 50), "X", [optionsGo] {
    if (optionsGo) optionsGo->SetActive(false);
  });
  menu->m_optionsDlg = optionsGo;
  root->m_battleMenu = menu;
  menuRect->gameObject().SetActive(false);
}

}  // namespace

void RegisterBattleHudTemplates() {
  engine::Resources::Register(kFinalDlgTemplate, [] {
    return engine::Template::Make("GameFinalDlg", [](engine::GameObject& root) {
      // Called for its effect, not its result: the rect transform is asked for before
      // BuildFinalDlg adds the dialog component.
      engine::RectTransform::Of(root);
      BuildFinalDlg(root);
    });
  });
}

// Must be called after RegisterBattleHudTemplates. It fills the root's fields as it goes, hands
// the finished root to the rules and returns it.
engine::Ref<BattleUi> AddBattleHud(GameRules& rules) {
  RT canvas = ui::MakeCanvas(kBattleCanvas, 10);
  // The root first: its frame work runs before the pause menu's, so one Escape that closes the
  // menu does not open it again.
  engine::Ref<BattleUi> root = canvas->gameObject().AddComponent<BattleUi>();
  root->m_finalDlgPref = engine::Resources::Load<engine::Template>(kFinalDlgTemplate);

  // Sits flush in the corner: 1000 + 280 = 1280 and 690 + 30 = 720.
  root->m_textPing = ui::MakeLabel("Ping", canvas, Rect(1000, 690, 280, 30));
  root->m_blood = Overlay("Blood", canvas, kScreen);
  // Centred on the screen like the reticle: 440 + 200 = 640 and 160 + 200 = 360.
  root->m_bloodTarget = Overlay("HitDirection", canvas, Rect(440, 160, 400, 400));
  BuildControls(root, canvas);
  BuildInGameGui(root, canvas);

  RT prebattle = ui::MakeRect("Prebattle", canvas, Rect(440, 500, 400, 120));
  ui::MakeLabel("Text", prebattle, Rect(0, 60, 400, 60), "The match begins in");
  root->m_prebattleTimer = ui::MakeLabel("Timer", prebattle, Rect(0, 0, 400, 60));
  // The root gets the container as well as the timer label, so the heading and the countdown
  // disappear together.
  root->m_prebattleState = Go(prebattle);
  prebattle->gameObject().SetActive(false);

  RT map = ui::MakePanel("Map", canvas, kScreen, false);
  engine::Ref<engine::GameObject> mapGo = Go(map);
  ui::MakeButton("Close", map, Rect(1180, 640, 80, 60), "X", [mapGo] {
    if (mapGo) mapGo->SetActive(false);
  });
  root->m_map = mapGo;
  AddBattleHudParts(rules, canvas, root);

  RT teamList = ui::MakePanel("TeamList", canvas, kDialog, true);
  auto scores = teamList->gameObject().AddComponent<UI::TeamListDlg>();
  scores->m_group = teamList->gameObject().AddComponent<engine::CanvasGroup>();
  // The scoreboard is hidden twice, by zero alpha here and by being inactive below. Showing it
  // takes both: activating the object alone leaves it transparent.
  scores->m_group->SetAlpha(0.0f);
  // The right half of the 800 wide dialog. AddBattleFeed puts the enemy rows inside it, while the
  // player's own team takes the left half from x = 0.
  scores->m_enamyTeam = Go(ui::MakeRect("EnemyTeam", teamList, Rect(400, 0, 400, 400)));
  root->m_teamListDlg = scores;
  teamList->gameObject().SetActive(false);
  // Has to come after m_teamListDlg and its m_enamyTeam are set: AddBattleFeed returns early
  // without the first and places the enemy rows by the second.
  AddBattleFeed(canvas, *root);

  RT spectator = ui::MakePanel("GroupDeath", canvas, kScreen, true);
  auto death = spectator->gameObject().AddComponent<UI::GroupDeathUI>();
  engine::Ref<UI::GroupDeathUI> deathRef = death;
  // The spectator panel covers the whole screen, so it brings its own way out of the battle.
  ui::MakeButton("Leave", spectator, Rect(540, 40, 200, 80), "Leave", [deathRef] {
    if (deathRef) deathRef->OnLeveFromBattle();
  });
  root->m_groupDeathUI = death;
  spectator->gameObject().SetActive(false);

  // Centred on the screen. Unlike the panels around it, it is not stored in a field of the root.
  RT resp = ui::MakeRect("RespTime", canvas, Rect(540, 300, 200, 120));
  resp->gameObject().AddComponent<UI::RespTimeDlg>()->m_text =
      ui::MakeLabel("Text", resp, Rect(0, 0, 200, 120));
  resp->gameObject().SetActive(false);

  RT lost = ui::MakePanel("ConnectionLost", canvas, kDialog, true);
  auto lostDlg = lost->gameObject().AddComponent<DisconnectDlg>();
  engine::Ref<DisconnectDlg> lostRef = lostDlg;
  lostDlg->m_group = lost->gameObject().AddComponent<engine::CanvasGroup>();
  ui::MakeLabel("Text", lost, Rect(40, 200, 720, 100), "Connection lost");
  ui::MakeButton("Exit", lost, Rect(280, 40, 240, 80), "OK", [lostRef] {
    if (lostRef) lostRef->OnPressExit();
  });
  // The root is given the panel's object, not the DisconnectDlg component; the OK button reaches
  // the component through its own reference.
  root->m_connectionLostDlg = Go(lost);
  lost->gameObject().SetActive(false);

  // An empty full-screen rectangle that serves as a parent for labels. It is left active, as it
  // draws nothing itself.
  RT labels = ui::MakeRect("Labels", canvas, kScreen);
  root->m_lablesRoot = Go(labels);

  BuildPauseMenu(root, canvas);
  // Done last, so the rules receive a root whose parts are already built. They see it only through
  // the IBattleUi interface.
  rules.m_canvas = engine::Ref<UI::IBattleUi>(root.get());
  return root;
}

}  // namespace content
