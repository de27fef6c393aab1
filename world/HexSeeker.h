#pragma once
// Path requests on a hex grid answered off the main thread. A seeker turns a request into a
// pending Path at once and deals a search task to one of four workers shared by all seekers,
// round robin; the worker searches the grid's static or dynamic native map and completes the
// path. Every path completes exactly once: with its cells, or with Error when there is no way,
// the search failed, or the request was replaced before its search began.

#include <array>
#include <cstdint>
#include <memory>

#include "base/Ptr.h"
#include "engine/Object.h"
#include "foundation/ThreadedJob.h"
#include "world/HexGrid.h"
#include "world/HexPath.h"

namespace Hex {

class SeekerTask : public Task {
 public:
  // m_iNeedProcess beyond the worker's 1 (to be run) and 0 (withdrawn): the search has begun.
  // The search and a cancellation each take the task's 1 atomically, so only one of them
  // completes the path.
  static constexpr int32_t kTaken = 2;

  int m_iToX = 0;
  int m_iToY = 0;
  int m_iFromX = 0;
  int m_iFromY = 0;
};

class Seeker {
 public:
  static constexpr int kWorkerCount = 4;

  // The workers shared by all seekers, made by the first one; joined at process exit.
  static std::array<std::unique_ptr<ThreadedJob>, kWorkerCount> s_thread;
  // Requests dealt so far by all seekers.
  static int s_taskCount;

  explicit Seeker(engine::Ref<Grid> grid);

  bool m_bEnable = true;
  base::Ptr<Path> m_currentPath;
  base::Ptr<SeekerTask> m_task;
  engine::Ref<Grid> m_grid;

  bool Enabled() const { return m_bEnable; }
  void SetEnabled(bool value) { m_bEnable = value; }

  // Main thread only; returns at once. The same ends as a pending current path give that path
  // and start nothing. Otherwise the previous request is withdrawn (its path completes with
  // Error at once unless its search has begun, which then finishes it) and a new search is
  // dealt, on the dynamic map when bWithDinamic is set, else on the static one.
  base::Ptr<Path> FindPath(const base::Ptr<Cell>& from, const base::Ptr<Cell>& to,
                           bool bWithDinamic);
};

}  // namespace Hex
