#pragma once
// The culling grid of a battle map's destructible scenery: every scenery object registers in the
// cell of its position (cells of 10 x 10 units, 100 x 100 of them from the origin), and every
// 0.1 s the grid switches on the objects of the cells near the local player's cell (both index
// distances below 8) and switches off those of the cells that are no longer near. The battle
// context makes the grid from its template on first use and destroys it when the match is left.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

namespace LevelObjects {
class DestructibleEnv;
}

class DestructibleEnvPoolObj : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(DestructibleEnvPoolObj, engine::MonoBehaviour)

  // Cell size in world units and the half-width of the square of cells kept on.
  static constexpr int32_t iCellSize = 10;
  static constexpr int32_t iCameraSize = 8;
  // Cells along each axis.
  static constexpr int32_t kCellCount = 100;
  // Seconds between refreshes (and before the first).
  static constexpr float kRefreshInterval = 0.1f;

  struct Cell {
    int32_t x = 0;  // x index
    int32_t y = 0;  // z index
    std::vector<engine::Ref<LevelObjects::DestructibleEnv>> m_arObjects;
    // The cell is in the list of occupied cells.
    bool m_bIsActive = false;
  };

  DestructibleEnvPoolObj();
  ~DestructibleEnvPoolObj() override;

  // The cell index of a world coordinate: truncated toward zero, then divided by the cell size
  // toward zero. None for a coordinate that is not finite or lies beyond the integer range;
  // the index may lie outside the grid.
  static std::optional<int32_t> CellIndex(float coordinate);

  // Registers the object in the cell of its position and stores the cell in it. A position
  // whose cell lies outside the grid (or has no index) is not registered: a warning names the
  // object and the result is false.
  bool Add(LevelObjects::DestructibleEnv& env);
  // Takes the object out of the cell it recorded; finding nothing changes nothing.
  void Remove(LevelObjects::DestructibleEnv& env);
  // One refresh; nothing without a registered rule view or its local player.
  void UpdateCells();
  // Switches every object of the cell on or off.
  void EnabledCell(Cell& cell, bool bEnable);

  // The cell of those indices, null when it was never used or lies outside the grid.
  const Cell* FindCell(int32_t x, int32_t y) const;
  // Every cell that ever received an object, in order of first use.
  const std::vector<Cell*>& ActiveCells() const { return m_arActiveCells; }
  // The cells the last refresh switched on.
  const std::vector<Cell*>& CurrFrameActiveCells() const { return m_arCurrFrameActiveCells; }

 protected:
  void Start() override;

 private:
  engine::Routine RefreshLoop();

  std::vector<std::unique_ptr<Cell>> m_arAllDestructible;
  std::vector<Cell*> m_arActiveCells;
  std::vector<Cell*> m_arCurrFrameActiveCells;
};
