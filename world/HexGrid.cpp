/*
 * Builds, stores and searches a map of flat-topped hexagonal cells laid out in columns, with odd
 * columns shifted half a row along z. Build makes the cells from a GridXml, and each cell writes
 * its state into two path-search maps: the static one follows IsFree alone, the dynamic one also
 * the lock. Load fills the grid from the scene's file, while Generate starts from default cells
 * and blocks those under the colliders of child nodes. The lookups need built cells and return
 * nothing without them. Save writes the cells back through a temporary file.
 */
#include "world/HexGrid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/Failure.h"
#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace Hex {
namespace {

// Half the square root of three: in a hexagon whose corners lie 1 from the centre, the flat edges
// lie this far from it.
constexpr float kSqrt3Half = 0.8660254f;

// Corners of the outline, edge k running from corner k to corner k + 1.
constexpr std::array<engine::Vector3, 6> kCorners = {
    engine::Vector3(-0.5f, 0.0f, kSqrt3Half),  engine::Vector3(0.5f, 0.0f, kSqrt3Half),
    engine::Vector3(1.0f, 0.0f, 0.0f),         engine::Vector3(0.5f, 0.0f, -kSqrt3Half),
    engine::Vector3(-0.5f, 0.0f, -kSqrt3Half), engine::Vector3(-1.0f, 0.0f, 0.0f)};

std::string ErrnoText() {
  return std::strerror(errno);
}

// A ray against one collider alone, whatever its layer or trigger flag.
bool RayHitsCollider(const engine::Collider& collider, const engine::Vector3& origin,
                     const engine::Vector3& direction, float maxDistance) {
  engine::RaycastHit hit;
  return collider.Raycast(origin, direction, hit, maxDistance);
}

}  // namespace

// ---- Cell ----

Cell::Cell(Grid* grid, int x, int y, const engine::Vector3& center, float horizontal,
           float vertical, base::Ptr<OVYAstar::GridMap> staticMap,
           base::Ptr<OVYAstar::GridMap> dynamicMap)
    : m_vCenter(center),
      m_fHorizontal(horizontal),
      m_fVertival(vertical),
      m_iX(x),
      m_iY(y),
      m_parentGrid(grid),
      m_staticMap(std::move(staticMap)),
      m_dynamicMap(std::move(dynamicMap)) {
  WriteMaps();
}

// Rewrites both maps from the cell's current state. A locked cell stays closed in the dynamic map
// even when its type becomes free, while the static map opens.
void Cell::WriteMaps() {
  if (m_staticMap) m_staticMap->SetState(m_iX, m_iY, IsFree());
  if (m_dynamicMap) m_dynamicMap->SetState(m_iX, m_iY, IsFree() && !m_bLocked);
}

void Cell::SetType(EType value) {
  m_eType = value;
  WriteMaps();
}

void Cell::Lock() {
  m_bLocked = true;
  if (m_dynamicMap) m_dynamicMap->SetState(m_iX, m_iY, false);
}

// The lock is a flag, not a count, so one call undoes any number of Lock calls. A cell that is not
// free stays closed in the dynamic map after it.
void Cell::UnLock() {
  m_bLocked = false;
  if (m_dynamicMap) m_dynamicMap->SetState(m_iX, m_iY, IsFree());
}

engine::Vector3 Cell::WorldPos() const {
  // Only the grid's position is added; its rotation and scale do not affect the cells. The grid is
  // held by plain pointer and must outlive calls to this method.
  return m_parentGrid->transform().position() + m_vCenter;
}

bool Cell::IsInside(const engine::Vector3& point) const {
  const engine::Vector3 at = WorldPos();
  // Absolute offsets fold the four quadrants into one, so a single comparison serves them all.
  // Height is ignored.
  const float ax = std::fabs(point.x - at.x);
  const float az = std::fabs(point.z - at.z);
  const float v = m_fVertival;
  const float h = m_fHorizontal;
  if (az > 2.0f * v) return false;
  const float area = 2.0f * v * h;
  const float minusX = area - ax * v;
  const float rest = minusX - az * h;
  return rest >= 0.0f;
}

// ---- CellArray ----

const base::Ptr<Cell>& CellArray::at(int x, int y) const {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) {
    throw base::IndexOutOfRange("Cell [" + std::to_string(x) + ", " + std::to_string(y) +
                                "] is outside the grid");
  }
  // Stored column by column, unlike the row-by-row order of GridXml. In a grid 4 wide and 3 high,
  // cell (2, 1) is at 2 * 3 + 1 = 7 here and at 1 * 4 + 2 = 6 there.
  return m_cells[static_cast<size_t>(x) * m_height + y];
}

base::Ptr<Cell>& CellArray::at(int x, int y) {
  // The cast only takes back the const added on this line; it keeps the range check in one place.
  return const_cast<base::Ptr<Cell>&>(static_cast<const CellArray&>(*this).at(x, y));
}

// ---- Grid: file ----

void Grid::Start() {
  Load();
}

void Grid::Update() {
  if (!m_bDebugDraw) return;
  for (const Segment& line : DebugOutline()) {
    engine::Debug::DrawLine(line.first, line.second, engine::Color::green());
  }
}

std::string Grid::FilePath() const {
  // The name follows the scene active at the moment of the call, so Load and Save meet in the same
  // file only while the same scene is active.
  return engine::Application::streamingAssetsPath() + "/" +
         engine::SceneManager::GetActiveScene().name + ".xml";
}

// Width, height and radius stay; the null cell array is what the lookups test for.
void Grid::Clear() {
  m_arCells.reset();
  m_staticNavMap.reset();
  m_dymanicNavMap.reset();
}

GridXml Grid::Load() {
  const std::string path = FilePath();
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in)
      throw base::Failure("Hex grid file " + path + ": cannot be opened (" + ErrnoText() + ")");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw base::Failure("Hex grid file " + path + ": cannot be read");
    GridXml xml = GridXml::Parse(text, path);
    Build(xml);
    return xml;
  } catch (...) {
    Clear();  // a grid that failed to load is not searchable
    throw;
  }
}

// A failure here also costs the old grid: it is cleared, although Build alone would have left it
// in place.
void Grid::FromGridXml(const GridXml& xml) {
  try {
    xml.Validate(FilePath());
    Build(xml);
  } catch (...) {
    Clear();
    throw;
  }
}

void Grid::Build(const GridXml& xml) {
  const int width = xml.m_iWidth;
  const int height = xml.m_iHeight;
  const float r = xml.m_fRadius;
  // Both maps first: a size the library refuses throws before anything is replaced.
  auto staticMap = base::New<OVYAstar::GridMap>(width, height);
  auto dynamicMap = base::New<OVYAstar::GridMap>(width, height);
  auto cells = base::New<CellArray>(width, height);
  // With r = 2, h is 1.732 and v is 1, columns lie 3 apart and rows 3.464 apart. Cell (0, 1) is
  // then centred at x 0, z 3.464 and cell (1, 0) at x 3, z 1.732.
  const float h = kSqrt3Half * r;
  const float v = 0.5f * r;
  const float column = 1.5f * r;
  const float row = 2.0f * h;
  // One step before the first cell, because both loops add their step before using the position.
  engine::Vector3 pos(-column, 0.0f, -row);
  for (int x = 0; x < width; ++x) {
    pos.x += column;
    if (x % 2 == 1) pos.z += h;
    for (int y = 0; y < height; ++y) {
      pos.z += row;
      const CellXml& entry = xml.m_arCells[static_cast<size_t>(y) * width + x];
      auto cell = base::New<Cell>(this, x, y, engine::Vector3(pos.x, entry.h, pos.z), h, v,
                                  staticMap, dynamicMap);
      cell->SetType(static_cast<EType>(entry.t));
      cells->at(x, y) = cell;
    }
    // Also drops the odd column's half-row shift; without this each column would go on from the
    // end of the last.
    pos.z = -row;
  }
  // Members change only once every cell exists. Generate does not clear on failure, so an
  // exception above leaves it with its former cells.
  m_iWidth = width;
  m_iHeight = height;
  m_fRadius = r;
  m_arCells = cells;
  m_staticNavMap = staticMap;
  m_dymanicNavMap = dynamicMap;
}

GridXml Grid::ToGridXml() const {
  GridXml xml;
  xml.m_iWidth = m_iWidth;
  xml.m_iHeight = m_iHeight;
  xml.m_fRadius = m_fRadius;
  if (!m_arCells) return xml;
  xml.m_arCells.reserve(static_cast<size_t>(m_iWidth) * m_iHeight);
  // Rows are the outer loop so that cell (x, y) lands at y * width + x, the index Build reads.
  for (int y = 0; y < m_arCells->GetLength(1); ++y) {
    for (int x = 0; x < m_arCells->GetLength(0); ++x) {
      const Cell& c = *m_arCells->at(x, y);
      xml.m_arCells.push_back(CellXml{static_cast<int32_t>(c.Type()), c.Height()});
    }
  }
  return xml;
}

void Grid::Save() const {
  const std::string folder = engine::Application::streamingAssetsPath();
  const std::string path = FilePath();
  // A grid without cells would write a file that cannot be loaded over a good one.
  if (!m_arCells) throw base::InvalidOperation("Hex grid file " + path + ": the grid has no cells");
  const std::string text = ToGridXml().ToText();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    throw base::Failure("Hex grid file " + path + ": cannot make the folder (" + ec.message() +
                        ")");
  // Placed beside the target so the rename stays within one file system, where it replaces the old
  // file in one step. mkstemp fills in the six X characters in place.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0)
    throw base::Failure("Hex grid file " + path + ": cannot be written (" + ErrnoText() + ")");
  auto fail = [&](const std::string& what) {
    // The text is built first because close and unlink may overwrite errno. The lambda always
    // throws, so no caller goes on after it.
    std::string reason = what + " (" + ErrnoText() + ")";
    ::close(fd);
    ::unlink(temp.c_str());
    throw base::Failure("Hex grid file " + path + ": " + reason);
  };
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal arrived before anything was written: try again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot be written");
    // write may accept only part of the text; the next round continues from here.
    done += static_cast<size_t>(n);
  }
  // mkstemp gives access to the owner alone; this lets other users read the file.
  if (::fchmod(fd, 0644) != 0) fail("cannot be written");
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (::fsync(fd) != 0) fail("cannot be flushed");
  // Not handled through fail, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    throw base::Failure("Hex grid file " + path + ": cannot be written (" + ErrnoText() + ")");
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string reason = ErrnoText();
    ::unlink(temp.c_str());
    throw base::Failure("Hex grid file " + path + ": cannot replace the old file (" + reason + ")");
  }
}

// ---- Grid: lookups ----

std::vector<CellId> Grid::GetNeighboringCellsIndex(int x, int y, int width, int height) {
  std::vector<CellId> result;
  result.reserve(6);
  const int side = (x % 2 != 0) ? y : y - 1;  // first side row: y for odd columns, y - 1 for even
  auto add = [&](int i, int j) {
    if (i >= 0 && i < width && j >= 0 && j < height) result.push_back(CellId{i, j});
  };
  add(x - 1, side);
  add(x - 1, side + 1);
  add(x, y - 1);
  add(x, y + 1);
  add(x + 1, side);
  add(x + 1, side + 1);
  return result;
}

std::vector<base::Ptr<Cell>> Grid::GetNeighboringCells(int x, int y,
                                                       const CellPredicate& isValidCell) const {
  std::vector<base::Ptr<Cell>> result;
  if (!m_arCells) return result;
  for (const CellId& id :
       GetNeighboringCellsIndex(x, y, m_arCells->GetLength(0), m_arCells->GetLength(1))) {
    const base::Ptr<Cell>& cell = m_arCells->at(id.i, id.j);
    // An empty predicate accepts every neighbour.
    if (!isValidCell || isValidCell(cell)) result.push_back(cell);
  }
  return result;
}

// Cell (x, y) itself is no candidate, and the result is null when no neighbour passes. Distances
// include height.
base::Ptr<Cell> Grid::GetNearNeighboringCell(const engine::Vector3& point, int x, int y,
                                             const CellPredicate& isValidCell) const {
  base::Ptr<Cell> best;
  float bestDistance = 9999999.0f;
  for (const base::Ptr<Cell>& cell : GetNeighboringCells(x, y, isValidCell)) {
    const float d = engine::Vector3::Distance(point, cell->WorldPos());
    // The strict comparison keeps the earlier neighbour on a tie.
    if (d < bestDistance) {
      bestDistance = d;
      best = cell;
    }
  }
  return best;
}

base::Ptr<Cell> Grid::GetDirectedNeighboringCell(const base::Ptr<Cell>& source,
                                                 const engine::Vector3& dir) const {
  // Picks the neighbour closest to a point one radius along dir, so dir is expected to have about
  // unit length. With radius 2 on level ground and dir along +z, the point lies 2 ahead; the next
  // cell in the column, 3.464 ahead, is 1.464 from it and wins.
  return GetNearNeighboringCell(source->WorldPos() + dir * m_fRadius, source->X(), source->Y());
}

bool Grid::IsNeighboring(const base::Ptr<Cell>& first, const base::Ptr<Cell>& second) const {
  for (const base::Ptr<Cell>& cell : GetNeighboringCells(first->X(), first->Y())) {
    if (cell == second) return true;
  }
  return false;
}

// Divides the offset from the grid into a first guess, then tries that cell and its neighbours,
// since the shifted odd columns can put the guess one cell off. With the grid at the origin and
// radius 2, the point x 3, z 3 gives column 3 / 3 = 1 and row 3 / 3.464 = 0.87, cut to 0; cell (1,
// 0) accepts it.
base::Ptr<Cell> Grid::GetCell(const engine::Vector3& point) const {
  if (!m_arCells) return nullptr;
  const int width = m_arCells->GetLength(0);
  const int height = m_arCells->GetLength(1);
  const engine::Vector3 origin = transform().position();
  const float ox = point.x - origin.x;
  const float oz = point.z - origin.z;
  // Truncation toward zero keeps quotients in (-1, 0) in column or row 0; a quotient that is
  // not finite or outside the grid names no cell (and is never converted).
  const float column = 1.5f * m_fRadius;
  const float qc = ox / column;
  // The negated form matters: comparisons with NaN are false, so NaN is rejected here, which
  // testing for "too small or too large" would miss.
  if (!(qc > -1.0f && qc < static_cast<float>(width))) return nullptr;
  const int c = static_cast<int>(qc);
  const float row = 2.0f * kSqrt3Half * m_fRadius;
  const float qr = oz / row;
  if (!(qr > -1.0f && qr < static_cast<float>(height))) return nullptr;
  const int r = static_cast<int>(qr);
  const base::Ptr<Cell>& cell = m_arCells->at(c, r);
  if (cell->IsInside(point)) return cell;
  for (const CellId& id : GetNeighboringCellsIndex(c, r, width, height)) {
    const base::Ptr<Cell>& n = m_arCells->at(id.i, id.j);
    if (n->IsInside(point)) return n;
  }
  return nullptr;
}

// ---- Grid: editor operations ----

void Grid::InitDebugHexLines() {
  if (m_bDebuHexLinesInited) return;
  for (size_t k = 0; k < kCorners.size(); ++k) {
    m_vDebugHexLines[2 * k] = kCorners[k];
    // Points 2k and 2k + 1 are the ends of edge k; the modulo closes the outline from corner 5
    // back to corner 0. The even entries alone give each corner once.
    m_vDebugHexLines[2 * k + 1] = kCorners[(k + 1) % kCorners.size()];
  }
  m_bDebuHexLinesInited = true;
}

void Grid::Generate() {
  if (m_iWidth < 1 || m_iHeight < 1 || !std::isfinite(m_fRadius) || !(m_fRadius > 0.0f)) {
    throw base::ArgumentError(
        "A hex grid needs a width and height of at least 1 and a positive "
        "radius");
  }
  GridXml xml;
  xml.m_iWidth = m_iWidth;
  xml.m_iHeight = m_iHeight;
  xml.m_fRadius = m_fRadius;
  xml.m_arCells.assign(static_cast<size_t>(m_iWidth) * m_iHeight, CellXml{});
  Build(xml);
  engine::Transform& self = transform();
  // Only nodes below the grid cut holes; a collider on the grid's own node is not used.
  for (int k = 0; k < self.childCount(); ++k) CreateHole(self.GetChild(k));
}

void Grid::CreateHole(engine::Transform& node) {
  InitDebugHexLines();
  engine::Ref<engine::Collider> collider = node.gameObject().GetComponent<engine::Collider>();
  if (collider && m_arCells) {
    const engine::Vector3 down = engine::Vector3::down();
    for (int x = 0; x < m_arCells->GetLength(0); ++x) {
      for (int y = 0; y < m_arCells->GetLength(1); ++y) {
        Cell& cell = *m_arCells->at(x, y);
        // Rays start 1000 above the cell and run 1500, so they reach 500 below it. The centre is
        // tried first, then up to six points around it, stopping at the first hit.
        const engine::Vector3 start = cell.WorldPos() + engine::Vector3::up() * 1000.0f;
        bool hit = RayHitsCollider(*collider, start, down, 1500.0f);
        for (size_t k = 0; !hit && k < kCorners.size(); ++k) {
          hit = RayHitsCollider(*collider, start + m_vDebugHexLines[2 * k], down, 1500.0f);
        }
        if (hit) cell.SetType(EType::NOT_PASS);
      }
    }
  }
  // Goes on below nodes without a collider too, so empty grouping nodes do not hide their
  // children.
  for (int k = 0; k < node.childCount(); ++k) CreateHole(node.GetChild(k));
}

// Moves each cell to the surface found near its present height; a cell whose ray hits nothing
// keeps its height.
void Grid::RecalcHeight() {
  if (!m_arCells) return;
  const float originY = transform().position().y;
  for (int x = 0; x < m_arCells->GetLength(0); ++x) {
    for (int y = 0; y < m_arCells->GetLength(1); ++y) {
      Cell& cell = *m_arCells->at(x, y);
      engine::RaycastHit hit;
      // The ray covers 10 above to 10 below the cell. With the grid at y 2 and a cell at world y
      // 5, it runs from 15 to -5; a hit at 7 stores 7 - 2 = 5, because WorldPos adds the grid's
      // position again.
      const engine::Vector3 start = cell.WorldPos() + engine::Vector3::up() * 10.0f;
      if (engine::Physics::Raycast(start, engine::Vector3::down(), hit, 20.0f)) {
        cell.SetHeight(hit.point.y - originY);
      }
    }
  }
}

std::vector<Grid::Segment> Grid::DebugOutline() {
  std::vector<Segment> lines;
  if (!m_arCells) return lines;
  InitDebugHexLines();
  // Slightly smaller than the cell, so outlines of adjacent cells do not fall on each other.
  const float radius = 0.95f * m_fRadius;
  for (int x = 0; x < m_arCells->GetLength(0); ++x) {
    for (int y = 0; y < m_arCells->GetLength(1); ++y) {
      const Cell& cell = *m_arCells->at(x, y);
      if (cell.Type() == EType::NOT_PASS) continue;
      const engine::Vector3 at = cell.WorldPos();
      for (size_t k = 0; k < kCorners.size(); ++k) {
        lines.emplace_back(at + m_vDebugHexLines[2 * k] * radius,
                           at + m_vDebugHexLines[2 * k + 1] * radius);
      }
    }
  }
  return lines;
}

}  // namespace Hex
