/*
 * Runs the battle HUD: it shows match state, damage and network trouble, and passes button presses
 * on to the joystick values, the player or the battle server. Start subscribes to the game's
 * events and keeps the in-game GUI hidden until the local player is connected; OnDestroy removes
 * the subscriptions whose tokens it kept. Update polls the local player each frame, while fades
 * and the ping text run as coroutines. When the match result arrives it is stored first, because
 * the final dialog reads it only after a delay or after the group screen is left.
 */
#include "hud/BattleUi.h"

#include <cmath>

#include "base/Enum.h"
#include "client/BattleOperations.h"
#include "client/NetGame.h"
#include "client/Rc.h"
#include "client/Scene.h"
#include "client/SceneRules.h"
#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Vector4.h"
#include "foundation/AnalyticsManager.h"
#include "foundation/Joystick.h"
#include "game/AppEntry.h"
#include "game/Camera3d.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/IMovementController.h"
#include "game/Player.h"
#include "game/RcClient.h"
#include "game/WeaponController.h"
#include "hud/BattleMenuDlg.h"
#include "hud/GameFinalDlg.h"
#include "hud/GroupDeathUI.h"
#include "hud/HoldButton.h"
#include "hud/Reticle.h"
#include "hud/TeamListDlg.h"
#include "platform/gameservices/GameServices.h"

namespace UI::Battle {

namespace {

using engine::Vector3;
using engine::Vector4;
using Utils::Joystick::Joystick;

const Vector4 kHeld(1.0f, 1.0f, 1.0f, 1.0f);

void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}

template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (component) component->gameObject().SetActive(shown);
}

// Gives an empty pointer when no game exists, so callers have to test the result before using it.
base::Ptr<NetGame> Battle() {
  return Core::Game::Exists() ? Core::Game::Instance()->GetNetGame() : base::Ptr<NetGame>();
}

// The match state of the battle client's scene rules; -1 when there is none to read.
int32_t SceneRulesState() {
  auto net = Battle();
  if (!net || !net->Scene()) return -1;
  try {
    auto rules = net->Scene()->RulesImpl();
    return rules ? rules->State() : -1;
  } catch (const base::Failure&) {
    // A failure while reading the rules counts as having none. Update asks for the state every
    // frame, so the exception must not escape from here.
    return -1;
  }
}

std::string TwoDigits(int32_t n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

// ---- Start and end ----

void BattleUi::Start() {
  // The callbacks below capture this reference and test it, because they can fire after the view
  // has been destroyed.
  engine::Ref<BattleUi> self(this);
  AppEntry::SetEnableSound(false);
  // The GUI stays hidden until OnLocalPlayerConnected shows it.
  SetShown(m_inGameGui, false);
  AnalyticsManager::Instance().SetCurrentScreen("Battle", "Battle:MAIN");
  engine::Application::SetTargetFrameRate(60);
  auto game = Core::Game::Instance();
  m_resultToken = game->onPlayerGameResult.Add(
      Life(), [self](const base::Ptr<MMO::Common::PlayerGameResult>& result) {
        if (self) self->OnPlayerGameResult(result);
      });
  StartCoroutine(PingLoop());
  engine::AnalyticsParams params;
  // The battle client may not be there yet; the event then reports a ping of 0.
  const auto net = game->GetNetGame();
  params.Add("ping", static_cast<int32_t>(net ? net->PingTime() : 0));
  engine::Analytics::CustomEvent("BattleStart", params);
  game->WaitPlayerConnected([self](const base::Ptr<Item>&) {
    if (self) self->OnLocalPlayerConnected();
  });
  // Called once by hand to bring the buttons in line with the current setting; the subscription
  // covers later changes.
  OnChangeAutoAttack();
  m_autoAttackToken = Core::GameSettings::onChangeAutoAttack.Add(Life(), [self] {
    if (self) self->OnChangeAutoAttack();
  });
  m_connectingToken = game->OnConnectingResult.Add(Life(), [self](bool connected) {
    if (self) self->OnConnectingResult(connected);
  });
}

void BattleUi::OnDestroy() {
  // This event belongs to the settings, not to the game, so it is released even when the game is
  // already gone. The other two need the live instance.
  Core::GameSettings::onChangeAutoAttack.Remove(m_autoAttackToken);
  if (!Core::Game::Exists()) return;
  auto game = Core::Game::Instance();
  game->OnConnectingResult.Remove(m_connectingToken);
  game->onPlayerGameResult.Remove(m_resultToken);
}

// ---- From the rule view ----

void BattleUi::SetRoundTimer(int32_t timeFromSv) {
  onTimer.Raise(timeFromSv);
  // State 0 is the one in which Update shows the pre-battle panel, so the countdown text is
  // written only then.
  if (SceneRulesState() == 0 && m_prebattleTimer)
    m_prebattleTimer->SetText(std::to_string(timeFromSv));
}

void BattleUi::SetTeamScores(int32_t myScore, int32_t enemyScore) {
  EnemyTeamScore = enemyScore;
  MyTeamScore = myScore;
  onChangeScore.Raise(myScore, enemyScore);
}

void BattleUi::OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                                  const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) {
  if (!caster) return;
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  // Damage that the player caused to himself has no direction to show.
  if (player->Item() && player->Item()->Id() == caster->Id()) return;
  Vector3 f = player->transform().forward();
  Vector3 d = (player->transform().position() - caster->Position()).normalized();
  // Height is dropped so that only the horizontal bearing counts; Angle does not depend on the
  // vectors' lengths.
  f.y = 0.0f;
  d.y = 0.0f;
  const float angle = Vector3::Angle(f, d);
  // Angle gives only 0 to 180, so the cross product supplies the side. As d points from the caster
  // to the player, a caster straight ahead gives 180 and a final rotation of 360, the same as 0.
  // One directly behind gives 180, one on the right 270 and one on the left 90.
  const float sign = Vector3::Cross(f, d).y > 0.0f ? 1.0f : -1.0f;
  if (m_bloodTarget)
    m_bloodTarget->transform().SetLocalEulerAngles(Vector3(0.0f, 0.0f, 180.0f - sign * angle));
  // A fade still running is stopped first, or two routines would write different alphas to the
  // same image.
  if (m_hitFade.running()) StopCoroutine(m_hitFade);
  m_hitFade = StartCoroutine(HitDirectionFade());
}

void BattleUi::OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) {
  if (!pl) return;
  engine::Ref<BattleUi> self(this);
  // A weapon change has to refresh the reticle and the camera's sniper mode, which both depend on
  // the active weapon.
  pl->onChangeActiveWeapon.Add(Life(), [self] {
    if (self) self->OnLPChangeActiveWeapon();
  });
}

void BattleUi::OnLocalHit(int32_t, const engine::RaycastHit&, const engine::Vector3&) {
  if (m_reticle) m_reticle->OnDamageToTarget();
}

// Hours appear only when there are any, and the leading part is not padded: 65 gives "1:05" and
// 3725 gives "1:02:05". Negative input counts as 0.
std::string BattleUi::Time2Str(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  const int32_t h = seconds >= 3600 ? seconds / 3600 : 0;
  int32_t rest = seconds - h * 3600;
  const int32_t m = rest >= 60 ? rest / 60 : 0;
  rest -= m * 60;
  if (h > 0) return std::to_string(h) + ":" + TwoDigits(m) + ":" + TwoDigits(rest);
  return std::to_string(m) + ":" + TwoDigits(rest);
}

// ---- Every frame ----

LevelObjects::Player* BattleUi::LocalPlayer() const {
  if (!Core::Game::Exists()) return nullptr;
  auto game = Core::Game::Instance();
  if (!game->Rules) return nullptr;
  return game->Rules->LocalPlayer.get();
}

void BattleUi::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::U)) {
    // Deactivating the object also stops this Update, so the key hides the HUD but cannot bring it
    // back.
    gameObject().SetActive(false);
    return;
  }
  // An open menu handles Escape itself, so here the key only opens it.
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && m_battleMenu &&
      !m_battleMenu->gameObject().activeSelf())
    OnShowBattleMenu();
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  SetShown(m_prebattleState, SceneRulesState() == 0);
  UpdateBlood(player->HpProgress);
  UpdateNetworkProblems(*player);
}

void BattleUi::UpdateBlood(float hp) {
  // m_oldPlayerHp moves only on a flash or a gain, so small losses add up: of two losses of three
  // quarters of kBloodThreshold each, the second one triggers the flash.
  if (m_oldPlayerHp - hp > kBloodThreshold) {
    m_oldPlayerHp = hp;
    SetShown(m_blood, true);
    if (m_bloodFade.running()) StopCoroutine(m_bloodFade);
    m_bloodFade = StartCoroutine(BloodFade());
  } else if (hp > m_oldPlayerHp) {
    // Healing raises the reference at once, so the next loss is measured from the new level.
    m_oldPlayerHp = hp;
  }
}

void BattleUi::UpdateNetworkProblems(LevelObjects::Player& player) {
  const auto movement = player.MovementCtrl();
  const bool problems = movement && movement->NetworkProblems();
  if (!problems) {
    SetShown(m_networkProblems, false);
    return;
  }
  // With a panel set, its active state marks the problem as already reported. Analytics then gets
  // one event per stretch of trouble instead of one per frame.
  if (m_networkProblems && m_networkProblems->activeSelf()) return;
  const auto net = Battle();
  AnalyticsManager::Instance().OnNetworkProblems(
      net ? base::EnumName(net->GameRules()) : std::string(), net ? net->LostMoveFrame : 0);
  SetShown(m_networkProblems, true);
}

engine::Routine BattleUi::PingLoop() {
  co_await engine::WaitForSeconds(kPingPeriodSeconds);
  for (;;) {
    const auto net = Battle();
    const float dt = engine::Time::deltaTime();
    // The rate comes from the latest frame alone, not from an average: a frame of 0.016 s shows
    // 62. A zero frame time shows 0 instead of dividing by it.
    const int32_t fps = dt > 0.0f ? static_cast<int32_t>(1.0f / dt) : 0;
    if (m_textPing)
      m_textPing->SetText("Ping: " + std::to_string(net ? net->PingTime() : 0) +
                          "ms | fps:" + std::to_string(fps));
    co_await engine::WaitForSeconds(kPingPeriodSeconds);
  }
}

engine::Routine BattleUi::BloodFade() {
  if (!m_blood) co_return;
  engine::Color color = m_blood->color();
  float alpha = 1.0f;
  color.a = alpha;
  m_blood->SetColor(color);
  for (;;) {
    co_await engine::WaitForSeconds(kBloodStepSeconds);
    // The image may have been destroyed during the wait, so it is checked after every resume.
    if (!m_blood) co_return;
    // The whole fade takes roughly kBloodStepSeconds / kBloodStep seconds.
    alpha -= kBloodStep;
    color = m_blood->color();
    color.a = alpha;
    m_blood->SetColor(color);
    if (alpha < 0.0f) {
      m_blood->gameObject().SetActive(false);
      co_return;
    }
  }
}

engine::Routine BattleUi::HitDirectionFade() {
  if (!m_bloodTarget) co_return;
  m_bloodTarget->gameObject().SetActive(true);
  float alpha = 1.0f;
  engine::Color color = m_bloodTarget->color();
  // Alpha is reset to full here because a stopped earlier fade may have left the image half
  // transparent.
  color.a = alpha;
  m_bloodTarget->SetColor(color);
  for (;;) {
    co_await engine::NextFrame();
    if (!m_bloodTarget) co_return;
    color = m_bloodTarget->color();
    color.a = alpha;
    m_bloodTarget->SetColor(color);
    // Subtracting the frame time makes the fade last about one second at any frame rate.
    alpha -= engine::Time::deltaTime();
    if (alpha < 0.0f) {
      m_bloodTarget->gameObject().SetActive(false);
      co_return;
    }
  }
}

// ---- Control handlers ----

void BattleUi::OnShowBattleMenu() {
  if (!m_battleMenu) return;
  // The menu gets its link to this HUD before it is activated.
  m_battleMenu->SetBattleUi(engine::Ref<BattleUi>(this));
  m_battleMenu->gameObject().SetActive(true);
}

void BattleUi::OnHoldAttackBtn() {
  // The hold event fires on the release too: only a held button fires.
  const bool released = m_attackHoldBtn && !m_attackHoldBtn->IsHeld();
  // Without an m_attackHoldBtn to ask, the event counts as held.
  Joystick::SetValue("attack", released ? Vector4::zero() : kHeld);
}

void BattleUi::HoldInput(const char* name) {
  LevelObjects::Player* player = LocalPlayer();
  // Sprinting and jumping leave the aim first. The call changes the view mode, so it is made only
  // while the player is aiming.
  if (player && player->InAim) OnChangeViewBtn();
  Joystick::SetValue(name, kHeld);
}

void BattleUi::OnHoldSprintBtn() {
  HoldInput("sprint");
}

void BattleUi::OnHoldJumpBtn() {
  HoldInput("jump");
}

void BattleUi::OnChangeViewBtn() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  player->OnChangeViewMode();
  // The reticle and sniper mode depend on the camera's first-person state, so they are refreshed
  // after the mode has changed.
  OnLPChangeActiveWeapon();
}

void BattleUi::OnPressReload() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player) return;
  // Aim is left before the checks below, so pressing reload while aiming ends the aim even when no
  // request follows.
  if (player->InAim) OnChangeViewBtn();
  // This check has to come before the slot and its controller are dereferenced.
  if (!player->IsValidActiveWeapon()) return;
  WeaponController* controller = player->ActiveWeaponSlot->Controller().get();
  const auto& weapon = controller->BaseWeapon();
  const auto& record = controller->WeaponRecord();
  if (!weapon || !record) return;
  // A full magazine sends nothing: with a bullets_count of 30, 30 rounds stop here and 29 go on.
  if (weapon->CurrBulletsCount() >= record->bullets_count->Value()) return;
  const auto net = Battle();
  if (!net) return;
  // Only a request goes out; the ammunition count is not touched here.
  Operations::Cl2Sv_ChangeWeaponState::SendRequest(*net, controller->Id(),
                                                   static_cast<uint8_t>(controller->SlotType()),
                                                   MMO::Common::EWeaponState::RELOAD);
}

void BattleUi::OnPressAutoAttack() {
  const std::string key = Core::GameSettings::KEY_AUTO_ATTACK;
  // The setting flips between 1 and 0. A missing key reads as 1, so the very first press stores 0.
  const int32_t value = 1 - engine::PlayerPrefs::GetInt(key, 1);
  engine::PlayerPrefs::SetInt(key, value);
  // The same value goes under the prefixed key, so that both entries agree after a press.
  engine::PlayerPrefs::SetInt(kOptionsPrefix + key, value);
  engine::PlayerPrefs::Save();
  Core::GameSettings::ApplyAutoAttack();
}

void BattleUi::OnChangeAutoAttack() {
  const bool on = Core::GameSettings::AutoAttackEnable();
  // The manual attack button is needed only while auto attack is off, so it shows together with
  // the disabled mark.
  SetShown(m_attackButton, !on);
  SetShown(m_autoAttackDisable, !on);
  SetShown(m_autoAttackEnable, on);
}

void BattleUi::OnPressShowMap() {
  SetShown(m_map, true);
}

void BattleUi::OnShowCommandsInfoDlg() {
  if (m_teamListDlg) m_teamListDlg->Show(!m_teamListDlg->IsShown());
}

void BattleUi::OnPressGameExit() {
  engine::SceneManager::LoadScene("Start");
  if (auto holder = Reseption::RcClient::Instance()) holder->Disconnect();
}

void BattleUi::StartVideoRecord() {
  auto& services = platform::gameservices::GameServices::Current();
  if (!services.IsAuthenticated() || !services.IsVideoCaptureSupported()) return;
  // The answer comes through a callback that captures nothing of this view and fetches the current
  // service anew, so it does not depend on the HUD still being there.
  services.IsFileCaptureAvailable([](platform::gameservices::RequestStatus status, bool available) {
    auto& current = platform::gameservices::GameServices::Current();
    if (status == platform::gameservices::RequestStatus::Success) {
      if (available)
        current.ShowCaptureOverlay();
      else
        engine::Debug::Log("Video capture is unavailable. Is the overlay already open?");
      return;
    }
    engine::Debug::Log("Error: " + base::EnumName(status));
  });
}

// ---- From the battle context ----

void BattleUi::OnLocalPlayerConnected() {
  SetShown(m_gameControlls, true);
  SetShown(m_inGameGui, true);
}

void BattleUi::OnConnectingResult(bool connected) {
  // Success needs no action here, because the GUI is shown by OnLocalPlayerConnected.
  if (!connected) SetShown(m_connectionLostDlg, true);
}

void BattleUi::OnLPChangeActiveWeapon() {
  LevelObjects::Player* player = LocalPlayer();
  if (!player || !player->IsValidActiveWeapon()) return;
  WeaponController* controller = player->ActiveWeaponSlot->Controller().get();
  ::Camera3d* camera = player->Camera3d().get();
  // A sniper weapon hides the reticle in either view, but the camera enters sniper mode only in
  // first person.
  if (controller->m_weaponFilterType == EWeaponFilterType::SNIPER) {
    SetShown(m_reticle, false);
    if (camera) camera->SetSniperMode(camera->FirstPersonMode);
  } else {
    SetShown(m_reticle, true);
    // Sniper mode is cleared explicitly, or switching from a scoped sniper weapon to another would
    // leave it on.
    if (camera) camera->SetSniperMode(false);
  }
}

void BattleUi::OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& result) {
  // Stored now because ShowFinalDlg runs later and takes no argument.
  m_gameResult = result;
  SetShown(m_inGameGui, false);
  const auto rc = Reseption::Rc::Instance();
  engine::Ref<BattleUi> self(this);
  // A player in a group first gets the group screen and reaches the final dialog by leaving it;
  // without a group the final dialog comes directly. Both wait kResultDelaySeconds.
  if (rc && rc->Group) {
    Invoke(
        "ShowDeathUI",
        [self] {
          if (self) self->ShowDeathUI();
        },
        kResultDelaySeconds);
  } else {
    Invoke(
        "ShowFinalDlg",
        [self] {
          if (self) self->ShowFinalDlg();
        },
        kResultDelaySeconds);
  }
  // HoldInput sets its values without clearing them, so they are zeroed here; otherwise a control
  // held at the end of the match would keep its value.
  for (const char* input : {"sprint", "jump", "attack", "move"})
    Joystick::SetValue(input, Vector4::zero());
}

void BattleUi::ShowFinalDlg() {
  if (!m_finalDlgPref) return;
  auto dlg = engine::Instantiate(m_finalDlgPref, engine::Ref<engine::Transform>(&transform()));
  // The dialog is filled only if the prefab's root carries a GameFinalDlg.
  if (auto final = dlg->GetComponent<GameFinalDlg>()) final->Init(m_gameResult);
}

void BattleUi::ShowDeathUI() {
  if (!m_groupDeathUI) return;
  m_groupDeathUI->gameObject().SetActive(true);
  engine::Ref<BattleUi> self(this);
  // The final dialog opens from this event, so it does not cover the group screen before the
  // player leaves it.
  m_groupDeathUI->onLeave.Add(Life(), [self] {
    if (self) self->ShowFinalDlg();
  });
}

}  // namespace UI::Battle
