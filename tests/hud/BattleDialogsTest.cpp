// The battle dialogs: the final dialog's texts, signal, share (one local time for the captured
// file and the shared path, a real PNG) and exit; the pause menu's exit; the connection-lost
// dialog's button; the emoji picker's lock; the respawn countdown; the scoreboard's fade.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/GameStates.h"
#include "client/Rc.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/RenderTexture.h"
#include "engine/SceneManager.h"
#include "game/Game.h"
#include "hud/BattleMenuDlg.h"
#include "hud/DisconnectDlg.h"
#include "hud/EmojiDlg.h"
#include "hud/GameFinalDlg.h"
#include "hud/RespTimeDlg.h"
#include "hud/TeamListDlg.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/Png.h"

namespace hud_test {
namespace {

using Achievements::ESignal;
using UI::Battle::GameFinalDlg;

// Exercises the battle's dialogs through the HUD built by the fixture: tests open a dialog by a
// HUD call, an event or a direct method, press its buttons by handler or by a tap, and then read
// widgets, scene and battle client. Game time moves only when a test runs frames, whereas the wall
// clock used for file names is set separately. Leaving a battle has two forms here: the final and
// connection-lost dialogs drop the battle client, while the pause menu only disconnects it.
class BattleDialogsTest : public HudFixture {
 protected:
  BattleDialogsTest() { Build(); }

  // Fills in a result and opens the dialog for it. The numbers all differ, so a value shown in the
  // wrong text is noticed. Earlier dialogs may still be under the HUD, hence the last one found is
  // taken; with none found the reference is empty, and callers assert on it before use.
  engine::Ref<GameFinalDlg> FinalDlg(int32_t place) {
    auto result = base::New<MMO::Common::PlayerGameResult>();
    result->m_place = place;
    result->m_kills = 4;
    result->m_addGolds = 120;
    result->m_addMoney = 2;
    result->m_addXp = 35;
    hud->m_gameResult = result;
    hud->ShowFinalDlg();
    auto dialogs = hud->GetComponentsInChildren<GameFinalDlg>();
    return dialogs.empty() ? engine::Ref<GameFinalDlg>() : dialogs.back();
  }
};

TEST_F(BattleDialogsTest, TheFinalDialogShowsTheResultAndAWinSignalsIt) {
  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  // The player's name is not part of the result: the dialog takes it from this client's user name.
  rc->UserName = base::NullableString("Rook");
  const struct {
    int32_t place;
    const char* message;
    std::vector<ESignal> signals;
  } cases[] = {{1, "VICTORY ROYALE!", {ESignal::WIN}}, {2, "BETTER LUCK NEXT TIME!", {}}};
  for (const auto& c : cases) {
    // Signals pile up in the fixture across cases; without the reset, the win of the first case
    // would be counted against the second place, which expects none.
    signals.clear();
    auto dlg = FinalDlg(c.place);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->m_message->text(), c.message);
    EXPECT_EQ(dlg->m_rank->text(), "#" + std::to_string(c.place));
    EXPECT_EQ(dlg->m_rankBig->text(), "#" + std::to_string(c.place));
    EXPECT_EQ(dlg->m_playerName->text(), "Rook");
    EXPECT_EQ(dlg->m_kills->text(), "4");
    EXPECT_EQ(dlg->m_addGolds->text(), "120");
    EXPECT_EQ(dlg->m_addMoney->text(), "2");
    EXPECT_EQ(dlg->m_addXp->text(), "35");
    EXPECT_FALSE(dlg->m_rewardedAdsBonus->activeSelf());
    EXPECT_EQ(signals, c.signals) << c.place;
    EXPECT_EQ(&dlg->transform().parent()->gameObject(), &hud->gameObject()) << "under the root";
  }
}

TEST_F(BattleDialogsTest, AShareAtTheTurnOfASecondUsesOneTimeForTheFileAndThePath) {
  // The size of this buffer, 32 by 16, is what the saved PNG is checked against below.
  engine::RenderTexture::ScreenBuffer().Fill(engine::Rect(0, 0, 32, 16), engine::Color(0, 1, 0, 1));
  // 23:59:59 local; the clock moves on before the capture is shared.
  clock->Set(base::DateTime(2026, 3, 4, 21, 59, 59));
  auto dlg = FinalDlg(2);
  // The first press fixes the time used for both names. The clock then passes midnight, so a
  // second reading of it would give a file name with the next day and break the match.
  dlg->OnPressShare();
  clock->Advance(base::TimeSpan::FromSeconds(1));
  dlg->OnPressShare();  // ignored while the first runs
  EXPECT_TRUE(dlg->m_shareActive);
  Seconds(1.25f);
  // A single item shows that the press made during the running share was dropped, not queued.
  ASSERT_EQ(share->items().size(), 1u);
  const auto& item = share->items().front();
  const std::string expected = (dir / "persistent").string() + "/CV2026-03-04_23-59-59.png";
  EXPECT_EQ(item.imagePath, expected);
  EXPECT_EQ(item.text, "Corvale https://store.example/ferrowind");
  EXPECT_EQ(item.link, "https://store.example/ferrowind");
  EXPECT_EQ(item.subject, "");
  EXPECT_EQ(item.mimeType, "text/html");
  EXPECT_FALSE(item.chooser);
  EXPECT_EQ(item.chooserTitle, "Select sharing app");
  // Decoding the file at the shared path proves that the picture was written to that very name.
  support::PngImage png;
  ASSERT_TRUE(support::ReadPng(expected, png)) << "the captured file is the shared one";
  EXPECT_EQ(png.width, 32);
  EXPECT_EQ(png.height, 16);
  EXPECT_FALSE(dlg->m_shareActive);
  // A new share after the first has ended.
  dlg->OnPressShare();
  Seconds(1.25f);
  ASSERT_EQ(share->items().size(), 2u);
  // Running frames does not move the wall clock, so the new share is stamped exactly one second
  // after the first one, just past midnight.
  EXPECT_EQ(share->items().back().imagePath,
            (dir / "persistent").string() + "/CV2026-03-05_00-00-00.png");
}

TEST_F(BattleDialogsTest, TheFinalDialogEndsTheBattleBeforeTheHangarLoads) {
  StartBattleClient();
  // Makes sure a battle exists beforehand; otherwise its absence after the exit would prove
  // nothing.
  ASSERT_TRUE(Core::Game::Instance()->GetNetGame());
  auto dlg = FinalDlg(1);
  dlg->OnPressExit();
  // The battle has ended at once; the scene changes at the next frame.
  EXPECT_FALSE(Core::Game::Instance()->GetNetGame());
  EXPECT_NE(engine::SceneManager::GetActiveScene().name, "ZareDevid");
  loop.Frame(kStep);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "ZareDevid");
}

TEST_F(BattleDialogsTest, ThePauseMenuDisconnectsBothAndLoadsStart) {
  StartBattleClient();
  // Keeps its own reference, to compare the client after the exit with the one from before.
  auto battle = Core::Game::Instance()->GetNetGame();
  ASSERT_TRUE(battle);
  hud->OnShowBattleMenu();
  ASSERT_TRUE(Shown("BattleMenu"));
  // Taps the button by its path under the canvas, so the button's link to its handler is tested as
  // well.
  ASSERT_TRUE(ui.Tap(std::string(content::kBattleCanvas) + "/BattleMenu/Exit"));
  EXPECT_EQ(battle->State(), GameState::Disconnected);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Start");
  // The battle client is left as it is (only disconnected), unlike the final dialog's exit.
  EXPECT_EQ(Core::Game::Instance()->GetNetGame(), battle);
}

TEST_F(BattleDialogsTest, TheConnectionLostButtonLeavesForTheHangarAsTheFinalDialogDoes) {
  StartBattleClient();
  // A connecting result of false is what brings up the dialog; no real connection has to fail.
  Core::Game::Instance()->OnConnectingResult.Raise(false);
  ASSERT_TRUE(Shown("ConnectionLost"));
  Find("ConnectionLost")->GetComponent<DisconnectDlg>()->OnPressExit();
  EXPECT_FALSE(Core::Game::Instance()->GetNetGame());
  loop.Frame(kStep);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "ZareDevid");
}

TEST_F(BattleDialogsTest, AnEmojiLocksThePickerForFourSeconds) {
  auto emoji = Find("InGameGui/Emoji")->GetComponent<UI::EmojiDlg>();
  hud->OnLocalPlayerConnected();
  loop.Frame(kStep);
  ASSERT_TRUE(emoji);
  EXPECT_FALSE(emoji->m_dialogView->activeSelf());
  emoji->OnPressOpenDlg();
  EXPECT_TRUE(emoji->m_dialogView->activeSelf());
  EXPECT_EQ(emoji->m_btnImage->color(), emoji->m_openBtnColor);
  auto entry = Find("InGameGui/Emoji/List/smile")->GetComponent<UI::EmojiItemView>();
  ASSERT_TRUE(entry);
  // The entry reaches the picker through Owner, which lets its press close the list and start the
  // lock.
  EXPECT_EQ(entry->Owner, emoji);
  entry->OnPress();
  EXPECT_FALSE(emoji->m_dialogView->activeSelf());
  EXPECT_TRUE(emoji->m_lock);
  EXPECT_EQ(emoji->m_btnImage->color(), emoji->m_lockBtnColor);
  emoji->OnPressOpenDlg();
  EXPECT_FALSE(emoji->m_dialogView->activeSelf()) << "the button does nothing while locked";
  // The two waits bracket the four seconds: still locked at 3.75 s, free at 4.25 s.
  Seconds(3.75f);
  EXPECT_TRUE(emoji->m_lock);
  Seconds(0.5f);
  EXPECT_FALSE(emoji->m_lock);
  // The end of the lock restores the closed colour but does not reopen the list; that takes
  // another press.
  EXPECT_EQ(emoji->m_btnImage->color(), emoji->m_closeBtnColor);
  emoji->OnPressOpenDlg();
  EXPECT_TRUE(emoji->m_dialogView->activeSelf()) << "open again after the lock";
}

TEST_F(BattleDialogsTest, TheRespawnCountdownShowsEachSecondThenHides) {
  auto dlg = Find("RespTime")->GetComponent<UI::RespTimeDlg>();
  // A count of n shows n down to 1 and never reaches 0, except that a count of 0 shows "0" itself
  // before hiding.
  const struct {
    int32_t count;
    std::vector<std::string> shown;
  } cases[] = {{3, {"3", "2", "1"}}, {1, {"1"}}, {0, {"0"}}};
  for (const auto& c : cases) {
    dlg->ShowTimer(c.count);
    std::vector<std::string> seen;
    // 40 frames of 0.25 s allow ten seconds, well beyond the longest count of three, so a dialog
    // that never hides fails the check below instead of hanging the test.
    for (int frame = 0; frame < 40 && dlg->gameObject().activeSelf(); ++frame) {
      // The text is sampled before the frame runs, so the value set by ShowTimer is caught too.
      // Only changes are stored: the frames of one second collapse into one entry.
      if (seen.empty() || seen.back() != dlg->m_text->text()) seen.push_back(dlg->m_text->text());
      loop.Frame(0.25f);
    }
    EXPECT_EQ(seen, c.shown) << c.count;
    EXPECT_FALSE(dlg->gameObject().activeSelf()) << c.count;
  }
}

TEST_F(BattleDialogsTest, TheScoreboardFadesAndANewFadeTurnsTheRunningOneRound) {
  auto scores = hud->m_teamListDlg;
  hud->OnShowCommandsInfoDlg();
  ASSERT_TRUE(scores->gameObject().activeSelf());
  EXPECT_FALSE(Shown("TeamList/EnemyTeam")) << "the base rule view has no enemy team";
  // 0.2 s of fading leaves the alpha between its ends, which the reversal below needs.
  for (int i = 0; i < 4; ++i) loop.Frame(0.05f);
  const float midway = scores->m_group->alpha();
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 0.9f);
  // Toggled during the fade in: it fades out from where it was, with no fade pulling back.
  hud->OnShowCommandsInfoDlg();
  float last = midway;
  for (int i = 0; i < 20 && scores->gameObject().activeSelf(); ++i) {
    loop.Frame(0.05f);
    // The alpha may not rise in any frame; a fade in still running beside the fade out would push
    // it up.
    EXPECT_LE(scores->m_group->alpha(), last);
    last = scores->m_group->alpha();
  }
  // The object is switched off once faded out, within the one second that the loop allows.
  EXPECT_FALSE(scores->gameObject().activeSelf());
  hud->OnShowCommandsInfoDlg();
  for (int i = 0; i < 20; ++i) loop.Frame(0.05f);
  // After the reversal a third toggle must still complete a full fade in, so nothing of the
  // earlier fades holds the alpha down.
  EXPECT_FLOAT_EQ(scores->m_group->alpha(), 1.0f);
}

}  // namespace
}  // namespace hud_test
