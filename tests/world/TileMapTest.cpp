// The tile map: brush states from the neighbours, the ripple of a change, variants, replacing
// and turning tiles, addressing by point, the start-up clean-up, scenery and the palette.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Quaternion.h"
#include "tests/world/TileFixture.h"
#include "world/MapAsset.h"

namespace worldtest {
namespace {

using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using World::ETileState;

// Places tile templates on a Map and checks what the brushes make of it: a brush asks the map
// about the cells around it, settles on a state, and hangs the matching view, turned to fit, under
// its own node. Changing one cell also updates the brushes beside it, so many tests place a tile
// and then look at its neighbour. Random draws come from a scripted source, and a number has to be
// queued before the call that draws it. Expected log lines are compared with the captured log.
class TileMapTest : public ::testing::Test, public TileFixture {
 protected:
  // The local turn of the brush's view about the vertical axis, in [0, 360).
  static float ViewTurn(const World::TileBrush& brush) {
    return brush.m_currView->transform().localEulerAngles().y;
  }

  // Fills a map from rows of text, the top row first (highest y): '#' a road, 'o' a rock tile
  // (a brush of another kind), 'X' a road placed last; '.' stays empty. Gives the position of
  // 'X'.
  std::pair<int, int> Build(Map& map, const std::vector<std::string>& rows) {
    // A picture needs one 'X'. With several, the last one read wins; with none, the start value
    // (-1, -1) would go to ReplaceCell.
    std::pair<int, int> last{-1, -1};
    const auto rock = Tile("Rock");
    for (size_t r = 0; r < rows.size(); ++r) {
      // Text runs downwards while y runs upwards, so the row index is flipped: with three rows, r
      // = 0 gives y = 2 and r = 2 gives y = 0.
      const int y = static_cast<int>(rows.size() - 1 - r);
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const int x = static_cast<int>(c);
        if (rows[r][c] == '#') map.ReplaceCell(x, y, road);
        if (rows[r][c] == 'o') map.ReplaceCell(x, y, rock);
        if (rows[r][c] == 'X') last = {x, y};
      }
    }
    // The tile under test goes in after its surroundings, so its state is worked out with the
    // whole neighbourhood present and does not depend on later updates.
    map.ReplaceCell(last.first, last.second, road);
    return last;
  }
};

TEST_F(TileMapTest, TheStateFollowsTheFourSidesAndTheDiagonalsTellFillFromCross) {
  struct Case {
    std::vector<std::string> rows;
    ETileState state;
    std::string view;
    float turn;  // kViewTurn: the view keeps the rotation it was made with
  };
  // 45 is not a multiple of 90, so an expected 45 can only mean that the brush left the view's
  // rotation alone, while an expected 0 means it was set.
  const float own = kViewTurn;
  // The first sixteen rows count through every combination of sides, as if right were 1, left 2,
  // down 4 and up 8. A road to the right and one below give 1 + 4 = 5, the row of TURN_RIGHT
  // counted from zero. The next four add a single diagonal to the full cross, and one is enough to
  // make it FILL.
  const Case cases[] = {
      {{"...", ".X.", "..."}, ETileState::HOLE, "hole", own},
      {{"...", ".X#", "..."}, ETileState::END_RIGHT, "end", 180.0f},
      {{"...", "#X.", "..."}, ETileState::END_LEFT, "end", own},
      {{"...", "#X#", "..."}, ETileState::STRAIGHT_LEFT, "straight", 0.0f},
      {{"...", ".X.", ".#."}, ETileState::END_DOWN, "end", 270.0f},
      {{"...", ".X#", ".#."}, ETileState::TURN_RIGHT, "turn", 270.0f},
      {{"...", "#X.", ".#."}, ETileState::TURN_LEFT, "turn", own},
      {{"...", "#X#", ".#."}, ETileState::CROSS_T_DOWN, "crossT", own},
      {{".#.", ".X.", "..."}, ETileState::END_UP, "end", 90.0f},
      {{".#.", ".X#", "..."}, ETileState::TURN_UP, "turn", 180.0f},
      {{".#.", "#X.", "..."}, ETileState::TURN_DOWN, "turn", 90.0f},
      {{".#.", "#X#", "..."}, ETileState::CROSS_T_UP, "crossT", 180.0f},
      {{".#.", ".X.", ".#."}, ETileState::STRAIGHT_UP, "straight", 90.0f},
      {{".#.", ".X#", ".#."}, ETileState::CROSS_T_RIGHT, "crossT", 270.0f},
      {{".#.", "#X.", ".#."}, ETileState::CROSS_T_LEFT, "crossT", 90.0f},
      {{".#.", "#X#", ".#."}, ETileState::CROSS, "cross", own},
      {{"##.", "#X#", ".#."}, ETileState::FILL, "fill", own},
      {{".##", "#X#", ".#."}, ETileState::FILL, "fill", own},
      {{".#.", "#X#", "##."}, ETileState::FILL, "fill", own},
      {{".#.", "#X#", ".##"}, ETileState::FILL, "fill", own},
      // Diagonals alone are no sides; tiles of another kind are no neighbours.
      {{"#.#", ".X.", "#.#"}, ETileState::HOLE, "hole", own},
      {{".o.", "oXo", ".o."}, ETileState::HOLE, "hole", own},
  };
  for (const Case& c : cases) {
    const std::string label = c.rows[0] + "/" + c.rows[1] + "/" + c.rows[2];
    auto map = MakeMap(3, 3);
    const auto [x, y] = Build(*map, c.rows);
    const auto brush = BrushAt(*map, x, y);
    // The brush is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(brush) << label;
    EXPECT_EQ(brush->State, c.state) << label;
    EXPECT_EQ(ViewName(*brush), c.view) << label;
    EXPECT_NEAR(ViewTurn(*brush), c.turn, 1e-3f) << label;
    // The view hangs under the brush's node at its position.
    EXPECT_EQ(brush->m_currView->transform().parent().get(), &brush->transform()) << label;
    EXPECT_LT(
        Vector3::Distance(brush->m_currView->transform().position(), brush->transform().position()),
        1e-5f)
        << label;
    // The map is removed at once, because this loop runs no frame that would complete a deferred
    // destruction.
    engine::DestroyImmediate(map->gameObject());
  }
}

TEST_F(TileMapTest, ALoneTileIsAHoleAndANeighbourChangesBoth) {
  auto map = MakeMap(4, 3);
  map->ReplaceCell(1, 1, road);
  const auto first = BrushAt(*map, 1, 1);
  EXPECT_EQ(first->State, ETileState::HOLE);
  // Holds on to the first view so that its destruction can be checked after the brush has moved on
  // to another one.
  const Ref<engine::GameObject> holeView = first->m_currView;
  EXPECT_EQ(first->transform().childCount(), 1);

  // Only the second cell is touched. The first brush changes from HOLE to END_RIGHT through the
  // update that spreads to its neighbours.
  map->ReplaceCell(2, 1, road);
  EXPECT_EQ(first->State, ETileState::END_RIGHT);
  EXPECT_NEAR(ViewTurn(*first), 180.0f, 1e-3f);
  EXPECT_FALSE(holeView.alive());  // destroyed at once, not at the end of the frame
  // A count of one shows that the new view took the place of the old one and was not added beside
  // it.
  EXPECT_EQ(first->transform().childCount(), 1);
  const auto second = BrushAt(*map, 2, 1);
  EXPECT_EQ(second->State, ETileState::END_LEFT);
  EXPECT_NEAR(ViewTurn(*second), kViewTurn, 1e-3f);
}

TEST_F(TileMapTest, UpdateTileAndTheStateOperationsReportAChangeOnce) {
  auto map = MakeMap(2, 2);
  // Set in place without an update, as a scene carries it.
  const auto tile = engine::Instantiate(road);
  tile->SetName("Road");
  // Cells are stored row by row, index = x + y * width, so a 2 by 2 map needs four entries and the
  // tile at index 0 is cell (0, 0).
  map->m_arCells = {tile, {}, {}, {}};
  const auto brush = tile->GetComponent<World::TileBrush>();
  // The first update reports a change because the brush has no view yet. The second finds the same
  // state and returns false.
  EXPECT_TRUE(brush->UpdateTile(0, 0, *map));
  EXPECT_EQ(brush->State, ETileState::HOLE);
  EXPECT_FALSE(brush->UpdateTile(0, 0, *map));

  // These operations set a state directly, without asking the neighbours, which is why a lone tile
  // can become END_UP here.
  EXPECT_TRUE(brush->EndUp());
  EXPECT_FALSE(brush->EndUp());
  EXPECT_EQ(brush->State, ETileState::END_UP);
  EXPECT_TRUE(brush->Hole());
  EXPECT_FALSE(brush->Hole());
  EXPECT_EQ(brush->State, ETileState::HOLE);
  EXPECT_TRUE(brush->Fill());
  EXPECT_EQ(ViewName(*brush), "fill");
  // The update works the state out from the empty surroundings again, so the forced FILL gives way
  // to HOLE and counts as a change.
  EXPECT_TRUE(brush->UpdateTile(0, 0, *map));
  EXPECT_EQ(ViewName(*brush), "hole");
}

TEST_F(TileMapTest, AKindListedAmongNeighborsJoinsOneWay) {
  auto map = MakeMap(4, 1);
  // The list names the kinds that may join to this tile, not the kinds it joins to itself. That
  // makes the link one-sided.
  const auto plaza = Tile("Plaza", {"Road"});
  map->ReplaceCell(1, 0, road);
  map->ReplaceCell(2, 0, plaza);
  map->ReplaceCell(3, 0, road);
  // The road sees the plaza, which lists roads; the plaza sees no plaza.
  EXPECT_EQ(BrushAt(*map, 1, 0)->State, ETileState::END_RIGHT);
  // Roads stand on both sides, yet the plaza stays a HOLE: it asks for "Plaza", and the roads do
  // not list that kind.
  EXPECT_EQ(BrushAt(*map, 2, 0)->State, ETileState::HOLE);
  EXPECT_EQ(BrushAt(*map, 3, 0)->State, ETileState::END_LEFT);
  // The name passed in is the kind of the tile that asks. The plaza answers to "Road" through its
  // list and to "Plaza" through its own name.
  EXPECT_TRUE(map->GetTileBrush(2, 0, "Road"));
  EXPECT_TRUE(map->GetTileBrush(2, 0, "Plaza"));
  EXPECT_FALSE(map->GetTileBrush(2, 0, "Rock"));
  EXPECT_FALSE(map->GetTileBrush(1, 0, "Plaza"));
}

TEST_F(TileMapTest, ReplaceCellKeepsTheRotationOfATileWithoutBrushAndPlacesTheCopy) {
  auto map = MakeMap(3, 3);
  const auto rock = Plain("Rock");
  map->ReplaceCell(2, 1, rock);
  map->RotateCell(2, 1, Quaternion::Euler(0.0f, 90.0f, 0.0f));
  const Ref<engine::GameObject> old = map->GetTile(2, 1);

  map->ReplaceCell(2, 1, Plain("Sand"));
  EXPECT_FALSE(old.alive());
  const auto tile = map->GetTile(2, 1);
  EXPECT_EQ(tile->name(), "Sand");
  EXPECT_EQ(tile->transform().parent().get(), &map->transform());
  // Cells are 10 wide and the tile sits in the middle of its cell: 2 * 10 + 5 = 25 and 1 * 10 + 5
  // = 15.
  EXPECT_EQ(tile->transform().localPosition(), Vector3(25.0f, 0.0f, 15.0f));
  EXPECT_NEAR(tile->transform().localEulerAngles().y, 90.0f, 1e-3f);
  // The point falls in the same cell, as 29 / 10 truncates to 2 and 11 / 10 to 1. Without a given
  // rotation the call adds a quarter turn, from 90 to 180.
  map->RotateCell(Vector3(29.0f, 0.0f, 11.0f));
  EXPECT_NEAR(tile->transform().localEulerAngles().y, 180.0f, 1e-3f);

  // A brush tile loses the rotation when it is inserted.
  map->ReplaceCell(2, 1, road);
  EXPECT_EQ(map->GetTile(2, 1)->name(), "Road");
  EXPECT_EQ(map->GetTile(2, 1)->transform().localRotation(), Quaternion::identity());

  // An empty template has to be refused before the old tile is destroyed, or the cell would end up
  // empty.
  EXPECT_THROW(map->ReplaceCell(2, 1, Ref<engine::Template>()), base::ArgumentError);
  EXPECT_EQ(map->GetTile(2, 1)->name(), "Road");  // nothing lost
}

TEST_F(TileMapTest, VariantsAreDrawnAmongTheStateKindInArrayOrder) {
  auto map = MakeMap(3, 1);
  const auto ex = engine::Template::Create("Road", [this](engine::GameObject& root) {
    auto brush = root.AddComponent<World::TileBrushEx>();
    brush->m_name = "Road";
    SetViews(*brush);
    // The variant types decide who takes part in a draw. Index 0 is the brush's plain view for the
    // state, and the variants of the matching type follow in array order, so for a hole 1 is holeA
    // and 2 is holeB, with endA skipped between them.
    brush->m_arVariants = {{World::ETileVariantType::HOLE, views.at("holeA")},
                           {World::ETileVariantType::END, views.at("endA")},
                           {World::ETileVariantType::HOLE, views.at("holeB")},
                           {World::ETileVariantType::NONE, views.at("fillA")}};
  });
  random->QueueInt(2);
  map->ReplaceCell(0, 0, ex);
  auto brush = map->GetTile(0, 0)->GetComponent<World::TileBrushEx>();
  EXPECT_EQ(random->ranges, (std::vector<std::pair<int, int>>{{0, 3}}));  // hole, holeA, holeB
  EXPECT_EQ(brush->m_iVariantId, 2);
  EXPECT_EQ(ViewName(*brush), "holeB");

  // Every change draws again unless a chosen variant is to be kept.
  random->QueueInt(1);
  map->ReplaceCell(1, 0, road);
  EXPECT_EQ(random->ranges.back(), std::make_pair(0, 2));  // end, endA
  EXPECT_EQ(brush->State, ETileState::END_RIGHT);
  EXPECT_EQ(ViewName(*brush), "endA");
  EXPECT_NEAR(brush->m_currView->transform().localEulerAngles().y, 180.0f, 1e-3f);

  // With the flag set, a chosen index survives a change of state. The 1 that meant endA is applied
  // to the hole list, where it means holeA, and no number is drawn.
  World::TileBrushEx::s_bNoRandomTile = true;
  const size_t draws = random->ranges.size();
  // Sand has no brush, so the first tile loses its only neighbour and becomes a hole again.
  map->ReplaceCell(1, 0, Plain("Sand"));
  EXPECT_EQ(brush->State, ETileState::HOLE);
  EXPECT_EQ(ViewName(*brush), "holeA");  // index 1 kept
  EXPECT_EQ(random->ranges.size(), draws);
}

TEST_F(TileMapTest, AStoredVariantIndexIsKeptThroughReplaceCellOrResetWhenOutOfBound) {
  struct Case {
    bool noRandom;
    int stored;
    std::string view;
    int id;
    std::string warning;
  };
  // The hole list has three entries, so 0 to 2 are valid. -1 stands for no choice yet and leads to
  // a draw even with the flag set, while 5 and -3 fall back to the plain view at index 0 with a
  // warning.
  const Case cases[] = {
      {true, 1, "holeA", 1, ""},
      {true, -1, "holeB", 2, ""},  // nothing chosen yet: drawn
      {false, 1, "holeB", 2, ""},  // drawn anyway
      {true, 5, "hole", 0, "Varian random ID=5, out of bound"},
      {true, -3, "hole", 0, "Varian random ID=-3, out of bound"},
  };
  for (const Case& c : cases) {
    World::TileBrushEx::s_bNoRandomTile = c.noRandom;
    const auto ex = engine::Template::Create("Road", [this, c](engine::GameObject& root) {
      auto brush = root.AddComponent<World::TileBrushEx>();
      brush->m_name = "Road";
      SetViews(*brush);
      brush->m_iVariantId = c.stored;
      brush->m_arVariants = {{World::ETileVariantType::HOLE, views.at("holeA")},
                             {World::ETileVariantType::HOLE, views.at("holeB")}};
    });
    auto map = MakeMap(1, 1);
    log.Clear();
    // A draw would give 2, holeB, while the valid stored index is 1, holeA, so the view tells
    // whether the index was kept or drawn.
    random->QueueInt(2);
    map->ReplaceCell(0, 0, ex);
    auto brush = map->GetTile(0, 0)->GetComponent<World::TileBrushEx>();
    EXPECT_EQ(ViewName(*brush), c.view) << c.stored;
    EXPECT_EQ(brush->m_iVariantId, c.id) << c.stored;
    const auto warnings = log.Messages(engine::LogType::Warning);
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.stored;
    engine::DestroyImmediate(map->gameObject());
    // Cases that keep or reset the index leave the queued 2 unused. A new source stops it from
    // reaching the next case.
    engine::Random::Install(random = std::make_shared<RecordingRandom>());
  }
}

TEST_F(TileMapTest, APointAddressesTheTileOfItsTruncatedCoordinates) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, z;
    int column, row;  // -1: no tile
  };
  // Coordinates are divided by 10 and truncated towards zero, so column 0 also takes in points
  // just below zero: -5 gives 0 but -15 gives -1. On the far side 109.99 gives 10, the last
  // column, and 110 gives 11, outside. 3e10 and -2.2e10 still exceed a 32-bit int after the
  // division and, like NaN and infinity, must address no tile.
  const Case cases[] = {
      {-15.0f, 5.0f, -1, -1},  {-5.0f, 5.0f, 0, 0},      {105.0f, 5.0f, 10, 0},
      {109.99f, 25.0f, 10, 2}, {110.0f, 5.0f, -1, -1},   {5.0f, -9.99f, 0, 0},
      {5.0f, -10.0f, -1, -1},  {5.0f, 30.0f, -1, -1},    {nan, 5.0f, -1, -1},
      {5.0f, inf, -1, -1},     {-inf, 5.0f, -1, -1},     {3e10f, 5.0f, -1, -1},
      {-3e10f, 5.0f, -1, -1},  {5.0f, -2.2e10f, -1, -1},
  };
  const auto rock = Plain("Rock");
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.x) + "," + std::to_string(c.z);
    auto map = MakeMap(11, 3);
    map->ReplaceCell(Vector3(c.x, 0.0f, c.z), rock);
    // Two maps check both operations on the same point: the empty one shows where a tile is
    // placed, the full one shows which tile is turned.
    auto full = MakeMap(11, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 11; ++x) full->ReplaceCell(x, y, rock);
    full->RotateCell(Vector3(c.x, 0.0f, c.z));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 11; ++x) {
        const bool addressed = x == c.column && y == c.row;
        EXPECT_EQ(static_cast<bool>(map->GetTile(x, y)), addressed) << label << " " << x << y;
        // Checking the whole grid also catches a point outside it that would wrongly land on some
        // other tile.
        EXPECT_NEAR(full->GetTile(x, y)->transform().localEulerAngles().y, addressed ? 90.0f : 0.0f,
                    1e-3f)
            << label << " " << x << y;
      }
    }
    engine::DestroyImmediate(map->gameObject());
    engine::DestroyImmediate(full->gameObject());
  }
}

TEST_F(TileMapTest, AtStartTilesWithoutAShownMeshOrACollidderAreDestroyed) {
  // The cells are filled before the first frame, since the clean-up belongs to the start of the
  // map and runs in loop.Frame() below.
  auto map = MakeMap(6, 1);
  auto tile = [&](int x, const std::function<void(engine::GameObject&)>& fill) {
    auto go = engine::GameObject::Create("T" + std::to_string(x));
    fill(*go);
    // Resizing to the same length again leaves the tiles stored by earlier calls in place.
    map->m_arCells.resize(6);
    map->m_arCells[static_cast<size_t>(x)] = go;
    return Ref<engine::GameObject>(go);
  };
  auto child = [](engine::GameObject& parent) -> engine::GameObject& {
    auto go = engine::GameObject::Create("part");
    go->transform().SetParent(&parent.transform(), false);
    return *go;
  };
  const Ref<engine::GameObject> tiles[] = {
      tile(0, [](auto& go) { go.template AddComponent<engine::MeshRenderer>(); }),
      tile(1,
           [](auto& go) { go.template AddComponent<engine::MeshRenderer>()->SetEnabled(false); }),
      tile(2, [&](auto& go) { child(go).template AddComponent<engine::BoxCollider>(); }),
      tile(3, [&](auto& go) { child(child(go)).template AddComponent<engine::MeshRenderer>(); }),
      tile(4, [](auto&) {}),
      tile(5,
           [&](auto& go) {
             // The disabled mesh would not save this tile, but the collider on another child does.
             // One of the two is enough, at whatever depth it sits: tile 3 has its mesh two levels
             // down.
             child(go).template AddComponent<engine::MeshRenderer>()->SetEnabled(false);
             child(go).template AddComponent<engine::SphereCollider>();
           }),
  };
  loop.Frame();
  // Tile 1 has only a disabled mesh and tile 4 has nothing, so these two go.
  const bool kept[] = {true, false, true, true, false, true};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(tiles[x].alive(), kept[x]) << x;
  EXPECT_FALSE(map->GetTile(1, 0));
}

TEST_F(TileMapTest, EmptyCellsInTheGridAreReportedWhenAsked) {
  auto map = MakeMap(3, 2);
  EXPECT_FALSE(map->GetTileBrush(2, 1, "Road"));
  EXPECT_FALSE(map->GetTileBrush(-1, 0, "Road"));
  EXPECT_FALSE(map->GetTileBrush(3, 0, "Road"));
  // Only the empty cell inside the grid is reported, with index 2 + 1 * 3 = 5. Asking for x = -1
  // or x = 3 gives nothing back and logs nothing.
  EXPECT_EQ(log.Messages(engine::LogType::Error),
            std::vector<std::string>{"Found NULL cell (2,1) - index:5"});

  // A lone tile asks its three neighbours in the grid: when it changes, and again after.
  log.Clear();
  map->ReplaceCell(0, 0, road);
  // The corner cell has eight neighbours, five of them outside the grid and silent. The others are
  // asked column by column, x first and then y, and the comparison depends on that order.
  const std::vector<std::string> asked = {"Found NULL cell (0,1) - index:3",
                                          "Found NULL cell (1,0) - index:1",
                                          "Found NULL cell (1,1) - index:4"};
  std::vector<std::string> twice = asked;
  twice.insert(twice.end(), asked.begin(), asked.end());
  EXPECT_EQ(log.Messages(engine::LogType::Error), twice);
}

TEST_F(TileMapTest, ThePaletteFindsTemplatesGroupByGroup) {
  auto asset = engine::GameObject::Create("Palette")->AddComponent<MapAsset>();
  // Two templates are called "Rock", one among the walls and one in m_env. Keeping this one lets
  // the test prove that the wall group is searched first.
  const auto wallRock = Plain("Rock");
  // The empty entry checks that the search steps over unset slots.
  asset->m_terrain = {Plain("Grass"), {}};
  asset->m_wall = {Plain("Wall"), wallRock};
  asset->m_canyon = {Plain("Canyon")};
  asset->m_env = {Plain("Rock"), Plain("Tree")};
  EXPECT_EQ(asset->GetByName("Rock"), wallRock);
  EXPECT_EQ(asset->GetByName("Tree")->name(), "Tree");
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
  EXPECT_FALSE(asset->GetByName("Bridge"));
  EXPECT_EQ(log.Messages(engine::LogType::Error),
            std::vector<std::string>{"MapAsset: no template named \"Bridge\""});
}

TEST_F(TileMapTest, SceneryIsPlacedFoundTurnedRemovedAndThinnedOut) {
  auto map = MakeMap(4, 4);
  // The map is raised by 1 so that world and local positions differ. The tree is still expected at
  // y = 0, so the point is taken as a world position.
  map->transform().SetPosition(Vector3(0.0f, 1.0f, 0.0f));
  const auto tree = Plain("Tree");
  const Quaternion turned = Quaternion::Euler(0.0f, 30.0f, 0.0f);
  const auto a = map->AddEnvObj(Vector3(5, 0, 5), tree, turned, false);
  EXPECT_EQ(a->name(), "Tree");
  EXPECT_EQ(a->transform().parent().get(), &map->transform());
  EXPECT_EQ(a->transform().position(), Vector3(5, 0, 5));
  EXPECT_NEAR(a->transform().eulerAngles().y, 30.0f, 1e-3f);
  const auto b = map->AddEnvObj(Vector3(5.5f, 0, 5), tree, Quaternion::identity(), false);
  const auto c = map->AddEnvObj(Vector3(20, 0, 20), tree, Quaternion::identity(), false);
  EXPECT_EQ(map->m_arEnv, (std::vector<Ref<engine::GameObject>>{a, b, c}));

  // Placing with delete replaces the first object within 1 of the point.
  const auto d = map->AddEnvObj(Vector3(5.4f, 0, 5), tree, Quaternion::identity(), true);
  EXPECT_FALSE(a.alive());
  EXPECT_EQ(map->m_arEnv, (std::vector<Ref<engine::GameObject>>{b, c, d}));
  // The distance has to be smaller than the radius: b lies exactly 0.5 away and is left out.
  EXPECT_EQ(map->GetEnvObjects(Vector3(5, 0, 5), 0.5f), (std::vector<Ref<engine::GameObject>>{d}));
  EXPECT_EQ(map->GetEnvObjects(Vector3(5, 0, 5), 0.4f), (std::vector<Ref<engine::GameObject>>{}));

  // Turns both trees near the point by a quarter, not just the first one found, while c far away
  // keeps its rotation.
  map->RotateEnvObj(Vector3(5.5f, 0, 5), tree);
  EXPECT_NEAR(b->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(d->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(c->transform().eulerAngles().y, 0.0f, 1e-3f);

  map->EnableEnv(false);
  EXPECT_FALSE(b->activeSelf() || c->activeSelf() || d->activeSelf());
  map->EnableEnv(true);
  EXPECT_TRUE(b->activeSelf() && c->activeSelf() && d->activeSelf());

  // Hidden when the draw is above the share kept.
  for (float draw : {0.3f, 0.7f, 0.5f}) random->QueueFloat(draw);
  map->FillEnv(0.5f);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(c->activeSelf());
  EXPECT_TRUE(d->activeSelf());

  // Unlike placing with delete, removal takes out both objects within the radius, and their
  // entries leave the list with them.
  map->RemoveEnvObj(Vector3(5, 0, 5), tree, 1.0f);
  EXPECT_FALSE(b.alive() || d.alive());
  EXPECT_EQ(map->m_arEnv, (std::vector<Ref<engine::GameObject>>{c}));
  EXPECT_FALSE(map->UndoEnable());
}

}  // namespace
}  // namespace worldtest
