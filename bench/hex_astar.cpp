// One search on a battle level's hex grid (64 x 56 cells, a fifth blocked in walls and
// clusters, seeded): the native library (OVYAstarFindPath, GetPath, ClearPath) against a plain
// single-threaded A* written here (binary heap, the same neighbourhood, estimate and unit cost),
// for the longest way on the grid and for an end that cannot be reached (a full flood). Then
// throughput: a batch of searches of the longest way through Hex::Seeker on its four shared
// workers (one request per seeker, so nothing is cancelled; timed from the first request to the
// last completed path, polled from the main thread) against the baseline running the same
// searches one after another on this thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/testing/ManualLoop.h"
#include "platform/astar/ovyastar.h"
#include "world/HexGrid.h"
#include "world/HexSeeker.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 56;

struct Level {
  std::vector<uint8_t> free;  // [j * kW + i]
  int32_t mapId = 0;
  SNodeIndex start{};
  SNodeIndex farEnd{};
  SNodeIndex walledEnd{};
};

void Neighbours(int x, int y, std::vector<std::pair<int, int>>& out) {
  out.clear();
  const int side = (x & 1) ? y : y - 1;
  const int cand[6][2] = {{x - 1, side}, {x - 1, side + 1}, {x, y - 1},
                          {x, y + 1},    {x + 1, side},     {x + 1, side + 1}};
  for (const auto& c : cand) {
    if (c[0] >= 0 && c[0] < kW && c[1] >= 0 && c[1] < kH) out.emplace_back(c[0], c[1]);
  }
}

int HexDistance(int ai, int aj, int bi, int bj) {
  const int dc = std::abs(ai - bi);
  const int dr = std::abs((2 * aj + (ai & 1)) - (2 * bj + (bi & 1)));
  return dr > dc ? dc + (dr - dc) / 2 : dc;
}

// Breadth-first distances from a cell (-1: unreachable).
std::vector<int> Flood(const std::vector<uint8_t>& free, SNodeIndex from) {
  std::vector<int> dist(free.size(), -1);
  std::queue<int> q;
  dist[from.j * kW + from.i] = 0;
  q.push(from.j * kW + from.i);
  std::vector<std::pair<int, int>> ns;
  while (!q.empty()) {
    int c = q.front();
    q.pop();
    Neighbours(c % kW, c / kW, ns);
    for (auto [x, y] : ns) {
      int n = y * kW + x;
      if (free[n] && dist[n] < 0) {
        dist[n] = dist[c] + 1;
        q.push(n);
      }
    }
  }
  return dist;
}

SNodeIndex Farthest(const std::vector<int>& dist) {
  int best = 0;
  for (size_t k = 0; k < dist.size(); ++k) {
    if (dist[k] > dist[best]) best = static_cast<int>(k);
  }
  return SNodeIndex{best % kW, best / kW};
}

Level MakeLevel() {
  Level level;
  level.free.assign(kW * kH, 1);
  std::mt19937 rnd(20261227u);
  auto block = [&](int x, int y) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) level.free[y * kW + x] = 0;
  };
  auto blocked = [&] {
    int n = 0;
    for (uint8_t f : level.free) n += !f;
    return n;
  };
  // Walls: straight runs along a column or a row; clusters: blobs of neighbouring cells.
  while (blocked() < kW * kH / 5) {
    if (rnd() % 2 == 0) {
      int x = static_cast<int>(rnd() % kW);
      int y = static_cast<int>(rnd() % kH);
      int length = 6 + static_cast<int>(rnd() % 14);
      bool vertical = rnd() % 2 == 0;
      for (int k = 0; k < length; ++k) block(vertical ? x : x + k, vertical ? y + k : y);
    } else {
      int x = static_cast<int>(rnd() % kW);
      int y = static_cast<int>(rnd() % kH);
      std::vector<std::pair<int, int>> ns;
      for (int k = 0; k < 8; ++k) {
        block(x, y);
        Neighbours(x, y, ns);
        auto next = ns[rnd() % ns.size()];
        x = next.first;
        y = next.second;
      }
    }
  }
  // The longest way: the far end of a far end, both in the largest open region.
  SNodeIndex seed{0, 0};
  for (size_t k = 0; k < level.free.size(); ++k) {
    if (level.free[k]) {
      seed = SNodeIndex{static_cast<int32_t>(k % kW), static_cast<int32_t>(k / kW)};
      break;
    }
  }
  level.start = Farthest(Flood(level.free, seed));
  level.farEnd = Farthest(Flood(level.free, level.start));
  // An end walled in on every side: the search floods everything it can reach.
  std::vector<int> dist = Flood(level.free, level.start);
  for (size_t k = 0; k < dist.size(); ++k) {
    int x = static_cast<int>(k % kW);
    int y = static_cast<int>(k / kW);
    if (dist[k] >= 0 && x > 0 && y > 0 && x < kW - 1 && y < kH - 1 &&
        HexDistance(x, y, level.start.i, level.start.j) > 30) {
      std::vector<std::pair<int, int>> ns;
      Neighbours(x, y, ns);
      for (auto [nx, ny] : ns) block(nx, ny);
      level.walledEnd = SNodeIndex{x, y};
      break;
    }
  }
  level.mapId = OVYAstarCreateGridMap(kW, kH);
  for (int j = 0; j < kH; ++j) {
    for (int i = 0; i < kW; ++i) {
      SNodeIndex n{i, j};
      OVYAstarSetCellState(level.mapId, &n, level.free[j * kW + i]);
    }
  }
  return level;
}

const Level& TheLevel() {
  static const Level level = MakeLevel();
  return level;
}

// The baseline: textbook A* with a binary heap, its arrays made for each search.
std::vector<SNodeIndex> BaselineFindPath(const std::vector<uint8_t>& free, SNodeIndex s,
                                         SNodeIndex e) {
  const int n = kW * kH;
  std::vector<int> g(n, -1);
  std::vector<int> parent(n, -1);
  std::vector<char> closed(n, 0);
  using Entry = std::pair<int, int>;  // (total, index)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  const int si = s.j * kW + s.i;
  const int ei = e.j * kW + e.i;
  std::vector<SNodeIndex> way;
  if (!free[si] || !free[ei]) return way;
  g[si] = 0;
  open.push({HexDistance(s.i, s.j, e.i, e.j), si});
  std::vector<std::pair<int, int>> ns;
  ns.reserve(6);
  while (!open.empty()) {
    const int c = open.top().second;
    open.pop();
    if (closed[c]) continue;
    closed[c] = 1;
    if (c == ei) break;
    Neighbours(c % kW, c / kW, ns);
    for (auto [x, y] : ns) {
      const int m = y * kW + x;
      if (!free[m] || closed[m]) continue;
      const int ng = g[c] + 1;
      if (g[m] >= 0 && g[m] <= ng) continue;
      g[m] = ng;
      parent[m] = c;
      open.push({ng + HexDistance(x, y, e.i, e.j), m});
    }
  }
  if (!closed[ei]) return way;
  for (int c = ei; c >= 0; c = parent[c]) way.push_back(SNodeIndex{c % kW, c / kW});
  return std::vector<SNodeIndex>(way.rbegin(), way.rend());
}

std::vector<SNodeIndex> LibraryFindPath(int32_t mapId, SNodeIndex s, SNodeIndex e) {
  int32_t count = 0;
  intptr_t handle = 0;
  std::vector<SNodeIndex> way;
  if (OVYAstarFindPath(&count, &handle, &s, &e, mapId, OVYASTAR_METHOD_HEX) != OVYASTAR_OK) {
    return way;
  }
  way.resize(static_cast<size_t>(count));
  SNodeIndex* buffer = way.data();
  OVYAstarGetPath(handle, &buffer);
  OVYAstarClearPath(handle);
  return way;
}

void CheckSameLengths() {
  const Level& l = TheLevel();
  size_t a = LibraryFindPath(l.mapId, l.start, l.farEnd).size();
  size_t b = BaselineFindPath(l.free, l.start, l.farEnd).size();
  if (a != b || a < 40) {
    std::fprintf(stderr, "ways differ or are too short: %zu and %zu nodes\n", a, b);
    std::abort();
  }
  if (!LibraryFindPath(l.mapId, l.start, l.walledEnd).empty() ||
      !BaselineFindPath(l.free, l.start, l.walledEnd).empty()) {
    std::fprintf(stderr, "the walled end is reachable\n");
    std::abort();
  }
}

void BM_Library_LongestWay(benchmark::State& state) {
  CheckSameLengths();
  const Level& l = TheLevel();
  for (auto _ : state) benchmark::DoNotOptimize(LibraryFindPath(l.mapId, l.start, l.farEnd));
}

void BM_Baseline_LongestWay(benchmark::State& state) {
  const Level& l = TheLevel();
  for (auto _ : state) benchmark::DoNotOptimize(BaselineFindPath(l.free, l.start, l.farEnd));
}

void BM_Library_Unreachable(benchmark::State& state) {
  const Level& l = TheLevel();
  for (auto _ : state) benchmark::DoNotOptimize(LibraryFindPath(l.mapId, l.start, l.walledEnd));
}

void BM_Baseline_Unreachable(benchmark::State& state) {
  const Level& l = TheLevel();
  for (auto _ : state) {
    benchmark::DoNotOptimize(BaselineFindPath(l.free, l.start, l.walledEnd));
  }
}

// Searches per batch of the throughput case.
constexpr int kBatch = 64;

// The same level as a Hex::Grid in a running headless engine.
struct GridWorld {
  engine::testing::ManualLoop loop;
  engine::Ref<Hex::Grid> grid;

  GridWorld() {
    engine::SceneManager::Register("Bench", 0, [] {});
    engine::SceneManager::LoadScene("Bench");
    loop.Frame();
    const Level& l = TheLevel();
    Hex::GridXml xml;
    xml.m_iWidth = kW;
    xml.m_iHeight = kH;
    xml.m_fRadius = 1.0f;
    xml.m_arCells.assign(static_cast<size_t>(kW) * kH, Hex::CellXml{});
    for (size_t k = 0; k < xml.m_arCells.size(); ++k) xml.m_arCells[k].t = l.free[k] ? 0 : 1;
    grid = engine::GameObject::Create("Grid")->AddComponent<Hex::Grid>();
    grid->FromGridXml(xml);
  }
};

void BM_Seekers_LongestWayThroughput(benchmark::State& state) {
  const Level& l = TheLevel();
  GridWorld world;
  const auto from = world.grid->Cells()->at(l.start.i, l.start.j);
  const auto to = world.grid->Cells()->at(l.farEnd.i, l.farEnd.j);
  const size_t expected = BaselineFindPath(l.free, l.start, l.farEnd).size();
  std::vector<std::unique_ptr<Hex::Seeker>> seekers;
  for (int k = 0; k < kBatch; ++k) seekers.push_back(std::make_unique<Hex::Seeker>(world.grid));
  std::vector<base::Ptr<Hex::Path>> paths(kBatch);
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) paths[k] = seekers[k]->FindPath(from, to, false);
    for (const auto& path : paths) {
      while (!path->Complite()) std::this_thread::yield();
    }
  }
  for (const auto& path : paths) {
    if (path->Error() || path->Cells()->size() != expected) {
      std::fprintf(stderr, "a seeker's way differs from the baseline's\n");
      std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Baseline_LongestWayThroughput(benchmark::State& state) {
  const Level& l = TheLevel();
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) {
      benchmark::DoNotOptimize(BaselineFindPath(l.free, l.start, l.farEnd));
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_Library_LongestWay)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Baseline_LongestWay)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Library_Unreachable)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Baseline_Unreachable)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Seekers_LongestWayThroughput)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_Baseline_LongestWayThroughput)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
