#pragma once
// A small repeating timer on a thread of its own: after a start delay it calls its action, then
// again after every interval, until it is disposed. An action that fails is logged and the
// timer begins again with the start delay.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace MMO::Network {

class IFiber {
 public:
  virtual ~IFiber() = default;
  virtual void Start() = 0;
  virtual void Dispose() = 0;
};

class ScheduleFiber : public IFiber {
 public:
  ScheduleFiber(std::function<void()> call, int32_t startDelayMs, int32_t intervalDelayMs);
  // Disposes of the fiber.
  ~ScheduleFiber() override;
  ScheduleFiber(const ScheduleFiber&) = delete;
  ScheduleFiber& operator=(const ScheduleFiber&) = delete;

  // Starts the thread; nothing when it runs already or after Dispose.
  void Start() override;
  // Stops the timer: the thread wakes from its wait, ends and is joined (from the action itself,
  // the thread ends when the action returns).
  void Dispose() override;
  // Begins again with the start delay (what a failed action does).
  void OnException();

  // Calls of the action so far.
  int64_t Calls() const { return m_calls.load(); }

 private:
  void Run();
  // Waits `ms` or until disposed or restarted; false once disposed.
  bool Sleep(int32_t ms);

  std::thread m_thred;
  std::function<void()> m_call;
  int32_t m_startDelayMs;
  int32_t m_intervalDelayMs;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_abort = false;
  bool m_restart = false;
  std::atomic<int64_t> m_calls{0};
};

}  // namespace MMO::Network
