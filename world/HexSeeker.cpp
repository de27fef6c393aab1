#include "world/HexSeeker.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "world/OVYAstar.h"

namespace Hex {

std::array<std::unique_ptr<ThreadedJob>, Seeker::kWorkerCount> Seeker::s_thread;
int Seeker::s_taskCount = 0;

namespace {

bool InArray(const CellArray& cells, int x, int y) {
  return x >= 0 && y >= 0 && x < cells.GetLength(0) && y < cells.GetLength(1);
}

// The search of one request, on a worker thread, over the array and map taken at the request:
// a load or Generate meanwhile replaces the grid's, not these. Returns the way's cells, or none.
std::optional<Path::Cells_t> Search(const CellArray& cells, const OVYAstar::GridMap& map,
                                    const SeekerTask& task) {
  if (!InArray(cells, task.m_iFromX, task.m_iFromY) || !InArray(cells, task.m_iToX, task.m_iToY))
    return std::nullopt;
  const OVYAstar::NativeAStar::SNodeIndex start{task.m_iFromX, task.m_iFromY};
  const OVYAstar::NativeAStar::SNodeIndex end{task.m_iToX, task.m_iToY};
  std::optional<std::vector<OVYAstar::NativeAStar::SNodeIndex>> nodes =
      OVYAstar::NativeAStar::FindPath(start, end, map.Id());
  if (!nodes) return std::nullopt;
  Path::Cells_t way;
  way.reserve(nodes->size());
  for (const auto& node : *nodes) {
    if (!InArray(cells, node.i, node.j)) return std::nullopt;
    way.push_back(cells.at(node.i, node.j));
  }
  return way;
}

// At exit: each worker ends after the search it is running and is joined. Registered when the
// workers are made, so this runs before the engine's statics made earlier are destroyed.
void JoinWorkers() {
  for (auto& worker : Seeker::s_thread) worker.reset();
}

}  // namespace

Seeker::Seeker(engine::Ref<Grid> grid) : m_grid(std::move(grid)) {
  if (!s_thread[0]) {
    for (auto& worker : s_thread) worker = std::make_unique<ThreadedJob>();
    std::atexit(JoinWorkers);
  }
}

base::Ptr<Path> Seeker::FindPath(const base::Ptr<Cell>& from, const base::Ptr<Cell>& to,
                                 bool bWithDinamic) {
  if (!from || !to) throw base::NullReference();
  if (m_currentPath && m_currentPath->From() == from && m_currentPath->To() == to &&
      !m_currentPath->Complite()) {
    return m_currentPath;
  }
  // Taken before anything changes: a dead grid throws here and leaves the current request as is.
  base::Ptr<CellArray> cells = m_grid->Cells();
  base::Ptr<OVYAstar::GridMap> map =
      bWithDinamic ? m_grid->DynamicNavMap() : m_grid->StaticNavMap();
  if (m_task) {
    // A full barrier (sequentially consistent exchange); a task still at 1 has not begun, and
    // from now on never will, so its path completes here.
    if (m_task->m_iNeedProcess.exchange(0) == 1) m_currentPath->Complete(std::nullopt);
  }

  auto path = base::New<Path>(from, to, to);
  m_currentPath = path;

  auto task = base::New<SeekerTask>();
  task->m_iFromX = from->X();
  task->m_iFromY = from->Y();
  task->m_iToX = to->X();
  task->m_iToY = to->Y();
  SeekerTask* self = task.get();  // the worker holds the task while it runs
  task->m_proc = [self, cells, map, path] {
    int32_t expected = 1;
    if (!self->m_iNeedProcess.compare_exchange_strong(expected, SeekerTask::kTaken)) return;
    try {
      // A grid without cells or maps at the request: the dereference throws, the path errs.
      path->Complete(Search(*cells, *map, *self));
    } catch (...) {
      path->Complete(std::nullopt);
      throw;  // the worker logs it
    }
  };
  task->m_iNeedProcess.store(1);
  m_task = task;

  s_thread[static_cast<size_t>(s_taskCount % kWorkerCount)]->PushTask(task);
  ++s_taskCount;
  return path;
}

}  // namespace Hex
