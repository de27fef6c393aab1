#pragma once
// The root of the battle screen's interface. The scene's rule view keeps it as its HUD and
// pushes the round timer, the team scores, damage reports, the local player's creation and the
// local player's hits into it. It binds to the battle context while the scene runs, relays the
// timer and scores to the per-mode info views, shows the ping label, the blood overlay, the
// hit-direction indicator, the network-problem marker and the pre-battle panel, carries the
// handlers of the control buttons and runs the match's end: on the local player's result it
// hides the in-game panel and 1.5 s later opens the squad spectator view or the final dialog.
// Main thread only.

#include <cstdint>
#include <string>

#include "base/Event.h"
#include "base/Ptr.h"
#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "protocol/events/BattleEvents.h"
#include "world/IBattleUi.h"

namespace UI {
class BattleMenuDlg;
class GroupDeathUI;
class TeamListDlg;
namespace Buttons {
class HoldButton;
}
}  // namespace UI

namespace UI::Battle {

class Reticle;

class BattleUi : public engine::MonoBehaviour, public UI::IBattleUi {
 public:
  BASE_DERIVED_MEMBERS(BattleUi, engine::MonoBehaviour, MyTeamScore, EnemyTeamScore, m_oldPlayerHp)

  static constexpr float kResultDelaySeconds = 1.5f;
  static constexpr float kPingPeriodSeconds = 0.5f;
  static constexpr float kBloodThreshold = 0.01f;
  static constexpr float kBloodStepSeconds = 0.05f;
  static constexpr float kBloodStep = 0.05f;
  static constexpr const char* kOptionsPrefix = "OptionsDlg";

  // ---- Set by the scene ----
  engine::Ref<engine::Template> m_finalDlgPref;
  engine::Ref<engine::Button> m_videorecordBtn;
  engine::Ref<UI::BattleMenuDlg> m_battleMenu;
  engine::Ref<engine::Text> m_textPing;
  engine::Ref<engine::GameObject> m_gameControlls;
  engine::Ref<engine::GameObject> m_map;
  engine::Ref<engine::GameObject> m_inGameGui;
  engine::Ref<engine::Image> m_blood;
  engine::Ref<engine::GameObject> m_attackButton;
  engine::Ref<Reticle> m_reticle;
  engine::Ref<engine::Image> m_bloodTarget;
  engine::Ref<engine::GameObject> m_connectionLostDlg;
  engine::Ref<engine::Image> m_autoAttackDisable;
  engine::Ref<engine::Image> m_autoAttackEnable;
  engine::Ref<UI::TeamListDlg> m_teamListDlg;
  engine::Ref<engine::GameObject> m_networkProblems;
  engine::Ref<engine::GameObject> m_lablesRoot;
  engine::Ref<engine::GameObject> m_prebattleState;
  engine::Ref<engine::Text> m_prebattleTimer;
  engine::Ref<UI::GroupDeathUI> m_groupDeathUI;
  // The hold button bound to OnHoldAttackBtn: its release stops the fire.
  engine::Ref<UI::Buttons::HoldButton> m_attackHoldBtn;

  // ---- Notifications ----
  base::Event<int32_t> onTimer;
  base::Event<int32_t, int32_t> onChangeScore;

  // ---- State ----
  int32_t MyTeamScore = 0;
  int32_t EnemyTeamScore = 0;
  float m_oldPlayerHp = 1.0f;
  base::Ptr<MMO::Common::PlayerGameResult> m_gameResult;

  // ---- From the rule view ----
  void SetRoundTimer(int32_t timeFromSv) override;
  void SetTeamScores(int32_t myScore, int32_t enemyScore) override;
  void OnPlayerDamageInfo(const base::Ptr<Item>& caster,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) override;
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& pl) override;
  void OnLocalHit(int32_t chankId, const engine::RaycastHit& hit,
                  const engine::Vector3& vRayDir) override;

  // "m:ss", or "h:mm:ss" from an hour on; negative seconds count as 0.
  static std::string Time2Str(int32_t seconds);

  // ---- Control handlers ----
  void OnShowBattleMenu();
  void OnHoldAttackBtn();
  void OnHoldSprintBtn();
  void OnHoldJumpBtn();
  void OnChangeViewBtn();
  void OnPressReload();
  void OnPressAutoAttack();
  void OnPressShowMap();
  void OnShowCommandsInfoDlg();
  void OnPressGameExit();
  void StartVideoRecord();

  // ---- From the battle context ----
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>& result);
  void OnConnectingResult(bool connected);
  void OnLocalPlayerConnected();
  void OnChangeAutoAttack();
  void OnLPChangeActiveWeapon();

  void ShowFinalDlg();
  void ShowDeathUI();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The registered rule view's local player; null without one.
  LevelObjects::Player* LocalPlayer() const;
  void HoldInput(const char* name);
  void UpdateBlood(float hp);
  void UpdateNetworkProblems(LevelObjects::Player& player);
  engine::Routine PingLoop();
  engine::Routine BloodFade();
  engine::Routine HitDirectionFade();

  engine::Coroutine m_bloodFade;
  engine::Coroutine m_hitFade;
  base::Event<const base::Ptr<MMO::Common::PlayerGameResult>&>::Token m_resultToken = 0;
  base::Event<bool>::Token m_connectingToken = 0;
  base::Event<>::Token m_autoAttackToken = 0;
};

}  // namespace UI::Battle
