/*
 * Passes tasks from pushing threads to one worker through two lists and a wake-up event. The event
 * holds at most one signal, so several pushes may cause a single wake; the worker therefore drains
 * until the list it swaps in is empty. Stopping uses the same event to wake a waiting worker.
 */
#include "foundation/ThreadedJob.h"

#include "base/Failure.h"
#include "engine/Debug.h"
#include "foundation/Callbacks.h"

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
  }
  m_cv.notify_one();
}

void AutoResetEvent::WaitOne() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The condition covers both a signal given before the wait and a wake-up without a signal.
  m_cv.wait(lock, [this] { return m_signalled; });
  m_signalled = false;
}

ThreadedJob::ThreadedJob() {
  StartThread();
}

ThreadedJob::~ThreadedJob() {
  StopAndJoin();
  // Destroyed by one of its own tasks: the thread cannot wait for itself. It ends after that
  // task, holding the state it reads.
  if (m_thread.joinable()) m_thread.detach();
}

void ThreadedJob::StartThread() {
  if (m_thread.joinable()) throw base::InvalidOperation("The worker thread is already running");
  {
    std::lock_guard<std::mutex> lock(m_state->m_Handle);
    m_state->m_tasks[0].clear();
    m_state->m_tasks[1].clear();
  }
  m_thread = std::thread([state = m_state] { state->Run(); });
}

void ThreadedJob::PushTask(const base::Ptr<Task>& action) {
  if (!action) throw base::NullReference();
  {
    std::lock_guard<std::mutex> lock(m_state->m_Handle);
    m_state->m_tasks[m_state->m_iWriteIndex].push_back(action);
  }
  // Signalled after the lock is released, so the woken worker need not wait for it. If a running
  // drain has already taken the task, the extra wake finds nothing to run.
  m_state->m_autoEvent.Set();
}

bool ThreadedJob::IsDone() {
  std::lock_guard<std::mutex> lock(m_state->m_Handle);
  return m_state->m_IsDone;
}

void ThreadedJob::SetIsDone(bool value) {
  std::lock_guard<std::mutex> lock(m_state->m_Handle);
  m_state->m_IsDone = value;
}

void ThreadedJob::AbortThread() {
  StopAndJoin();
}

void ThreadedJob::StopAndJoin() {
  // The flag must be set before the signal: in the other order the worker could use up the signal,
  // see no stop and wait again, and the join would never return.
  m_state->m_stop.store(true);
  m_state->m_autoEvent.Set();
  if (!m_thread.joinable()) return;
  // A thread cannot join itself, so a call from a task only requests the stop.
  if (std::this_thread::get_id() != m_thread.get_id()) m_thread.join();
}

void ThreadedJob::State::Run() {
  try {
    while (!m_stop.load()) {
      m_autoEvent.WaitOne();
      if (m_stop.load()) break;
      ThreadFunction();
    }
  } catch (...) {
    engine::Debug::LogError("ThreadedJob: " +
                            foundation::detail::ExceptionText(std::current_exception()));
  }
  // Reached after a stop and after an exception alike, so m_IsDone is set either way.
  std::lock_guard<std::mutex> lock(m_Handle);
  m_IsDone = true;
}

void ThreadedJob::State::ThreadFunction() {
  for (;;) {
    // Only this thread changes the write index, so it reads it without the lock; the read list is
    // touched by this thread alone.
    std::vector<base::Ptr<Task>>& list = m_tasks[1 - m_iWriteIndex];
    // The first task goes into list 0 while list 1 is read. The first pass thus finds nothing,
    // swaps the lists, sees list 0 filled and runs the task on the second pass.
    size_t n = list.size();
    for (size_t i = 0; i < n && !m_stop.load(); ++i) {
      Task& task = *list[i];
      if (task.m_iNeedProcess.load(std::memory_order_acquire) == 1) RunOne(task);
    }
    bool more;
    {
      std::lock_guard<std::mutex> lock(m_Handle);
      list.clear();
      m_iWriteIndex = 1 - m_iWriteIndex;
      // Decided under the lock: a later push lands in the other list and signals again, so
      // returning does not lose it.
      more = !m_tasks[1 - m_iWriteIndex].empty();
    }
    if (!more || m_stop.load()) return;
  }
}

void ThreadedJob::RunOne(Task& task) {
  try {
    task.m_proc();
  } catch (...) {
    task.m_failure = std::current_exception();
    engine::Debug::LogError("ThreadedJob: " + foundation::detail::ExceptionText(task.m_failure));
  }
  // Stored last with release order, so a thread that sees Done() as true also sees m_failure and
  // what the work wrote.
  task.m_done.store(true, std::memory_order_release);
}
