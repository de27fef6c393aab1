#pragma once
// Step routines: C++20 coroutines started on a MonoBehaviour with StartCoroutine.
//
//   engine::Routine Blink() {
//     while (true) {
//       co_await engine::WaitForSeconds(0.5f);
//       m_light->SetEnabled(!m_light->enabled());
//     }
//   }
//   void Start() override { StartCoroutine(Blink()); }
//
// A routine runs at once until its first wait. It waits with WaitForSeconds (scaled time),
// WaitForSecondsRealtime, NextFrame or EndOfFrame; `co_await` on another Routine runs that one
// (at once, to its end) before going on, and an exception it ends with is rethrown there.
// Stopping a routine stops the one it awaits. An exception that leaves the outermost routine is
// logged and ends it. Routines end when their object is deactivated or destroyed, or by
// StopCoroutine / StopAllCoroutines; disabling only the component does not stop them.

#include <coroutine>
#include <exception>
#include <memory>

namespace engine {

namespace detail {
struct RoutineTask;
}

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    detail::RoutineTask* task = nullptr;
    Handle parent;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    Handle await_suspend(Handle parent) noexcept;
    void await_resume() const;
  };

  Routine() = default;
  explicit Routine(Handle h) : m_h(h) {}
  Routine(Routine&& o) noexcept : m_h(o.m_h) { o.m_h = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(m_h); }
  bool done() const { return m_h && m_h.done(); }
  Handle handle() const { return m_h; }

  Awaiter operator co_await() const& noexcept { return Awaiter{m_h}; }

 private:
  Handle m_h;
};

// Waits `seconds` of scaled time (resumes at the first frame at or after that time, never in
// the frame it began waiting).
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time (time that passes during a pause counts).
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes in the routine step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes at the end of the current frame, after LateUpdate (of the next frame when asked
// during the end of a frame or between frames).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// A started routine, for StopCoroutine.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::weak_ptr<detail::RoutineTask> task) : m_task(std::move(task)) {}
  // True until the routine has ended or been stopped.
  bool running() const;
  const std::weak_ptr<detail::RoutineTask>& task() const { return m_task; }

 private:
  std::weak_ptr<detail::RoutineTask> m_task;
};

}  // namespace engine
