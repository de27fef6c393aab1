// The hangar shell against the account stand-in: the back key over dialogs, stale steps and the
// exit confirmation, triggers (a throwing one, a name twice, the request dialog's actions), the
// rate-us counter over many hangar entries, a lost connection, and the squad's start without an
// echo.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/Rc.h"
#include "client/ops/SocialOperations.h"
#include "content/Content.h"
#include "engine/Application.h"
#include "engine/Find.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/testing/InputScope.h"
#include "game/RcClient.h"
#include "screens/AngarRoot.h"
#include "screens/BattleStartButton.h"
#include "screens/ModalTriggers.h"
#include "screens/StartScreen.h"
#include "tests/screens/ScreensTestSupport.h"

namespace screens_test {
namespace {

using UI2::Angar::AngarRoot;
using UI2::Angar::ModalDlg;
using UI2::Angar::Dlg::TriggerCallbacks;

// Fails on any name, to show what one broken trigger does to the rest.
class ThrowingTrigger : public UI2::Angar::ModalDlgTrigger {
 public:
  void OnTrigger(const std::string&, const TriggerCallbacks&) override {
    throw std::runtime_error("trigger broke");
  }
};

class AngarRootTest : public ScreensFixture {
 protected:
  // Content is registered in the constructor, before a test body can load a scene that needs it.
  AngarRootTest() { content::Register(); }

  // Logs in through the start screen with the rate-us counter at `rateus` and waits for the
  // hangar root.
  void EnterHangar(int rateus = 0) {
    // The counter has to be set before the login, because entering the hangar already counts as an
    // entry and may open the dialog.
    engine::PlayerPrefs::SetInt("rateus", rateus);
    ScreensFixture::EnterHangar();
    Step();
  }

  // Live dialogs of a kind.
  template <class T>
  static size_t Dialogs() {
    return engine::FindObjectsOfType<T>().size();
  }

  // Presses and releases the key with a step after each. Without the release, the next Back would
  // find the key still held and not see a new press.
  void Back() {
    input.Press(engine::KeyCode::Escape);
    Step();
    input.Release(engine::KeyCode::Escape);
    Step();
  }

  int StandinAnswered(const std::string& op) {
    return static_cast<int>(standinLog->LinesWith(op + " id:").size());
  }
};

// Walks the back key through its cases: an open dialog is closed first, and only when "main" alone
// is left does a press ask about quitting. Starting at 9 makes this login the tenth entry, which
// opens the rate-us dialog.
TEST_F(AngarRootTest, BackKeyClosesTheRateUsDialogThenAsksToQuit) {
  EnterHangar(9);
  ASSERT_EQ(Dialogs<UI2::Angar::RateUsDlg>(), 1u);
  EXPECT_EQ(ui.Text("Canvas/Triggers/RateUs/RateUsDlg(Clone)/Header"), "Having fun?");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("rateus"), -99);

  Back();
  // One press does one thing: it closes the dialog and does not ask to quit as well.
  EXPECT_EQ(Dialogs<UI2::Angar::RateUsDlg>(), 0u);
  EXPECT_EQ(Dialogs<UI2::Angar::RequestOkCancelDlg>(), 0u);

  Back();
  ASSERT_EQ(Dialogs<UI2::Angar::RequestOkCancelDlg>(), 1u);
  const std::string dlg = "Canvas/Triggers/RequestOkCancel/RequestOkCancelDlg(Clone)";
  EXPECT_EQ(ui.Text(dlg + "/Header"), "Exit");
  EXPECT_EQ(ui.Text(dlg + "/Body"), "Are you sure you want to quit the game?");

  // The next press closes the confirmation; "main" stays at the bottom.
  Back();
  EXPECT_EQ(Dialogs<UI2::Angar::RequestOkCancelDlg>(), 0u);
  ASSERT_EQ(AngarRoot::Instance()->m_navigationHistory.size(), 1u);
  EXPECT_EQ(AngarRoot::Instance()->m_navigationHistory[0].m_name, "main");
  // Dismissing the confirmation with the back key counts as a refusal.
  EXPECT_FALSE(engine::Application::IsQuitRequested());

  // Opens the confirmation once more, this time to accept it.
  Back();
  ASSERT_TRUE(ui.Tap(dlg + "/Ok"));
  EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(AngarRootTest, StaleStepIsSkippedAndTheStepBelowCloses) {
  EnterHangar();
  auto root = AngarRoot::Instance();
  std::vector<std::string> closed;
  auto lower = engine::GameObject::Create("Lower");
  auto upper = engine::GameObject::Create("Upper");
  root->PushNavigationStep(lower, "lower", [&] { closed.push_back("lower"); });
  root->PushNavigationStep(upper, "upper", [&] { closed.push_back("upper"); });
  // Switching the object off makes its step stale while the step stays in the history. The single
  // press below must pass over it without running its callback and close "lower" instead.
  upper->SetActive(false);
  EXPECT_FALSE(root->EmptyNavigationHistory());
  Back();
  EXPECT_EQ(closed, std::vector<std::string>{"lower"});
  const auto m = log.Messages(engine::LogType::Log);
  EXPECT_NE(std::find(m.begin(), m.end(), "UI Navigation back: lower"), m.end());
}

TEST_F(AngarRootTest, ThrowingTriggerIsLoggedAndTheOthersStillRun) {
  EnterHangar();
  auto root = AngarRoot::Instance();
  auto thrower = engine::GameObject::Create("Thrower")->AddComponent<ThrowingTrigger>();
  // Put in front of the real triggers, so that it throws before they have had their turn. At the
  // end of the list it would prove nothing, as the dialog would already be open.
  root->m_modalDlg.insert(root->m_modalDlg.begin(), thrower);
  root->OnTrigger("request_ok_cancel");
  EXPECT_EQ(Dialogs<UI2::Angar::RequestOkCancelDlg>(), 1u);
  EXPECT_FALSE(log.Messages(engine::LogType::Exception).empty());
  // The analytics event is still sent, although one of the triggers threw.
  EXPECT_EQ(LastParam("ui_trigger", "name"), "request_ok_cancel");

  // A name nobody knows only logs.
  root->OnTrigger("nobody");
  const auto m = log.Messages(engine::LogType::Log);
  EXPECT_NE(std::find(m.begin(), m.end(), "OnTrigger - nobody"), m.end());
}

// Each trigger call makes its own dialog with its own copy of the actions to run, so using up one
// dialog leaves the other working.
TEST_F(AngarRootTest, RequestDialogRunsEachActionOnceAndANameTwiceMakesTwoDialogs) {
  EnterHangar();
  auto root = AngarRoot::Instance();
  std::vector<std::string> ran;
  TriggerCallbacks callbacks;
  callbacks.m_headerText = "H";
  callbacks.m_bodyText = "B";
  callbacks.m_onOK = [&] { ran.push_back("ok"); };
  callbacks.m_onCancel = [&] { ran.push_back("cancel"); };
  root->OnTrigger("request_ok_cancel", callbacks);
  root->OnTrigger("request_ok_cancel", callbacks);
  Step();
  auto dialogs = engine::FindObjectsOfType<UI2::Angar::RequestOkCancelDlg>();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0]->m_bodyText->text(), "B");
  EXPECT_EQ(dialogs[0]->m_header->text(), "H");

  // The first press decides. The second Ok and the Cancel after it do nothing, so "ok" is recorded
  // once and "cancel" not at all.
  dialogs[0]->OnPressOk();
  dialogs[0]->OnPressOk();
  dialogs[0]->OnPressCancel();
  EXPECT_EQ(ran, std::vector<std::string>{"ok"});
  Step();
  EXPECT_EQ(Dialogs<UI2::Angar::RequestOkCancelDlg>(), 1u);

  ran.clear();
  // The dialog that is left still has its actions, and its Close button runs the cancel one.
  ASSERT_TRUE(ui.Tap("Canvas/Triggers/RequestOkCancel/RequestOkCancelDlg(Clone)/Close"));
  EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
  EXPECT_EQ(Dialogs<UI2::Angar::RequestOkCancelDlg>(), 0u);
}

// The counter goes up by one on each entry and opens the dialog at 10, which sets it to -99. From
// there it takes 109 more entries to reach 10 again, so the dialogs come at entries 10 and 119.
// The loop runs one entry further, so that a dialog shown again right afterwards would be noticed.
TEST_F(AngarRootTest, RateUsShowsOnTheTenthEntryThenEveryHundredAndNinth) {
  EnterHangar();
  std::vector<int> shownAt;
  for (int entry = 1; entry <= 120; ++entry) {
    // EnterHangar was the first entry; the later ones reload the hangar scene.
    if (entry > 1) {
      engine::SceneManager::LoadScene("ZareDevid");
      Step();
      Step();
    }
    if (Dialogs<UI2::Angar::RateUsDlg>() > 0) shownAt.push_back(entry);
  }
  EXPECT_EQ(shownAt, (std::vector<int>{10, 119}));

  // Five stars keep it away for good.
  engine::PlayerPrefs::SetInt("rateus", 9);
  engine::SceneManager::LoadScene("ZareDevid");
  Step();
  Step();
  auto dlg = engine::FindObjectsOfType<UI2::Angar::RateUsDlg>();
  ASSERT_EQ(dlg.size(), 1u);
  dlg[0]->OnPressRate5();
  // From this value it would take 10,000,009 entries to get back to 10.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("rateus"), -9999999);
}

TEST_F(AngarRootTest, LostAccountConnectionLeadsToStart) {
  EnterHangar();
  // The test drops the connection itself and then waits for the return to the start scene, where
  // the hangar root must no longer exist.
  Reseption::RcClient::Instance()->Disconnect();
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Start"; }));
  EXPECT_FALSE(AngarRoot::Instance());
}

// Starting a search in a squad sends a group action, and the answer to it starts the search again.
// If that second start sent another action, the two sides would go on for ever, so the test counts
// both the searches and the actions.
TEST_F(AngarRootTest, SquadStartDoesNotEchoForEver) {
  EnterHangar();
  auto rc = Reseption::RcClient::Instance()->m_rc;
  Reseption::Operations::Cl2Rc_TryAddToGroup::SendRequest(*rc, 999, nullptr);
  ASSERT_TRUE(StepUntil([&] { return rc->Group != nullptr; }));
  // Taken after the squad exists, so that only actions sent from here on are counted.
  const int actionsBefore = StandinAnswered("Cl2Rc_GroupAction");

  // The squad buttons hide the battle button until every member is ready; the stand-in's
  // invited member never is, so the button is pressed directly.
  Step();
  EXPECT_FALSE(ui.IsShown("Canvas/Screens/Main/Battle"));
  EXPECT_TRUE(ui.IsShown("Canvas/Screens/Main/Ready"));
  EXPECT_TRUE(ui.IsShown("Canvas/Screens/Main/Group"));
  auto button = AngarRoot::Instance()->m_buttonStart;
  button->OnPress();
  EXPECT_TRUE(button->IsSearching());
  // The stand-in answers the squad's start with state 6, which starts the search again.
  ASSERT_TRUE(StepUntil([&] {
    const auto names = EventNames();
    return std::count(names.begin(), names.end(), "anger_begin_search_game") == 2;
  }));
  // Waits a further second, so that a loop would have time to show itself as a third search or a
  // second action.
  StepFor(1.0f);
  const auto names = EventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "anger_begin_search_game"), 2);
  EXPECT_EQ(StandinAnswered("Cl2Rc_GroupAction"), actionsBefore + 1);
  EXPECT_TRUE(button->IsSearching());
  // The restarted search uses the lobby that is already there and does not add another.
  EXPECT_EQ(engine::FindObjectsOfType<Lobby>().size(), 1u);

  // The button cancels the running search.
  button->OnPress();
  EXPECT_FALSE(button->IsSearching());
  Step();
  EXPECT_TRUE(engine::FindObjectsOfType<Lobby>().empty());
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

// Sets the group by hand and checks which buttons each combination of ready flags shows. Without a
// squad there is only Battle. In a squad, Ready shows while the player's own flag is off, NotReady
// once it is on but others are not ready, and Battle when this player leads and everyone is ready.
TEST_F(AngarRootTest, SquadButtonsFollowTheReadyFlags) {
  EnterHangar();
  auto rc = Reseption::RcClient::Instance()->m_rc;
  using Member = Reseption::Group::MemberInfo;
  const std::string main = "Canvas/Screens/Main/";
  // Joins the names of the visible buttons in a fixed order, so that one comparison also catches a
  // button that should be hidden.
  auto shown = [&] {
    std::string s;
    for (const char* name : {"Battle", "Ready", "NotReady", "Group"})
      if (ui.IsShown(main + name)) s += std::string(s.empty() ? "" : " ") + name;
    return s;
  };
  Step();
  EXPECT_EQ(shown(), "Battle");

  // This player leads a squad of three.
  rc->Group = base::New<Reseption::Group>(rc->AccountId, base::NullableString("me"));
  auto& members = rc->Group->Members();
  members[1] = base::New<Member>(rc->AccountId + 1, base::NullableString("two"));
  members[2] = base::New<Member>(rc->AccountId + 2, base::NullableString("three"));
  Step();
  EXPECT_EQ(shown(), "Ready Group") << "the leader is not ready";
  members[0]->ready = true;
  members[1]->ready = true;
  Step();
  EXPECT_EQ(shown(), "NotReady Group") << "a member is not ready";
  members[2]->ready = true;
  Step();
  EXPECT_EQ(shown(), "Battle Group");

  // Another player leads: this player's own flag decides.
  rc->Group = base::New<Reseption::Group>(rc->AccountId + 5, base::NullableString("lead"));
  rc->Group->Members()[1] = base::New<Member>(rc->AccountId, base::NullableString("me"));
  Step();
  EXPECT_EQ(shown(), "Ready Group");
  rc->Group->Members()[1]->ready = true;
  Step();
  EXPECT_EQ(shown(), "NotReady Group");

  // Leaving the squad must bring back the single Battle button, with no squad button left over.
  rc->Group = nullptr;
  Step();
  EXPECT_EQ(shown(), "Battle");
}

}  // namespace
}  // namespace screens_test
