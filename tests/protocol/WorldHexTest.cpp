/*
 * Checks a hexagonal map grid from its serialized record to lookups on the finished cells. Most
 * tests build a small record with File, feed it to FromSerialize and compare the resulting columns
 * of cells with values worked out by hand for radius 1. Lookup tests go through Placed, which also
 * gives the cells world positions. The remaining tests take the record through XML and back, and
 * feed in text and sizes that have to be refused with a particular exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/WorldHex.h"

namespace {

using namespace World::Hex;
using Mathv::Vec3;
using MMO::Common::Vector;
using World::ECellType;

// Half the square root of three: half the height of a hexagon of radius 1. Rows lie 2 * kH apart
// and odd columns are shifted by one kH.
constexpr float kH = 0.8660253f;

// Cells are numbered row by row, so column c of row r is entry r * w + c. Types alternate with
// that number and heights grow by step: in a 2 by 2 grid, column 1 of row 1 is entry 3, with type
// 1 and height 1.5.
base::Ptr<GridSerializeWrapper> File(int32_t w, int32_t h, float radius, float step = 0.5f) {
  auto f = base::New<GridSerializeWrapper>();
  f->width = w;
  f->height = h;
  f->radius = radius;
  f->cells = MMO::Common::NewList<base::Ptr<CellSerializeWrapper>>();
  for (int32_t i = 0; i < w * h; ++i) {
    auto c = base::New<CellSerializeWrapper>();
    c->t = i % 2;
    c->h = static_cast<float>(i) * step;
    f->cells->push_back(c);
  }
  return f;
}

// A flat grid whose cells' world positions are the grid's origin plus their centres.
Grid Placed(int32_t w, int32_t h, float radius) {
  Grid g;
  // Step 0 keeps all heights at 0, while the types still alternate.
  g.FromSerialize(*File(w, h, radius, 0.0f));
  for (auto& column : g.Cells())
    for (auto& cell : column) cell->SetWorldPos(g.Pos() + cell->Center());
  return g;
}

// Column c is centred at x = 1.5 * c and row r at z = 2 * kH * r, plus kH in odd columns. Column 1
// of row 1 therefore lies at x = 1.5, z = 1.7320506 + 0.8660253.
TEST(WorldHexGrid, FromSerializeLaysOutColumnsAndShiftedRows) {
  Grid g;
  g.FromSerialize(*File(2, 2, 1.0f));
  ASSERT_EQ(g.Width(), 2);
  ASSERT_EQ(g.Height(), 2);
  EXPECT_EQ(g.CellSize(), 1.0f);
  struct Want {
    int c, r;
    float x, z, h;
    ECellType type;
  };
  const Want want[] = {
      {0, 0, 0.0f, 0.0f, 0.0f, ECellType::FREE},
      {1, 0, 1.5f, kH, 0.5f, ECellType::NOT_PASS},
      {0, 1, 0.0f, 1.7320506f, 1.0f, ECellType::FREE},
      {1, 1, 1.5f, 1.7320506f + kH, 1.5f, ECellType::NOT_PASS},
  };
  for (const Want& w : want) {
    SCOPED_TRACE(std::to_string(w.c) + "," + std::to_string(w.r));
    const Cell& cell = *g.Cells()[w.c][w.r];
    EXPECT_FLOAT_EQ(cell.Center().x, w.x);
    EXPECT_FLOAT_EQ(cell.Center().z, w.z);
    // The heights are multiples of 0.5, which a float holds exactly, so they are compared without
    // the tolerance used for x and z.
    EXPECT_EQ(cell.Center().y, w.h);
    EXPECT_EQ(cell.Type(), w.type);
    EXPECT_EQ(cell.Index(), Vector(w.c, 0, w.r));
    EXPECT_EQ(cell.m_fHorizontal, kH);
    EXPECT_EQ(cell.m_fVertival, 0.5f);
  }
}

// Which diagonal neighbours a cell has depends on its column. An odd column touches the same row
// and the next one on either side, an even column the same row and the one before: (1,1) reaches
// rows 1 and 2 of column 0, but (2,1) reaches rows 0 and 1 of column 1. The lists are compared in
// order, by column and then by row. The last case starts from the largest 32-bit integer, where x
// + 1 would overflow, and still expects an empty list.
TEST(WorldHexGrid, NeighbourIndices) {
  struct Case {
    int x, y, w, h;
    std::vector<Vector> want;
  };
  const Case cases[] = {
      {0, 0, 3, 3, {Vector(0, 0, 1), Vector(1, 0, 0)}},
      {1,
       1,
       3,
       3,
       {Vector(0, 0, 1), Vector(0, 0, 2), Vector(1, 0, 0), Vector(1, 0, 2), Vector(2, 0, 1),
        Vector(2, 0, 2)}},
      {2, 2, 3, 3, {Vector(1, 0, 1), Vector(1, 0, 2), Vector(2, 0, 1)}},
      {2,
       1,
       4,
       4,
       {Vector(1, 0, 0), Vector(1, 0, 1), Vector(2, 0, 0), Vector(2, 0, 2), Vector(3, 0, 0),
        Vector(3, 0, 1)}},
      {0, 0, 1, 1, {}},
      {2147483647, 0, 3, 3, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Grid::GetNeighboringCellsIndex(c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.y;
}

// The expected values fit a rhombus, |x| / 2H + |z| / 2V <= 1, and not a true hexagon. The point
// (0.9, 0.5) gives 0.52 + 0.5 = 1.02 and is out, while (0, -1) gives exactly 1 and is in. The
// points are passed with a height of 100 to show that y plays no part.
TEST(WorldHexGrid, IsInsideAsTheCellDefinesIt) {
  // Radius 1 at the origin: 2V = 1 and H = 0.8660253.
  Cell cell(Vec3(0, 0, 0), kH, 0.5f, 0, 0, ECellType::FREE);
  struct Case {
    float x, z;
    bool inside;
  };
  const Case cases[] = {
      {0, 0, true},     {0.5f, 0.5f, true}, {0.9f, 0.5f, false}, {0, 1.01f, false},
      {0, -1.0f, true}, {1.2f, 0, true},    {1.8f, 0, false},    {-0.5f, 0.2f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell.IsInside(Vec3(c.x, 100, c.z)), c.inside) << c.x << "," << c.z;
}

TEST(WorldHexGrid, GetCellFindsTheCellOrNone) {
  Grid g = Placed(3, 3, 1.0f);
  const Cell& c11 = *g.Cells()[1][1];
  EXPECT_EQ(g.GetCell(c11.WorldPos()).get(), &c11);
  // Left of the origin by less than a column truncates to column 0.
  EXPECT_EQ(g.GetCell(Vec3(-0.5f, 0, 0.2f)).get(), g.Cells()[0][0].get());
  // Outside the grid, or not a number.
  const Vec3 outside[] = {Vec3(10, 0, 0),  Vec3(-2, 0, 0),  Vec3(0, 0, -2),
                          Vec3(0, 0, 100), Vec3(NAN, 0, 0), Vec3(0, 0, INFINITY)};
  for (const Vec3& p : outside) EXPECT_FALSE(g.GetCell(p)) << p.x << "," << p.z;
  // Column 1 row 0 by the division, but the point lies in a neighbour's rhombus.
  const Vec3 p(2.0f, 0, 0.0f);
  // 2.0 / 1.5 truncates to column 1, whose row 0 centre is (1.5, 0.866), and the point is outside
  // that cell. Column 2 of row 0, centred at (3, 0), does contain it, so the lookup has to go on
  // to the neighbours.
  base::Ptr<Cell> found = g.GetCell(p);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->IsInside(p));
}

TEST(WorldHexGrid, NearAndDirectedNeighbours) {
  Grid g = Placed(3, 3, 1.0f);
  const Cell& c11 = *g.Cells()[1][1];
  EXPECT_EQ(g.GetDirectedNeighboringCell(c11, Vec3(0, 0, 1)).get(), g.Cells()[1][2].get());
  EXPECT_EQ(g.GetDirectedNeighboringCell(c11, Vec3(0, 0, -1)).get(), g.Cells()[1][0].get());
  // The neighbour at column 2, row 2 lies at (1.5, 0.866) from c11, an angle of 30 degrees. The
  // direction given is about 27 degrees, so an exact match is not required.
  EXPECT_EQ(g.GetDirectedNeighboringCell(c11, Vec3(1, 0, 0.5f)).get(), g.Cells()[2][2].get());
  // Only the neighbours that pass the filter count; none passing gives none.
  auto onlyFree = [](const base::Ptr<Cell>& c) { return c->Type() == ECellType::FREE; };
  // The target is the centre of a NOT_PASS cell, so the nearest neighbour is the one the filter
  // rejects. The two free ones, (0,2) and (2,2), are equally far from it, which is why only the
  // type is checked.
  base::Ptr<Cell> near = g.GetNearNeighboringCell(g.Cells()[1][2]->Center(), 1, 1, onlyFree);
  ASSERT_TRUE(near);
  EXPECT_EQ(near->Type(), ECellType::FREE);
  EXPECT_FALSE(g.GetNearNeighboringCell(Vec3(0, 0, 0), 1, 1, [](const auto&) { return false; }));
  // An empty filter lets all six neighbours through.
  EXPECT_EQ(g.GetNeighboringCells(1, 1, {}).size(), 6u);
  EXPECT_EQ(g.GetNeighboringCells(1, 1, onlyFree).size(), 2u);

  EXPECT_TRUE(g.IsNeighboring(c11, *g.Cells()[1][2]));
  EXPECT_FALSE(g.IsNeighboring(c11, c11));
  // Column 1 is odd, so its row 1 touches rows 1 and 2 of column 0 but not row 0.
  EXPECT_FALSE(g.IsNeighboring(c11, *g.Cells()[0][0]));
  Grid other = Placed(3, 3, 1.0f);
  // The same index in another grid does not count: the cell itself has to belong to this grid.
  EXPECT_FALSE(g.IsNeighboring(c11, *other.Cells()[1][2]));
}

TEST(WorldHexGrid, SaveAndLoadKeepTheGrid) {
  Grid g;
  g.FromSerialize(*File(3, 2, 2.5f));
  // The test's name is part of the file name, so that other tests using the same folder do not
  // collide with it.
  const std::string path = ::testing::TempDir() + "hex_grid_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
  ASSERT_TRUE(g.Save(path));
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<GridSerializeWrapper>"), std::string::npos);
  EXPECT_NE(text.find("<width>3</width>"), std::string::npos);
  EXPECT_NE(text.find("<radius>2.5</radius>"), std::string::npos);
  EXPECT_NE(text.find("<CellSerializeWrapper>"), std::string::npos);

  Grid back;
  ASSERT_TRUE(back.Load(path));
  // Deleted before the comparison, so a mismatch does not leave the file behind.
  std::remove(path.c_str());
  EXPECT_TRUE(base::DeepEquals(*back.ToSerialize(), *g.ToSerialize()));
  // Cell entries are stored row by row.
  auto file = g.ToSerialize();
  // Column 2 of row 1 in a grid 3 wide is entry 5, with height 2.5.
  EXPECT_EQ((*file->cells)[1 * 3 + 2]->h, g.Cells()[2][1]->Center().y);
}

// Malformed text fails in the parser with FormatError, while a well-formed record with impossible
// sizes gets through it and fails in FromSerialize with ArgumentError.
TEST(WorldHexGrid, BadFilesFail) {
  struct Case {
    const char* text;
  };
  const Case malformed[] = {
      {""},
      {"<GridSerializeWrapper>"},
      {"<Other></Other>"},
      {"<GridSerializeWrapper><width>x</width></GridSerializeWrapper>"},
      {"<GridSerializeWrapper><width>1</height></GridSerializeWrapper>"},
      {"<GridSerializeWrapper><radius>1e</radius></GridSerializeWrapper>"},
      {"<GridSerializeWrapper><width>99999999999</width></GridSerializeWrapper>"},
  };
  for (const Case& c : malformed) EXPECT_THROW(ParseGridXml(c.text), base::FormatError) << c.text;

  // A size the cells do not fill fails before anything is allocated for it.
  auto huge = ParseGridXml(
      "<?xml version=\"1.0\"?><!-- grid --><GridSerializeWrapper a=\"x>\"><width>100000</width>"
      "<height>100000</height><radius>1</radius><cells/></GridSerializeWrapper>");
  ASSERT_TRUE(huge->cells);
  EXPECT_TRUE(huge->cells->empty());
  Grid g;
  EXPECT_THROW(g.FromSerialize(*huge), base::ArgumentError);
  auto wide = File(0, 0, 1.0f);
  // Height 0 makes the product 0, which agrees with the empty cell list, so this record is
  // accepted. No columns are created for the huge width, and GetCell must not index by Width
  // alone.
  wide->width = 1 << 30;
  g.FromSerialize(*wide);
  EXPECT_EQ(g.Width(), 1 << 30);
  EXPECT_TRUE(g.Cells().empty());
  EXPECT_FALSE(g.GetCell(Vec3(1.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(g.ToSerialize()->cells->empty());
  auto negative = File(1, 1, 1.0f);
  negative->width = -1;
  EXPECT_THROW(g.FromSerialize(*negative), base::ArgumentError);
  // A file that cannot be opened throws; it is not reported through the bool that Load and Save
  // return.
  EXPECT_THROW(g.Load(::testing::TempDir() + "no_such_dir/none.xml"), base::InvalidOperation);
  EXPECT_THROW(g.Save(::testing::TempDir() + "no_such_dir/none.xml"), base::InvalidOperation);
}

}  // namespace
