#include "platform/astar/ovyastar.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

static_assert(sizeof(SNodeIndex) == 8, "SNodeIndex is two 32-bit ints");
static_assert(std::is_standard_layout_v<SNodeIndex>);

namespace {

// Limits that keep a node's index, its estimate and its cost packed in one 64-bit heap key.
constexpr int32_t kMaxSide = 65535;
constexpr int64_t kMaxCells = int64_t{1} << 22;

struct Map {
  Map(int32_t w, int32_t h) : width(w), height(h), free(static_cast<size_t>(w) * h, 1) {}
  const int32_t width;
  const int32_t height;
  std::mutex lock;  // guards `free`; held only to read or write cells, never for a search
  std::vector<uint8_t> free;
};

// Maps by id. A search holds its map through a shared reference, so deleting the id while a
// search runs frees the map only when that search lets go of it.
struct MapRegistry {
  std::mutex lock;
  std::unordered_map<int32_t, std::shared_ptr<Map>> maps;
  int32_t lastId = 0;
};

MapRegistry& Maps() {
  static MapRegistry* registry = new MapRegistry();  // never destroyed: workers may outlive main
  return *registry;
}

std::shared_ptr<Map> FindMap(int32_t id) {
  MapRegistry& r = Maps();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.maps.find(id);
  return it == r.maps.end() ? nullptr : it->second;
}

// Found ways by handle.
struct PathRegistry {
  std::mutex lock;
  std::unordered_map<intptr_t, std::vector<SNodeIndex>> paths;
  intptr_t lastHandle = 0;
};

PathRegistry& Paths() {
  static PathRegistry* registry = new PathRegistry();
  return *registry;
}

bool Inside(const Map& m, const SNodeIndex& n) {
  return n.i >= 0 && n.i < m.width && n.j >= 0 && n.j < m.height;
}

// Hex distance between two cells: odd columns sit half a row up, so a cell's row in half-row
// units is 2j + (i & 1); a step to a side column changes it by one, a step in the column by two.
int32_t HexDistance(int32_t ai, int32_t aj, int32_t bi, int32_t bj) {
  int32_t dc = ai > bi ? ai - bi : bi - ai;
  int32_t ra = 2 * aj + (ai & 1);
  int32_t rb = 2 * bj + (bi & 1);
  int32_t dr = ra > rb ? ra - rb : rb - ra;
  return dr > dc ? dc + (dr - dc) / 2 : dc;
}

// Per-thread search state, kept between searches so that a search allocates nothing once the
// thread has searched a map of that size.
struct Scratch {
  std::vector<uint8_t> free;
  std::vector<uint32_t> opened;  // == generation: g and parent are valid
  std::vector<uint32_t> closed;  // == generation: expanded
  std::vector<int32_t> g;
  std::vector<int32_t> parent;
  std::vector<uint64_t> heap;
  uint32_t generation = 0;

  void Prepare(size_t cells) {
    if (opened.size() < cells) {
      opened.assign(cells, 0);
      closed.assign(cells, 0);
      g.resize(cells);
      parent.resize(cells);
      generation = 0;
    }
    if (free.size() < cells) free.resize(cells);
    if (++generation == 0) {
      std::fill(opened.begin(), opened.end(), 0);
      std::fill(closed.begin(), closed.end(), 0);
      generation = 1;
    }
    heap.clear();
  }
};

thread_local Scratch t_scratch;

// Heap key: lowest total first, then lowest estimate (closer to the end), then lowest index.
uint64_t Key(int32_t f, int32_t h, int32_t index) {
  return (static_cast<uint64_t>(f) << 40) | (static_cast<uint64_t>(h) << 22) |
         static_cast<uint64_t>(index);
}

// A* over the snapshot in `s.free`; fills `way` (start first) and returns true when found.
bool Search(Scratch& s, int32_t width, int32_t height, const SNodeIndex& start,
            const SNodeIndex& end, std::vector<SNodeIndex>& way) {
  const int32_t startIndex = start.j * width + start.i;
  const int32_t endIndex = end.j * width + end.i;
  const uint32_t gen = s.generation;
  s.opened[startIndex] = gen;
  s.g[startIndex] = 0;
  s.parent[startIndex] = -1;
  int32_t h0 = HexDistance(start.i, start.j, end.i, end.j);
  s.heap.push_back(Key(h0, h0, startIndex));
  const auto later = std::greater<uint64_t>();
  bool found = false;
  while (!s.heap.empty()) {
    std::pop_heap(s.heap.begin(), s.heap.end(), later);
    const uint64_t top = s.heap.back();
    s.heap.pop_back();
    const int32_t index = static_cast<int32_t>(top & ((uint64_t{1} << 22) - 1));
    if (s.closed[index] == gen) continue;  // a stale entry of a node already expanded
    s.closed[index] = gen;
    if (index == endIndex) {
      found = true;
      break;
    }
    const int32_t x = index % width;
    const int32_t y = index / width;
    const int32_t ng = s.g[index] + 1;
    // Side columns: rows y and y + 1 for odd columns, y - 1 and y for even ones.
    const int32_t sideRow = (x & 1) ? y : y - 1;
    int32_t cand[6][2] = {{x - 1, sideRow}, {x - 1, sideRow + 1}, {x, y - 1},
                          {x, y + 1},       {x + 1, sideRow},     {x + 1, sideRow + 1}};
    for (const auto& c : cand) {
      const int32_t cx = c[0];
      const int32_t cy = c[1];
      if (cx < 0 || cx >= width || cy < 0 || cy >= height) continue;
      const int32_t n = cy * width + cx;
      if (!s.free[n] || s.closed[n] == gen) continue;
      if (s.opened[n] == gen && s.g[n] <= ng) continue;
      s.opened[n] = gen;
      s.g[n] = ng;
      s.parent[n] = index;
      const int32_t h = HexDistance(cx, cy, end.i, end.j);
      s.heap.push_back(Key(ng + h, h, n));
      std::push_heap(s.heap.begin(), s.heap.end(), later);
    }
  }
  if (!found) return false;
  way.resize(static_cast<size_t>(s.g[endIndex]) + 1);
  int32_t at = endIndex;
  for (size_t k = way.size(); k-- > 0;) {
    way[k] = SNodeIndex{at % width, at / width};
    at = s.parent[at];
  }
  return true;
}

}  // namespace

extern "C" {

int32_t OVYAstarCreateGridMap(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 0;
  if (static_cast<int64_t>(width) * height > kMaxCells) return 0;
  std::shared_ptr<Map> map;
  try {
    map = std::make_shared<Map>(width, height);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  MapRegistry& r = Maps();
  std::lock_guard<std::mutex> guard(r.lock);
  // Ids count up and skip any still in use after a wrap, so a live id is never given twice.
  for (;;) {
    r.lastId = r.lastId == std::numeric_limits<int32_t>::max() ? 1 : r.lastId + 1;
    if (r.maps.find(r.lastId) == r.maps.end()) break;
  }
  r.maps.emplace(r.lastId, std::move(map));
  return r.lastId;
}

int32_t OVYAstarDeleteGridMap(int32_t mapId) {
  std::shared_ptr<Map> doomed;  // released after the registry's lock
  MapRegistry& r = Maps();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.maps.find(mapId);
  if (it == r.maps.end()) return OVYASTAR_ERROR;
  doomed = std::move(it->second);
  r.maps.erase(it);
  return OVYASTAR_OK;
}

int32_t OVYAstarSetCellState(int32_t mapId, const SNodeIndex* cell, int32_t state) {
  if (!cell) return OVYASTAR_ERROR;
  std::shared_ptr<Map> map = FindMap(mapId);
  if (!map || !Inside(*map, *cell)) return OVYASTAR_ERROR;
  std::lock_guard<std::mutex> guard(map->lock);
  map->free[static_cast<size_t>(cell->j) * map->width + cell->i] = state == 1 ? 1 : 0;
  return OVYASTAR_OK;
}

int32_t OVYAstarGetCellState(int32_t mapId, const SNodeIndex* cell) {
  if (!cell) return 0;
  std::shared_ptr<Map> map = FindMap(mapId);
  if (!map || !Inside(*map, *cell)) return 0;
  std::lock_guard<std::mutex> guard(map->lock);
  return map->free[static_cast<size_t>(cell->j) * map->width + cell->i];
}

int32_t OVYAstarFindPath(int32_t* count, intptr_t* path, const SNodeIndex* start,
                         const SNodeIndex* end, int32_t mapId, int32_t method) {
  if (!count || !path || !start || !end || method != OVYASTAR_METHOD_HEX) return OVYASTAR_ERROR;
  std::shared_ptr<Map> map = FindMap(mapId);
  if (!map || !Inside(*map, *start) || !Inside(*map, *end)) return OVYASTAR_ERROR;
  const SNodeIndex from = *start;
  const SNodeIndex to = *end;
  const size_t cells = map->free.size();
  std::vector<SNodeIndex> way;
  try {
    Scratch& s = t_scratch;
    s.Prepare(cells);
    {
      // One consistent state of the map for the whole search.
      std::lock_guard<std::mutex> guard(map->lock);
      std::memcpy(s.free.data(), map->free.data(), cells);
    }
    const int32_t w = map->width;
    if (!s.free[static_cast<size_t>(from.j) * w + from.i] ||
        !s.free[static_cast<size_t>(to.j) * w + to.i]) {
      return OVYASTAR_NO_WAY;
    }
    if (!Search(s, w, map->height, from, to, way)) return OVYASTAR_NO_WAY;
    map.reset();
    PathRegistry& r = Paths();
    std::lock_guard<std::mutex> guard(r.lock);
    intptr_t handle = r.lastHandle;
    do {
      handle = handle == std::numeric_limits<intptr_t>::max() ? 1 : handle + 1;
    } while (r.paths.find(handle) != r.paths.end());
    r.lastHandle = handle;
    const int32_t n = static_cast<int32_t>(way.size());
    r.paths.emplace(handle, std::move(way));
    *count = n;
    *path = handle;
    return OVYASTAR_OK;
  } catch (const std::bad_alloc&) {
    return OVYASTAR_ERROR;
  }
}

int32_t OVYAstarGetPath(intptr_t path, SNodeIndex** buffer) {
  if (!buffer || !*buffer) return OVYASTAR_ERROR;
  PathRegistry& r = Paths();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.paths.find(path);
  if (it == r.paths.end()) return OVYASTAR_ERROR;
  std::memcpy(*buffer, it->second.data(), it->second.size() * sizeof(SNodeIndex));
  return OVYASTAR_OK;
}

int32_t OVYAstarClearPath(intptr_t path) {
  std::vector<SNodeIndex> doomed;
  PathRegistry& r = Paths();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.paths.find(path);
  if (it == r.paths.end()) return OVYASTAR_ERROR;
  doomed = std::move(it->second);
  r.paths.erase(it);
  return OVYASTAR_OK;
}

}  // extern "C"
