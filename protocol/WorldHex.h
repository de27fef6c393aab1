#pragma once
// The shared hexagonal cell grid and its XML file form. Cells are indexed [column, row]; odd
// columns are shifted by half a row along z. The battle server's grid; the client has its own.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/Mathv.h"
#include "protocol/SharedTypes.h"

namespace World {

BASE_ENUM(ECellType, int32_t, FREE = 0, NOT_PASS = 1)

}  // namespace World

namespace World::Hex {

// One cell of the file: its type and its height.
struct CellSerializeWrapper {
  int32_t t = 0;
  float h = 0;
  BASE_MEMBERS(CellSerializeWrapper, t, h)
};

// The file form of a grid; cells row by row (column c of row r at r * width + c).
struct GridSerializeWrapper {
  int32_t width = 0;
  int32_t height = 0;
  float radius = 0;
  MMO::Common::NetList<base::Ptr<CellSerializeWrapper>> cells;
  BASE_MEMBERS(GridSerializeWrapper, width, height, radius, cells)
};

class ICell {
 public:
  virtual ~ICell() = default;
  virtual const Mathv::Vec3& Center() const = 0;
  virtual const Mathv::Vec3& WorldPos() const = 0;
  virtual const MMO::Common::Vector& Index() const = 0;
  virtual ECellType Type() const = 0;
  virtual bool IsInside(const Mathv::Vec3& point) const = 0;
};

class Cell : public ICell {
 public:
  float m_fHorizontal = 0;
  float m_fVertival = 0;

  Cell(const Mathv::Vec3& vPos, float fH, float fV, int32_t x, int32_t y, ECellType type);

  // The centre relative to the grid, with the cell's height as y.
  const Mathv::Vec3& Center() const override { return m_center; }
  void SetCenter(const Mathv::Vec3& v) { m_center = v; }
  // Set by the grid's user; nothing here sets it.
  const Mathv::Vec3& WorldPos() const override { return m_worldPos; }
  void SetWorldPos(const Mathv::Vec3& v) { m_worldPos = v; }
  // X = column, Y = 0, Z = row.
  const MMO::Common::Vector& Index() const override { return m_index; }
  void SetIndex(const MMO::Common::Vector& v) { m_index = v; }
  ECellType Type() const override { return m_type; }
  void SetType(ECellType type) { m_type = type; }

  // Measured from WorldPos on the ground plane: false when the point lies farther than 2V along
  // z, else true when 2V*H - p*V - q*H >= 0 (p, q the distances along x and z).
  bool IsInside(const Mathv::Vec3& point) const override;
  base::Ptr<CellSerializeWrapper> ToSerialize() const;

 private:
  Mathv::Vec3 m_center;
  Mathv::Vec3 m_worldPos;
  MMO::Common::Vector m_index;
  ECellType m_type = ECellType::FREE;
};

using CellGrid = std::vector<std::vector<base::Ptr<Cell>>>;  // [column][row]
using CellFilter = std::function<bool(const base::Ptr<Cell>&)>;

class IGrid {
 public:
  virtual ~IGrid() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual float CellSize() const = 0;
  virtual const Mathv::Vec3& Pos() const = 0;
  virtual const CellGrid& Cells() const = 0;
  virtual bool Save(const std::string& file) const = 0;
  virtual bool Load(const std::string& file) = 0;
  virtual base::Ptr<Cell> GetCell(const Mathv::Vec3& point) const = 0;
  virtual bool IsNeighboring(const Cell& first, const Cell& second) const = 0;
};

class Grid : public IGrid {
 public:
  // sqrt(3) / 2: the half height of a hexagon of radius 1.
  static constexpr float kHalfHeight = 0.8660253f;
  // The best distance GetNearNeighboringCell starts from.
  static constexpr float kFarDistance = 9999999.0f;

  Grid() = default;

  int32_t Width() const override { return m_width; }
  void SetWidth(int32_t v) { m_width = v; }
  int32_t Height() const override { return m_height; }
  void SetHeight(int32_t v) { m_height = v; }
  // The hexagon's radius.
  float CellSize() const override { return m_cellSize; }
  void SetCellSize(float v) { m_cellSize = v; }
  // The grid's origin; set by the grid's user.
  const Mathv::Vec3& Pos() const override { return m_pos; }
  void SetPos(const Mathv::Vec3& v) { m_pos = v; }
  const CellGrid& Cells() const override { return m_arCells; }

  // Writes ToSerialize() as XML; a file that cannot be written throws base::InvalidOperation.
  bool Save(const std::string& file) const override;
  // Reads a file written by Save and applies it; a file that cannot be read or does not hold a
  // grid throws (base::InvalidOperation, base::FormatError).
  bool Load(const std::string& file) override;
  // The cell that contains the point (the cell of its column and row, else the first of that
  // cell's neighbours that contains it), or none.
  base::Ptr<Cell> GetCell(const Mathv::Vec3& point) const override;
  // True when `second` is the very cell object of one of the neighbours of `first`.
  bool IsNeighboring(const Cell& first, const Cell& second) const override;

  // The indices (column, 0, row) of the neighbours of cell (x, y) inside width x height.
  static std::vector<MMO::Common::Vector> GetNeighboringCellsIndex(int32_t x, int32_t y,
                                                                   int32_t width, int32_t height);
  std::vector<base::Ptr<Cell>> GetNeighboringCells(int32_t x, int32_t y,
                                                   const CellFilter& isValidCell) const;
  // The neighbour of (x, y) that passes the filter and whose Pos + Center is nearest to the
  // point (a later one wins only when strictly nearer), or none.
  base::Ptr<Cell> GetNearNeighboringCell(const Mathv::Vec3& point, int32_t x, int32_t y,
                                         const CellFilter& isValidCell) const;
  base::Ptr<Cell> GetDirectedNeighboringCell(const Cell& source,
                                             const Mathv::Vec3& direction) const;

  base::Ptr<GridSerializeWrapper> ToSerialize() const;
  // Takes the size, the radius and every cell from the wrapper. A negative size or fewer cells
  // than width x height throw base::ArgumentError.
  void FromSerialize(const GridSerializeWrapper& wrapper);

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  float m_cellSize = 0;
  Mathv::Vec3 m_pos;
  CellGrid m_arCells;
};

// The XML text of a grid file and back; ParseGridXml throws base::FormatError for a text that
// does not hold a grid.
std::string GridToXml(const GridSerializeWrapper& wrapper);
base::Ptr<GridSerializeWrapper> ParseGridXml(std::string_view text);

}  // namespace World::Hex
