/*
 * Edits the tile grid and the scenery list, and spreads brush changes from tile to tile. A world
 * point is turned into a tile index by TileIndex; inserting or turning a tile ends in
 * OnUpdateTile, which lets the brushes around it refit. ReplaceCell builds a copy and hands it to
 * InsertTile, so storing and updating stay in one place. Scenery is kept apart in m_arEnv and
 * found by its distance to a point, and editing it touches no brush.
 */
#include "world/Map.h"

#include <cmath>
#include <cstdint>

#include "base/Failure.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Renderer.h"

namespace {

// What OnUpdateTile asks, in order: the eight neighbours, then the tile itself.
constexpr int kAsked[9][2] = {{-1, -1}, {-1, 0}, {0, -1}, {1, 1}, {1, 0},
                              {0, 1},   {-1, 1}, {1, -1}, {0, 0}};

// The integer part of a coordinate over the cell size, when it is finite and an int.
bool TileCoordinate(float value, float cellSize, int& out) {
  const float q = value / cellSize;
  // Checked before the cast, since converting a float outside the int range is undefined. The
  // upper bound is exclusive because 2147483648 is one above the largest int, while the lower
  // bound itself still fits.
  if (!std::isfinite(q) || q < -2147483648.0f || q >= 2147483648.0f) return false;
  out = static_cast<int>(q);
  return true;
}

bool InRange(int64_t v, int size) {
  return v >= 0 && v < size;
}

}  // namespace

engine::Ref<engine::GameObject> Map::GetTile(int x, int y) const {
  if (!InGrid(x, y)) return {};
  // Rows follow one another: with width 20, tile (3, 2) is entry 3 + 2 * 20 = 43.
  const auto index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
  if (index >= m_arCells.size()) return {};
  return m_arCells[index];
}

bool Map::TileIndex(const engine::Vector3& point, int& x, int& y) const {
  int tx = 0, ty = 0;
  if (!TileCoordinate(point.x, cellSize, tx) || !TileCoordinate(point.z, cellSize, ty))
    return false;
  x = tx;
  y = ty;
  return true;
}

engine::Vector3 Map::CellCentre(int x, int y) const {
  // With cells of side 10, tile (2, 0) is centred at (25, 0, 5).
  const float half = cellSize / 2.0f;
  const float cx = cellSize * static_cast<float>(x) + half;
  const float cz = cellSize * static_cast<float>(y) + half;
  return engine::Vector3(cx, 0.0f, cz);
}

// The caller must have checked (x, y) against the grid, as the index is used unchecked. The list
// only grows here, so entries beyond width * height are kept.
void Map::SetTile(int x, int y, const engine::Ref<engine::GameObject>& tile) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (m_arCells.size() < count) m_arCells.resize(count);
  m_arCells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)] = tile;
}

engine::Ref<engine::GameObject> Map::Place(const engine::Ref<engine::Template>& tile) const {
  if (!tile) throw base::ArgumentError("The template to place is empty");
  engine::Ref<engine::GameObject> copy = engine::Instantiate(tile);
  // GetTileBrush matches tiles by object name, so the copy has to carry the template's exact name.
  copy->SetName(tile->name());
  return copy;
}

void Map::Start() {
  for (const engine::Ref<engine::GameObject>& cell : m_arCells) {
    if (!cell) continue;
    bool shown = false;
    for (const auto& renderer : cell->GetComponentsInChildren<engine::MeshRenderer>())
      if (renderer->enabled()) shown = true;
    // A tile with nothing visible but with a collider stays, since things can still hit it.
    if (!shown && !cell->GetComponentInChildren<engine::Collider>()) engine::Destroy(cell);
  }
}

void Map::InsertTile(int x, int y, const engine::Ref<engine::GameObject>& tile) {
  if (!InGrid(x, y)) return;
  engine::Transform& t = tile->transform();
  // The parent comes first, because the local position set next counts from the map's node.
  t.SetParent(&transform(), false);
  t.SetLocalPosition(CellCentre(x, y));
  if (tile->GetComponent<World::TileBrush>()) t.SetLocalRotation(engine::Quaternion::identity());
  // Stored before the update, since the brushes are looked up through the grid. The object that
  // was in the cell is not destroyed here; ReplaceCell does that itself.
  SetTile(x, y, tile);
  OnUpdateTile(x, y);
}

void Map::ReplaceCell(int x, int y, const engine::Ref<engine::Template>& tile) {
  if (!InGrid(x, y)) return;
  // Place checks this too, but by then the old tile would already be destroyed.
  if (!tile) throw base::ArgumentError("The template to place is empty");
  engine::Quaternion rotation = engine::Quaternion::identity();
  if (engine::Ref<engine::GameObject> old = GetTile(x, y)) {
    // Read before the old object goes. InsertTile resets it again for a tile with a brush.
    rotation = old->transform().localRotation();
    engine::DestroyImmediate(old);
  }
  // The copy is built by the template's own builder, so a variant index the template sets is
  // the copy's already.
  engine::Ref<engine::GameObject> copy = Place(tile);
  copy->transform().SetLocalRotation(rotation);
  InsertTile(x, y, copy);
}

void Map::ReplaceCell(const engine::Vector3& point, const engine::Ref<engine::Template>& tile) {
  int x = 0, y = 0;
  if (!TileIndex(point, x, y)) return;
  ReplaceCell(x, y, tile);
}

void Map::RotateCell(const engine::Vector3& point) {
  int x = 0, y = 0;
  // TileIndex also succeeds for points beside the map, hence the separate grid check.
  if (!TileIndex(point, x, y) || !InGrid(x, y)) return;
  if (engine::Ref<engine::GameObject> tile = GetTile(x, y))
    tile->transform().Rotate(engine::Vector3(0.0f, 90.0f, 0.0f));
  OnUpdateTile(x, y);
}

void Map::RotateCell(int x, int y, const engine::Quaternion& rotation) {
  if (!InGrid(x, y)) return;
  if (engine::Ref<engine::GameObject> tile = GetTile(x, y))
    tile->transform().SetLocalRotation(rotation);
  OnUpdateTile(x, y);
}

void Map::OnUpdateTile(int x, int y) {
  // The tiles whose requests are still running, innermost last, each with the index of its next
  // request: the same visits, in the same order, as each change asking again at once would make.
  struct Open {
    int x, y;
    int next;
  };
  std::vector<Open> open{{x, y, 0}};
  while (!open.empty()) {
    // `top` points into the vector, and the push at the end of the loop can move its storage. Its
    // counter is therefore advanced and its neighbour worked out before the push, and `top` is not
    // used after it.
    Open& top = open.back();
    if (top.next == 9) {
      open.pop_back();
      continue;
    }
    // Computed in 64 bits, so that a step of 1 from the largest or smallest int cannot overflow
    // before the range check.
    const int64_t nx = int64_t{top.x} + kAsked[top.next][0];
    const int64_t ny = int64_t{top.y} + kAsked[top.next][1];
    ++top.next;
    if (!InRange(nx, width) || !InRange(ny, height)) continue;
    const int tx = static_cast<int>(nx), ty = static_cast<int>(ny);
    // A changed tile goes on top and is finished first. If (5, 5) is open and its first request
    // changes (4, 4), all nine requests of (4, 4) run before (5, 5) goes on to (4, 5). The walk
    // ends only if UpdateTile returns false once a brush has settled.
    if (UpdateBrush(tx, ty)) open.push_back({tx, ty, 0});
  }
}

void Map::RequestUpdate(int x, int y) {
  if (UpdateBrush(x, y)) OnUpdateTile(x, y);
}

bool Map::UpdateBrush(int x, int y) {
  engine::Ref<engine::GameObject> tile = GetTile(x, y);
  // A cell without a tile or without a brush counts as unchanged, which stops the ripple there.
  if (!tile) return false;
  engine::Ref<World::TileBrush> brush = tile->GetComponent<World::TileBrush>();
  if (!brush) return false;
  return brush->UpdateTile(x, y, *this);
}

engine::Ref<World::TileBrush> Map::GetTileBrush(int x, int y, const std::string& name) const {
  if (!InGrid(x, y)) return {};
  engine::Ref<engine::GameObject> tile = GetTile(x, y);
  if (!tile) {
    const int64_t index = int64_t{x} + int64_t{y} * width;
    engine::Debug::LogError("Found NULL cell (" + std::to_string(x) + "," + std::to_string(y) +
                            ") - index:" + std::to_string(index));
    return {};
  }
  engine::Ref<World::TileBrush> brush = tile->GetComponent<World::TileBrush>();
  if (!brush) return {};
  if (tile->name() == name) return brush;
  for (const std::string& kind : brush->Neighbors)
    if (kind == name) return brush;
  return {};
}

std::vector<engine::Ref<engine::GameObject>> Map::GetEnvObjects(const engine::Vector3& point,
                                                                float radius) const {
  std::vector<engine::Ref<engine::GameObject>> near;
  for (const engine::Ref<engine::GameObject>& env : m_arEnv)
    if (env && engine::Vector3::Distance(env->transform().position(), point) < radius)
      near.push_back(env);
  return near;
}

engine::Ref<engine::GameObject> Map::AddEnvObj(const engine::Vector3& point,
                                               const engine::Ref<engine::Template>& tile,
                                               const engine::Quaternion& rotation,
                                               bool bWhithDelete) {
  if (!tile) throw base::ArgumentError("The template to place is empty");
  if (bWhithDelete) {
    for (auto it = m_arEnv.begin(); it != m_arEnv.end(); ++it) {
      if (*it && engine::Vector3::Distance((*it)->transform().position(), point) < 1.0f) {
        engine::DestroyImmediate(*it);
        // Erasing invalidates the iterator, so the loop has to end here; at most one object is
        // replaced.
        m_arEnv.erase(it);
        break;
      }
    }
  }
  engine::Ref<engine::GameObject> copy =
      engine::Instantiate(tile, point, rotation, engine::Ref<engine::Transform>(transform()));
  copy->SetName(tile->name());
  m_arEnv.push_back(copy);
  return copy;
}

void Map::RemoveEnvObj(const engine::Vector3& point, const engine::Ref<engine::Template>&,
                       float fBrushSize) {
  // The survivors are gathered in a new list, so nothing is erased while the old one is walked.
  // Empty entries are carried over.
  std::vector<engine::Ref<engine::GameObject>> kept;
  for (const engine::Ref<engine::GameObject>& env : m_arEnv) {
    if (env && engine::Vector3::Distance(env->transform().position(), point) < fBrushSize)
      engine::DestroyImmediate(env);
    else
      kept.push_back(env);
  }
  m_arEnv = std::move(kept);
}

void Map::RotateEnvObj(const engine::Vector3& point, const engine::Ref<engine::Template>&) {
  for (const engine::Ref<engine::GameObject>& env : m_arEnv)
    if (env && engine::Vector3::Distance(env->transform().position(), point) < 1.0f)
      env->transform().Rotate(engine::Vector3(0.0f, 90.0f, 0.0f));
}

void Map::EnableEnv(bool enable) {
  for (const engine::Ref<engine::GameObject>& env : m_arEnv)
    if (env) env->SetActive(enable);
}

void Map::FillEnv(float fill) {
  for (const engine::Ref<engine::GameObject>& env : m_arEnv) {
    if (!env) continue;
    // Each object gets its own draw: with `fill` 0.3 a draw of 0.5 hides it and one of 0.2 shows
    // it, even if an earlier call had hidden it.
    const float draw = engine::Random::value();
    env->SetActive(!(fill < draw));
  }
}
