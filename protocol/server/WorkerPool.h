#pragma once
// A small fixed pool of worker threads that runs queued tasks in order of arrival, several at a
// time. The threads are made by the constructor and joined by Stop (or the destructor).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace MMO::Network {

class WorkerPool {
 public:
  // At least one thread.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task; false (and the task dropped) once the pool is stopping. A task that throws
  // ends only itself; tasks catch and report their own failures.
  bool Queue(std::function<void()> task);
  // Drops the tasks not started yet, waits for the running ones and joins every thread. Throws
  // base::InvalidOperation when called from one of the pool's own threads.
  void Stop();

  size_t ThreadCount() const { return m_threads.size(); }
  // True on one of this pool's threads.
  bool IsWorkerThread() const;

 private:
  void Run();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
  std::mutex m_stopMutex;  // one Stop at a time
};

}  // namespace MMO::Network
