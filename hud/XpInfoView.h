#pragma once
// The reward popup: the experience and gold gained since the last popup ended, fading out over
// `m_effectTime` seconds. The baseline report moves only when a popup ends, so reports during a
// popup add up to the whole gain since then.

#include <string>

#include "base/Ptr.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "foundation/TextEffectsPlayer.h"
#include "protocol/events/BattleEvents.h"

namespace UI::Battle {

class XpInfoView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(XpInfoView, engine::MonoBehaviour)

  engine::Ref<engine::Text> m_text;
  engine::Ref<engine::CanvasGroup> m_bg;
  engine::Ref<Utils::UiAnim::TextEffectsPlayer> m_effect;
  // Seconds of the fade.
  float m_effectTime = 3.0f;
  float m_startShowTime = 0.0f;
  // The baseline report.
  base::Ptr<MMO::Common::Sv2Cl_DamageInfo> m_lastData;

  void Start() override;
  void ShowDamageInfo(const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data);

  // The popup's text for a gain; empty when neither part exceeds 1.
  static std::string RewardText(float dxp, float dgold);

 private:
  engine::Routine Fade(base::Ptr<MMO::Common::Sv2Cl_DamageInfo> data);

  engine::Coroutine m_fade;
};

}  // namespace UI::Battle
