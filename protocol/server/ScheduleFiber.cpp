/*
 * Repeats an action on a thread of its own, which shares one mutex and one condition variable with
 * its callers. Run alternates calls of the action with Sleep, and two flags cut a wait short:
 * abort ends the thread, while restart ends the interval and leads back to the start delay. Abort
 * is never cleared, so a disposed fiber cannot be started again.
 */
#include "protocol/server/ScheduleFiber.h"

#include <chrono>
#include <exception>

#include "base/Failure.h"
#include "protocol/NetCore.h"

namespace MMO::Network {

ScheduleFiber::ScheduleFiber(std::function<void()> call, int32_t startDelayMs,
                             int32_t intervalDelayMs)
    : m_call(std::move(call)), m_startDelayMs(startDelayMs), m_intervalDelayMs(intervalDelayMs) {}

ScheduleFiber::~ScheduleFiber() {
  ScheduleFiber::Dispose();
}

void ScheduleFiber::Start() {
  std::lock_guard lock(m_mutex);
  if (m_abort || m_thred.joinable()) return;
  m_thred = std::thread([this] { Run(); });
}

void ScheduleFiber::Dispose() {
  {
    // The flag changes under the mutex, so a Sleep about to wait cannot miss it. The lock is
    // released before the join because Run takes the same mutex on its way out.
    std::lock_guard lock(m_mutex);
    m_abort = true;
  }
  m_wake.notify_all();
  if (!m_thred.joinable()) return;
  if (m_thred.get_id() == std::this_thread::get_id())
    m_thred.detach();  // disposed from its own action: the loop ends when the action returns
  else
    m_thred.join();
}

void ScheduleFiber::OnException() {
  {
    std::lock_guard lock(m_mutex);
    m_restart = true;
  }
  m_wake.notify_all();
}

bool ScheduleFiber::Sleep(int32_t ms) {
  std::unique_lock lock(m_mutex);
  m_wake.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                  [&] { return m_abort || m_restart; });
  return !m_abort;
}

void ScheduleFiber::Run() {
  while (true) {
    {
      std::lock_guard lock(m_mutex);
      m_restart = false;
    }
    if (!Sleep(m_startDelayMs)) return;
    bool restart = false;
    while (!restart) {
      if (m_call) {
        try {
          // Counted before the call, so a call that throws counts too.
          ++m_calls;
          m_call();
        } catch (const std::exception& e) {
          NetCore::Log()->Error(e.what());
          NetCore::Log()->Error(base::ExceptionTypeName(e));
          restart = true;
          break;
        }
      }
      if (!Sleep(m_intervalDelayMs)) return;
      std::lock_guard lock(m_mutex);
      restart = m_restart;
    }
    std::lock_guard lock(m_mutex);
    if (m_abort) return;
  }
}

}  // namespace MMO::Network
