/*
 * Counts down in a coroutine on the dialog's own object; a new call replaces the running count.
 */
#include "hud/RespTimeDlg.h"

#include <string>

namespace UI {

void RespTimeDlg::ShowTimer(int32_t count) {
  // The object must be active before a coroutine can start on it.
  gameObject().SetActive(true);
  if (m_countDown.running()) StopCoroutine(m_countDown);
  m_countDown = StartCoroutine(CountDown(count));
}

engine::Routine RespTimeDlg::CountDown(int32_t count) {
  for (int32_t n = count;; --n) {
    if (m_text) m_text->SetText(std::to_string(n));
    co_await engine::WaitForSeconds(1.0f);
    if (n <= 1) break;
  }
  gameObject().SetActive(false);
}

}  // namespace UI
