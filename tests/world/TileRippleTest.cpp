// The ripple of a tile change: brushes change in the order of a recursive walk (each change
// asking its neighbours at once), also on a map whose ripple nests far deeper than a call stack
// holds.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/world/TileFixture.h"

namespace worldtest {
namespace {

using World::ETileState;

// Keeps the cell of every view change, in order.
class RecordingBrush : public World::TileBrush {
 public:
  static std::vector<int>* s_changes;
  int m_cell = 0;

  void FlipView(const engine::Ref<engine::Template>& view, ETileState state) override {
    if (s_changes) s_changes->push_back(m_cell);
    TileBrush::FlipView(view, state);
  }
};
std::vector<int>* RecordingBrush::s_changes = nullptr;

// The ripple as plain recursion over which cells hold a brush tile: a brush changes the first
// time it is asked (from no state to the one its neighbours give) and then asks its own
// neighbours, in the same order as the map asks them.
struct RecursiveRipple {
  int width = 0, height = 0;
  std::vector<char> brush;
  std::vector<char> changed;
  std::vector<int> order;
  size_t depth = 0, deepest = 0;

  void OnUpdateTile(int x, int y) {
    static constexpr int kAsked[9][2] = {{-1, -1}, {-1, 0}, {0, -1}, {1, 1}, {1, 0},
                                         {0, 1},   {-1, 1}, {1, -1}, {0, 0}};
    deepest = std::max(deepest, ++depth);
    for (const auto& d : kAsked) RequestUpdate(x + d[0], y + d[1]);
    --depth;
  }
  void RequestUpdate(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    const auto i = static_cast<size_t>(x + y * width);
    if (!brush[i] || changed[i]) return;
    changed[i] = 1;
    order.push_back(static_cast<int>(i));
    OnUpdateTile(x, y);
  }
};

// Runs `fn` on a thread with a stack of `bytes`, so that the recursive reference can go deep.
void RunWithStack(size_t bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &fn), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class TileRippleTest : public ::testing::Test, public TileFixture {
 protected:
  TileRippleTest() { RecordingBrush::s_changes = &changes; }
  ~TileRippleTest() override { RecordingBrush::s_changes = nullptr; }

  // Fills the map from rows of text, the top row first: '#' a road tile with a recording brush
  // (with views when `withViews`), 'o' a tile without a brush, '.' nothing. The tiles are set in
  // place without an update, as a scene carries them.
  void Fill(Map& map, const std::vector<std::string>& rows, bool withViews) {
    map.height = static_cast<int>(rows.size());
    map.width = static_cast<int>(rows[0].size());
    map.m_arCells.assign(static_cast<size_t>(map.width) * static_cast<size_t>(map.height), {});
    reference.width = map.width;
    reference.height = map.height;
    reference.brush.assign(map.m_arCells.size(), 0);
    reference.changed.assign(map.m_arCells.size(), 0);
    for (int y = 0; y < map.height; ++y) {
      const std::string& row = rows[static_cast<size_t>(map.height - 1 - y)];
      for (int x = 0; x < map.width; ++x) {
        const char c = row[static_cast<size_t>(x)];
        if (c == '.') continue;
        const int i = x + y * map.width;
        auto tile = engine::GameObject::Create(c == '#' ? "Road" : "Rock");
        if (c == '#') {
          auto brush = tile->AddComponent<RecordingBrush>();
          brush->m_name = "Road";
          brush->m_cell = i;
          if (withViews) SetViews(*brush);
          reference.brush[static_cast<size_t>(i)] = 1;
        }
        map.m_arCells[static_cast<size_t>(i)] = tile;
      }
    }
  }

  std::vector<int> changes;
  RecursiveRipple reference;
};

TEST_F(TileRippleTest, BrushesChangeInTheOrderOfTheRecursiveWalk) {
  auto map = MakeMap(0, 0);
  Fill(*map,
       {"##.####",  //
        "#######",  //
        "##o##.#",  //
        "#######",  //
        ".######"},
       true);
  // The tile at (3, 2) comes last.
  const auto last = map->GetTile(3, 2);
  map->m_arCells[3 + 2 * 7] = {};
  map->InsertTile(3, 2, last);
  reference.OnUpdateTile(3, 2);
  EXPECT_EQ(changes, reference.order);
  EXPECT_EQ(changes.size(), 31u);                                    // every road once
  EXPECT_EQ(BrushAt(*map, 3, 2)->State, ETileState::CROSS_T_RIGHT);  // the rock is no road
  EXPECT_EQ(BrushAt(*map, 2, 3)->State, ETileState::STRAIGHT_LEFT);
  EXPECT_EQ(BrushAt(*map, 3, 1)->State, ETileState::FILL);
  EXPECT_FALSE(BrushAt(*map, 0, 0));
  EXPECT_EQ(BrushAt(*map, 1, 0)->State, ETileState::TURN_UP);
  EXPECT_EQ(BrushAt(*map, 6, 4)->State, ETileState::TURN_LEFT);

  // A second ripple changes nothing.
  changes.clear();
  map->OnUpdateTile(3, 2);
  map->RequestUpdate(0, 3);
  EXPECT_TRUE(changes.empty());
}

TEST_F(TileRippleTest, ARippleAcrossALargeMapCompletesInTheSameOrder) {
  constexpr int kSide = 300;
  auto map = MakeMap(0, 0);
  Fill(*map, std::vector<std::string>(kSide, std::string(kSide, '#')), false);
  map->OnUpdateTile(kSide / 2, kSide / 2);

  // The recursive walk nests about one level per tile: far more than a call stack holds for
  // the map's own recursion, so the reference runs on a thread with a big stack.
  RunWithStack(size_t{1} << 30, [this] { reference.OnUpdateTile(kSide / 2, kSide / 2); });
  EXPECT_GT(reference.deepest, 80000u);
  ASSERT_EQ(changes.size(), size_t{kSide} * kSide);
  EXPECT_TRUE(changes == reference.order);

  auto expected = [](int x, int y) {
    const int last = kSide - 1;
    const bool left = x == 0, right = x == last, bottom = y == 0, top = y == last;
    if (bottom && left) return ETileState::TURN_UP;
    if (bottom && right) return ETileState::TURN_DOWN;
    if (top && left) return ETileState::TURN_RIGHT;
    if (top && right) return ETileState::TURN_LEFT;
    if (bottom) return ETileState::CROSS_T_UP;
    if (top) return ETileState::CROSS_T_DOWN;
    if (left) return ETileState::CROSS_T_RIGHT;
    if (right) return ETileState::CROSS_T_LEFT;
    return ETileState::FILL;
  };
  int wrong = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (BrushAt(*map, x, y)->State != expected(x, y)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace worldtest
