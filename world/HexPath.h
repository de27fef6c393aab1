#pragma once
// The result of one path request on a hex grid: made pending on the main thread, completed once
// by a search worker with the way's cells or an error, and polled by its user.

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Ptr.h"
#include "engine/Vector3.h"
#include "world/HexGrid.h"

namespace Hex {

class Path {
 public:
  using Cells_t = std::vector<base::Ptr<Cell>>;
  using Points = std::vector<engine::Vector3>;

  // Pending: no cells, both flags false.
  Path(base::Ptr<Cell> from, base::Ptr<Cell> to, base::Ptr<Cell> realTo);
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  // Readable at any time from any thread; once Complite() reads true, Error() and Cells() hold
  // what the search wrote.
  bool Error() const { return m_bError.load(std::memory_order_acquire); }
  bool Complite() const { return m_bComplite.load(std::memory_order_acquire); }

  const base::Ptr<Cell>& From() const { return m_from; }
  const base::Ptr<Cell>& To() const { return m_to; }
  const base::Ptr<Cell>& RealTo() const { return m_realTo; }
  // The cells of the way in walking order; none while pending or after an error.
  std::optional<Cells_t> Cells() const;
  // The cells' world positions, built from the cells on first read and kept (main thread: it
  // reads the grid's transform).
  std::optional<Points> Way();
  // Replaces both arrays.
  void SetNewWay(std::optional<Points> way, std::optional<Cells_t> cells);
  // This path becomes `path`'s way and cells followed by its own from iIndex + 1 on. An index
  // outside this path's cells throws base::IndexOutOfRange and changes nothing.
  int Merge(Path& path, int iIndex);

  // n x k points (k = max(smoothness, 1) rounded half to even) of the one Bezier curve whose
  // control points are `points`.
  static Points MakeSmoothCurve(const Points& points, float smoothness);
  static engine::Vector3 CalculateBezierPoint(float t, const engine::Vector3& p0,
                                              const engine::Vector3& p1, const engine::Vector3& p2,
                                              const engine::Vector3& p3);

  // The search's result, written once under the lock: the cells, or an error without them;
  // Complite is published last.
  void Complete(std::optional<Cells_t> cells);

 private:
  mutable std::mutex m_locker;
  std::atomic<bool> m_bError{false};
  base::Ptr<Cell> m_from;
  base::Ptr<Cell> m_to;
  base::Ptr<Cell> m_realTo;
  std::optional<Points> m_way;
  std::optional<Cells_t> m_cells;
  std::atomic<bool> m_bComplite{false};
};

}  // namespace Hex
