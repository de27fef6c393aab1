/*
 * Wraps the native path library's C calls: GridMap ties a native map's life to an object, and
 * NativeAStar searches a map by its id. The GridMap that gave the id must still exist during the
 * search.
 */
#include "world/OVYAstar.h"

#include <string>

#include "base/Failure.h"

namespace OVYAstar {

GridMap::GridMap(int32_t width, int32_t height) : m_iId(OVYAstarCreateGridMap(width, height)) {
  // Id 0 means that no map was made; after the throw the destructor does not run, so nothing is
  // deleted.
  if (m_iId == 0) {
    throw base::ArgumentError("A grid map of " + std::to_string(width) + " x " +
                              std::to_string(height) + " cells cannot be made");
  }
}

GridMap::~GridMap() {
  OVYAstarDeleteGridMap(m_iId);
}

void GridMap::SetState(int32_t x, int32_t y, bool bFree) {
  SNodeIndex node{x, y};
  OVYAstarSetCellState(m_iId, &node, bFree ? 1 : 0);
}

bool GridMap::IsFree(int32_t x, int32_t y) const {
  SNodeIndex node{x, y};
  return OVYAstarGetCellState(m_iId, &node) == 1;
}

std::optional<std::vector<NativeAStar::SNodeIndex>> NativeAStar::FindPath(
    const SNodeIndex& startIndex, const SNodeIndex& endIndex, int32_t grid) {
  int32_t count = 0;
  intptr_t path = 0;
  SNodeIndex start = startIndex;
  SNodeIndex end = endIndex;
  if (OVYAstarFindPath(&count, &path, &start, &end, grid, OVYASTAR_METHOD_HEX) != 0) {
    return std::nullopt;
  }
  // The nodes are copied into our own buffer of `count` entries before the native path is cleared.
  std::vector<SNodeIndex> nodes(static_cast<size_t>(count), SNodeIndex{0, 0});
  SNodeIndex* buffer = nodes.data();
  OVYAstarGetPath(path, &buffer);
  OVYAstarClearPath(path);
  return nodes;
}

}  // namespace OVYAstar
