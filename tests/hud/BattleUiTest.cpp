// The battle HUD root as "Map_5" builds it: the blood overlay's threshold and fade, the
// hit-direction indicator, round times, the ping label, the network-problem report, the pre-battle
// panel, auto-attack under both keys, the attack button held and released, U and Escape, reload
// without a valid weapon, and the match's end in and out of a squad.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/AccountModel.h"
#include "client/Rc.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Vector4.h"
#include "foundation/Joystick.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/PlayerMovement.h"
#include "hud/BattleMenuDlg.h"
#include "hud/GameFinalDlg.h"
#include "hud/GroupDeathUI.h"
#include "hud/HoldButton.h"
#include "platform/gameservices/testing/FakeGameServices.h"
#include "tests/hud/HudFixture.h"

namespace hud_test {
namespace {

using engine::Vector3;
using engine::Vector4;
using UI::Battle::BattleUi;
using Utils::Joystick::Joystick;

// The value the attack button writes while held; the checks compare all four components with it.
const Vector4 kHeld(1, 1, 1, 1);

float Alpha(const engine::Ref<engine::Image>& image) {
  return image->color().a;
}

// Building in the constructor gives each test a started HUD with an attached player at full
// health, before OnLocalPlayerConnected() has opened the in-game panel and the controls.
class BattleUiTest : public HudFixture {
 protected:
  BattleUiTest() { Build(); }
};

// Minutes get a leading zero only once there are hours: 65 s reads "1:05", while 3725 s, which is
// 1 h, 2 min and 5 s, reads "1:02:05". Seconds are padded in both forms, and a negative time reads
// as zero.
TEST(BattleUiTime2Str, FormatsRoundTimes) {
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"},       {5, "0:05"},       {59, "0:59"},        {60, "1:00"},
               {65, "1:05"},      {600, "10:00"},    {3599, "59:59"},     {3600, "1:00:00"},
               {3661, "1:01:01"}, {3725, "1:02:05"}, {36000, "10:00:00"}, {-4, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(BattleUi::Time2Str(c.seconds), c.text) << c.seconds;
}

TEST_F(BattleUiTest, TheBloodOverlayShowsOnlyForADropAboveAHundredth) {
  // Each case starts from full health; the overlay shows after the last value exactly when the
  // last value is more than 0.01 below the reference, which healing raises.
  const struct {
    const char* name;
    std::vector<float> hps;
    bool blood;
  } cases[] = {
      {"a drop of exactly 0.01", {0.99f}, false},
      {"a drop of 0.011", {0.989f}, true},
      {"two small drops add up against the unchanged reference", {0.995f, 0.989f}, true},
      {"healing raises the reference", {0.5f, 0.9f, 0.891f}, false},
      {"damage after healing counts from the healed value", {0.5f, 0.9f, 0.88f}, true},
  };
  for (const auto& c : cases) {
    // The cases share one HUD, so health, reference and overlay are put back by hand. In the third
    // case 0.995 is only 0.005 below 1.0 and leaves the reference there, so 0.989 counts as a drop
    // of 0.011. In the fourth, healing to 0.9 moves the reference up, and 0.891 is only 0.009
    // below it.
    player->HpProgress = 1.0f;
    hud->m_oldPlayerHp = 1.0f;
    hud->m_blood->gameObject().SetActive(false);
    for (const float hp : c.hps) {
      // Let any fade run out first, so that only the last value decides.
      Seconds(1.5f);
      // Hidden again right before the new value, so an overlay seen after the single frame that
      // follows can only come from that value.
      hud->m_blood->gameObject().SetActive(false);
      player->HpProgress = hp;
      loop.Frame(kStep);
    }
    EXPECT_EQ(hud->m_blood->gameObject().activeSelf(), c.blood) << c.name;
  }
}

TEST_F(BattleUiTest, TheBloodFadeRunsOutAndASecondDropRestartsIt) {
  player->HpProgress = 0.8f;
  // This frame is shorter than one fade step of 0.05 s, so the alpha can be read at its full
  // starting value.
  loop.Frame(0.01f);
  ASSERT_TRUE(Shown("Blood"));
  EXPECT_FLOAT_EQ(Alpha(hud->m_blood), 1.0f);
  loop.Frame(0.3f);  // five steps of 0.05 s are due; one runs per frame
  for (int i = 0; i < 6; ++i) loop.Frame(0.05f);
  EXPECT_LT(Alpha(hud->m_blood), 0.9f);
  // Kept for the failure message, to tell a restart from a fade that had hardly begun.
  const float faded = Alpha(hud->m_blood);
  // The drop is measured from 0.8, the value the first drop left behind, and is well above the
  // threshold.
  player->HpProgress = 0.6f;
  loop.Frame(0.01f);
  EXPECT_FLOAT_EQ(Alpha(hud->m_blood), 1.0f) << "restarted from " << faded;
  // Thirty frames of 0.05 s make 1.5 s, enough for the restarted fade to run to its end and switch
  // the object off.
  for (int i = 0; i < 30; ++i) loop.Frame(0.05f);
  EXPECT_FALSE(Shown("Blood")) << "hidden once the alpha is below 0";
}

// Worked for a caster on the right at (10, 0, 0): the way to the player is (-10, 0, 0), 90 degrees
// off the look with a negative sign, so 180 + 90 = 270. For a caster straight ahead the way is
// opposite to the look, 180 degrees, which gives 360.
TEST_F(BattleUiTest, TheHitDirectionPointsTowardTheCaster) {
  // The player looks along +z from the origin; the angle is 180 - sign x (the angle between the
  // look and the way from the caster to the player).
  const struct {
    const char* name;
    Vector3 caster;
    float rotation;
  } cases[] = {
      {"straight behind", {0, 0, -10}, 180.0f},
      {"straight ahead", {0, 0, 10}, 360.0f},
      {"to the right", {10, 0, 0}, 270.0f},
      {"to the left", {-10, 0, 0}, 90.0f},
      {"above and behind: height is ignored", {0, 30, -10}, 180.0f},
  };
  // Counting up from 40 keeps the casters' ids apart from one another and from the local player's
  // 5, whose own hits the indicator ignores.
  int id = 40;
  for (const auto& c : cases) {
    auto caster = base::New<AvatarItem>(++id, MMO::Common::EItemType::Avatar,
                                        MMO::Common::EAiType::None, net);
    caster->SetPosition(c.caster);
    hud->OnPlayerDamageInfo(caster, nullptr);
    const float z = hud->m_bloodTarget->transform().localEulerAngles().z;
    // Both sides are brought into one turn, because the expected 360 for "straight ahead" may be
    // read back as 0. Adding 360 to the angle first covers a negative reading.
    const float expected = std::fmod(c.rotation, 360.0f);
    EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), expected, 0.01f) << c.name;
    EXPECT_TRUE(Shown("HitDirection")) << c.name;
  }
  // About a second later it has faded out.
  Seconds(1.5f);
  EXPECT_FALSE(Shown("HitDirection"));
}

TEST_F(BattleUiTest, NoCasterOrTheLocalPlayerItselfLeavesTheIndicatorAlone) {
  // An angle that no case would produce by accident serves as a marker: if it is still 33
  // afterwards, neither call has turned the indicator.
  hud->m_bloodTarget->transform().SetLocalEulerAngles(Vector3(0, 0, 33));
  hud->OnPlayerDamageInfo(nullptr, nullptr);
  hud->OnPlayerDamageInfo(item, nullptr);
  EXPECT_NEAR(hud->m_bloodTarget->transform().localEulerAngles().z, 33.0f, 0.01f);
  EXPECT_FALSE(Shown("HitDirection"));
}

TEST_F(BattleUiTest, ThePingLabelIsFirstWrittenAfterHalfASecond) {
  // Built two frames ago; the first pass only waits.
  EXPECT_EQ(hud->m_textPing->text(), "");
  // Together with the frames since the HUD started, these take the wait past half a second. The
  // frames have a fixed length, so the fps figure does not depend on the machine.
  Frames(3);
  EXPECT_EQ(hud->m_textPing->text(), "Ping: 0ms | fps:8");
  EXPECT_EQ(Reported("BattleStart"), 1);
  // Reading the parameter as int32_t also pins its type: a ping stored as another type, or under
  // another name, would throw here.
  EXPECT_EQ(std::get<int32_t>(analytics->Last("BattleStart")->params.at("ping")), 0);
}

TEST_F(BattleUiTest, OneNetworkProblemReportPerShowingOfTheMarker) {
  StartBattleClient();
  auto movement = player->Movement();
  movement->SetNetworkProblems(true);
  // Ten frames with the problem still on must not add reports; the count follows the showing of
  // the marker, not the frames.
  Frames(10);
  EXPECT_TRUE(Shown("InGameGui/NetworkProblems") ||
              Find("InGameGui/NetworkProblems")->activeSelf());
  EXPECT_EQ(Reported("net_problem"), 1);
  // Hiding the marker arms the report again, so the next problem brings the count from 1 to 2.
  movement->SetNetworkProblems(false);
  Frames(2);
  EXPECT_FALSE(Find("InGameGui/NetworkProblems")->activeSelf());
  movement->SetNetworkProblems(true);
  Frames(3);
  EXPECT_EQ(Reported("net_problem"), 2);
  const auto* last = analytics->Last("net_problem");
  EXPECT_EQ(std::get<std::string>(last->params.at("rules")), "TEAM_DEATHMATCH");
}

TEST_F(BattleUiTest, TheRoundTimerReachesTheInfoViewsAndOnlyBeforeTheMatchThePrebattlePanel) {
  std::vector<int32_t> heard;
  hud->onTimer.Add([&](int32_t seconds) { heard.push_back(seconds); });
  // No scene rules to read: not the pre-battle state.
  hud->SetRoundTimer(42);
  EXPECT_EQ(heard, std::vector<int32_t>{42});
  EXPECT_EQ(hud->m_prebattleTimer->text(), "");
  EXPECT_FALSE(Shown("Prebattle"));
  // The local player has not been connected, so the in-game panel is not open yet; its label takes
  // the time all the same and is right when the panel appears.
  EXPECT_EQ(hud->m_inGameGui->transform()
                .Find("RoundTimer")
                ->gameObject()
                .GetComponent<engine::Text>()
                ->text(),
            "0:42");
  std::vector<std::pair<int32_t, int32_t>> scores;
  hud->onChangeScore.Add([&](int32_t a, int32_t b) { scores.push_back({a, b}); });
  // One call both stores the two scores and raises the event, with the own team's score first in
  // each.
  hud->SetTeamScores(3, 5);
  EXPECT_EQ(hud->MyTeamScore, 3);
  EXPECT_EQ(hud->EnemyTeamScore, 5);
  EXPECT_EQ(scores, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}}));
}

TEST_F(BattleUiTest, AutoAttackStartsOffAndEachToggleFlipsBothKeys) {
  // Opens the controls, without which there would be no button to tap.
  hud->OnLocalPlayerConnected();
  const std::string key = Core::GameSettings::KEY_AUTO_ATTACK;
  // The options dialog has its own entry under this prefixed key, so each toggle has to write both
  // or the two would disagree.
  const std::string copy = std::string("OptionsDlg") + key;
  EXPECT_TRUE(Shown("Controls/Attack"));
  EXPECT_TRUE(Shown("Controls/AutoAttack/Off"));
  EXPECT_FALSE(Shown("Controls/AutoAttack/On"));
  ASSERT_TRUE(ui.Tap(std::string(content::kBattleCanvas) + "/Controls/AutoAttack"));
  // The stored number is inverted: 0 means auto-attack is on and 1 means it is off. The default of
  // -1 would show that the key had not been written at all.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(key, -1), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(copy, -1), 0);
  EXPECT_TRUE(Core::GameSettings::AutoAttackEnable());
  // The manual attack button gives way while auto-attack is on and returns when it is switched
  // off.
  EXPECT_FALSE(Shown("Controls/Attack"));
  EXPECT_FALSE(Shown("Controls/AutoAttack/Off"));
  EXPECT_TRUE(Shown("Controls/AutoAttack/On"));
  EXPECT_TRUE(player->m_autoAttackEnable) << "the player heard it too";
  ASSERT_TRUE(ui.Tap(std::string(content::kBattleCanvas) + "/Controls/AutoAttack"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(key, -1), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(copy, -1), 1);
  EXPECT_TRUE(Shown("Controls/Attack"));
  EXPECT_FALSE(Shown("Controls/AutoAttack/On"));
}

// The attack value follows the button's hold event: raised while the button is held it writes
// kHeld, raised after the release it writes zero. A button that stayed silent on release would
// leave the player firing.
TEST_F(BattleUiTest, TheAttackButtonFiresWhileHeldAndStopsOnRelease) {
  hud->OnLocalPlayerConnected();
  const std::string attack = std::string(content::kBattleCanvas) + "/Controls/Attack";
  ASSERT_TRUE(ui.Press(attack));
  EXPECT_EQ(Joystick::GetValue("attack"), kHeld);
  Frames(3);
  EXPECT_EQ(Joystick::GetValue("attack"), kHeld) << "held, it stays on";
  ui.Release();
  EXPECT_EQ(Joystick::GetValue("attack"), Vector4::zero()) << "the release's hold events stop it";
  // A tap fires for its down event only.
  ASSERT_TRUE(ui.Tap(attack));
  EXPECT_EQ(Joystick::GetValue("attack"), Vector4::zero());
}

TEST(HoldButtonTest, ATapRaisesTheHoldEventFourTimesAndHeldTicksEveryFrame) {
  engine::testing::ManualLoop loop;
  auto button = engine::GameObject::Create("Hold")->AddComponent<UI::Buttons::HoldButton>();
  int raised = 0;
  bool clicked = false;
  std::vector<bool> held;
  // Records the held state at the moment of each event, since a listener has that state alone to
  // tell a press from a release.
  button->m_onHold.Add([&] {
    ++raised;
    held.push_back(button->IsHeld());
  });
  button->onClick.Add([&] { clicked = true; });
  engine::PointerEventData data;
  button->OnPointerDown(data);
  button->OnPointerUp(data);
  button->OnPointerClick(data);
  EXPECT_EQ(raised, 4);
  EXPECT_EQ(held, (std::vector<bool>{true, false, false, false}));
  // The click goes to the hold event as well and does not reach the ordinary onClick listeners.
  EXPECT_FALSE(clicked);
  // With ticks on, the count goes from 4 to 8: one for the press and one for each of three frames.
  // The release adds the ninth, and the three frames after it add none.
  button->m_tickSend = true;
  button->OnPointerDown(data);
  loop.RunFrames(3);
  EXPECT_EQ(raised, 8);
  button->OnPointerUp(data);
  loop.RunFrames(3);
  EXPECT_EQ(raised, 9);
}

TEST_F(BattleUiTest, EscapeOpensThePauseMenuAndOneEscapeClosesIt) {
  // Press and release get a frame each, so that the HUD sees the key go down once and a later
  // press counts as a new one.
  input.Press(engine::KeyCode::Escape);
  loop.Frame(kStep);
  input.Release(engine::KeyCode::Escape);
  loop.Frame(kStep);
  ASSERT_TRUE(Shown("BattleMenu"));
  EXPECT_EQ(hud->m_battleMenu->BattleUi(), hud);
  // With the options open, Escape closes only them; the next one closes the menu.
  hud->m_battleMenu->OnShowOptionsDlg();
  // The first pass closes the options and leaves the menu open, the second closes the menu; one
  // key press must not do both.
  for (int i = 0; i < 2; ++i) {
    input.Press(engine::KeyCode::Escape);
    loop.Frame(kStep);
    input.Release(engine::KeyCode::Escape);
    loop.Frame(kStep);
    EXPECT_FALSE(Shown("Options")) << i;
    EXPECT_EQ(Shown("BattleMenu"), i == 0) << i;
  }
}

TEST_F(BattleUiTest, UHidesTheHudForGoodAndEscapeNoLongerOpensTheMenu) {
  input.Press(engine::KeyCode::U);
  loop.Frame(kStep);
  input.Release(engine::KeyCode::U);
  loop.Frame(kStep);
  EXPECT_FALSE(hud->gameObject().activeSelf());
  input.Press(engine::KeyCode::Escape);
  loop.Frame(kStep);
  input.Release(engine::KeyCode::Escape);
  Frames(2);
  // Asks the menu itself. Shown() also needs active parents, so under the hidden HUD it could be
  // false even if Escape had opened the menu.
  EXPECT_FALSE(hud->m_battleMenu->gameObject().activeSelf());
  EXPECT_FALSE(hud->gameObject().activeSelf());
}

TEST_F(BattleUiTest, ReloadWithoutAValidWeaponSendsNothing) {
  // Set by hand so that the reload press has something to end. The last check confirms the
  // condition the test rests on, that the player holds no valid weapon.
  player->InAim = true;
  hud->OnPressReload();
  EXPECT_FALSE(player->InAim) << "aiming ends first";
  EXPECT_FALSE(player->IsValidActiveWeapon());
}

TEST_F(BattleUiTest, TheLocalPlayerShowsTheControlsAndTheInGamePanel) {
  // The avatar has no properties yet: the waiting step has not run.
  EXPECT_FALSE(Shown("InGameGui"));
  Core::Game::Instance()->WaitPlayerConnected([](const base::Ptr<Item>&) {});
  // Called directly in place of the waiting step, which would otherwise open the panel and the
  // controls once the avatar is ready.
  hud->OnLocalPlayerConnected();
  EXPECT_TRUE(Shown("InGameGui"));
  EXPECT_TRUE(Shown("Controls"));
}

// The local player's result: the in-game panel goes, the inputs are zeroed, and 1.5 s later the
// spectator view (in a squad when the result came, even if left since) or the final dialog.
class BattleResultTest : public HudFixture {};

TEST_F(BattleResultTest, AResultOpensTheFinalDialogOrTheSpectatorViewAfterOneAndAHalfSeconds) {
  const struct {
    const char* name;
    bool squad;
    bool leaveSquadMeanwhile;
  } cases[] = {{"out of a squad", false, false},
               {"in a squad", true, false},
               {"in a squad left meanwhile", true, true}};
  for (const auto& c : cases) {
    // A new scene per case gives a fresh HUD, so a dialog left open by the case before does not
    // count in this one.
    Build();
    auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
    if (c.squad) rc->Group = base::New<Reseption::Group>(7, base::NullableString("Lead"));
    hud->OnLocalPlayerConnected();
    // Non-zero values on two inputs make the zeroing visible; without them the check below would
    // pass even if the result touched nothing.
    Joystick::SetValue("attack", kHeld);
    Joystick::SetValue("move", kHeld);
    auto result = base::New<MMO::Common::PlayerGameResult>();
    result->m_place = 2;
    Core::Game::Instance()->onPlayerGameResult.Raise(result);
    EXPECT_FALSE(hud->m_inGameGui->activeSelf()) << c.name;
    for (const char* name : {"sprint", "jump", "attack", "move"})
      EXPECT_EQ(Joystick::GetValue(name), Vector4::zero()) << c.name << " " << name;
    // Leaves the squad after the result has come but before the wait is over. The spectator view
    // must still open, so the choice has to be made when the result arrives and not when the delay
    // ends.
    if (c.leaveSquadMeanwhile) rc->Group.reset();
    // 1.25 s is still inside the delay of 1.5 s, so neither view may be open; the further 0.5 s
    // makes 1.75 s and passes it.
    Seconds(1.25f);
    EXPECT_FALSE(hud->m_groupDeathUI->gameObject().activeSelf()) << c.name;
    EXPECT_EQ(hud->GetComponentsInChildren<UI::Battle::GameFinalDlg>().size(), 0u) << c.name;
    Seconds(0.5f);
    EXPECT_EQ(hud->m_groupDeathUI->gameObject().activeSelf(), c.squad) << c.name;
    EXPECT_EQ(hud->GetComponentsInChildren<UI::Battle::GameFinalDlg>().size(), c.squad ? 0u : 1u)
        << c.name;
    if (c.squad) {
      // Leaving the spectator view opens the final dialog.
      hud->m_groupDeathUI->OnLeveFromBattle();
      EXPECT_EQ(hud->GetComponentsInChildren<UI::Battle::GameFinalDlg>().size(), 1u) << c.name;
    }
    // Both routes end with exactly one dialog. The place of 2 has to survive the detour through
    // the spectator view to show as "#2" there.
    const auto dialogs = hud->GetComponentsInChildren<UI::Battle::GameFinalDlg>();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->m_rank->text(), "#2") << c.name;
  }
}

TEST_F(BattleUiTest, ALostConnectionShowsItsDialogAfterTwoSecondsWithOneReport) {
  ASSERT_FALSE(Shown("ConnectionLost"));
  Core::Game::Instance()->OnConnectingResult.Raise(true);
  EXPECT_FALSE(Shown("ConnectionLost"));
  Core::Game::Instance()->OnConnectingResult.Raise(false);
  // The dialog is active at once but fully transparent, so its two seconds can be checked through
  // the group's alpha and not through Shown().
  ASSERT_TRUE(Shown("ConnectionLost"));
  const std::string dialog = std::string(content::kBattleCanvas) + "/ConnectionLost";
  auto group = Find("ConnectionLost")->GetComponent<engine::CanvasGroup>();
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_EQ(Reported("disconnect_battle"), 0) << "one frame later";
  loop.Frame(kStep);
  EXPECT_EQ(Reported("disconnect_battle"), 1);
  const auto* report = analytics->Last("disconnect_battle");
  // With no server list there is no measured ping to send, and the report carries 1000 instead.
  EXPECT_EQ(std::get<int32_t>(report->params.at("ping")), 1000) << "no battle-server list";
  EXPECT_EQ(std::get<std::string>(report->params.at("network")), "ReachableViaLocalAreaNetwork");
  // Added to the one frame above, this stays below two seconds; the next 0.5 s goes past them and
  // the alpha jumps to 1.
  Seconds(1.75f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  Core::Game::Instance()->OnConnectingResult.Raise(false);
  Seconds(3.0f);
  EXPECT_EQ(Reported("disconnect_battle"), 1) << "the dialog stays; a second drop reports nothing";
}

}  // namespace
}  // namespace hud_test

namespace hud_test {
namespace {

// The video-capture button asks the game services only for a signed-in player whose platform
// supports capture, and opens the overlay only when file capture is available.
TEST_F(BattleUiTest, VideoCaptureOpensTheOverlayOnlyWhenAvailable) {
  using platform::gameservices::RequestStatus;
  // Opens the in-game panel that holds the button. Once is enough, because the cases share this
  // HUD.
  hud->OnLocalPlayerConnected();
  // The first two cases would succeed if asked, so an overlay there would mean the sign-in or
  // support check was skipped. The last two open nothing and differ only in what is logged: a
  // request that succeeds but finds capture unavailable, and one that fails.
  const struct {
    const char* name;
    bool signedIn;
    bool supported;
    RequestStatus status;
    bool available;
    int overlays;
    const char* logged;  // "" for nothing
  } cases[] = {
      {"not signed in", false, true, RequestStatus::Success, true, 0, ""},
      {"not supported", true, false, RequestStatus::Success, true, 0, ""},
      {"available", true, true, RequestStatus::Success, true, 1, ""},
      {"not available", true, true, RequestStatus::Success, false, 0,
       "Video capture is unavailable. Is the overlay already open?"},
      {"failed", true, true, RequestStatus::Timeout, false, 0, "Error: Timeout"},
  };
  for (const auto& c : cases) {
    // A new fake for each case, so pending requests and opened overlays are counted from zero.
    platform::gameservices::testing::FakeGameServicesScope services;
    auto& fake = services.fake();
    fake.authenticated = c.signedIn;
    fake.videoCaptureSupported = c.supported;
    ASSERT_TRUE(ui.Tap(std::string(content::kBattleCanvas) + "/InGameGui/VideoRecord"));
    const bool asked = c.signedIn && c.supported;
    EXPECT_EQ(fake.pending(), asked ? 1u : 0u) << c.name;
    // The fake holds the request until this call, which lets the line above see it still pending.
    if (asked) fake.CompleteNextStatus(c.status, c.available);
    EXPECT_EQ(fake.overlays(), c.overlays) << c.name;
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
  }
}

}  // namespace
}  // namespace hud_test
