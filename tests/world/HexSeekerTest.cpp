/*
 * Checks path requests that run on worker threads shared by all seekers. FindPath returns a
 * pending path at once and deals the search to the next worker in turn; the tests then poll until
 * the path is complete. Because the timing is not fixed, gates hold workers busy whenever a test
 * needs a request to stay queued. The table covers repeated, replaced, parallel and failing
 * requests, and the last tests cover a search that throws and grids replaced while searches run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "tests/world/HexFixture.h"
#include "tests/world/Poll.h"
#include "world/HexSeeker.h"

namespace worldtest {
namespace {

using Hex::Path;
using Hex::Seeker;

// The path is completed from a worker thread, so this polls. It returns false if the time runs
// out, and callers have to assert on it before they read the result.
bool WaitComplete(const base::Ptr<Path>& path) {
  return WaitFor([&] { return path->Complite(); });
}

// Holds one shared worker busy until released (or destroyed), so that the requests dealt to it
// stay queued behind.
class WorkerGate {
 public:
  explicit WorkerGate(int worker) : m_task(base::New<Task>()) {
    // The flags are captured by value as shared pointers, so the task can still use them if it
    // outlives the gate. The deadline of 20 seconds frees the worker even when nobody opens the
    // gate, so a failing test cannot block it for good.
    m_task->m_proc = [open = m_open, running = m_running] {
      running->store(true);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!open->load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    // Set before the push, because the worker may take the task as soon as it is queued.
    m_task->m_iNeedProcess.store(1);
    // Goes straight to the chosen worker and so leaves the seekers' round-robin count as it was.
    Seeker::s_thread[static_cast<size_t>(worker)]->PushTask(m_task);
    // Only a worker that holds the gate keeps later tasks back.
    EXPECT_TRUE(WaitFor([&] { return m_running->load(); }));
  }
  // A second release after an explicit one does no harm: the flag is already set and the task
  // already done.
  ~WorkerGate() { Release(); }
  void Release() {
    m_open->store(true);
    // Waiting for the task to end, and not just opening the gate, means that the worker has left
    // the loop before the next step of the test.
    EXPECT_TRUE(WaitFor([&] { return m_task->Done(); }));
  }

 private:
  std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
  base::Ptr<Task> m_task;
};

// A 6 x 4 grid, all free, and a seeker over it.
class SeekerWorld : public HexFixture {
 public:
  SeekerWorld() {
    grid = MakeGrid();
    grid->FromGridXml(Document(6, 4, 1.0f));
    seeker = std::make_unique<Seeker>(grid);
  }

  base::Ptr<Hex::Cell> At(int x, int y) const { return grid->Cells()->at(x, y); }

  // The next request of any seeker goes to this worker.
  static int NextWorker() { return Seeker::s_taskCount % Seeker::kWorkerCount; }

  // Gates on all four workers: nothing dealt meanwhile begins.
  std::vector<std::unique_ptr<WorkerGate>> GateAll() {
    // The gates open one by one when the caller's vector is destroyed, which is why the tests keep
    // it in an inner block.
    std::vector<std::unique_ptr<WorkerGate>> gates;
    for (int w = 0; w < Seeker::kWorkerCount; ++w) gates.push_back(std::make_unique<WorkerGate>(w));
    return gates;
  }

  // A found way: from the start cell to the end cell through neighbouring free cells.
  void ExpectWay(const base::Ptr<Path>& path, const base::Ptr<Hex::Cell>& from,
                 const base::Ptr<Hex::Cell>& to) {
    // A failed ASSERT leaves only this helper and the calling test goes on.
    ASSERT_TRUE(path->Complite());
    ASSERT_FALSE(path->Error());
    auto cells = path->Cells();
    ASSERT_TRUE(cells);
    ASSERT_FALSE(cells->empty());
    EXPECT_EQ(cells->front(), from);
    EXPECT_EQ(cells->back(), to);
    // Starts at 1 to look at pairs. The start cell's own state is therefore not checked, and a way
    // of a single cell passes.
    for (size_t k = 1; k < cells->size(); ++k) {
      EXPECT_TRUE(grid->IsNeighboring((*cells)[k - 1], (*cells)[k])) << k;
      EXPECT_TRUE((*cells)[k]->IsFree());
    }
  }

  engine::Ref<Hex::Grid> grid;
  std::unique_ptr<Seeker> seeker;
};

class HexSeekerTest : public ::testing::Test, public SeekerWorld {};

// A named scenario that gets its world as an argument, so one table can hold them all.
struct Case {
  const char* name;
  std::function<void(SeekerWorld&)> run;
};

// gtest finds this by argument lookup when it prints a parameter. Without it the report would show
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SeekerRequests : public ::testing::TestWithParam<Case> {};

TEST_P(SeekerRequests, Behave) {
  // Each case gets its own grid and seeker, so blocked or locked cells do not carry over. The
  // workers and their count are shared between cases, which is why the cases compare counts only
  // with a value read just before.
  SeekerWorld f;
  GetParam().run(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeekerRequests,
    ::testing::Values(Case{"SameCellsWhilePendingGiveTheSamePathAndDealNothing",
                           [](SeekerWorld& f) {
                             // Declared outside the block, because it is needed after the gates
                             // have opened.
                             base::Ptr<Path> first;
                             {
                               auto gates = f.GateAll();
                               first = f.seeker->FindPath(f.At(0, 0), f.At(5, 3), false);
                               const int dealt = Seeker::s_taskCount;
                               // The search cannot have begun behind the gates, so the second
                               // request must find the first still pending and return that same
                               // object.
                               EXPECT_EQ(f.seeker->FindPath(f.At(0, 0), f.At(5, 3), false), first);
                               EXPECT_EQ(Seeker::s_taskCount, dealt);
                               EXPECT_FALSE(first->Complite());
                             }
                             ASSERT_TRUE(WaitComplete(first));
                             f.ExpectWay(first, f.At(0, 0), f.At(5, 3));
                             EXPECT_EQ(first->From(), f.At(0, 0));
                             EXPECT_EQ(first->To(), f.At(5, 3));
                             EXPECT_EQ(first->RealTo(), f.At(5, 3));
                           }},
                      Case{"SameCellsAfterCompletionSearchAgain",
                           [](SeekerWorld& f) {
                             auto first = f.seeker->FindPath(f.At(0, 0), f.At(3, 2), false);
                             ASSERT_TRUE(WaitComplete(first));
                             f.ExpectWay(first, f.At(0, 0), f.At(3, 2));
                             // The cells may change between requests: the new search sees the
                             // block.
                             f.At(1, 0)->SetType(Hex::EType::NOT_PASS);
                             f.At(1, 1)->SetType(Hex::EType::NOT_PASS);
                             f.At(0, 1)->SetType(Hex::EType::NOT_PASS);
                             const int dealt = Seeker::s_taskCount;
                             auto second = f.seeker->FindPath(f.At(0, 0), f.At(3, 2), false);
                             // A finished path is not handed out again, even for the same cells,
                             // since its result may be out of date.
                             EXPECT_NE(second, first);
                             EXPECT_EQ(Seeker::s_taskCount, dealt + 1);
                             ASSERT_TRUE(WaitComplete(second));
                             EXPECT_TRUE(second->Error()) << "(0, 0) is walled in now";
                           }},
                      Case{"AQuickSecondRequestNeverLeavesTheFirstPending",
                           [](SeekerWorld& f) {
                             auto first = f.seeker->FindPath(f.At(0, 0), f.At(5, 3), false);
                             auto second = f.seeker->FindPath(f.At(0, 0), f.At(4, 0), false);
                             ASSERT_TRUE(WaitComplete(first));
                             ASSERT_TRUE(WaitComplete(second));
                             // The first search may have finished, been under way or still been
                             // queued when the second came, so either result is allowed. What must
                             // hold is that it completes, and that a result without error is a
                             // real way.
                             if (!first->Error()) f.ExpectWay(first, f.At(0, 0), f.At(5, 3));
                             f.ExpectWay(second, f.At(0, 0), f.At(4, 0));
                             EXPECT_EQ(f.seeker->m_currentPath, second);
                           }},
                      Case{"AReplacedRequestNotBegunCompletesWithErrorAtOnce",
                           [](SeekerWorld& f) {
                             base::Ptr<Path> first, second;
                             {
                               auto gates = f.GateAll();
                               first = f.seeker->FindPath(f.At(0, 0), f.At(5, 3), false);
                               second = f.seeker->FindPath(f.At(0, 0), f.At(4, 0), false);
                               // Checked without waiting. All workers are held, so only the second
                               // FindPath call itself can have completed the first path.
                               EXPECT_TRUE(first->Complite());
                               EXPECT_TRUE(first->Error());
                               EXPECT_FALSE(first->Cells());
                               EXPECT_FALSE(second->Complite());
                             }
                             ASSERT_TRUE(WaitComplete(second));
                             f.ExpectWay(second, f.At(0, 0), f.At(4, 0));
                             EXPECT_TRUE(first->Error())
                                 << "the skipped search never writes it again";
                           }},
                      Case{"RequestsOfAllSeekersAreDealtRoundRobin",
                           [](SeekerWorld& f) {
                             // Five seekers, one request each: the first and the fifth go to the
                             // gated worker and wait; the three between go to the other workers and
                             // complete.
                             std::vector<std::unique_ptr<Seeker>> seekers;
                             std::vector<base::Ptr<Path>> paths;
                             {
                               // Gates just the worker that the first request will go to. With
                               // four workers the fifth request, k = 4, comes back to the same
                               // one.
                               WorkerGate gate(f.NextWorker());
                               for (int k = 0; k < 5; ++k) {
                                 // A separate seeker for each request, because a new request on
                                 // the same seeker would replace the one before it.
                                 seekers.push_back(std::make_unique<Seeker>(f.grid));
                                 paths.push_back(
                                     seekers.back()->FindPath(f.At(0, 0), f.At(k + 1, 1), false));
                               }
                               // These must finish while the gate is still closed, which shows
                               // that they do not wait behind the held worker.
                               for (int k = 1; k < 4; ++k) {
                                 ASSERT_TRUE(WaitComplete(paths[k])) << k;
                               }
                               EXPECT_FALSE(paths[0]->Complite());
                               EXPECT_FALSE(paths[4]->Complite());
                             }
                             for (int k = 0; k < 5; ++k) {
                               ASSERT_TRUE(WaitComplete(paths[k])) << k;
                               f.ExpectWay(paths[k], f.At(0, 0), f.At(k + 1, 1));
                             }
                           }},
                      Case{"ALockedCellBlocksOnlyTheDynamicMap",
                           [](SeekerWorld& f) {
                             // A wall of locked cells across column 2.
                             for (int y = 0; y < 4; ++y) f.At(2, y)->Lock();
                             // A second seeker lets both searches run side by side. On a single
                             // one the second request would replace the first.
                             Seeker other(f.grid);
                             auto onStatic = f.seeker->FindPath(f.At(0, 1), f.At(4, 1), false);
                             // The last argument selects the map: true searches the dynamic one,
                             // where locks count.
                             auto onDynamic = other.FindPath(f.At(0, 1), f.At(4, 1), true);
                             ASSERT_TRUE(WaitComplete(onStatic));
                             ASSERT_TRUE(WaitComplete(onDynamic));
                             f.ExpectWay(onStatic, f.At(0, 1), f.At(4, 1));
                             EXPECT_TRUE(onDynamic->Error());
                             // Done only after both searches are complete, so neither can see the
                             // wall half open.
                             for (int y = 0; y < 4; ++y) f.At(2, y)->UnLock();
                             auto again = other.FindPath(f.At(0, 1), f.At(4, 1), true);
                             ASSERT_TRUE(WaitComplete(again));
                             f.ExpectWay(again, f.At(0, 1), f.At(4, 1));
                           }},
                      Case{"NoWayCompletesWithErrorAndNoCells",
                           [](SeekerWorld& f) {
                             // A whole blocked column separates the two sides, as a step moves at
                             // most one column.
                             for (int y = 0; y < 4; ++y) f.At(3, y)->SetType(Hex::EType::NOT_PASS);
                             auto path = f.seeker->FindPath(f.At(0, 0), f.At(5, 3), true);
                             ASSERT_TRUE(WaitComplete(path));
                             EXPECT_TRUE(path->Error());
                             EXPECT_FALSE(path->Cells());
                             EXPECT_FALSE(path->Way());
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// Captures the sink's lines, from any thread.
class SinkCapture {
 public:
  SinkCapture() {
    // The lock is needed because workers may write lines while the test reads them.
    engine::Debug::SetSinkWriter([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(line);
    });
  }
  // The writer holds a pointer to this object, so it has to be taken out before the lines and the
  // mutex are destroyed.
  ~SinkCapture() { engine::Debug::SetSinkWriter(nullptr); }
  bool Has(const std::string& start) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& line : m_lines) {
      // Matches the text anywhere in a line and not only at its beginning.
      if (line.find(start) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

TEST_F(HexSeekerTest, AThrowingSearchCompletesWithErrorAndItsWorkerGoesOn) {
  SinkCapture sink;
  // Taken before the load fails, because At has no array to read afterwards. The pointers keep
  // these two cells alive.
  const auto from = At(0, 0);
  const auto to = At(5, 3);
  // Remembered so that a later request can be steered to the same worker.
  const int worker = NextWorker();
  // A failed load leaves the grid without cells or maps; the search has nothing to read.
  EXPECT_THROW(grid->Load(), base::Failure);
  ASSERT_FALSE(grid->Cells());
  auto failed = seeker->FindPath(from, to, false);
  ASSERT_TRUE(WaitComplete(failed));
  EXPECT_TRUE(failed->Error());
  // The path may be complete before the line reaches the sink, so this has to poll as well.
  EXPECT_TRUE(WaitFor([&] { return sink.Has("ThreadedJob: "); }));

  grid->FromGridXml(Document(6, 4, 1.0f));
  // Used only to move the shared count forward until the next request falls to the worker that met
  // the exception.
  Seeker other(grid);
  // May hold the same path several times: repeating a request that is still pending returns it
  // without moving the count, and the loop goes round until it completes.
  std::vector<base::Ptr<Path>> paths;
  while (NextWorker() != worker) paths.push_back(other.FindPath(At(0, 0), At(1, 0), false));
  // Dealt to the worker that had the throwing search. Completing with a way shows that its thread
  // is still running.
  auto next = seeker->FindPath(At(0, 0), At(5, 3), false);
  ASSERT_TRUE(WaitComplete(next));
  ExpectWay(next, At(0, 0), At(5, 3));
  for (const auto& path : paths) ASSERT_TRUE(WaitComplete(path));
}

TEST_F(HexSeekerTest, LoadsWhileSearchesRunFreeNothingTheSearchesUse) {
  grid->FromGridXml(Document(60, 60, 1.0f));
  // Kept to the end, with one seeker for each request, so that no request is replaced by a later
  // one.
  std::vector<std::unique_ptr<Seeker>> seekers;
  std::vector<base::Ptr<Path>> paths;
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 8; ++k) {
      seekers.push_back(std::make_unique<Seeker>(grid));
      // Rounds alternate between the static and dynamic maps. The indices stay in range because
      // the grid is never narrower or lower than 60.
      paths.push_back(seekers.back()->FindPath(At(k, 0), At(59 - k, 59), round % 2 == 1));
    }
    // A new array and new maps under the running searches; the old ones go with their users.
    grid->FromGridXml(Document(61 + round, 60, 1.0f));
  }
  for (const auto& path : paths) {
    ASSERT_TRUE(WaitComplete(path));
    // A search overtaken by a new grid may end in an error. The test asks only that it completes
    // and that a found way joins the cells it was asked for, even if those belong to an older
    // array.
    if (path->Error()) continue;
    const auto cells = *path->Cells();
    EXPECT_EQ(cells.front(), path->From());
    EXPECT_EQ(cells.back(), path->To());
  }
}

}  // namespace
}  // namespace worldtest
