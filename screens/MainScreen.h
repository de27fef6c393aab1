#pragma once
// The squad buttons of the hangar's main screen (battle, ready, not ready and the squad panel),
// following the account's squad every frame, and the achievements button's sign-in marker.

#include "base/Enum.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

namespace UI2::Angar::Main {

class MainScreen : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(MainScreen, engine::MonoBehaviour)

  BASE_NESTED_ENUM(StartButtonsState, int32_t, NOT_READY = 0, READY = 1, START = 2,
                   MEMBERS_NOT_READY = 3)

  engine::Ref<engine::GameObject> m_battle;
  engine::Ref<engine::GameObject> m_ready;
  engine::Ref<engine::GameObject> m_notReady;
  engine::Ref<engine::GameObject> m_groupUi;
  StartButtonsState m_buttonsState = StartButtonsState::START;

  void SetButtonsState(StartButtonsState state);
  // Ready and not ready are one toggle of this player's ready flag.
  void OnPressReady();
  void OnPressNotReady() { OnPressReady(); }
  void OnPressLeaveGroup();

 protected:
  void Start() override;
  void Update() override;
};

class AchievementsView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(AchievementsView, engine::MonoBehaviour)

  engine::Ref<engine::GameObject> m_activeGp;

  void OnPressShowAchievemtsUi();

 protected:
  void Update() override;
};

}  // namespace UI2::Angar::Main
