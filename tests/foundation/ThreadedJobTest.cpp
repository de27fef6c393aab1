/*
 * Exercises a job object that runs pushed tasks one after another on its own worker thread: order,
 * skipping, failures, abort and destruction. A gate holds the worker inside a task while the test
 * thread sets up the next state, and a last pushed task tells when the earlier ones are through.
 * Results are read only after such a signal, which keeps the checks independent of thread timing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Failure.h"
#include "base/Ptr.h"
#include "engine/Debug.h"
#include "engine/testing/LogCapture.h"
#include "foundation/ThreadedJob.h"

namespace {

using engine::LogType;
using engine::testing::LogCapture;
using std::chrono::seconds;

constexpr auto kBound = seconds(60);  // every wait of these tests ends by then

// Work and flag are filled in before the task is handed over, because the worker may read them as
// soon as it is pushed. A flag of 1 asks for the task to be run; the tests below show 0 and 2
// being skipped.
base::Ptr<Task> MakeTask(std::function<void()> work, int32_t needProcess = 1) {
  auto task = base::New<Task>();
  task->m_proc = std::move(work);
  task->m_iNeedProcess = needProcess;
  return task;
}

// A gate a task waits at until the test opens it (bounded, so a broken test cannot hang).
class Gate {
 public:
  // The future is taken from m_open, so m_open has to stay declared first: members are initialised
  // in the order of declaration.
  Gate() : m_opened(m_open.get_future().share()) {}
  // To be called once per gate, since a promise throws when its value is set a second time.
  void Open() { m_open.set_value(); }
  bool Wait() const { return m_opened.wait_for(kBound) == std::future_status::ready; }

 private:
  std::promise<void> m_open;
  std::shared_future<void> m_opened;
};

// Pushes a last task and waits until it has run: every task pushed before it from this thread has
// then been run or skipped.
bool Drain(ThreadedJob& job) {
  // Shared with the task, so the promise still exists if the wait runs out and the worker gets to
  // the task later. On a job that has ended the task never runs, and Drain returns false after the
  // full bound.
  auto reached = std::make_shared<std::promise<void>>();
  auto done = reached->get_future();
  job.PushTask(MakeTask([reached] { reached->set_value(); }));
  return done.wait_for(kBound) == std::future_status::ready;
}

class ThreadedJobTest : public ::testing::Test {
 protected:
  ThreadedJobTest() { engine::Debug::SetMainThread(); }

  // The order the tasks ran in.
  std::vector<std::string> Order() {
    // Tasks append from the worker thread, so reading takes the same lock and hands back a copy.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order;
  }
  std::function<void()> Record(std::string name) {
    // The task keeps a pointer to the fixture, so it must have run or been dropped before the
    // fixture goes.
    return [this, name] {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_order.push_back(name);
    };
  }

  LogCapture log;

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_order;
};

TEST_F(ThreadedJobTest, ManyProducersEveryTaskRunsExactlyOnceAndFailuresDoNotStopTheWorker) {
  constexpr int kProducers = 8;
  constexpr int kTasksEach = 400;
  constexpr int kThrowEvery = 37;
  ThreadedJob job;
  // Atomics cannot be moved, so each has its own allocation; the raw pointers held by the tasks
  // stay valid while the vector grows.
  std::vector<std::unique_ptr<std::atomic<int>>> runs;
  std::vector<base::Ptr<Task>> tasks;
  for (int i = 0; i < kProducers * kTasksEach; ++i) {
    runs.push_back(std::make_unique<std::atomic<int>>(0));
    std::atomic<int>* counter = runs.back().get();
    // Every 37th index throws, from 0 to 3182, which makes 87 failures among the 3200 tasks.
    bool throws = i % kThrowEvery == 0;
    tasks.push_back(MakeTask([counter, throws, i] {
      counter->fetch_add(1);
      if (throws) throw base::InvalidOperation("task " + std::to_string(i) + " failed");
    }));
  }
  // Each producer pushes its own slice in order and records the order its tasks ran in.
  std::vector<std::vector<int>> ranBy(kProducers);
  std::mutex ranMutex;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int k = 0; k < kTasksEach; ++k) {
        int i = p * kTasksEach + k;
        auto inner = tasks[static_cast<size_t>(i)]->m_proc;
        // The wrapper goes in before the push, while this producer is still the only thread using
        // the task.
        tasks[static_cast<size_t>(i)]->m_proc = [&, p, i, inner] {
          {
            std::lock_guard<std::mutex> lock(ranMutex);
            ranBy[static_cast<size_t>(p)].push_back(i);
          }
          inner();
        };
        job.PushTask(tasks[static_cast<size_t>(i)]);
      }
    });
  }
  // Drain covers only pushes that came before its own. Joining first puts all 3200 of them there.
  for (auto& t : producers) t.join();
  ASSERT_TRUE(Drain(job));

  std::vector<std::string> expectedErrors;
  for (size_t i = 0; i < tasks.size(); ++i) {
    ASSERT_EQ(runs[i]->load(), 1) << "task " << i;
    ASSERT_TRUE(tasks[i]->Done()) << "task " << i;
    bool throws = static_cast<int>(i) % kThrowEvery == 0;
    EXPECT_EQ(tasks[i]->Failure() != nullptr, throws) << "task " << i;
    if (throws)
      expectedErrors.push_back("ThreadedJob: base::InvalidOperation: task " + std::to_string(i) +
                               " failed");
  }
  for (int p = 0; p < kProducers; ++p) {
    const auto& seq = ranBy[static_cast<size_t>(p)];
    ASSERT_EQ(seq.size(), static_cast<size_t>(kTasksEach));
    // Indices must rise within one producer's slice; how the slices of different producers
    // interleave is left open.
    for (size_t k = 1; k < seq.size(); ++k)
      ASSERT_LT(seq[k - 1], seq[k]) << "producer " << p << " ran out of push order";
  }
  std::vector<std::string> errors = log.Messages(LogType::Error);
  // Failures of different producers are logged in an order that changes from run to run, so both
  // lists are sorted before they are compared.
  std::sort(errors.begin(), errors.end());
  std::sort(expectedErrors.begin(), expectedErrors.end());
  EXPECT_EQ(errors, expectedErrors) << "one line per failing task";
  EXPECT_FALSE(job.IsDone());
}

TEST_F(ThreadedJobTest, TasksPushedDuringADrainRunInTheNextPassInPushOrder) {
  ThreadedJob job;
  Gate gate;
  auto started = std::make_shared<std::promise<void>>();
  auto startedFuture = started->get_future();
  job.PushTask(MakeTask([&, started] {
    started->set_value();
    Record("A")();
    EXPECT_TRUE(gate.Wait());
  }));
  // Once A has begun, the worker has already taken its current list, so B and C are certain to
  // wait for the next pass.
  ASSERT_EQ(startedFuture.wait_for(kBound), std::future_status::ready);
  job.PushTask(MakeTask(Record("B")));
  job.PushTask(MakeTask(Record("C")));
  gate.Open();
  ASSERT_TRUE(Drain(job));
  EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ThreadedJobTest, WithdrawnTasksAreSkippedAndDropped) {
  ThreadedJob job;
  Gate gate;
  job.PushTask(MakeTask([&] { EXPECT_TRUE(gate.Wait()); }));
  auto withdrawn = MakeTask(Record("withdrawn"));
  auto neverAsked = MakeTask(Record("never asked"), 0);
  // A flag other than zero is not enough: 2 is skipped just as 0 is.
  auto otherFlag = MakeTask(Record("flag 2"), 2);
  job.PushTask(withdrawn);
  job.PushTask(neverAsked);
  job.PushTask(otherFlag);
  job.PushTask(MakeTask(Record("kept")));
  // Withdrawn after the push but while the gate still holds the worker, so the new value is in
  // place before the worker reaches the task.
  withdrawn->m_iNeedProcess.store(0, std::memory_order_release);
  gate.Open();
  ASSERT_TRUE(Drain(job));
  EXPECT_EQ(Order(), (std::vector<std::string>{"kept"}));
  EXPECT_FALSE(withdrawn->Done());
  EXPECT_FALSE(neverAsked->Done());
  // A list is cleared after its whole pass; the next drain runs after that.
  ASSERT_TRUE(Drain(job));
  // A count of 1 means that only this test's own pointer is left.
  EXPECT_EQ(withdrawn.shared().use_count(), 1) << "the worker let go of the skipped task";
}

TEST_F(ThreadedJobTest, AThrowingTaskIsLoggedMarkedAndTheWorkerGoesOn) {
  ThreadedJob job;
  Gate gate;
  job.PushTask(MakeTask([&] { EXPECT_TRUE(gate.Wait()); }));
  auto failing = MakeTask([] { throw base::KeyNotFound(); });
  // Calling an empty std::function throws std::bad_function_call, so a task without work takes the
  // same path as one that throws.
  auto empty = MakeTask(nullptr);
  job.PushTask(failing);
  job.PushTask(MakeTask(Record("same list")));
  job.PushTask(empty);
  gate.Open();
  ASSERT_TRUE(Drain(job));
  job.PushTask(MakeTask(Record("pushed later")));
  ASSERT_TRUE(Drain(job));

  EXPECT_EQ(Order(), (std::vector<std::string>{"same list", "pushed later"}));
  ASSERT_TRUE(failing->Done());
  // The task keeps the exception itself, so rethrowing it gives back the original type.
  EXPECT_THROW(std::rethrow_exception(failing->Failure()), base::KeyNotFound);
  EXPECT_TRUE(empty->Done());
  EXPECT_NE(empty->Failure(), nullptr) << "a task without work fails like one that throws";
  std::vector<std::string> errors = log.Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0],
            "ThreadedJob: base::KeyNotFound: The given key was not present in the dictionary.");
  // Only the start is compared, because the text that follows comes from the standard library and
  // differs between implementations.
  EXPECT_EQ(errors[1].rfind("ThreadedJob: std::bad_function_call: ", 0), 0u) << errors[1];
  EXPECT_FALSE(job.IsDone());
}

TEST_F(ThreadedJobTest, ATaskPushedAtOnceAfterConstructionRuns) {
  // Repeated with a fresh job each time, to give the first push many chances to meet a worker
  // thread that is still starting.
  for (int i = 0; i < 20; ++i) {
    ThreadedJob job;
    auto task = MakeTask(Record("t" + std::to_string(i)));
    job.PushTask(task);
    ASSERT_TRUE(Drain(job));
    EXPECT_TRUE(task->Done());
  }
  EXPECT_EQ(Order().size(), 20u);
}

TEST_F(ThreadedJobTest, AbortEndsTheWorkerAfterTheRunningTask) {
  ThreadedJob job;
  auto later = MakeTask(Record("same list"));
  Gate gate;
  job.PushTask(MakeTask([&] {
    EXPECT_TRUE(gate.Wait());
    // The running task is not cut short: it goes on to record its name, while the task behind it
    // in the same list is never begun.
    job.AbortThread();  // from the worker itself: no wait
    Record("aborting")();
  }));
  job.PushTask(later);
  gate.Open();
  // Polls with a deadline, because Drain cannot be used here: its task would not run once the
  // worker has been told to end.
  auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!job.IsDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(job.IsDone());
  auto pushedAfter = MakeTask(Record("pushed after"));
  // Pushing to an ended job raises nothing; the task is just never run.
  job.PushTask(pushedAfter);
  EXPECT_EQ(Order(), (std::vector<std::string>{"aborting"}));
  EXPECT_FALSE(later->Done());
  EXPECT_FALSE(pushedAfter->Done());
}

TEST_F(ThreadedJobTest, DestroyingAWorkerLetsTheRunningTaskFinishAndJoins) {
  auto job = std::make_unique<ThreadedJob>();
  Gate gate;
  auto started = std::make_shared<std::promise<void>>();
  auto startedFuture = started->get_future();
  auto running = MakeTask([&, started] {
    started->set_value();
    EXPECT_TRUE(gate.Wait());
  });
  job->PushTask(running);
  ASSERT_EQ(startedFuture.wait_for(kBound), std::future_status::ready);
  // The destructor waits for the running task, which itself waits at the gate. Doing this on a
  // second thread leaves the test thread free to open the gate.
  auto destroyed = std::async(std::launch::async, [&] { job.reset(); });
  gate.Open();
  ASSERT_EQ(destroyed.wait_for(kBound), std::future_status::ready);
  // Already true at this point, since the reset returns only after the worker has been joined.
  EXPECT_TRUE(running->Done());
  EXPECT_EQ(job, nullptr);
}

// Sets a promise when destroyed: shows that the worker let go of the task holding it.
struct ReleaseSignal {
  explicit ReleaseSignal(std::promise<void>& released) : m_released(released) {}
  ~ReleaseSignal() { m_released.set_value(); }
  // Held by reference, so the promise has to outlive the last owner of the signal.
  std::promise<void>& m_released;
};

TEST_F(ThreadedJobTest, AJobDestroyedByItsOwnTaskEndsItsWorkerAfterThatTask) {
  auto job = std::make_unique<ThreadedJob>();
  ThreadedJob* raw = job.get();
  Gate gate;
  std::promise<void> released;
  auto releasedFuture = released.get_future();
  {
    // The inner block drops the test's own pointer, leaving the task as the last holder. If it
    // lived on out here, the promise would not be set when the worker lets go.
    auto signal = std::make_shared<ReleaseSignal>(released);
    raw->PushTask(MakeTask([&job, &gate, signal, this] {
      EXPECT_TRUE(gate.Wait());
      // Runs the destructor on the worker's own thread, which cannot join itself; the task still
      // completes after it.
      job.reset();  // the worker's own job
      Record("destroying")();
    }));
  }
  auto later = MakeTask(Record("not begun"));
  raw->PushTask(later);
  // All use of raw ends before this point, because from here on the job may be destroyed at any
  // moment.
  gate.Open();
  // The worker drops the task after it ran, reading only what it owns; the sanitizer build
  // catches any read of the freed job on the way.
  ASSERT_EQ(releasedFuture.wait_for(kBound), std::future_status::ready);
  // The wait above also orders the threads: the worker's reset of job came before the promise was
  // set, so reading it here is no race.
  EXPECT_EQ(job, nullptr);
  EXPECT_EQ(Order(), (std::vector<std::string>{"destroying"}));
  EXPECT_FALSE(later->Done());
}

TEST_F(ThreadedJobTest, AnAbsentTaskIsRefusedAtThePush) {
  ThreadedJob job;
  // Refused on the calling thread, before the worker sees anything, so the same job still runs the
  // next task.
  EXPECT_THROW(job.PushTask(nullptr), base::NullReference);
  auto task = MakeTask(Record("after"));
  job.PushTask(task);
  ASSERT_TRUE(Drain(job));
  EXPECT_TRUE(task->Done());
}

}  // namespace
