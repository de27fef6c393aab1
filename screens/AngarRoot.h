#pragma once
// The root of the hangar scene "ZareDevid", the shell of the hangar's pages and dialogs: it keeps
// the back-navigation steps that the back key closes last-in first-out, turns named triggers into
// modal dialogs through its trigger components, rebuilds the selected vehicle's preview, opens
// the not-enough-money dialog and the squad invitation dialog, starts the battle search when the
// squad started one and sends the player to "Start" while the account connection is down. One
// live instance at a time.

#include <functional>
#include <string>
#include <vector>

#include "base/Event.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Template.h"
#include "game/TankView.h"
#include "protocol/OperationData.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/events/AccountEvents.h"
#include "protocol/events/EventEnums.h"
#include "screens/ModalDlg.h"

namespace Utils::UiControls {
class Tabs;
}

namespace GroupBattleInvite::UI {
class Invite2GroupDlg;
}

namespace UI2::Angar {

namespace Main {
class BattleStartButton;
}

class AngarRoot : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AngarRoot, engine::MonoBehaviour)

  struct NavigationStep {
    engine::Ref<engine::GameObject> m_go;
    std::string m_name;
    std::function<void()> m_close;
    // Its object is gone or not active in the hierarchy.
    bool IsStale() const { return !m_go || !m_go->activeInHierarchy(); }
  };

  // ---- Set by the scene ----
  std::vector<engine::Ref<ModalDlgTrigger>> m_modalDlg;
  engine::Ref<engine::Transform> m_tankPivot;
  engine::Ref<Utils::UiControls::Tabs> m_screens;
  engine::Ref<engine::Transform> m_modalsRoot;
  engine::Ref<GroupBattleInvite::UI::Invite2GroupDlg> m_inviteDlg;
  engine::Ref<Main::BattleStartButton> m_buttonStart;
  // The hard-currency pack views the not-enough-money dialog chooses from, in order: templates
  // whose root holds a UI::HardShop::BuyGemsItem.
  std::vector<engine::Ref<engine::Template>> m_hardItems;

  // ---- Kept by the root ----
  engine::Ref<LevelObjects::TankView> m_currSelectedTankView;
  std::vector<NavigationStep> m_navigationHistory;

  // The live root, or none.
  static engine::Ref<AngarRoot> Instance();
  const engine::Ref<LevelObjects::TankView>& CurrVehicleView() const {
    return m_currSelectedTankView;
  }

  void PushNavigationStep(const engine::Ref<engine::GameObject>& go, const std::string& name,
                          std::function<void()> close);
  // Drops stale steps from the top (at most 1000) and tells whether the stack is empty.
  bool EmptyNavigationHistory();

  void OnTrigger(const std::string& name, const Dlg::TriggerCallbacks& callbacks);
  void OnTrigger(const std::string& name) { OnTrigger(name, Dlg::TriggerCallbacks()); }
  // Makes the trigger's dialog below the trigger's object and hands it the callbacks.
  void InstamceModal(ModalDlgTrigger& modalDlg, const Dlg::TriggerCallbacks& callbacks);

  void ChangePreviewTank(int32_t iId);
  void OnNoMoneyToBuy(int32_t price, bool isHard, std::function<void()> successBuy);
  void ShowInviteFriendDlg();
  // The bottom step's close: keeps "main" at the bottom and asks whether to quit.
  void OnPressExitBtn();
  void OnGameQuit();
  void OnChangeGroupState(const base::Ptr<MMO::Common::Rc2Cl_ChangeGroupState>& data);

  // The games-platform account synchronisation (no screen starts it).
  void SynchAccWithCloud();
  void UM_OnPlayerConnected(
      std::function<void(const base::Ptr<MMO::Common::IOperationHandler>&, MMO::Common::EOpRet)>
          onSuccess);
  void Responce_Cl2Rc_TrySaveLoadAcc_FirstLogin(
      const base::Ptr<MMO::Common::IOperationHandler>& handler, MMO::Common::EOpRet ret);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void InitModalDlgs();

  // The object of the page "main", the bottom step's.
  engine::Ref<engine::GameObject> m_mainPage;
  base::Event<const base::Ptr<MMO::Common::Rc2Cl_ChangeGroupState>&>::Token m_groupToken = 0;
  bool m_groupSubscribed = false;
  static engine::Ref<AngarRoot> s_instance;
};

}  // namespace UI2::Angar
