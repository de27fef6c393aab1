/*
 * Runs queued tasks on a fixed set of threads that take them from one shared queue. Tasks start in
 * the order queued but may finish in another, as several run at once. Stopping is final: later
 * tasks are refused, waiting ones are dropped and running ones are finished.
 */
#include "protocol/server/WorkerPool.h"

#include <algorithm>

#include "base/Failure.h"

namespace MMO::Network {

WorkerPool::WorkerPool(int threads) {
  // A setting of 0 or -3 still gives one thread; with none, queued tasks would never run.
  const int count = std::max(1, threads);
  m_threads.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  Stop();
}

bool WorkerPool::Queue(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
  return true;
}

bool WorkerPool::IsWorkerThread() const {
  const auto self = std::this_thread::get_id();
  return std::any_of(m_threads.begin(), m_threads.end(),
                     [&](const std::thread& t) { return t.get_id() == self; });
}

void WorkerPool::Stop() {
  // A worker that joined itself would wait forever, so this is refused before any state changes.
  if (IsWorkerThread()) throw base::InvalidOperation("A worker pool cannot stop itself");
  // Makes a second stopping thread wait until the first has joined the workers, so no thread is
  // joined twice.
  std::lock_guard stopLock(m_stopMutex);
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    dropped.swap(m_tasks);
  }
  m_wake.notify_all();
  for (auto& thread : m_threads)
    if (thread.joinable()) thread.join();
  // The dropped tasks go here, outside the lock, on the stopping thread.
  dropped.clear();
}

void WorkerPool::Run() {
  while (true) {
    // Declared inside the loop, so a finished task and what it captured are released before the
    // next wait.
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
      // Tested before the queue is touched, since Stop may have just emptied it.
      if (m_stopping) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // Tasks report their own failures; one that escapes ends only itself.
    }
  }
}

}  // namespace MMO::Network
