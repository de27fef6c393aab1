/*
 * Keeps the result of a path request behind one mutex and offers curve helpers that use no path
 * state. Complete stores the cells or raises the error flag, Way turns stored cells into world
 * points on demand, and SetNewWay and Merge replace both lists. Way and Cells return copies, so a
 * caller's list stays unchanged when the path is altered later.
 */
#include "world/HexPath.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/Failure.h"

namespace Hex {

Path::Path(base::Ptr<Cell> from, base::Ptr<Cell> to, base::Ptr<Cell> realTo)
    : m_from(std::move(from)), m_to(std::move(to)), m_realTo(std::move(realTo)) {}

std::optional<Path::Cells_t> Path::Cells() const {
  std::lock_guard<std::mutex> lock(m_locker);
  return m_cells;
}

std::optional<Path::Points> Path::Way() {
  std::lock_guard<std::mutex> lock(m_locker);
  // An unset m_way beside set cells means the points are not built yet. While no cells are stored
  // nothing is cached, so a later call tries again.
  if (!m_way && m_cells) {
    Points way;
    way.reserve(m_cells->size());
    for (const base::Ptr<Cell>& cell : *m_cells) way.push_back(cell->WorldPos());
    m_way = std::move(way);
  }
  return m_way;
}

void Path::SetNewWay(std::optional<Points> way, std::optional<Cells_t> cells) {
  std::lock_guard<std::mutex> lock(m_locker);
  m_way = std::move(way);
  m_cells = std::move(cells);
}

int Path::Merge(Path& path, int iIndex) {
  // Both read first (the other path may be this one), each under its own lock.
  std::optional<Points> otherWay = path.Way();
  std::optional<Cells_t> otherCells = path.Cells();
  // Merge must not hold m_locker itself: Way, Cells and SetNewWay each lock it, and std::mutex is
  // not recursive.
  std::optional<Points> ownWay = Way();
  std::optional<Cells_t> ownCells = Cells();
  const size_t count = ownCells ? ownCells->size() : 0;
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= count) {
    throw base::IndexOutOfRange("Merge index " + std::to_string(iIndex) + " outside a path of " +
                                std::to_string(count) + " cells");
  }
  Points way = otherWay ? std::move(*otherWay) : Points{};
  Cells_t cells = otherCells ? std::move(*otherCells) : Cells_t{};
  // iIndex is the last own cell to be dropped: with own cells A B C D and iIndex 1, from is 2 and
  // C D follow the other path's cells. The last valid index appends nothing.
  const auto from = static_cast<size_t>(iIndex) + 1;
  way.insert(way.end(), ownWay->begin() + static_cast<std::ptrdiff_t>(from), ownWay->end());
  cells.insert(cells.end(), ownCells->begin() + static_cast<std::ptrdiff_t>(from), ownCells->end());
  SetNewWay(std::move(way), std::move(cells));
  return 1;
}

Path::Points Path::MakeSmoothCurve(const Points& points, float smoothness) {
  Points curve;
  if (points.empty()) return curve;
  // nearbyint rounds halves to even in the default rounding mode.
  const auto k = static_cast<size_t>(std::nearbyint(std::max(smoothness, 1.0f)));
  const size_t n = points.size();
  // Three points with smoothness 2.5 give k = 2 and 6 samples, with t running 0, 0.2, up to 1, so
  // the curve starts and ends on the outer control points. A single sample takes t = 0 to avoid
  // dividing by zero.
  const size_t total = n * k;
  curve.reserve(total);
  Points work(n);
  for (size_t s = 0; s < total; ++s) {
    const float t = total == 1 ? 0.0f : static_cast<float>(s) / static_cast<float>(total - 1);
    std::copy(points.begin(), points.end(), work.begin());
    // De Casteljau's scheme in place: each pass blends neighbours and leaves one point fewer,
    // until work[0] is the curve point. Going left to right matters, as work[i + 1] must still
    // hold the previous pass's value.
    for (size_t level = n - 1; level > 0; --level) {
      for (size_t i = 0; i < level; ++i) {
        work[i] = engine::Vector3::LerpUnclamped(work[i], work[i + 1], t);
      }
    }
    curve.push_back(work[0]);
  }
  return curve;
}

engine::Vector3 Path::CalculateBezierPoint(float t, const engine::Vector3& p0,
                                           const engine::Vector3& p1, const engine::Vector3& p2,
                                           const engine::Vector3& p3) {
  // Weights of the cubic Bernstein form, which sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375
  // and 0.125.
  const float u = 1.0f - t;
  const float tt = t * t;
  const float uu = u * u;
  const float uuu = uu * u;
  const float ttt = tt * t;
  engine::Vector3 p = p0 * uuu;
  p = p + p1 * (3.0f * uu * t);
  p = p + p2 * (3.0f * u * tt);
  p = p + p3 * ttt;
  return p;
}

void Path::Complete(std::optional<Cells_t> cells) {
  std::lock_guard<std::mutex> lock(m_locker);
  if (cells) {
    m_way.reset();
    m_cells = std::move(cells);
  } else {
    m_bError.store(true, std::memory_order_release);
  }
  // Stored after the error flag: raised earlier, a failed path could be polled as finished without
  // an error.
  m_bComplite.store(true, std::memory_order_release);
}

}  // namespace Hex
