/*
 * Keeps scenery objects in a grid of cells and, on a timer, switches whole cells by their distance
 * from the local player's cell. m_arAllDestructible owns the cells, while the two active lists
 * hold plain pointers to them, so a cell must live as long as the grid. Objects enter through Add
 * and leave through Remove, which may empty a cell but never deletes or unlists it.
 */
#include "world/DestructibleEnvPoolObj.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/Format.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "game/Game.h"
#include "game/IGameRules.h"
#include "game/Player.h"
#include "world/DestructibleEnv.h"

namespace {

bool InGrid(int32_t index) {
  return index >= 0 && index < DestructibleEnvPoolObj::kCellCount;
}

bool Near(int32_t a, int32_t b) {
  // Widened to 64 bits so that the difference of two far-apart indices cannot overflow. The limit
  // itself is not near: around cell 20, cells 13 to 27 are.
  const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  return (d < 0 ? -d : d) < DestructibleEnvPoolObj::iCameraSize;
}

}  // namespace

DestructibleEnvPoolObj::DestructibleEnvPoolObj()
    : m_arAllDestructible(static_cast<size_t>(kCellCount) * kCellCount) {}

DestructibleEnvPoolObj::~DestructibleEnvPoolObj() = default;

std::optional<int32_t> DestructibleEnvPoolObj::CellIndex(float coordinate) {
  // The conversion of a float outside the int range is undefined: such a coordinate has no cell.
  if (!std::isfinite(coordinate)) return std::nullopt;
  const float truncated = std::trunc(coordinate);
  // The limits are -2^31 and 2^31, both exact as floats. The upper one is excluded because the
  // largest int32_t is one less.
  if (truncated < -2147483648.0f || truncated >= 2147483648.0f) return std::nullopt;
  // 57.9 gives 57 and then cell 5. Rounding toward zero also puts -3.2 in cell 0, so coordinates
  // down to just above -10 share that cell with 0 to 10.
  return static_cast<int32_t>(truncated) / iCellSize;
}

bool DestructibleEnvPoolObj::Add(LevelObjects::DestructibleEnv& env) {
  const engine::Vector3 pos = env.transform().position();
  const std::optional<int32_t> x = CellIndex(pos.x);
  const std::optional<int32_t> y = CellIndex(pos.z);
  if (!x || !y || !InGrid(*x) || !InGrid(*y)) {
    engine::Debug::LogWarning(
        "Destructible object outside the scenery grid: " + env.gameObject().name() + " at (" +
        base::ToText(pos.x) + ", " + base::ToText(pos.z) + ")");
    return false;
  }
  // Cells lie one x index after another: x 5 and y 7 give slot 507.
  std::unique_ptr<Cell>& slot =
      m_arAllDestructible[static_cast<size_t>(*x) * kCellCount + static_cast<size_t>(*y)];
  if (!slot) {
    slot = std::make_unique<Cell>();
    slot->x = *x;
    slot->y = *y;
  }
  // The flag keeps a cell from being listed twice. It is not cleared when the cell empties.
  if (!slot->m_bIsActive) {
    m_arActiveCells.push_back(slot.get());
    slot->m_bIsActive = true;
  }
  slot->m_arObjects.push_back(engine::Ref<LevelObjects::DestructibleEnv>(&env));
  // Remove relies on this record, as a walking object may since have moved into the area of
  // another cell.
  env.SetCellPos(*x, *y);
  return true;
}

void DestructibleEnvPoolObj::Remove(LevelObjects::DestructibleEnv& env) {
  // An object that was never registered still records cell 0, 0; no entry there has its address,
  // so no other live object is lost.
  const Cell* found = FindCell(env.CellPosX(), env.CellPosY());
  if (!found) return;
  Cell& cell = const_cast<Cell&>(*found);
  // The object may be going already, so it is matched by address; dead entries go with it.
  std::erase_if(cell.m_arObjects, [&env](const engine::Ref<LevelObjects::DestructibleEnv>& obj) {
    return obj.rawTarget() == &env || !obj;
  });
}

void DestructibleEnvPoolObj::UpdateCells() {
  if (!Core::Game::Exists()) return;
  engine::Ref<Core::Game> game = Core::Game::Instance();
  if (!game->Rules) return;
  engine::Ref<LevelObjects::Player> player = game->Rules->LocalPlayer;
  if (!player) return;
  const engine::Vector3 pos = player->transform().position();
  const std::optional<int32_t> px = CellIndex(pos.x);
  const std::optional<int32_t> pz = CellIndex(pos.z);
  // The player's index need not lie inside the grid: at x index -3, cells 0 to 4 still count as
  // near on that axis.
  if (!px || !pz) return;

  // Only cells lit by the last refresh can need switching off, so this runs before the list is
  // cleared and rebuilt.
  for (Cell* cell : m_arCurrFrameActiveCells)
    if (!Near(cell->x, *px) || !Near(cell->y, *pz)) EnabledCell(*cell, false);
  m_arCurrFrameActiveCells.clear();
  for (Cell* cell : m_arActiveCells) {
    if (Near(cell->x, *px) && Near(cell->y, *pz)) {
      // Repeated for cells that are already on, so that an object added since the last refresh,
      // which switched itself off in Start, comes on too.
      EnabledCell(*cell, true);
      m_arCurrFrameActiveCells.push_back(cell);
    }
  }
}

void DestructibleEnvPoolObj::EnabledCell(Cell& cell, bool bEnable) {
  // By index: switching an object on or off may change nothing of the list, but a callback
  // could destroy an object, which takes it out at the end of the frame.
  for (size_t i = 0; i < cell.m_arObjects.size(); ++i) {
    // A copy of the reference, so it does not depend on the list's storage if a callback changes
    // the list.
    engine::Ref<LevelObjects::DestructibleEnv> obj = cell.m_arObjects[i];
    if (obj) obj->gameObject().SetActive(bEnable);
  }
}

const DestructibleEnvPoolObj::Cell* DestructibleEnvPoolObj::FindCell(int32_t x, int32_t y) const {
  if (!InGrid(x) || !InGrid(y)) return nullptr;
  return m_arAllDestructible[static_cast<size_t>(x) * kCellCount + static_cast<size_t>(y)].get();
}

void DestructibleEnvPoolObj::Start() {
  StartCoroutine(RefreshLoop());
}

engine::Routine DestructibleEnvPoolObj::RefreshLoop() {
  while (true) {
    co_await engine::WaitForSeconds(kRefreshInterval);
    UpdateCells();
  }
}
