/*
 * Checks the geometry of a filled grid and the link between its cells and the two navigation maps.
 * Neighbour indices are tested first as plain arithmetic, then the cell lookups and neighbour
 * searches that follow the same order. Later tests change a cell's type or lock and read the
 * result back from the static and dynamic maps, by cell and through the native path search. The
 * last ones cover lifetime: an old cell keeps its maps alive, and a native map goes when its owner
 * does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/world/HexFixture.h"

namespace worldtest {
namespace {

using engine::Vector3;
using Hex::CellId;
using Hex::EType;

// Joins the ids into one string, so a single comparison checks members, order and count, and a
// failure prints both lists.
std::string Ids(const std::vector<CellId>& ids) {
  std::string s;
  for (const CellId& id : ids) s += "(" + std::to_string(id.i) + "," + std::to_string(id.j) + ")";
  return s;
}

struct NeighbourCase {
  int x, y, width, height;
  const char* expected;
};

class NeighbourOrder : public ::testing::TestWithParam<NeighbourCase> {};

// The list is sorted by column, then by row. An odd column sits half a row further along z, so its
// side neighbours are in rows y and y + 1; for an even column they are in y - 1 and y. Thus (1, 1)
// touches (0, 1) and (0, 2), while (2, 1) touches (1, 0) and (1, 1).
TEST_P(NeighbourOrder, ListsColumnsLeftToRightAndRowsUpward) {
  const NeighbourCase& c = GetParam();
  EXPECT_EQ(Ids(Hex::Grid::GetNeighboringCellsIndex(c.x, c.y, c.width, c.height)), c.expected);
}

// Indices outside the grid are left out, not clamped. Cell (3, 2) of a 4 x 3 grid would also touch
// (2, 3) and (3, 3), in a column or row that does not exist, or above the last row, and keeps only
// (2, 2) and (3, 1). A single cell has no neighbours.
INSTANTIATE_TEST_SUITE_P(
    Cells, NeighbourOrder,
    ::testing::Values(NeighbourCase{0, 0, 4, 3, "(0,1)(1,0)"},
                      NeighbourCase{1, 0, 3, 2, "(0,0)(0,1)(1,1)(2,0)(2,1)"},
                      NeighbourCase{1, 1, 4, 3, "(0,1)(0,2)(1,0)(1,2)(2,1)(2,2)"},
                      NeighbourCase{2, 1, 4, 3, "(1,0)(1,1)(2,0)(2,2)(3,0)(3,1)"},
                      NeighbourCase{3, 2, 4, 3, "(2,2)(3,1)"},
                      NeighbourCase{0, 2, 4, 3, "(0,1)(1,1)(1,2)"},
                      NeighbourCase{2, 0, 4, 3, "(1,0)(2,1)(3,0)"},
                      NeighbourCase{1, 2, 4, 3, "(0,2)(1,1)(2,2)"},
                      NeighbourCase{3, 0, 4, 3, "(2,0)(2,1)(3,1)"}, NeighbourCase{0, 0, 1, 1, ""}));

// A 4 x 3 grid of radius 2 at (10, 5, 20): columns 3 apart, rows 3.4641016 apart, odd columns
// 1.7320508 further along z.
class HexGridTest : public ::testing::Test, public HexFixture {
 protected:
  HexGridTest() {
    grid = MakeGrid(kOrigin);
    grid->FromGridXml(Document(4, 3, 2.0f));
  }
  // Reads the current array at each call, so after another FromGridXml the same indices give a new
  // cell.
  Hex::Cell& At(int x, int y) { return *grid->Cells()->at(x, y); }

  // Three different offsets, none of them zero, so a mix-up of axes or of local and world
  // positions shows.
  static constexpr Vector3 kOrigin{10.0f, 5.0f, 20.0f};
  engine::Ref<Hex::Grid> grid;
};

TEST_F(HexGridTest, PlacesCellsOnTheLattice) {
  EXPECT_EQ(grid->Cells()->GetLength(0), 4);
  EXPECT_EQ(grid->Cells()->GetLength(1), 3);
  // Half the distance between rows, and also the shift of the odd columns.
  const float h = 0.8660254f * 2.0f;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      const Hex::Cell& c = At(x, y);
      EXPECT_EQ(c.X(), x);
      EXPECT_EQ(c.Y(), y);
      EXPECT_NEAR(c.Center().x, 3.0f * x, 1e-5f);
      // For (1, 2) this is 4 * 1.7320508 + 1.7320508 = 8.660254.
      EXPECT_NEAR(c.Center().z, 2.0f * h * y + (x % 2 ? h : 0.0f), 1e-5f);
      EXPECT_EQ(c.m_fHorizontal, h);
      EXPECT_EQ(c.m_fVertival, 1.0f);
      // Centres are relative to the grid and world positions add the grid's own position.
      EXPECT_NEAR(c.WorldPos().x, 10.0f + 3.0f * x, 1e-5f);
      EXPECT_EQ(c.WorldPos().y, 5.0f);
    }
  }
}

struct LookupCase {
  const char* name;
  Vector3 offset;  // from the grid's origin
  // Empty when no cell may be found.
  std::optional<CellId> expected;
};

class CellLookup : public HexGridTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CellLookup, FindsTheCellHoldingThePoint) {
  const LookupCase& c = GetParam();
  base::Ptr<Hex::Cell> cell = grid->GetCell(kOrigin + c.offset);
  if (!c.expected) {
    // The message dereferences the cell, which is fine because gtest evaluates it only when the
    // check fails, that is when a cell was returned.
    EXPECT_FALSE(cell) << "got (" << cell->X() << "," << cell->Y() << ")";
    return;
  }
  ASSERT_TRUE(cell);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((CellId{cell->X(), cell->Y()}), *c.expected);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// By the diamond |x| / 3.4641 + |z| / 2 <= 1, the point (2, 1.2) gives 1.18 for cell (0, 0) but
// 0.55 for (1, 0), so the neighbour is found. (1.6, 2.6) lies in both (0, 1) and (1, 0), and the
// first in neighbour order wins. At -3.3 the value is 0.95, inside the first cell, yet a point
// more than a column before the origin finds nothing. NaN, infinities and values too large for an
// int give no cell either.
INSTANTIATE_TEST_SUITE_P(
    Points, CellLookup,
    ::testing::Values(LookupCase{"Origin", {0.0f, 0.0f, 0.0f}, CellId{0, 0}},
                      LookupCase{"HalfAColumnBeforeTheOrigin", {-1.5f, 0.0f, 0.0f}, CellId{0, 0}},
                      LookupCase{"JustBeforeTheOrigin", {-0.1f, 0.0f, -1.0f}, CellId{0, 0}},
                      LookupCase{"AColumnBeforeTheOrigin", {-3.3f, 0.0f, 0.0f}, std::nullopt},
                      LookupCase{"FarBelowRowZero", {0.0f, 0.0f, -3.0f}, std::nullopt},
                      LookupCase{"OddColumnCentre", {3.0f, 7.0f, 1.7320508f}, CellId{1, 0}},
                      LookupCase{"OddColumnTopRow", {3.0f, 0.0f, 8.660254f}, CellId{1, 2}},
                      LookupCase{"EvenColumnInterior", {6.2f, 0.0f, 3.6f}, CellId{2, 1}},
                      LookupCase{"LastOddColumn", {9.1f, 0.0f, 1.8f}, CellId{3, 0}},
                      LookupCase{
                          "MissesItsOwnCellFindsNeighbour", {2.0f, 0.0f, 1.2f}, CellId{1, 0}},
                      LookupCase{"TwoNeighboursFirstWins", {1.6f, 0.0f, 2.6f}, CellId{0, 1}},
                      LookupCase{"BetweenTheLastColumnsCells", {10.5f, 0.0f, 0.0f}, std::nullopt},
                      LookupCase{"BeyondTheWidth", {12.1f, 0.0f, 0.0f}, std::nullopt},
                      LookupCase{"BeyondTheHeight", {0.0f, 0.0f, 10.5f}, std::nullopt},
                      LookupCase{"NotANumber", {kNaN, 0.0f, 0.0f}, std::nullopt},
                      LookupCase{"RowNotANumber", {0.0f, 0.0f, kNaN}, std::nullopt},
                      LookupCase{"Infinite", {0.0f, 0.0f, kInf}, std::nullopt},
                      LookupCase{"MinusInfinite", {-kInf, 0.0f, 0.0f}, std::nullopt},
                      LookupCase{"BeyondTheIntegerRange", {0.0f, 0.0f, -1e30f}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The points fit |x| / 3.4641 + |z| / 2 <= 1 for radius 2. At z = 1 an x of 1.7 gives 0.991 and is
// inside, while 1.8 gives 1.020 and is outside. Height plays no part, as the offset of 99 shows.
// These cells overlap, so being inside one does not rule out another.
TEST_F(HexGridTest, InsideIsTheCellsDiamond) {
  const Hex::Cell& c = At(1, 1);
  const Vector3 at = c.WorldPos();
  struct {
    Vector3 offset;
    bool inside;
  } cases[] = {
      {{0.0f, 0.0f, 0.0f}, true},          {{1.6f * 2.0f, 0.0f, 0.0f}, true},
      {{-1.6f * 2.0f, 99.0f, 0.0f}, true}, {{1.8f * 2.0f, 0.0f, 0.0f}, false},
      {{0.0f, 0.0f, 2.0f}, true},          {{0.0f, 0.0f, -2.02f}, false},
      {{1.7f, 0.0f, 1.0f}, true},          {{1.8f, 0.0f, 1.0f}, false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c.IsInside(at + k.offset), k.inside)
        << k.offset.x << ", " << k.offset.y << ", " << k.offset.z;
  }
}

TEST_F(HexGridTest, NeighbourCellsFollowTheIndexOrderAndThePredicate) {
  std::vector<CellId> got;
  for (const auto& c : grid->GetNeighboringCells(1, 1)) got.push_back({c->X(), c->Y()});
  EXPECT_EQ(Ids(got), "(0,1)(0,2)(1,0)(1,2)(2,1)(2,2)");
  got.clear();
  // Blocks one cell in each side column, so the predicate has to drop entries from the middle of
  // the list without disturbing the order of the rest.
  At(0, 2).SetType(EType::NOT_PASS);
  At(2, 1).SetType(EType::NOT_PASS);
  for (const auto& c : grid->GetNeighboringCells(1, 1, [](const auto& c) { return c->IsFree(); })) {
    got.push_back({c->X(), c->Y()});
  }
  EXPECT_EQ(Ids(got), "(0,1)(1,0)(1,2)(2,2)");
}

TEST_F(HexGridTest, NearestNeighbourTakesTheFirstOfATieAndHonoursThePredicate) {
  // (0, 0) and (2, 0), neighbours of (1, 0), lie at exactly the same distance from this point,
  // nearer than the other neighbours.
  Vector3 point = (At(0, 0).WorldPos() + At(2, 0).WorldPos()) * 0.5f;
  // The two cells are at x = 10 and x = 16, so the point at x = 13 is 3 from each. Moving only
  // along z keeps the tie exact and puts row 0 nearer than row 1.
  point.z -= 100.0f;
  base::Ptr<Hex::Cell> near = grid->GetNearNeighboringCell(point, 1, 0);
  ASSERT_TRUE(near);
  EXPECT_EQ(near.get(), &At(0, 0));
  // Refusing the winner of the tie lets the other cell through, which proves that the predicate is
  // applied before the choice and not to its result.
  auto notFirst = [this](const base::Ptr<Hex::Cell>& c) { return c.get() != &At(0, 0); };
  EXPECT_EQ(grid->GetNearNeighboringCell(point, 1, 0, notFirst).get(), &At(2, 0));
  EXPECT_FALSE(grid->GetNearNeighboringCell(point, 1, 1, [](const auto&) { return false; }));
  EXPECT_FALSE(grid->GetNearNeighboringCell(Vector3(1e8f, 0.0f, 0.0f), 1, 1))
      << "distances of 9999999 or more are never chosen";
}

TEST_F(HexGridTest, DirectedNeighbourAndNeighbouring) {
  base::Ptr<Hex::Cell> source = grid->Cells()->at(1, 1);
  // Forward is +z, the direction in which rows count up, so the result is the next row of the same
  // column.
  EXPECT_EQ(grid->GetDirectedNeighboringCell(source, Vector3::forward()).get(), &At(1, 2));
  EXPECT_EQ(grid->GetDirectedNeighboringCell(source, Vector3::back()).get(), &At(1, 0));
  EXPECT_TRUE(grid->IsNeighboring(source, grid->Cells()->at(2, 2)));
  EXPECT_TRUE(grid->IsNeighboring(source, grid->Cells()->at(0, 1)));
  // Column 1 is odd, so its neighbours in column 2 are rows 1 and 2. Row 0 is not among them,
  // though it is only one step away in both indices.
  EXPECT_FALSE(grid->IsNeighboring(source, grid->Cells()->at(2, 0)));
  EXPECT_FALSE(grid->IsNeighboring(source, source));
}

// The static map follows the type alone. The dynamic map is free only when the type is passable
// and the cell is not locked, so each change of one has to respect the other.
TEST_F(HexGridTest, TypeSetsBothMapsAndTheLockOnlyTheDynamicOne) {
  Hex::Cell& c = At(2, 1);
  auto& s = *grid->StaticNavMap();
  auto& d = *grid->DynamicNavMap();
  EXPECT_TRUE(s.IsFree(2, 1));
  EXPECT_TRUE(d.IsFree(2, 1));
  c.Lock();
  EXPECT_TRUE(s.IsFree(2, 1));
  EXPECT_FALSE(d.IsFree(2, 1));
  // Setting the type again must not overwrite the lock's mark in the dynamic map.
  c.SetType(EType::FREE);
  EXPECT_FALSE(d.IsFree(2, 1)) << "a locked cell stays blocked in the dynamic map";
  c.UnLock();
  EXPECT_TRUE(d.IsFree(2, 1));
  c.SetType(EType::NOT_PASS);
  EXPECT_FALSE(c.IsFree());
  EXPECT_FALSE(s.IsFree(2, 1));
  EXPECT_FALSE(d.IsFree(2, 1));
  c.Lock();
  c.UnLock();
  EXPECT_FALSE(d.IsFree(2, 1)) << "unlocking a blocked cell does not free it";
  c.SetType(static_cast<EType>(7));
  EXPECT_TRUE(c.IsFree()) << "only NOT_PASS blocks";
  EXPECT_TRUE(s.IsFree(2, 1));
  EXPECT_TRUE(s.IsFree(1, 1)) << "neighbours are untouched";
}

TEST_F(HexGridTest, ACellOfAReplacedArrayWritesOnlyIntoItsOwnMaps) {
  base::Ptr<Hex::Cell> old = grid->Cells()->at(1, 1);
  // Held so that the old map can still be read after the grid has moved on to a new one.
  auto oldStatic = grid->StaticNavMap();
  // The same size as before, so (1, 1) is valid in both arrays and a write to the wrong map would
  // be visible.
  grid->FromGridXml(Document(4, 3, 2.0f));
  EXPECT_NE(grid->StaticNavMap()->Id(), oldStatic->Id());
  old->SetType(EType::NOT_PASS);
  old->Lock();
  EXPECT_TRUE(grid->StaticNavMap()->IsFree(1, 1));
  EXPECT_TRUE(grid->DynamicNavMap()->IsFree(1, 1));
  EXPECT_FALSE(oldStatic->IsFree(1, 1)) << "the old cell keeps its own map alive";
}

TEST_F(HexGridTest, TheStaticMapSearchesTheGridsCells) {
  // Neighbours are at most one column apart, so a fully blocked column 1 cuts column 0 off from
  // the rest.
  for (int y = 0; y < 3; ++y) At(1, y).SetType(EType::NOT_PASS);
  auto none = OVYAstar::NativeAStar::FindPath({0, 0}, {3, 0}, grid->StaticNavMap()->Id());
  EXPECT_FALSE(none);
  // Opens a single cell, which each way across now has to use.
  At(1, 2).SetType(EType::FREE);
  auto way = OVYAstar::NativeAStar::FindPath({0, 0}, {3, 0}, grid->StaticNavMap()->Id());
  ASSERT_TRUE(way);
  ASSERT_GE(way->size(), 2u);
  EXPECT_EQ(way->front().i, 0);
  EXPECT_EQ(way->back().i, 3);
  bool throughTheGap = false;
  for (const auto& n : *way) {
    EXPECT_TRUE(At(n.i, n.j).IsFree());
    throughTheGap = throughTheGap || (n.i == 1 && n.j == 2);
  }
  EXPECT_TRUE(throughTheGap);
  // The dynamic map sees a lock the static one does not.
  At(1, 2).Lock();
  EXPECT_FALSE(OVYAstar::NativeAStar::FindPath({0, 0}, {3, 0}, grid->DynamicNavMap()->Id()));
  EXPECT_TRUE(OVYAstar::NativeAStar::FindPath({0, 0}, {3, 0}, grid->StaticNavMap()->Id()));
}

TEST(GridMap, OwnsOneNativeMap) {
  int32_t id = 0;
  {
    OVYAstar::GridMap map(3, 2);
    id = map.Id();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(map.IsFree(2, 1));
    map.SetState(2, 1, false);
    EXPECT_FALSE(map.IsFree(2, 1));
    EXPECT_FALSE(map.IsFree(3, 1)) << "outside the map is not free";
  }
  SNodeIndex n{0, 0};
  // With the map deleted, reading reports 0 where writing reports an error.
  EXPECT_EQ(OVYAstarGetCellState(id, &n), 0);
  EXPECT_EQ(OVYAstarSetCellState(id, &n, 1), OVYASTAR_ERROR) << "deleted with its handle";
  EXPECT_THROW(OVYAstar::GridMap(0, 3), base::ArgumentError);
}

}  // namespace
}  // namespace worldtest
