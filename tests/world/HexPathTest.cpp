/*
 * Checks the path object that a search fills in and the curve functions beside it. A path starts
 * pending; Complete gives it cells or a failure, and the points of its way are made from the cells
 * when first read and then kept. Merge and SetNewWay change cells and way together, which the
 * tests confirm by reading both. The curve tests need no grid and compare computed points with
 * worked values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Failure.h"
#include "tests/world/HexFixture.h"
#include "world/HexPath.h"

namespace worldtest {
namespace {

using engine::Vector3;
using Hex::Path;

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class HexPathTest : public ::testing::Test, public HexFixture {
 protected:
  // One row of eight cells, shifted by 10 along x so that world positions differ from local ones.
  HexPathTest() {
    grid = MakeGrid(Vector3(10.0f, 0.0f, 0.0f));
    grid->FromGridXml(Document(8, 1, 1.0f));
  }

  // Gives columns first to first + count - 1, so the sum must not exceed 8.
  Path::Cells_t Row(int first, int count) {
    Path::Cells_t cells;
    for (int x = first; x < first + count; ++x) cells.push_back(grid->Cells()->at(x, 0));
    return cells;
  }

  // The cells must not be empty, since the ends of the path are taken from the front and back.
  base::Ptr<Path> Completed(const Path::Cells_t& cells) {
    auto path = base::New<Path>(cells.front(), cells.back(), cells.back());
    path->Complete(cells);
    return path;
  }

  engine::Ref<Hex::Grid> grid;
};

TEST_F(HexPathTest, WayIsBuiltFromTheCellsOnFirstReadAndReplacedBySetNewWay) {
  auto path =
      base::New<Path>(grid->Cells()->at(0, 0), grid->Cells()->at(2, 0), grid->Cells()->at(2, 0));
  EXPECT_FALSE(path->Complite());
  EXPECT_FALSE(path->Cells());
  EXPECT_FALSE(path->Way());
  path->Complete(Row(0, 3));
  EXPECT_TRUE(path->Complite());
  EXPECT_FALSE(path->Error());
  auto way = path->Way();
  ASSERT_TRUE(way);
  ASSERT_EQ(way->size(), 3u);
  // The way holds world positions, one for each cell and in the same order.
  for (int x = 0; x < 3; ++x) EXPECT_EQ((*way)[x], grid->Cells()->at(x, 0)->WorldPos());
  // Kept: moving the grid afterwards does not change the way already built.
  grid->transform().SetPosition(Vector3::zero());
  EXPECT_EQ(path->Way()->front(), way->front());

  // Points and cells are replaced as given, without a check that they agree: the point (1, 2, 3)
  // is not the position of cell (5, 0).
  path->SetNewWay(Path::Points{Vector3(1.0f, 2.0f, 3.0f)}, Row(5, 1));
  EXPECT_EQ(*path->Way(), Path::Points{Vector3(1.0f, 2.0f, 3.0f)});
  EXPECT_EQ(path->Cells()->front(), grid->Cells()->at(5, 0));

  auto failed =
      base::New<Path>(grid->Cells()->at(0, 0), grid->Cells()->at(1, 0), grid->Cells()->at(1, 0));
  // No cells means a failed search. The path still counts as complete, so whoever waits for it is
  // not left waiting.
  failed->Complete(std::nullopt);
  EXPECT_TRUE(failed->Complite());
  EXPECT_TRUE(failed->Error());
  EXPECT_FALSE(failed->Cells());
}

TEST_F(HexPathTest, MergeTakesTheOtherPathThenOwnCellsAfterTheIndex) {
  auto own = Completed(Row(0, 6));
  auto other = Completed(Row(5, 3));
  // Copied before the merge, which rewrites this path's way and would leave nothing to compare
  // with.
  const Path::Points otherWay = *other->Way();
  const Path::Points ownWay = *own->Way();
  EXPECT_EQ(own->Merge(*other, 2), 1);
  const auto cells = *own->Cells();
  const auto way = *own->Way();
  ASSERT_EQ(cells.size(), 6u);
  ASSERT_EQ(way.size(), 6u);
  // Merging at index 2 puts the other path's cells 5, 6, 7 first, then this path's cells after
  // index 2, namely 3, 4, 5. Cell 5 appears twice, so duplicates are not removed.
  const int expected[] = {5, 6, 7, 3, 4, 5};
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(cells[k], grid->Cells()->at(expected[k], 0)) << k;
    EXPECT_EQ(way[k], k < 3 ? otherWay[k] : ownWay[k]) << k;
  }
  // The last index appends nothing of this path.
  auto tail = Completed(Row(0, 2));
  EXPECT_EQ(tail->Merge(*Completed(Row(4, 1)), 1), 1);
  EXPECT_EQ(*tail->Cells(), Row(4, 1));
}

TEST_F(HexPathTest, MergeOutsideThePathThrowsAndChangesNothing) {
  auto own = Completed(Row(0, 3));
  auto other = Completed(Row(4, 2));
  // Just below the range, one past the last index of three cells, and far beyond.
  for (int index : {-1, 3, 40}) {
    EXPECT_THROW(own->Merge(*other, index), base::IndexOutOfRange) << index;
    EXPECT_EQ(*own->Cells(), Row(0, 3));
    EXPECT_EQ(own->Way()->size(), 3u);
  }
  // A pending path has no cells, so even index 0 is out of range.
  auto pending = base::New<Path>(Row(0, 1)[0], Row(1, 1)[0], Row(1, 1)[0]);
  EXPECT_THROW(pending->Merge(*other, 0), base::IndexOutOfRange);
  EXPECT_FALSE(pending->Cells());
}

struct CurveCase {
  const char* name;
  Path::Points points;
  float smoothness;
  Path::Points expected;
};

class SmoothCurve : public ::testing::TestWithParam<CurveCase> {};

// The smoothness is rounded to k, and N inputs give N * k points. Point i is taken at t = i / (N *
// k - 1), so the first and last inputs are met exactly.
TEST_P(SmoothCurve, GivesNTimesKPointsOfTheOneCurve) {
  const CurveCase& c = GetParam();
  const Path::Points curve = Path::MakeSmoothCurve(c.points, c.smoothness);
  ASSERT_EQ(curve.size(), c.expected.size());
  for (size_t k = 0; k < curve.size(); ++k) {
    SCOPED_TRACE(k);
    ExpectNear(curve[k], c.expected[k]);
  }
}

const Vector3 kA(0.0f, 0.0f, 0.0f);
const Vector3 kB(4.0f, 8.0f, 0.0f);
const Vector3 kC(8.0f, 0.0f, 4.0f);
const Vector3 kEnd(3.0f, 6.0f, 9.0f);

// A smoothness of 0.4 or 0 still gives k = 1, so a curve never has fewer points than its input.
// With a single input each sample is that point, and an empty input gives an empty curve at any
// smoothness.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothCurve,
    ::testing::Values(
        // k = 1: the ends and the middle at t = 0.5 (0.25, 0.5, 0.25 of the inputs).
        CurveCase{"KOfOne", {kA, kB, kC}, 0.4f, {kA, Vector3(4.0f, 4.0f, 1.0f), kC}},
        // 2.5 rounds to 2 and 3.5 to 4 (halves to even): t in steps of 1/3 and 1/7 of a line.
        CurveCase{"HalfDown",
                  {kA, kEnd},
                  2.5f,
                  {kA, Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 4.0f, 6.0f), kEnd}},
        CurveCase{"HalfUp",
                  {kA, Vector3(7.0f, 0.0f, 14.0f)},
                  3.5f,
                  {kA, Vector3(1.0f, 0.0f, 2.0f), Vector3(2.0f, 0.0f, 4.0f),
                   Vector3(3.0f, 0.0f, 6.0f), Vector3(4.0f, 0.0f, 8.0f), Vector3(5.0f, 0.0f, 10.0f),
                   Vector3(6.0f, 0.0f, 12.0f), Vector3(7.0f, 0.0f, 14.0f)}},
        CurveCase{"SinglePointOnce", {kB}, 0.0f, {kB}},
        CurveCase{"SinglePointRepeated", {kB}, 3.0f, {kB, kB, kB}},
        CurveCase{"Empty", {}, 5.0f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexBezier, CalculateBezierPointIsTheCubic) {
  const Vector3 p0(1.0f, 0.0f, 0.0f), p1(0.0f, 1.0f, 0.0f), p2(0.0f, 0.0f, 1.0f),
      p3(1.0f, 1.0f, 1.0f);
  // At t = 0 and t = 1 only one end point has weight, so the inner points must not show.
  ExpectNear(Path::CalculateBezierPoint(0.0f, p0, p1, p2, p3), p0);
  ExpectNear(Path::CalculateBezierPoint(1.0f, p0, p1, p2, p3), p3);
  // (0.421875, 0.421875, 0.140625, 0.015625) of the four points.
  ExpectNear(Path::CalculateBezierPoint(0.25f, p0, p1, p2, p3),
             Vector3(0.4375f, 0.4375f, 0.15625f));
  // The weights at the middle are 0.125, 0.375, 0.375 and 0.125, so x = 0.375 * 8 + 0.125 * 8 = 4
  // and y = 0.375 * 16 = 6.
  ExpectNear(Path::CalculateBezierPoint(0.5f, Vector3::zero(), Vector3(0.0f, 8.0f, 0.0f),
                                        Vector3(8.0f, 8.0f, 0.0f), Vector3(8.0f, 0.0f, 0.0f)),
             Vector3(4.0f, 6.0f, 0.0f));
}

}  // namespace
}  // namespace worldtest
