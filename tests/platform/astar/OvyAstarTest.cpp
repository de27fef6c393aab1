/*
 * Checks the grid path search through its C functions, with maps drawn as text and a breadth-first
 * search as an independent judge of the shortest length. A map is created free, has its blocked
 * cells set, and is searched by id. A successful search yields a node count and a handle, with
 * which the way is copied into the caller's buffer and then cleared. Further tests cover wrong
 * arguments and the lifetimes of maps and ways. The last one searches from several threads while
 * the map changes and is replaced.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/astar/ovyastar.h"

namespace platformtest {
namespace {

// The hex neighbourhood stated as coordinates: odd columns sit half a row up.
bool AreNeighbours(SNodeIndex a, SNodeIndex b) {
  // A cell is not its own neighbour, and each has six at most. From (1, 2), in an odd column, (2,
  // 3) is a neighbour and (2, 1) is not; from (2, 2), in an even one, (3, 1) is.
  int dx = b.i - a.i;
  int dy = b.j - a.j;
  if (dx == 0) return dy == 1 || dy == -1;
  if (dx != 1 && dx != -1) return false;
  return (a.i & 1) ? (dy == 0 || dy == 1) : (dy == 0 || dy == -1);
}

// A map drawn as text, one string per row: '#' blocked, anything else free.
struct Drawn {
  // The first row gives the width, so there must be at least one row and all must have the same
  // length.
  std::vector<std::string> rows;
  int width() const { return static_cast<int>(rows[0].size()); }
  int height() const { return static_cast<int>(rows.size()); }
  bool Free(int i, int j) const {
    // The bounds come first, so a cell outside counts as not free and is never read. The row index
    // precedes the column.
    return i >= 0 && j >= 0 && i < width() && j < height() && rows[j][i] != '#';
  }
};

// Shortest way length in nodes by breadth-first search, 0 when there is none.
int ShortestNodes(const Drawn& d, SNodeIndex s, SNodeIndex e) {
  if (!d.Free(s.i, s.j) || !d.Free(e.i, e.j)) return 0;
  // Holds the number of nodes up to each cell, with the start as 1 and -1 for a cell not reached
  // yet.
  std::vector<int> dist(d.width() * d.height(), -1);
  std::queue<SNodeIndex> q;
  dist[s.j * d.width() + s.i] = 1;
  q.push(s);
  while (!q.empty()) {
    SNodeIndex c = q.front();
    q.pop();
    for (int i = c.i - 1; i <= c.i + 1; ++i) {
      for (int j = c.j - 1; j <= c.j + 1; ++j) {
        SNodeIndex n{i, j};
        // `Free` must come first, as it keeps the index into `dist` within the map. The neighbour
        // test then cuts the three by three block down to the hex neighbours and drops the cell
        // itself. A cell reached earlier keeps its count, which is already the smallest in
        // breadth-first order.
        if (!d.Free(i, j) || !AreNeighbours(c, n) || dist[j * d.width() + i] >= 0) continue;
        dist[j * d.width() + i] = dist[c.j * d.width() + c.i] + 1;
        q.push(n);
      }
    }
  }
  // An end that was never reached still holds -1, which becomes 0.
  return std::max(dist[e.j * d.width() + e.i], 0);
}

// Only blocked cells are written, because a new map is free throughout. The caller has to delete
// the map.
int32_t MakeMap(const Drawn& d) {
  int32_t id = OVYAstarCreateGridMap(d.width(), d.height());
  for (int j = 0; j < d.height(); ++j) {
    for (int i = 0; i < d.width(); ++i) {
      SNodeIndex n{i, j};
      if (!d.Free(i, j)) OVYAstarSetCellState(id, &n, 0);
    }
  }
  return id;
}

// Copies a way out and clears it, so a handle can be passed here only once. The filler of -7 lies
// outside any map, so a node left unwritten fails the checks that follow.
std::vector<SNodeIndex> Fetch(intptr_t handle, int32_t count) {
  std::vector<SNodeIndex> way(count, SNodeIndex{-7, -7});
  SNodeIndex* buffer = way.data();
  EXPECT_EQ(OVYAstarGetPath(handle, &buffer), OVYASTAR_OK);
  EXPECT_EQ(OVYAstarClearPath(handle), OVYASTAR_OK);
  return way;
}

const Drawn kOpen{{"........", "........", "........", "........", "........", "........"}};
// The wall in column 3 is open in row 3 only, while the one in `kHalves` has no gap.
const Drawn kWallGap{{"...#....", "...#....", "...#....", "........", "...#....", "...#...."}};
const Drawn kHalves{{"...#....", "...#....", "...#....", "...#....", "...#....", "...#...."}};
// The way leads down column 0, through row 4, up column 2, along the top and down column 7, 20
// nodes in all.
const Drawn kMaze{{".#......", ".#.####.", ".#.#..#.", ".#.#.##.", "...#....", "####.##."}};

struct SearchCase {
  const char* name;
  const Drawn* map;
  SNodeIndex start;
  SNodeIndex end;
  int32_t result;
  int32_t nodes;  // expected count on an open map (the hex distance + 1); 0: shortest by BFS
};

// The two long diagonals differ because of the column offset. From (0, 0) to (7, 5) the seven
// sideways steps can gain three rows, which leaves two steps straight down: nine steps, ten nodes.
// From (0, 5) to (7, 0) they gain four, which leaves one: nine nodes. A blocked end is "no way",
// even when it equals the start, but a cell outside the map is an error.
const SearchCase kSearches[] = {
    {"OpenCornerToCorner", &kOpen, {0, 0}, {7, 5}, OVYASTAR_OK, 10},
    {"OpenAlongTopRow", &kOpen, {0, 0}, {7, 0}, OVYASTAR_OK, 8},
    {"OpenDownAColumn", &kOpen, {2, 0}, {2, 5}, OVYASTAR_OK, 6},
    {"OpenOddToEvenColumnUp", &kOpen, {7, 5}, {0, 0}, OVYASTAR_OK, 10},
    {"OpenEvenEdgeBottomToTop", &kOpen, {0, 5}, {7, 0}, OVYASTAR_OK, 9},
    {"OpenOddEdgeColumn", &kOpen, {7, 0}, {6, 5}, OVYASTAR_OK, 6},
    {"OpenNeighbourOfOdd", &kOpen, {1, 2}, {2, 3}, OVYASTAR_OK, 2},
    {"OpenNotNeighbourOfOdd", &kOpen, {1, 2}, {2, 1}, OVYASTAR_OK, 3},
    {"OpenNeighbourOfEven", &kOpen, {2, 2}, {3, 1}, OVYASTAR_OK, 2},
    {"StartIsEnd", &kOpen, {3, 3}, {3, 3}, OVYASTAR_OK, 1},
    {"WallWithAGap", &kWallGap, {0, 0}, {7, 0}, OVYASTAR_OK, 0},
    {"WallWithAGapBackwards", &kWallGap, {7, 5}, {0, 5}, OVYASTAR_OK, 0},
    {"Maze", &kMaze, {0, 0}, {7, 5}, OVYASTAR_OK, 0},
    {"DisconnectedHalves", &kHalves, {0, 0}, {7, 5}, OVYASTAR_NO_WAY, 0},
    {"BlockedStart", &kWallGap, {3, 0}, {7, 0}, OVYASTAR_NO_WAY, 0},
    {"BlockedEnd", &kWallGap, {0, 0}, {3, 5}, OVYASTAR_NO_WAY, 0},
    {"BlockedStartIsEnd", &kWallGap, {3, 1}, {3, 1}, OVYASTAR_NO_WAY, 0},
    {"StartLeftOfMap", &kOpen, {-1, 0}, {3, 3}, OVYASTAR_ERROR, 0},
    {"StartAboveMap", &kOpen, {0, -1}, {3, 3}, OVYASTAR_ERROR, 0},
    {"EndRightOfMap", &kOpen, {0, 0}, {8, 0}, OVYASTAR_ERROR, 0},
    {"EndBelowMap", &kOpen, {0, 0}, {0, 6}, OVYASTAR_ERROR, 0},
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsAShortestWayOfNeighbouringFreeCells) {
  const SearchCase& c = GetParam();
  int32_t id = MakeMap(*c.map);
  ASSERT_GT(id, 0);
  // Values that no search would give, so a failed call that wrote to them is noticed.
  int32_t count = -5;
  intptr_t handle = -5;
  int32_t result = OVYAstarFindPath(&count, &handle, &c.start, &c.end, id, OVYASTAR_METHOD_HEX);
  ASSERT_EQ(result, c.result);
  if (result != OVYASTAR_OK) {
    EXPECT_EQ(count, -5) << "nothing is written on a failure";
    EXPECT_EQ(handle, -5);
  } else {
    int expected = c.nodes ? c.nodes : ShortestNodes(*c.map, c.start, c.end);
    if (c.nodes) {
      // Holds the breadth-first search itself to the counts worked out by hand, so that it can be
      // relied on for the maps without one.
      EXPECT_EQ(ShortestNodes(*c.map, c.start, c.end), c.nodes);
    }
    // Stops the test on a wrong count, because the buffer for the way is sized by it.
    ASSERT_EQ(count, expected);
    std::vector<SNodeIndex> way = Fetch(handle, count);
    EXPECT_EQ(way.front().i, c.start.i);
    EXPECT_EQ(way.front().j, c.start.j);
    EXPECT_EQ(way.back().i, c.end.i);
    EXPECT_EQ(way.back().j, c.end.j);
    for (size_t k = 0; k < way.size(); ++k) {
      EXPECT_TRUE(c.map->Free(way[k].i, way[k].j)) << "node " << k << " is blocked";
      if (k > 0) {
        EXPECT_TRUE(AreNeighbours(way[k - 1], way[k])) << "step " << k;
      }
    }
    // The same search gives the same way.
    int32_t again = 0;
    intptr_t handle2 = 0;
    ASSERT_EQ(OVYAstarFindPath(&again, &handle2, &c.start, &c.end, id, 6), OVYASTAR_OK);
    std::vector<SNodeIndex> second = Fetch(handle2, again);
    for (size_t k = 0; k < way.size(); ++k) {
      EXPECT_EQ(second[k].i, way[k].i);
      EXPECT_EQ(second[k].j, way[k].j);
    }
  }
  EXPECT_EQ(OVYAstarDeleteGridMap(id), OVYASTAR_OK);
}

// GoogleTest needs unique names of letters, digits or underscores here, so a new case must follow
// that.
INSTANTIATE_TEST_SUITE_P(Maps, Search, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OvyAstar, MapsStartFreeAndKeepTheirCellStates) {
  int32_t id = OVYAstarCreateGridMap(3, 2);
  ASSERT_GT(id, 0);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      SNodeIndex n{i, j};
      EXPECT_EQ(OVYAstarGetCellState(id, &n), 1);
    }
  }
  SNodeIndex n{2, 1};
  EXPECT_EQ(OVYAstarSetCellState(id, &n, 0), OVYASTAR_OK);
  EXPECT_EQ(OVYAstarGetCellState(id, &n), 0);
  EXPECT_EQ(OVYAstarSetCellState(id, &n, 1), OVYASTAR_OK);
  EXPECT_EQ(OVYAstarGetCellState(id, &n), 1);
  // The cell was free just before, so the 0 read next comes from this call.
  EXPECT_EQ(OVYAstarSetCellState(id, &n, 7), OVYASTAR_OK) << "only 1 is free";
  EXPECT_EQ(OVYAstarGetCellState(id, &n), 0);
  const SNodeIndex outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}};
  for (const SNodeIndex& o : outside) {
    // Reading gives 0 both for a blocked cell and for a wrong argument; only writing tells the two
    // apart.
    EXPECT_EQ(OVYAstarGetCellState(id, &o), 0) << "a cell outside the map is not free";
    EXPECT_EQ(OVYAstarSetCellState(id, &o, 1), OVYASTAR_ERROR);
  }
  EXPECT_EQ(OVYAstarGetCellState(id, nullptr), 0);
  EXPECT_EQ(OVYAstarSetCellState(id, nullptr, 1), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarDeleteGridMap(id), OVYASTAR_OK);
  SNodeIndex first{0, 0};
  EXPECT_EQ(OVYAstarGetCellState(id, &first), 0) << "a deleted map is unknown";
  EXPECT_EQ(OVYAstarSetCellState(id, &first, 1), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarDeleteGridMap(id), OVYASTAR_ERROR);
}

TEST(OvyAstar, RefusesBadSizesAndGivesDistinctPositiveIds) {
  // The last two sizes are positive and are refused as too large: one side of 65536, and 4096 by
  // 4096, which makes 16777216 cells.
  const std::array<std::array<int32_t, 2>, 6> bad = {
      {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {65536, 1}, {4096, 4096}}};
  for (const auto& b : bad) {
    EXPECT_EQ(OVYAstarCreateGridMap(b[0], b[1]), 0) << b[0] << "x" << b[1];
  }
  int32_t a = OVYAstarCreateGridMap(1, 1);
  int32_t b = OVYAstarCreateGridMap(1, 1);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
  OVYAstarDeleteGridMap(a);
  int32_t c = OVYAstarCreateGridMap(1, 1);
  // Only the map still alive is compared; the id of the deleted one may come back.
  EXPECT_NE(c, b);
  OVYAstarDeleteGridMap(b);
  OVYAstarDeleteGridMap(c);
}

TEST(OvyAstar, BadIdsMethodsAndPointersFail) {
  int32_t id = OVYAstarCreateGridMap(4, 4);
  // An id that was valid once, unlike 0 and -4.
  int32_t deleted = OVYAstarCreateGridMap(4, 4);
  OVYAstarDeleteGridMap(deleted);
  SNodeIndex s{0, 0};
  SNodeIndex e{3, 3};
  int32_t count = 0;
  intptr_t handle = 0;
  for (int32_t map : {0, -4, deleted}) {
    EXPECT_EQ(OVYAstarFindPath(&count, &handle, &s, &e, map, 6), OVYASTAR_ERROR) << map;
  }
  // Method 6 succeeds further down with the same map and cells, so these calls fail by their
  // method alone.
  for (int32_t method : {0, 1, 5, 7, -6}) {
    EXPECT_EQ(OVYAstarFindPath(&count, &handle, &s, &e, id, method), OVYASTAR_ERROR) << method;
  }
  EXPECT_EQ(OVYAstarFindPath(nullptr, &handle, &s, &e, id, 6), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarFindPath(&count, nullptr, &s, &e, id, 6), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarFindPath(&count, &handle, nullptr, &e, id, 6), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarFindPath(&count, &handle, &s, nullptr, id, 6), OVYASTAR_ERROR);

  ASSERT_EQ(OVYAstarFindPath(&count, &handle, &s, &e, id, 6), OVYASTAR_OK);
  std::vector<SNodeIndex> way(count);
  SNodeIndex* buffer = way.data();
  SNodeIndex* none = nullptr;
  EXPECT_EQ(OVYAstarGetPath(handle, nullptr), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarGetPath(handle, &none), OVYASTAR_ERROR);
  EXPECT_EQ(OVYAstarGetPath(handle + 1, &buffer), OVYASTAR_ERROR) << "an unknown handle";
  EXPECT_EQ(OVYAstarGetPath(0, &buffer), OVYASTAR_ERROR);
  // The handle is used again after this, so a way must not depend on the map it was found in.
  OVYAstarDeleteGridMap(id);
  EXPECT_EQ(OVYAstarGetPath(handle, &buffer), OVYASTAR_OK) << "the way outlives its map";
  EXPECT_EQ(OVYAstarClearPath(handle), OVYASTAR_OK);
  EXPECT_EQ(OVYAstarClearPath(handle), OVYASTAR_ERROR) << "a cleared way is unknown";
  EXPECT_EQ(OVYAstarGetPath(handle, &buffer), OVYASTAR_ERROR);
}

// Four searchers on real threads while this thread toggles cells and deletes and remakes the
// map. Each generation of the map records its toggles before making them, so a searcher can
// replay the states the map went through during its search and check that its way was valid in
// one of them.
TEST(OvyAstarStress, WaysStayValidWhileCellsChangeAndMapsAreReplaced) {
  constexpr int kW = 24;
  constexpr int kH = 20;
  constexpr int kGenerations = 20;
  constexpr int kToggles = 1500;
  // Starts lie in columns 0 to 10 and ends in 12 to 23. A step changes the column by one at most,
  // so each way has to cross this wall, the only place where cells change.
  constexpr int kWallColumn = 11;

  // Atomics cannot be copied or moved, so the vector is built at its full size and must not grow.
  struct Generation {
    std::atomic<int32_t> id{0};
    std::atomic<int> version{0};                           // toggles made
    std::array<std::atomic<int32_t>, kToggles> toggled{};  // row of the wall cell flipped
  };
  std::vector<Generation> gens(kGenerations);
  // Stays at -1 until the first map is ready; the searchers wait for that.
  std::atomic<int> current{-1};
  std::atomic<bool> done{false};
  std::atomic<int> badWays{0};
  std::atomic<int> found{0};

  // The initial state: the wall column is closed but for rows 0 and kH - 1.
  auto initialFree = [](int i, int j) { return i != kWallColumn || j == 0 || j == kH - 1; };

  auto searcher = [&](int seed) {
    uint32_t rnd = 12345u + seed;
    auto next = [&rnd](int n) {
      rnd = rnd * 1103515245u + 12345u;
      // The lowest bits of such a generator repeat after a short period, so they are shifted out.
      // The value is unsigned, so the result lies in 0 to n - 1.
      return static_cast<int>((rnd >> 8) % n);
    };
    std::vector<SNodeIndex> way;
    std::vector<uint8_t> state(kW * kH);
    do {
      int g = current.load(std::memory_order_acquire);
      // In a do-while loop `continue` goes to the condition, so a waiting searcher still notices
      // `done`.
      if (g < 0) continue;
      Generation& gen = gens[g];
      int32_t id = gen.id.load(std::memory_order_acquire);
      SNodeIndex s{next(kWallColumn), next(kH)};
      SNodeIndex e{kWallColumn + 1 + next(kW - kWallColumn - 1), next(kH)};
      // Read on both sides of the search, so that the two versions enclose the toggles that may
      // have happened during it.
      int before = gen.version.load(std::memory_order_acquire);
      int32_t count = 0;
      intptr_t handle = 0;
      int32_t r = OVYAstarFindPath(&count, &handle, &s, &e, id, 6);
      int after = gen.version.load(std::memory_order_acquire);
      // Not counted as bad: the wall may be closed at that moment, or the map deleted since its id
      // was read.
      if (r != OVYASTAR_OK) continue;
      found.fetch_add(1);
      way.assign(count, SNodeIndex{});
      SNodeIndex* buffer = way.data();
      if (OVYAstarGetPath(handle, &buffer) != OVYASTAR_OK || OVYAstarClearPath(handle) != 0) {
        badWays.fetch_add(1);
        continue;
      }
      bool linked = way.front().i == s.i && way.front().j == s.j && way.back().i == e.i &&
                    way.back().j == e.j;
      for (size_t k = 1; k < way.size(); ++k) linked = linked && AreNeighbours(way[k - 1], way[k]);
      // Replay the states from `before` to one past `after` (a toggle in flight).
      for (int i = 0; i < kW; ++i)
        for (int j = 0; j < kH; ++j) state[j * kW + i] = initialFree(i, j);
      auto apply = [&](int v) {
        int row = gen.toggled[v].load(std::memory_order_acquire);
        state[row * kW + kWallColumn] ^= 1;
      };
      // With 5 before and 7 after, toggles 0 to 4 are applied here, and the loop below tries the
      // states after 5, 6, 7 and 8 toggles. The upper bound stops at the last toggle of the
      // generation.
      for (int v = 0; v < before; ++v) apply(v);
      bool validInOne = false;
      for (int v = before; !validInOne && v <= std::min(after + 1, kToggles); ++v) {
        if (v > before) apply(v - 1);
        bool allFree = true;
        for (const SNodeIndex& n : way) allFree = allFree && state[n.j * kW + n.i];
        // All nodes must be free in one and the same state; a way pieced together from two states
        // counts as bad.
        validInOne = allFree;
      }
      if (!linked || !validInOne) badWays.fetch_add(1);
    } while (!done.load(std::memory_order_acquire));
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(searcher, t);
  uint32_t rnd = 99u;
  for (int g = 0; g < kGenerations; ++g) {
    int32_t id = OVYAstarCreateGridMap(kW, kH);
    ASSERT_GT(id, 0);
    for (int j = 0; j < kH; ++j) {
      SNodeIndex n{kWallColumn, j};
      // The wall is finished before the id is published below, so version 0 always means the
      // initial state.
      OVYAstarSetCellState(id, &n, initialFree(kWallColumn, j) ? 1 : 0);
    }
    gens[g].id.store(id, std::memory_order_release);
    // The new map is announced before the old one is deleted. A searcher that still holds the old
    // id may have its map deleted in the middle of a search, which is part of what is tested.
    int previous = current.exchange(g, std::memory_order_acq_rel);
    if (previous >= 0) {
      EXPECT_EQ(OVYAstarDeleteGridMap(gens[previous].id.load()), OVYASTAR_OK);
    }
    for (int v = 0; v < kToggles; ++v) {
      rnd = rnd * 1103515245u + 12345u;
      int row = static_cast<int>((rnd >> 8) % kH);
      // The order matters: the row is recorded before the cell changes and the version is raised
      // after it. A searcher can then look up a toggle that has reached the map but not yet the
      // version.
      gens[g].toggled[v].store(row, std::memory_order_release);
      SNodeIndex n{kWallColumn, row};
      // Reading and then writing loses no update, since only this thread changes cells.
      int32_t wasFree = OVYAstarGetCellState(id, &n);
      OVYAstarSetCellState(id, &n, wasFree ? 0 : 1);
      gens[g].version.store(v + 1, std::memory_order_release);
      std::this_thread::yield();
    }
  }
  done.store(true, std::memory_order_release);
  for (auto& t : threads) t.join();
  // The last map is kept until the searchers have joined.
  OVYAstarDeleteGridMap(gens[kGenerations - 1].id.load());
  EXPECT_EQ(badWays.load(), 0);
  // Without any way found, the zero above would prove nothing.
  EXPECT_GT(found.load(), 0);
}

}  // namespace
}  // namespace platformtest
