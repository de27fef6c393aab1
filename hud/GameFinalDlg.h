#pragma once
// The final result dialog of a match: the player's place, kills and rewards, a screenshot share
// and the way back to the hangar. Made by the HUD root at the match's end.

#include <string>

#include "base/Ptr.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "protocol/events/BattleEvents.h"

namespace UI::Battle {

class GameFinalDlg : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(GameFinalDlg, engine::MonoBehaviour, m_shareActive)

  static constexpr const char* kWinText = "VICTORY ROYALE!";
  static constexpr const char* kLoseText = "BETTER LUCK NEXT TIME!";
  static constexpr const char* kShareTitle = "Corvale";
  static constexpr const char* kShareMimeType = "text/html";
  static constexpr const char* kChooserTitle = "Select sharing app";
  static constexpr const char* kTimeFormat = "yyyy-MM-dd_HH-mm-ss";
  static constexpr float kCaptureWaitSeconds = 1.0f;

  engine::Ref<engine::Text> m_playerName;
  engine::Ref<engine::Text> m_message;
  engine::Ref<engine::Text> m_rank;
  engine::Ref<engine::Text> m_rankBig;
  engine::Ref<engine::Text> m_kills;
  engine::Ref<engine::Text> m_addGolds;
  engine::Ref<engine::Text> m_addMoney;
  engine::Ref<engine::Text> m_addXp;
  engine::Ref<engine::GameObject> m_rewardedAdsBonus;
  bool m_shareActive = false;

  // Fills the dialog from the local player's result (none leaves the numbers as they are).
  void Init(const base::Ptr<MMO::Common::PlayerGameResult>& result);
  void OnPressShare();
  void OnPressExit();
  void ShowRewardedVideo();

  // The captured file's name for a local time text.
  static std::string CaptureName(const std::string& time) { return "CV" + time + ".png"; }

 private:
  engine::Routine Share();
};

}  // namespace UI::Battle
