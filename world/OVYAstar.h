#pragma once
// The game's side of the native A* library (platform/astar): a handle that owns one native grid
// map, and the three calls that run a search and fetch its way.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/astar/ovyastar.h"

namespace OVYAstar {

// One native map, made with its size and deleted with the handle.
class GridMap {
 public:
  // Throws base::ArgumentError when the library refuses the size.
  GridMap(int32_t width, int32_t height);
  ~GridMap();
  GridMap(const GridMap&) = delete;
  GridMap& operator=(const GridMap&) = delete;

  int32_t m_iId = 0;

  int32_t Id() const { return m_iId; }
  void SetState(int32_t x, int32_t y, bool bFree);
  bool IsFree(int32_t x, int32_t y) const;
};

class NativeAStar {
 public:
  using SNodeIndex = ::SNodeIndex;

  // The way from start to end on the map of that id, in walking order, or none.
  static std::optional<std::vector<SNodeIndex>> FindPath(const SNodeIndex& startIndex,
                                                         const SNodeIndex& endIndex, int32_t grid);
};

}  // namespace OVYAstar
