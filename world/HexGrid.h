#pragma once
// The level's hexagonal cell grid: flat-topped hexagons, odd columns half a row up. The grid
// answers which cell holds a point and which cells neighbour a cell, mirrors each cell's
// passability into two native A* maps (static and dynamic), and reads and writes its level file.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Enum.h"
#include "base/Ptr.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"
#include "world/HexGridXml.h"
#include "world/OVYAstar.h"

namespace Hex {

BASE_ENUM(EType, int32_t, FREE = 0, NOT_PASS = 1)

struct CellId {
  int i = 0;  // column
  int j = 0;  // row
  friend bool operator==(const CellId&, const CellId&) = default;
};

class Grid;

class Cell {
 public:
  // Made by its grid: sets the cell free in both maps.
  Cell(Grid* grid, int x, int y, const engine::Vector3& center, float horizontal, float vertical,
       base::Ptr<OVYAstar::GridMap> staticMap, base::Ptr<OVYAstar::GridMap> dynamicMap);

  engine::Vector3 m_vCenter;
  float m_fHorizontal = 0.0f;  // 0.8660254 x R
  float m_fVertival = 0.0f;    // 0.5 x R
  int m_iX = 0;
  int m_iY = 0;
  engine::Ref<Grid> m_parentGrid;

  EType Type() const { return m_eType; }
  // Stores the type and sets the cell free in both maps exactly when it is not NOT_PASS (the
  // dynamic map also when it is not locked).
  void SetType(EType value);
  bool IsFree() const { return m_eType != EType::NOT_PASS; }
  const engine::Vector3& Center() const { return m_vCenter; }
  float Height() const { return m_vCenter.y; }
  void SetHeight(float value) { m_vCenter.y = value; }
  int X() const { return m_iX; }
  int Y() const { return m_iY; }
  // The grid's world position plus the centre.
  engine::Vector3 WorldPos() const;
  // The cell's diamond on the horizontal plane (reaching 1.7320508 x R along x and R along z).
  bool IsInside(const engine::Vector3& point) const;

  bool Locked() const { return m_bLocked; }
  // A locked cell is blocked in the dynamic map whatever its type; the static map is untouched.
  void Lock();
  void UnLock();

 private:
  void WriteMaps();

  EType m_eType = EType::FREE;
  bool m_bLocked = false;
  // The maps of the array this cell belongs to: a cell of a replaced array writes only into the
  // maps it was made with.
  base::Ptr<OVYAstar::GridMap> m_staticMap;
  base::Ptr<OVYAstar::GridMap> m_dynamicMap;
};

// The width x height cells, indexed [x, y].
class CellArray {
 public:
  CellArray(int width, int height)
      : m_width(width), m_height(height), m_cells(static_cast<size_t>(width) * height) {}
  // GetLength(0) is the width, GetLength(1) the height.
  int GetLength(int dimension) const { return dimension == 0 ? m_width : m_height; }
  // Throws base::IndexOutOfRange outside the array.
  const base::Ptr<Cell>& at(int x, int y) const;
  base::Ptr<Cell>& at(int x, int y);

 private:
  int m_width;
  int m_height;
  std::vector<base::Ptr<Cell>> m_cells;
};

class Grid : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Grid, engine::MonoBehaviour, m_iWidth, m_iHeight, m_fRadius,
                       m_bRecordingPlayerPath, m_bDebugDraw)

  using CellPredicate = std::function<bool(const base::Ptr<Cell>&)>;
  using Segment = std::pair<engine::Vector3, engine::Vector3>;

  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  float m_fRadius = 0.0f;
  bool m_bRecordingPlayerPath = false;
  bool m_bDebugDraw = false;
  base::Ptr<CellArray> m_arCells;
  std::array<engine::Vector3, 12> m_vDebugHexLines{};
  bool m_bDebuHexLinesInited = false;
  base::Ptr<OVYAstar::GridMap> m_staticNavMap;
  base::Ptr<OVYAstar::GridMap> m_dymanicNavMap;

  // Empty until the grid has loaded or generated.
  const base::Ptr<CellArray>& Cells() const { return m_arCells; }
  const base::Ptr<OVYAstar::GridMap>& StaticNavMap() const { return m_staticNavMap; }
  const base::Ptr<OVYAstar::GridMap>& DynamicNavMap() const { return m_dymanicNavMap; }

  // The level file: the read-only data folder, "/", the active scene's name, ".xml".
  std::string FilePath() const;
  // Reads the level file and builds the grid from it. A missing file or a bad document throws
  // a base::Failure naming the file and the reason, and leaves the grid without cells and maps.
  GridXml Load();
  // Builds cells and two new maps from a document (checked as Load checks it).
  void FromGridXml(const GridXml& xml);
  GridXml ToGridXml() const;
  // Writes the level file through a temporary file renamed over the old one, so a cut write
  // leaves the old file whole; makes the folder when it is missing. Throws base::Failure, and
  // base::InvalidOperation for a grid without cells (whose file could not be loaded).
  void Save() const;

  // The cell holding a world point, or none.
  base::Ptr<Cell> GetCell(const engine::Vector3& point) const;
  static std::vector<CellId> GetNeighboringCellsIndex(int x, int y, int width, int height);
  std::vector<base::Ptr<Cell>> GetNeighboringCells(int x, int y,
                                                   const CellPredicate& isValidCell = {}) const;
  // The neighbour of (x, y) closest to the point in three dimensions among those that pass the
  // predicate; the first in neighbour order wins a tie; none when none qualifies.
  base::Ptr<Cell> GetNearNeighboringCell(const engine::Vector3& point, int x, int y,
                                         const CellPredicate& isValidCell = {}) const;
  base::Ptr<Cell> GetDirectedNeighboringCell(const base::Ptr<Cell>& source,
                                             const engine::Vector3& dir) const;
  bool IsNeighboring(const base::Ptr<Cell>& first, const base::Ptr<Cell>& second) const;

  // Editor operations.
  // A fresh grid of the component's own width, height and radius, every cell free at height 0,
  // then CreateHole for each direct child of the grid's object.
  void Generate();
  // Marks the cells under the node's collider (and, recursively, its children's) NOT_PASS.
  void CreateHole(engine::Transform& node);
  // Sets each cell's height from a ray cast straight down onto the scene.
  void RecalcHeight();
  // The outline segments of every cell that is not NOT_PASS (hexagons of radius 0.95 x R), in
  // cell order [x, y], six per cell; empty without cells.
  std::vector<Segment> DebugOutline();

 protected:
  void Start() override;
  // While m_bDebugDraw is set: the outline as green debug lines, every frame.
  void Update() override;

 private:
  void Build(const GridXml& xml);
  void InitDebugHexLines();
  void Clear();
};

}  // namespace Hex
