/*
 * Runs the hangar scene. Awake publishes the instance, Start subscribes to squad changes, rebuilds
 * the preview and seeds the back stack, and Update watches the connection and the back key.
 * Dialogs share one route: a caller fills a TriggerCallbacks and OnTrigger offers the name to the
 * listed triggers. Callbacks that outlive a call capture an engine::Ref and test it before use,
 * because the root may be gone when they run.
 */
#include "screens/AngarRoot.h"

#include "client/Rc.h"
#include "client/ops/AccountQuestionOperations.h"
#include "client/ops/SocialOperations.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "foundation/AnalyticsManager.h"
#include "foundation/Tabs.h"
#include "game/Factory.h"
#include "game/RcClient.h"
#include "platform/gameservices/GameServices.h"
#include "screens/BattleStartButton.h"
#include "screens/Invite2GroupDlg.h"
#include "screens/ModalTriggers.h"

namespace UI2::Angar {

namespace {

// Caps how many stale steps one pass may drop. With 1200 stale steps, EmptyNavigationHistory
// removes 1000 and returns false with 200 left.
constexpr int kMaxStalePops = 1000;

base::Ptr<Reseption::Rc> Account() {
  return Reseption::RcClient::Instance()->m_rc;
}

platform::gameservices::GameServicesClient& Services() {
  return platform::gameservices::GameServices::Current();
}

}  // namespace

engine::Ref<AngarRoot> AngarRoot::s_instance;

engine::Ref<AngarRoot> AngarRoot::Instance() {
  return s_instance;
}

void AngarRoot::Awake() {
  s_instance = engine::Ref<AngarRoot>(this);
}

void AngarRoot::OnDestroy() {
  // The token means something only after Start has subscribed, so a root destroyed before that has
  // nothing to remove.
  if (m_groupSubscribed) {
    if (auto rc = Account()) rc->OnChangeGroupState.Remove(m_groupToken);
    m_groupSubscribed = false;
  }
  // Cleared only if this root is still the published one; an old root destroyed after a new one
  // has awoken leaves the new one in place.
  if (s_instance == engine::Ref<AngarRoot>(this)) s_instance.reset();
}

void AngarRoot::Start() {
  auto rc = Account();
  engine::Debug::Log("Init AnalyticsManager: " + std::to_string(rc->AccountId));
  AnalyticsManager::Instance().OnCustomEvent("angar_enter_begin");
  AnalyticsManager::Instance().Init(std::to_string(rc->AccountId));

  engine::Ref<AngarRoot> self(this);
  m_groupToken = rc->OnChangeGroupState.Add(
      Life(), [self](const base::Ptr<MMO::Common::Rc2Cl_ChangeGroupState>& data) {
        if (self) self->OnChangeGroupState(data);
      });
  m_groupSubscribed = true;

  // A player who enters the hangar while in a squad is reported to it as not ready.
  if (rc->Group)
    Reseption::Operations::Cl2Rc_GroupAction::SendRequest(
        *rc, MMO::Common::EGroupAction::eNOT_READY, nullptr);

  engine::Resources::UnloadUnusedAssets();
  ChangePreviewTank(rc->SelectedVechicleId);
  engine::Debug::Log("Factory Cleanup");
  if (auto factory = LevelObjects::Factory::Instance()) factory->Cleanup();
  // Unloading again after the factory's cleanup gives assets released by it, or by the preview
  // change, a chance to go as well.
  engine::Resources::UnloadUnusedAssets();

  engine::Application::SetTargetFrameRate(60);

  auto& analytics = AnalyticsManager::Instance();
  analytics.SetPlayerLevel(analytics.PlayerLevel());
  analytics.SetCurrentScreen("SelectCharacterScreen", "SelectCharacterScreen:MAIN");

  m_navigationHistory.clear();
  // Without a "main" page this stays empty, which makes the bottom step stale from the start: the
  // back key then drops it and asks nothing.
  m_mainPage.reset();
  if (m_screens)
    if (auto* page = m_screens->GetPage("main"); page && page->m_page)
      m_mainPage = engine::Ref<engine::GameObject>(&page->m_page->gameObject());
  PushNavigationStep(m_mainPage, "main", [self] {
    if (self) self->OnPressExitBtn();
  });

  InitModalDlgs();
  AnalyticsManager::Instance().OnCustomEvent("angar_enter_end");
}

// Each trigger gets the root before the first OnTrigger call, since that call goes through the
// same list.
void AngarRoot::InitModalDlgs() {
  engine::Debug::Log("Init modals dlgs");
  engine::Ref<AngarRoot> self(this);
  for (const auto& trigger : m_modalDlg)
    if (trigger) trigger->Init(self);
  OnTrigger(RateUsDlgTrigger::TRIGGER_NAME);
}

void AngarRoot::Update() {
  // Tested every frame and without a return, so a back key pressed in the same frame is still
  // handled.
  if (Reseption::RcClient::Instance()->ConnectState() == Reseption::ERcConnectState::DISCONNECT)
    engine::SceneManager::LoadScene("Start");

  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || m_navigationHistory.empty()) return;
  // Steps whose object is gone or inactive are skipped, so one key press closes something visible.
  // With "main", A and an inactive B on the stack, B is dropped and A is closed. Stale steps below
  // an active one stay until they reach the top.
  for (int pops = 0;
       pops < kMaxStalePops && !m_navigationHistory.empty() && m_navigationHistory.back().IsStale();
       ++pops)
    m_navigationHistory.pop_back();
  if (m_navigationHistory.empty()) return;
  // The step is moved out and popped before its close runs, because a close may push steps, as
  // OnPressExitBtn does. Run in place, the function could be moved by a growing vector while it
  // executes.
  NavigationStep step = std::move(m_navigationHistory.back());
  m_navigationHistory.pop_back();
  engine::Debug::Log("UI Navigation back: " + step.m_name);
  if (step.m_close) step.m_close();
}

void AngarRoot::PushNavigationStep(const engine::Ref<engine::GameObject>& go,
                                   const std::string& name, std::function<void()> close) {
  m_navigationHistory.push_back({go, name, std::move(close)});
}

bool AngarRoot::EmptyNavigationHistory() {
  for (int pops = 0;
       pops < kMaxStalePops && !m_navigationHistory.empty() && m_navigationHistory.back().IsStale();
       ++pops)
    m_navigationHistory.pop_back();
  return m_navigationHistory.empty();
}

void AngarRoot::OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks) {
  engine::Debug::Log("OnTrigger - " + name);
  AnalyticsManager::Instance().OnUiTrigger(name);
  // Copied: a trigger's dialog may change the list's owner.
  const auto triggers = m_modalDlg;
  for (const auto& trigger : triggers) {
    // The try block is inside the loop, so a trigger that throws is logged and the ones after it
    // still get the name.
    try {
      if (trigger) trigger->OnTrigger(name, callbacks);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  }
}

// The prefab must carry a ModalDlg on the object it creates; without one nothing is configured.
// Callbacks, close button and header are set before Init, so that Init can rely on them.
void AngarRoot::InstamceModal(ModalDlgTrigger& modalDlg, const Dlg::TriggerCallbacks& callbacks) {
  auto copy = engine::Instantiate(modalDlg.m_contentPrefab,
                                  engine::Ref<engine::Transform>(&modalDlg.transform()), false);
  auto dlg = copy->GetComponent<ModalDlg>();
  if (!dlg) return;
  dlg->SetCallbacks(callbacks);
  dlg->SetUseCloseBtn(modalDlg.IsHaveCloseBtn());
  dlg->SetHeaderText(modalDlg.HeaderText());
  dlg->Init();
}

void AngarRoot::ChangePreviewTank(int32_t iId) {
  // The old preview goes first and the reference is reset, so when there is no factory or it
  // returns no view, CurrVehicleView() is empty and does not name a destroyed object.
  if (m_currSelectedTankView) engine::Destroy(m_currSelectedTankView->gameObject());
  m_currSelectedTankView.reset();
  auto factory = LevelObjects::Factory::Instance();
  if (!factory) return;
  m_currSelectedTankView = factory->InstanceTankView(iId, m_tankPivot);
  if (!m_currSelectedTankView) return;
  m_currSelectedTankView->transform().SetLocalScale(engine::Vector3::one());
  if (auto animator = m_currSelectedTankView->m_animator) {
    animator->SetInteger("WeaponType_int", 0);
    animator->SetLayerWeight(1, 0.0f);
  }
  m_currSelectedTankView->SetHat(Account()->CustomHatId);
}

void AngarRoot::OnNoMoneyToBuy(int32_t price, bool, std::function<void()> successBuy) {
  Dlg::TriggerCallbacks callbacks;
  // The price and the follow-up action travel in m_data as this trigger's own Data type, which the
  // receiving side has to expect.
  auto data = base::New<NotMoneyToBuyDlgTrigger::Data>();
  data->m_moneyNeed = price;
  data->m_onSuccessBuy = std::move(successBuy);
  callbacks.m_data = data;
  OnTrigger(NotMoneyToBuyDlgTrigger::TRIGGER_NAME, callbacks);
}

void AngarRoot::ShowInviteFriendDlg() {
  if (m_inviteDlg) m_inviteDlg->gameObject().SetActive(true);
}

void AngarRoot::OnPressExitBtn() {
  engine::Ref<AngarRoot> self(this);
  // Update has already popped the "main" step when its close gets here. Pushing it again before
  // the question means that a player who declines to quit can press back and be asked once more.
  PushNavigationStep(m_mainPage, "main", [self] {
    if (self) self->OnPressExitBtn();
  });
  Dlg::TriggerCallbacks callbacks;
  callbacks.m_headerText = "Exit";
  callbacks.m_bodyText = "Are you sure you want to quit the game?";
  callbacks.m_onOK = [self] {
    if (self) self->OnGameQuit();
  };
  OnTrigger(RequestOkCancelDlgTrigger::TRIGGER_NAME, callbacks);
}

void AngarRoot::OnGameQuit() {
  engine::Debug::Log("OnGameQuit");
  engine::Application::Quit();
}

void AngarRoot::OnChangeGroupState(const base::Ptr<MMO::Common::Rc2Cl_ChangeGroupState>& data) {
  // Only the squad's lobby start matters here; missing data and every other state are ignored.
  if (!data || data->m_state != static_cast<uint8_t>(MMO::Common::EGroupStateCommand::eSTART_LOBBY))
    return;
  // A search begun by the squad's start does not announce itself again: the squad already
  // knows, and an announcement would come back as the same state for ever.
  if (m_buttonStart) m_buttonStart->OnBeginSearch(false);
}

void AngarRoot::SynchAccWithCloud() {
  engine::Debug::Log("SynchAccWithCloud");
  AnalyticsManager::Instance().OnCustomEvent("angar_synch_cloud");
  Services().Activate();
  // A stored 1 means the last sign-in failed, and it blocks further attempts. A success stores 0,
  // so a later call signs in again. Activate runs in both cases.
  if (engine::PlayerPrefs::GetInt("SynchAccWithCloud", 0) != 0) return;
  Services().Authenticate([](bool success) {
    engine::PlayerPrefs::SetInt("SynchAccWithCloud", success ? 0 : 1);
    engine::PlayerPrefs::Save();
  });
}

void AngarRoot::UM_OnPlayerConnected(
    std::function<void(const base::Ptr<MMO::Common::IOperationHandler>&, MMO::Common::EOpRet)>
        onSuccess) {
  Reseption::Operations::Cl2Rc_TrySaveLoadAcc::SendRequest(
      *Account(), MMO::Common::EAccSynchType::GOOGLE_PLAY, Services().UserId(),
      std::move(onSuccess));
}

void AngarRoot::Responce_Cl2Rc_TrySaveLoadAcc_FirstLogin(
    const base::Ptr<MMO::Common::IOperationHandler>& handler, MMO::Common::EOpRet ret) {
  if (ret != MMO::Common::EOpRet::SUCCESS) return;
  // Written as soon as the request succeeds, before the response is examined, so the mark is set
  // even when no other account is found.
  engine::PlayerPrefs::SetInt("TrySaveLoadAccCalls", 1);
  engine::PlayerPrefs::Save();
  auto response =
      handler ? base::As<MMO::Common::Cl2Rc_TrySaveLoadAcc::Response>(handler->GetResponse())
              : nullptr;
  // The dialog opens only for a response with error 0 and at least one other account.
  if (!response || response->m_error != 0 || !response->m_otherAccounts ||
      response->m_otherAccounts->empty())
    return;
  Dlg::TriggerCallbacks callbacks;
  auto data = base::New<ChangeNameDlgTrigger::Data>();
  data->m_autoClickSynch = true;
  callbacks.m_data = data;
  OnTrigger(ChangeNameDlgTrigger::TRIGGER_NAME, callbacks);
}

}  // namespace UI2::Angar
