#pragma once
// The tile map of an arena: width x height square tiles of side `cellSize` on a grid under the
// map's node, tile (x, y) centred at (cellSize x + cellSize / 2, 0, cellSize y + cellSize / 2),
// and a list of free-standing scenery objects. The editing operations (place, replace, turn and
// remove tiles and scenery) are what a map editing tool or a content builder calls; a change of
// a tile asks its eight neighbours and itself to update their auto-tiling brushes, and every
// brush that changes asks its own neighbours in turn. In the game only the start-up clean-up and
// the grid's size are used.

#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Template.h"
#include "engine/Vector3.h"
#include "world/MapAsset.h"
#include "world/TileBrush.h"

class Map : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Map, engine::MonoBehaviour, width, height, m_name)

  // The side of a tile.
  const float cellSize = 10.0f;
  int width = 0;   // tiles along x
  int height = 0;  // tiles along z
  engine::Ref<MapAsset> asset;
  // Tile (x, y) at index x + y * width; entries may be empty. Entries past the end of the list
  // count as empty; placing a tile grows the list to width * height entries.
  std::vector<engine::Ref<engine::GameObject>> m_arCells;
  std::vector<engine::Ref<engine::GameObject>> m_arEnv;
  engine::Ref<engine::Material> m_sharedMaterial;
  std::string m_name;

  bool UndoEnable() const { return false; }

  // The tile object at (x, y): empty outside the grid or where there is none.
  engine::Ref<engine::GameObject> GetTile(int x, int y) const;
  // The tile holding a point: the integer parts (toward zero) of its x and z over cellSize.
  // False when either is not finite or beyond the integer range; the tile may lie outside the
  // grid.
  bool TileIndex(const engine::Vector3& point, int& x, int& y) const;

  // Outside the grid nothing happens. Places the tile at its cell's centre under the map's
  // node (a tile with a brush loses its rotation), stores it as tile (x, y) and updates it and
  // its neighbours.
  void InsertTile(int x, int y, const engine::Ref<engine::GameObject>& tile);
  // Outside the grid nothing happens. Replaces tile (x, y), destroyed at once, by a copy of the
  // template named as the template, with the old tile's rotation (none without an old tile), and
  // inserts it. The copy carries the template's variant index. Throws base::ArgumentError for an
  // empty template, before anything changes.
  void ReplaceCell(int x, int y, const engine::Ref<engine::Template>& tile);
  void ReplaceCell(const engine::Vector3& point, const engine::Ref<engine::Template>& tile);
  // Inside the grid: turns the tile (when there is one) by 90 degrees about the vertical axis
  // and updates it and its neighbours.
  void RotateCell(const engine::Vector3& point);
  // Inside the grid: gives the tile (when there is one) that local rotation and updates it and
  // its neighbours.
  void RotateCell(int x, int y, const engine::Quaternion& rotation);

  // Asks (x-1, y-1), (x-1, y), (x, y-1), (x+1, y+1), (x+1, y), (x, y+1), (x-1, y+1), (x+1, y-1)
  // and last (x, y) to update; a tile whose brush changed asks its own neighbours at once, the
  // same way, before the next one is asked, until no brush changes. The walk keeps its own list
  // of open tiles, so a ripple across a large map cannot exhaust the call stack.
  void OnUpdateTile(int x, int y);
  // Outside the grid or without a tile nothing happens; when the tile's brush changes, the
  // tile asks its neighbours and itself again (OnUpdateTile).
  void RequestUpdate(int x, int y);

  // The brush of tile (x, y) when the tile is named `name` or its brush lists `name` among its
  // Neighbors; none outside the grid, for a tile without a brush or of another kind. An empty
  // tile inside the grid is logged as an error ("Found NULL cell (x,y) - index:i").
  engine::Ref<World::TileBrush> GetTileBrush(int x, int y, const std::string& name) const;

  // The scenery objects closer than `radius` to the point.
  std::vector<engine::Ref<engine::GameObject>> GetEnvObjects(const engine::Vector3& point,
                                                             float radius) const;
  // With `bWhithDelete`, first destroys the first scenery object closer than 1 to the point.
  // Then places a copy of the template, named as the template, at the point with the rotation,
  // under the map's node, and lists it.
  engine::Ref<engine::GameObject> AddEnvObj(const engine::Vector3& point,
                                            const engine::Ref<engine::Template>& tile,
                                            const engine::Quaternion& rotation, bool bWhithDelete);
  // Destroys every scenery object closer than `fBrushSize` to the point.
  void RemoveEnvObj(const engine::Vector3& point, const engine::Ref<engine::Template>& tile,
                    float fBrushSize);
  // Turns every scenery object closer than 1 to the point by 90 degrees about the vertical axis.
  void RotateEnvObj(const engine::Vector3& point, const engine::Ref<engine::Template>& tile);
  // Shows or hides all scenery.
  void EnableEnv(bool enable);
  // Keeps about the share `fill` (0 to 1) of the scenery shown: each object is hidden when a
  // uniform draw in [0, 1] (engine::Random) is above `fill`.
  void FillEnv(float fill);

 protected:
  // Destroys every tile object that has neither an enabled mesh renderer nor a collider on
  // itself or below it.
  void Start() override;

 private:
  bool InGrid(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
  engine::Vector3 CellCentre(int x, int y) const;
  // Updates the brush of tile (x, y), when there is a tile with a brush; true when it changed.
  bool UpdateBrush(int x, int y);
  void SetTile(int x, int y, const engine::Ref<engine::GameObject>& tile);
  engine::Ref<engine::GameObject> Place(const engine::Ref<engine::Template>& tile) const;
};
