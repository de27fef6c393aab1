#pragma once
// A background worker: one thread that runs queued tasks in push order. Pushing appends to one of
// two task lists under a short lock and wakes the worker through an auto-reset event; the worker
// runs the other list without the lock and swaps the lists under it, so the lock is held only to
// add a task or to swap.
//
// A task runs only while its m_iNeedProcess is 1; a user withdraws a waiting task by setting it
// to another value. A task that throws is logged ("ThreadedJob: " and the exception's full text)
// and marked done with its failure; the worker goes on with the tasks after it. Tasks never touch
// engine objects: they hand their results back through their own locks or flags and log only
// through the engine's thread-safe log hub. Destroying a worker (at the latest when the process
// exits) stops it after the task it is running and joins its thread; tasks it has not begun are
// not run.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Ptr.h"

// A unit of work for a worker, pushed once. The worker holds it only until it has run; it belongs
// to its user.
class Task {
 public:
  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  virtual ~Task() = default;

  // 1 while the task is to be run; any other value makes the worker skip it. Starts at 0: the
  // user sets it to 1 before pushing.
  std::atomic<int32_t> m_iNeedProcess{0};
  // The work.
  std::function<void()> m_proc;
  // A lock for the task's user; the worker never takes it.
  std::mutex m_locker;

  // True once the worker has run the task (successfully or not).
  bool Done() const { return m_done.load(std::memory_order_acquire); }
  // What the work threw, once Done(); null when it ran through.
  std::exception_ptr Failure() const { return Done() ? m_failure : nullptr; }

 private:
  friend class ThreadedJob;
  std::exception_ptr m_failure;
  std::atomic<bool> m_done{false};
};

// A waitable event that lets one waiter through per signal and then resets itself; a signal
// given while nobody waits stays until the next wait.
class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool initialState = false) : m_signalled(initialState) {}
  void Set();
  void WaitOne();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_signalled;
};

class ThreadedJob {
 public:
  // Starts the worker thread.
  ThreadedJob();
  ThreadedJob(const ThreadedJob&) = delete;
  ThreadedJob& operator=(const ThreadedJob&) = delete;
  // Stops the worker after the task it is running and joins it. A task may destroy its own job:
  // the worker then ends after that task on its own, since it shares what it reads (lists,
  // lock, event, flags) with the job rather than reading the job.
  virtual ~ThreadedJob();

  // Appends the task to the list that collects new tasks and wakes the worker; never waits for
  // the worker. Throws base::NullReference for an absent task.
  void PushTask(const base::Ptr<Task>& action);

  // True once the worker thread has ended.
  bool IsDone();
  void SetIsDone(bool value);

  // Ends the worker after the task it is running: the tasks it has not begun, and those pushed
  // later, are never run. Waits for the thread unless called from a task.
  void AbortThread();

 protected:
  void StartThread();

 private:
  // What the worker thread reads; the thread holds it as long as it runs.
  struct State {
    bool m_IsDone = false;
    std::mutex m_Handle;  // guards the lists, the write index and m_IsDone
    std::array<std::vector<base::Ptr<Task>>, 2> m_tasks;
    AutoResetEvent m_autoEvent;
    int32_t m_iWriteIndex = 0;
    std::atomic<bool> m_stop{false};

    // The worker thread's body: waits for the event, drains the lists, again.
    void Run();
    // One drain: runs the read list, then swaps the lists under the lock, while the swapped-in
    // list has tasks.
    void ThreadFunction();
  };

  static void RunOne(Task& task);
  void StopAndJoin();

  std::shared_ptr<State> m_state = std::make_shared<State>();
  std::thread m_thread;
};
