/*
 * Turns running reward totals into a fading popup. ShowDamageInfo subtracts the baseline report
 * from the new one, writes the text and restarts the Fade coroutine. Fade measures time from the
 * shared start time and, once it runs out, makes its own report the next baseline.
 */
#include "hud/XpInfoView.h"

#include <cmath>

#include "engine/Mathf.h"
#include "engine/Time.h"

namespace UI::Battle {

void XpInfoView::Start() {
  if (m_bg) m_bg->SetAlpha(0.0f);
  if (m_text) m_text->gameObject().SetActive(false);
}

std::string XpInfoView::RewardText(float dxp, float dgold) {
  std::string text;
  // The fraction is cut off, not rounded: a gain of 2.9 reads "+2 xp".
  if (dxp > 1.0f) text += "+" + std::to_string(static_cast<long long>(std::trunc(dxp))) + " xp";
  if (dxp > 1.0f && dgold > 1.0f) text += ", ";
  if (dgold > 1.0f)
    text += "+" + std::to_string(static_cast<long long>(std::trunc(dgold))) + " gold";
  return text;
}

void XpInfoView::ShowDamageInfo(const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>& data) {
  if (!data) return;
  if (!m_lastData) m_lastData = base::New<MMO::Common::Sv2Cl_DamageInfo>();
  // With a baseline of 10 xp, a report of 15 shows "+5 xp"; a report of 22 during that fade shows
  // "+12 xp".
  const float dxp = data->rewardXp - m_lastData->rewardXp;
  const float dgold = data->rewardGold - m_lastData->rewardGold;
  if (dxp < 1.0f && dgold < 1.0f) return;
  // A gain of exactly 1 would make an empty popup: nothing shows and the baseline stays.
  const std::string text = RewardText(dxp, dgold);
  if (text.empty()) return;
  if (m_text) m_text->gameObject().SetActive(true);
  if (m_effect)
    m_effect->ChangeText(text);
  else if (m_text)
    m_text->SetText(text);
  m_startShowTime = engine::Time::time();
  // An old fade left running could hide the new popup and set the baseline back to its older
  // report.
  if (m_fade.running()) StopCoroutine(m_fade);
  m_fade = StartCoroutine(Fade(data));
}

engine::Routine XpInfoView::Fade(base::Ptr<MMO::Common::Sv2Cl_DamageInfo> data) {
  if (m_bg) m_bg->SetAlpha(1.0f);
  while (true) {
    co_await engine::NextFrame();
    const float elapsed = engine::Time::time() - m_startShowTime;
    if (elapsed > m_effectTime) break;
    if (m_bg) m_bg->SetAlpha(engine::Mathf::Lerp(1.0f, 0.0f, elapsed / m_effectTime));
  }
  if (m_bg) m_bg->SetAlpha(0.0f);
  if (m_text) m_text->gameObject().SetActive(false);
  m_lastData = data;
}

}  // namespace UI::Battle
