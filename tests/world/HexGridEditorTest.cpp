/*
 * Checks how a hex grid is built from a scene and how it is shown for debugging. Colliders are
 * placed relative to cell positions, the grid is told to generate, cut a hole or measure heights,
 * and the cells are then compared with the expected ones. Generation looks at colliders below the
 * grid's own object, while hole cutting takes the node it is given. The last tests check the
 * outline's geometry and that each frame's drawn lines match it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Quaternion.h"
#include "tests/world/HexFixture.h"

namespace worldtest {
namespace {

using engine::Vector3;
using Hex::EType;

class HexGridEditorTest : public ::testing::Test, public HexFixture {
 protected:
  // A box collider on a new object, a child of `parent` when given.
  engine::Ref<engine::BoxCollider> Box(const Vector3& at, const Vector3& size,
                                       engine::Transform* parent = nullptr) {
    auto go = engine::GameObject::Create("Box");
    if (parent) go->transform().SetParent(parent, false);
    // The position is set in world space after the parent, so `at` means the same with or without
    // one. Set before, it would be taken as an offset from the parent, since SetParent is told not
    // to keep the world position.
    go->transform().SetPosition(at);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    return box;
  }

  // Besides collecting the blocked cells, this expects the static and the dynamic navigation map
  // to block each one it finds, so a change that misses a map fails here too.
  std::set<std::pair<int, int>> Blocked(const Hex::Grid& grid) {
    std::set<std::pair<int, int>> out;
    for (int x = 0; x < grid.Cells()->GetLength(0); ++x) {
      for (int y = 0; y < grid.Cells()->GetLength(1); ++y) {
        if (!grid.Cells()->at(x, y)->IsFree()) {
          out.insert({x, y});
          EXPECT_FALSE(grid.StaticNavMap()->IsFree(x, y));
          EXPECT_FALSE(grid.DynamicNavMap()->IsFree(x, y));
        }
      }
    }
    return out;
  }
};

TEST_F(HexGridEditorTest, GenerateBlocksCellsUnderAndBesideTheChildrensColliders) {
  auto grid = MakeGrid(Vector3(5.0f, 0.0f, -3.0f));
  grid->m_iWidth = 7;
  grid->m_iHeight = 5;
  grid->m_fRadius = 1.0f;
  // A grid made first, so that the prototype cells give the positions.
  grid->Generate();
  const Vector3 under = grid->Cells()->at(2, 2)->WorldPos();
  const Vector3 corner = grid->Cells()->at(4, 1)->WorldPos() + Vector3(1.0f, 0.0f, 0.0f);
  engine::Transform& self = grid->transform();
  // Under the centre of (2, 2), small enough to miss every corner ray.
  Box(under, Vector3(0.2f, 1.0f, 0.2f), &self);
  // Beside (4, 1): only the corner rays reach it, at the vertex that (4, 1), (5, 0) and (5, 1)
  // share; on a grandchild below an object without a collider.
  auto holder = engine::GameObject::Create("Holder");
  holder->transform().SetParent(&self, false);
  // A radius of 1 puts a cell's vertex 1 unit from its centre along x, hence the offset. The box
  // reaches only 0.05 to each side, so it misses the centres, and the three cells around the
  // vertex are blocked by their corner rays alone.
  auto beside = Box(corner, Vector3(0.1f, 1.0f, 0.1f), &holder->transform());
  beside->SetIsTrigger(true);
  beside->gameObject().SetLayer(2);  // "Ignore Raycast": the ray is against this collider alone
  // Not below the grid: ignored, though it covers (0, 0).
  Box(grid->Cells()->at(0, 0)->WorldPos(), Vector3(1.0f, 1.0f, 1.0f));

  grid->Generate();
  EXPECT_EQ(Blocked(*grid), (std::set<std::pair<int, int>>{{2, 2}, {4, 1}, {5, 0}, {5, 1}}));
  // Generating sets which cells are blocked but leaves the heights at 0, even for (5, 0), which is
  // blocked in this row.
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(grid->Cells()->at(x, 0)->Height(), 0.0f);
  }
}

TEST_F(HexGridEditorTest, GenerateRefusesBadSizesAndKeepsTheGrid) {
  auto grid = MakeGrid();
  grid->FromGridXml(Document(2, 2, 1.0f));
  // Only the width field is made invalid; the 2 by 2 cells are already loaded. The size must be
  // refused before the old cells are dropped.
  grid->m_iWidth = 0;
  EXPECT_THROW(grid->Generate(), base::ArgumentError);
  EXPECT_TRUE(grid->Cells());
}

TEST_F(HexGridEditorTest, CreateHoleOnANodeMarksOnlyCellsUnderItsCollider) {
  auto grid = MakeGrid();
  grid->FromGridXml(Document(3, 3, 2.0f));
  // The box floats 50 units above the cell, so height does not matter as long as it is below the
  // ray's start. It is 0.5 wide in a grid of radius 2, far too small to reach a neighbour's
  // centre.
  auto box = Box(grid->Cells()->at(1, 1)->WorldPos() + Vector3(0.0f, 50.0f, 0.0f),
                 Vector3(0.5f, 0.5f, 0.5f));
  grid->CreateHole(box->transform());
  EXPECT_EQ(Blocked(*grid), (std::set<std::pair<int, int>>{{1, 1}}));
  // Above the ray's start (1000 units up) nothing is hit.
  auto high = Box(grid->Cells()->at(0, 0)->WorldPos() + Vector3(0.0f, 1001.0f, 0.0f),
                  Vector3(0.5f, 0.5f, 0.5f));
  // The underside of this box is at 1000.75, just above where the rays start. The count stays at
  // 1, so the earlier hole is kept and no new one is made.
  grid->CreateHole(high->transform());
  EXPECT_EQ(Blocked(*grid).size(), 1u);
}

TEST_F(HexGridEditorTest, RecalcHeightMeasuresASlopeAndKeepsHeightsWithoutAHit) {
  auto grid = MakeGrid(Vector3(0.0f, 2.0f, 0.0f));
  Hex::GridXml xml = Document(6, 3, 1.0f);
  // A value other than 0 shows whether a ray without a hit keeps the old height or resets it.
  for (auto& c : xml.m_arCells) c.h = 0.75f;
  grid->FromGridXml(xml);
  grid->RecalcHeight();
  EXPECT_EQ(grid->Cells()->at(3, 1)->Height(), 0.75f) << "no collider: no hit";

  auto ramp = engine::GameObject::Create("Ramp");
  ramp->transform().SetPosition(Vector3(0.0f, 2.5f, 0.0f));
  ramp->transform().SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, 10.0f));
  ramp->AddComponent<engine::PlaneCollider>();
  const Vector3 n = ramp->transform().up();
  grid->RecalcHeight();
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 3; ++y) {
      const Hex::Cell& c = *grid->Cells()->at(x, y);
      // The plane through (0, 2.5, 0) with normal n, above the grid's origin at y = 2.
      const float surface = 2.5f - (n.x * c.Center().x + n.z * c.Center().z) / n.y;
      // Heights are relative to the grid's origin, so 2 is taken off. With a tilt of 10 degrees, a
      // centre at x = 3 has the surface at about 2.5 + 0.53 = 3.03 and a height of 1.03.
      EXPECT_NEAR(c.Height(), surface - 2.0f, 1e-4f) << x << "," << y;
    }
  }
  // Columns are 1.5 apart at radius 1, so columns 0 and 5 differ by 7.5 in x and by about 1.3 in
  // height. This rules out a result that is flat across the grid.
  EXPECT_GT(std::fabs(grid->Cells()->at(5, 0)->Height() - grid->Cells()->at(0, 0)->Height()), 1.0f);
}

TEST_F(HexGridEditorTest, DebugOutlineHasSixEdgesPerPassableCell) {
  auto grid = MakeGrid(Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(grid->DebugOutline().empty()) << "no cells, no outline";
  grid->FromGridXml(Document(2, 1, 2.0f));
  grid->Cells()->at(1, 0)->SetType(EType::NOT_PASS);
  auto lines = grid->DebugOutline();
  ASSERT_EQ(lines.size(), 6u);
  const Vector3 at = grid->Cells()->at(0, 0)->WorldPos();
  // The outline is drawn at 95 percent of the radius, here 1.9, which leaves a gap between
  // neighbouring cells. The edges start at the upper left vertex and run through the right one
  // (edge 2) to the left one (edge 5).
  const float r = 0.95f * 2.0f;
  EXPECT_NEAR(lines[0].first.x, at.x - 0.5f * r, 1e-5f);
  EXPECT_NEAR(lines[0].first.z, at.z + 0.8660254f * r, 1e-5f);
  EXPECT_NEAR(lines[2].first.x, at.x + r, 1e-5f);
  EXPECT_NEAR(lines[5].first.x, at.x - r, 1e-5f);
  for (size_t k = 0; k < 6; ++k) {
    // The modulo compares the last edge with the first, so the outline must close. In a regular
    // hexagon each side is as long as the radius, which the length check below uses.
    const auto& next = lines[(k + 1) % 6];
    EXPECT_NEAR(engine::Vector3::Distance(lines[k].second, next.first), 0.0f, 1e-5f)
        << "edge " << k << " ends where the next begins";
    EXPECT_NEAR(engine::Vector3::Distance(lines[k].first, lines[k].second), r, 1e-4f);
    EXPECT_EQ(lines[k].first.y, at.y);
  }
  EXPECT_TRUE(grid->m_bDebuHexLinesInited);
}

TEST_F(HexGridEditorTest, DebugDrawRecordsTheOutlineInGreenEachFrameWhileSet) {
  auto grid = MakeGrid(Vector3(1.0f, 0.0f, 1.0f));
  grid->FromGridXml(Document(3, 2, 1.0f));
  // The grid's Start loads the level file on the next frame, so the cells have to be saved first
  // to be there afterwards.
  grid->Save();
  // The lines recorded in the latest frame.
  auto lastFrameLines = [] {
    std::vector<engine::Debug::DrawnLine> out;
    // The engine keeps lines from earlier frames as well, so the highest frame number is found
    // first and only its lines are returned.
    int last = -1;
    for (const auto& line : engine::Debug::drawnLines()) last = std::max(last, line.frame);
    for (const auto& line : engine::Debug::drawnLines()) {
      if (line.frame == last) out.push_back(line);
    }
    return out;
  };
  loop.Frame();
  ASSERT_TRUE(grid->Cells());
  EXPECT_TRUE(engine::Debug::drawnLines().empty()) << "nothing while the flag is clear";

  grid->m_bDebugDraw = true;
  // The first pass has 6 free cells and 36 lines. The second blocks one cell and expects 30, so
  // the drawing must follow a change of cell type and not repeat an old outline.
  for (int blocked = 0; blocked < 2; ++blocked) {
    if (blocked) grid->Cells()->at(1, 1)->SetType(EType::NOT_PASS);
    loop.Frame();
    const auto outline = grid->DebugOutline();
    ASSERT_EQ(outline.size(), (6u - blocked) * 6u);
    const auto lines = lastFrameLines();
    ASSERT_EQ(lines.size(), outline.size());
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].start, outline[k].first);
      EXPECT_EQ(lines[k].end, outline[k].second);
      EXPECT_EQ(lines[k].color, engine::Color::green());
      EXPECT_EQ(lines[k].duration, 0.0f);
    }
  }
}

}  // namespace
}  // namespace worldtest
