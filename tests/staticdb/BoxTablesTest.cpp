// The box rows, the box contents and the box drop pairs, checked against the tables of the box
// catalogue and the rules by which they fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/staticdb/TableText.h"

namespace {

using tabletext::FilledDb;

// Holds the expected box tables as text and compares the stored rows with them, both cell by cell
// and through rules on counts, sums and references. The box rows go straight to a table
// comparison. The contents take a longer path: two parsers turn the four layouts into Content
// records, which are sorted by id and then matched by position against the box_item table. The
// drop pairs are rebuilt from short lists of ids. The tests read one shared filled database and
// change nothing in it, so their order does not matter.
constexpr const char* kBoxRows = R"(
| `id` | `name` | `open_time` | `open_cost` | `is_hard_price` | `level` | `gold_min` | `gold_max` | `type` |
|---|---|---|---|---|---|---|---|---|
| 1 | "Simple box" | 0 | 18 | 0 | 1 | 68 | 136 | 0 |
| 2 | "Rare box" | 0 | 45 | 0 | 1 | 136 | 272 | 0 |
| 3 | "Legendary box" | 0 | 65 | 0 | 1 | 204 | 408 | 0 |
| 4 | "Box of Fortune" | 0 | 750 | 0 | 1 | 340 | 680 | 0 |
| 5 | "Box of Kings" | 0 | 2000 | 0 | 1 | 680 | 1360 | 0 |
| 6 | "SWAT's Box" | 0 | 6000 | 0 | 1 | 1360 | 2720 | 0 |
| 7 | "Daily chest 1" | 0 | 10 | 0 | 1 | 0 | 0 | 0 |
| 8 | "Daily chest 3" | 0 | 15 | 0 | 1 | 0 | 0 | 0 |
| 9 | "Daily chest 7" | 0 | 30 | 0 | 1 | 0 | 0 | 0 |
| 10 | "Daily chest 14" | 0 | 60 | 0 | 1 | 0 | 0 | 0 |
| 11 | "Daily chest 21" | 0 | 80 | 0 | 1 | 0 | 0 | 0 |
| 12 | "Daily chest 28" | 0 | 110 | 0 | 1 | 0 | 0 | 0 |
| 13 | "Daily Reward List" | 0 | 0 | 0 | 1 | 0 | 0 | 0 |
| 101 | "Common I" | 0 | 10 | 0 | 1 | 0 | 0 | 1 |
| 102 | "Common II" | 0 | 10 | 0 | 1 | 0 | 0 | 1 |
| 103 | "Common III" | 0 | 10 | 0 | 1 | 0 | 0 | 1 |
| 201 | "Rare I" | 0 | 100 | 0 | 1 | 0 | 0 | 2 |
| 202 | "Rare II" | 0 | 100 | 0 | 1 | 0 | 0 | 2 |
| 203 | "Rare III" | 0 | 100 | 0 | 1 | 0 | 0 | 2 |
| 301 | "Epic I" | 0 | 30 | 1 | 1 | 0 | 0 | 3 |
| 302 | "Epic II" | 0 | 30 | 1 | 1 | 0 | 0 | 3 |
| 303 | "Epic III" | 0 | 30 | 1 | 1 | 0 | 0 | 3 |
| 401 | "Theme I" | 0 | 80 | 1 | 1 | 0 | 0 | 4 |
| 402 | "Theme II" | 0 | 80 | 1 | 1 | 0 | 0 | 4 |
| 403 | "Theme III" | 0 | 80 | 1 | 1 | 0 | 0 | 4 |
| 404 | "Theme IV" | 0 | 80 | 1 | 1 | 0 | 0 | 4 |
)";

// Contents by box: the common and rare boxes share kind, count and chance row by row (a chance
// may name the box that differs); the epic and theme cells read "content id, chance".
constexpr const char* kCommonBoxes = R"(
| row | content | `count` | `chance` | box 101 | box 102 | box 103 |
|---|---|---|---|---|---|---|
| 1 | money | 0 | 0.000323 | 1 | 1 | 1 |
| 2 | vehicle | -1 | 0.01 | 55 | 56 | 48 |
| 3 | custom item | 1 | 0.275 | 38 | 41 | 53 |
| 4 | golds | 0 | 0.003226 | 15 | 15 | 15 |
| 5 | custom item | -1 | 0.015 | 32 | 33 | 34 |
| 6 | custom item | 1 | 0.275 | 33 | 34 | 32 |
| 7 | golds | 0 | 0.003226 | 10 | 10 | 10 |
| 8 | custom item | -1 | 0.015 | 53 | 38 | 41 |
| 9 | vehicle | 1 | 0.4 | 56 | 48 | 55 |
| 10 | golds | 0 | 0.003226 | 5 | 5 | 5 |
)";
// Box 203 has no rows 19 and 20, and larger chances elsewhere make up for them. In the other two
// boxes rows 7, 9, 10, 13, 19 and 20 add up to 0.259974; in box 203 rows 7, 9, 10 and 13 alone
// give 0.26.
constexpr const char* kRareBoxes = R"(
| row | content | `count` | `chance` | box 201 | box 202 | box 203 |
|---|---|---|---|---|---|---|
| 1 | money | 0 | 0.000323 | 5 | 5 | 5 |
| 2 | vehicle | -1 | 0.005 | 57 | 43 | 53 |
| 3 | custom item | 1 | 0.146652 | 36 | 70 | 30 |
| 4 | vehicle | -1 | 0.005 | 50 | 44 | 39 |
| 5 | custom item | 1 | 0.146652 | 44 | 78 | 35 |
| 6 | golds | 0 | 0.003226 | 150 | 150 | 150 |
| 7 | custom item | -1 | 0.003333; 0.005 in box 203 | 94 | 95 | 103 |
| 8 | custom item | 1 | 0.146652 | 79 | 54 | 31 |
| 9 | custom item | -1 | 0.003333; 0.005 in box 203 | 109 | 108 | 111 |
| 10 | custom item | 1 | 0.083325; 0.125 in box 203 | 108 | 111 | 109 |
| 11 | custom item | -1 | 0.009999 | 31 | 79 | 54 |
| 12 | golds | 0 | 0.003226 | 100 | 100 | 100 |
| 13 | custom item | 1 | 0.083325; 0.125 in box 203 | 95 | 103 | 94 |
| 14 | custom item | -1 | 0.009999 | 35 | 44 | 78 |
| 15 | vehicle | 1 | 0.125 | 44 | 39 | 50 |
| 16 | custom item | -1 | 0.009999 | 30 | 36 | 70 |
| 17 | vehicle | 1 | 0.125 | 43 | 53 | 57 |
| 18 | golds | 0 | 0.003226 | 50 | 50 | 50 |
| 19 | custom item | -1 | 0.003333 | 123 | 131 | none |
| 20 | custom item | 1 | 0.083325 | 131 | 123 | none |
)";
// There is no count column here, so the parser supplies the count from the kind. A cell of "none"
// marks a box with fewer rows: box 303 stops at row 14.
constexpr const char* kEpicBoxes = R"(
| row | box 301 | box 302 | box 303 |
|---|---|---|---|
| 1 | vehicle 25, 0.083325 | vehicle 54, 0.083325 | vehicle 37, 0.125 |
| 2 | custom item 87, 0.040008 | custom item 113, 0.048 | custom item 62, 0.08335 |
| 3 | custom item 76, 0.1 | custom item 75, 0.08335 | custom item 104, 0.048 |
| 4 | vehicle 51, 0.083325 | vehicle 25, 0.083325 | vehicle 47, 0.125 |
| 5 | custom item 85, 0.040008 | custom item 98, 0.048 | custom item 69, 0.08335 |
| 6 | vehicle 23, 0.083325 | custom item 39, 0.08335 | custom item 114, 0.048 |
| 7 | custom item 92, 0.040008 | custom item 112, 0.048 | custom item 66, 0.08335 |
| 8 | custom item 40, 0.1 | vehicle 22, 0.083325 | custom item 120, 0.048 |
| 9 | custom item 107, 0.040008 | custom item 48, 0.08335 | custom item 58, 0.08335 |
| 10 | custom item 55, 0.1 | custom item 93, 0.048 | custom item 102, 0.048 |
| 11 | custom item 110, 0.040008 | custom item 37, 0.08335 | custom item 50, 0.08335 |
| 12 | custom item 61, 0.1 | custom item 60, 0.08335 | custom item 117, 0.048 |
| 13 | custom item 129, 0.040008 | custom item 45, 0.08335 | custom item 46, 0.08335 |
| 14 | custom item 68, 0.1 | custom item 125, 0.048 | money 30, 0.01 |
| 15 | money 30, 0.01 | money 30, 0.01 | none |
)";
// Same layout as the epic table. Box 401 runs to row 18 and the other three stop at row 14, so the
// rest of their columns must be filled with "none" to keep the cells aligned.
constexpr const char* kThemeBoxes = R"(
| row | box 401 | box 402 | box 403 | box 404 |
|---|---|---|---|---|
| 1 | vehicle 24, 0.083325 | vehicle 18, 0.0625 | vehicle 20, 0.125 | vehicle 18, 0.0625 |
| 2 | custom item 128, 0.026664 | custom item 89, 0.048 | custom item 71, 0.08335 | custom item 91, 0.048 |
| 3 | custom item 106, 0.026664 | custom item 51, 0.125 | custom item 100, 0.048 | custom item 56, 0.125 |
| 4 | vehicle 46, 0.083325 | vehicle 21, 0.0625 | vehicle 38, 0.125 | vehicle 21, 0.0625 |
| 5 | custom item 126, 0.026664 | custom item 105, 0.048 | custom item 43, 0.08335 | custom item 119, 0.048 |
| 6 | custom item 132, 0.026664 | custom item 67, 0.125 | custom item 57, 0.08335 | custom item 51, 0.125 |
| 7 | vehicle 45, 0.083325 | custom item 88, 0.048 | custom item 96, 0.048 | custom item 97, 0.048 |
| 8 | custom item 121, 0.026664 | vehicle 19, 0.0625 | custom item 74, 0.08335 | vehicle 19, 0.0625 |
| 9 | custom item 77, 0.1 | custom item 56, 0.125 | custom item 86, 0.048 | custom item 49, 0.125 |
| 10 | custom item 124, 0.026664 | custom item 90, 0.048 | custom item 52, 0.08335 | custom item 116, 0.048 |
| 11 | custom item 59, 0.1 | custom item 49, 0.125 | custom item 99, 0.048 | custom item 67, 0.125 |
| 12 | custom item 115, 0.026664 | vehicle 52, 0.0625 | custom item 42, 0.08335 | vehicle 52, 0.0625 |
| 13 | custom item 72, 0.1 | custom item 101, 0.048 | custom item 130, 0.048 | custom item 127, 0.048 |
| 14 | custom item 118, 0.026664 | money 80, 0.01 | money 80, 0.01 | money 80, 0.01 |
| 15 | custom item 47, 0.1 | none | none | none |
| 16 | custom item 122, 0.026664 | none | none | none |
| 17 | custom item 73, 0.1 | none | none | none |
| 18 | money 80, 0.01 | none | none | none |
)";

// One expected row of box_item, in a form that both table layouts can be turned into.
struct Content {
  // Box number times 1000 plus the row number: row 7 of box 203 is 203007. Boxes cannot collide
  // while they have fewer than 1000 rows.
  int id;
  int box;
  std::string kind;  // "money", "golds", "vehicle" or "custom item"
  // For a vehicle or custom item this is the id of the thing; for money and golds it is the
  // amount.
  int value;
  // -1 stands for a whole item, 1 for a part, and 0 goes with money and golds.
  int count;
  // Kept as text because it is compared with the stored float written out as text, so the decimals
  // must be spelled the way ToText writes them.
  std::string chance;
};

// Takes the number after the first space, so "box 203" gives 203. The text must begin with the
// word itself; a leading space would be found first.
int BoxOf(const std::string& header) {
  return std::stoi(header.substr(header.find(' ') + 1));
}

// "0.003333; 0.005 in box 203": the chance of `box`.
std::string ChanceFor(const std::string& cell, int box) {
  // A cell without a semicolon holds one chance that applies to all the boxes of its row.
  const size_t semi = cell.find(';');
  if (semi == std::string::npos) return cell;
  // Skips the semicolon and the space after it, which leaves "0.005 in box 203".
  const std::string other = cell.substr(semi + 2);
  // With that text, box 203 gets "0.005", the part before the first space. Boxes 201 and 202 fall
  // through to the part before the semicolon, "0.003333".
  if (BoxOf(other.substr(other.find("box"))) == box) return other.substr(0, other.find(' '));
  return cell.substr(0, semi);
}

// Tables with one column per box and the kind, count and chance in front.
void AddSharedLayout(const char* text, std::vector<Content>& out) {
  // The first parsed line is taken as the header and the rest as data. The row numbers go through
  // std::stoi, so the dashed line under the header must already be gone, or the conversion would
  // throw.
  auto lines = tabletext::ParseLines(text);
  const auto header = lines.front();
  // Columns 0 to 3 are row, content, count and chance; the boxes start at 4.
  for (size_t col = 4; col < header.size(); ++col) {
    const int box = BoxOf(header[col]);
    for (size_t r = 1; r < lines.size(); ++r) {
      const auto& cells = lines[r];
      // Skipping comes before the conversion below, since std::stoi would throw on "none".
      if (cells[col] == "none") continue;
      // Row 7 of box 203 becomes id 203007, kind "custom item", value 103, count -1 and chance
      // "0.005".
      out.push_back({box * 1000 + std::stoi(cells[0]), box, cells[1], std::stoi(cells[col]),
                     std::stoi(cells[2]), ChanceFor(cells[3], box)});
    }
  }
}

// Tables whose cells read "vehicle 25, 0.083325"; every item is whole, money has count 0.
void AddCellLayout(const char* text, std::vector<Content>& out) {
  auto lines = tabletext::ParseLines(text);
  const auto header = lines.front();
  // Column 0 is the row number, so the boxes start at 1.
  for (size_t col = 1; col < header.size(); ++col) {
    const int box = BoxOf(header[col]);
    for (size_t r = 1; r < lines.size(); ++r) {
      const std::string& cell = lines[r][col];
      if (cell == "none") continue;
      // The comma parts the content from its chance: "custom item 87, 0.040008" splits into
      // "custom item 87" and "0.040008".
      const size_t comma = cell.find(',');
      const std::string what = cell.substr(0, comma);
      // Searches from the end because the kind itself may hold a space. The last space splits
      // "custom item 87" into "custom item" and 87; the first one would leave "item 87", which is
      // no number.
      const size_t space = what.rfind(' ');
      // The 0 for the count only fills the place; the real value needs the kind and is set below.
      Content c{box * 1000 + std::stoi(lines[r][0]), box, what.substr(0, space),
                std::stoi(what.substr(space + 1)),   0,   cell.substr(comma + 2)};
      c.count = c.kind == "money" ? 0 : -1;
      out.push_back(c);
    }
  }
}

// Joins the four tables, 192 rows in all: 30 common, 58 rare, 44 epic and 60 theme.
std::vector<Content> ExpectedContents() {
  std::vector<Content> all;
  AddSharedLayout(kCommonBoxes, all);
  AddSharedLayout(kRareBoxes, all);
  AddCellLayout(kEpicBoxes, all);
  AddCellLayout(kThemeBoxes, all);
  // Sorting by id gives box order and then row order, whatever order the tables were added in. The
  // stored table is compared by position, so this order is part of what is tested.
  std::sort(all.begin(), all.end(), [](const Content& a, const Content& b) { return a.id < b.id; });
  return all;
}

// The kind of a row by its one present content cell, and that cell's value.
std::pair<std::string, int> KindOf(const StaticData::box_item& row) {
  // Collects all the content cells that are present instead of stopping at the first, so that a
  // row with two contents is reported too. Weapon and vip cells are collected although no expected
  // row uses them; such a row then fails the comparison of kinds.
  std::vector<std::pair<std::string, int>> present;
  if (row.weapon_id) present.push_back({"weapon", row.weapon_id->Value()});
  if (row.custom_item_id) present.push_back({"custom item", row.custom_item_id->Value()});
  if (row.vehicle_id) present.push_back({"vehicle", row.vehicle_id->Value()});
  if (row.add_gold) present.push_back({"golds", row.add_gold->Value()});
  if (row.add_money) present.push_back({"money", row.add_money->Value()});
  if (row.add_vip_minutes) present.push_back({"vip", row.add_vip_minutes->Value()});
  EXPECT_EQ(present.size(), 1u) << "row " << row.id->Value();
  // The check above does not stop the function, so an empty row needs a value of its own here;
  // front() on an empty vector is undefined.
  return present.empty() ? std::pair<std::string, int>{"", 0} : present.front();
}

TEST(BoxTable, HoldsTheRowsCellByCellInStoredOrder) {
  tabletext::ExpectRows(*FilledDb().box, kBoxRows);
}

TEST(BoxTable, ShopBoxGoldRangesFollowTheirRule) {
  // Multiples of the 68 gold of box 1, indexed by id minus 1. Box 4 has factor 5, which gives 340
  // to 680.
  const int factors[] = {1, 2, 3, 5, 10, 20};
  for (int id = 1; id <= 6; ++id) {
    const auto& b = FilledDb().box->at(id);
    EXPECT_EQ(b->gold_min->Value(), 68 * factors[id - 1]) << id;
    EXPECT_EQ(b->gold_max->Value(), 2 * b->gold_min->Value()) << id;
  }
}

TEST(BoxItemTable, HoldsTheContentsOfEveryBoxInStoredOrder) {
  const auto expected = ExpectedContents();
  const auto& table = *FilledDb().box_item;
  // Must stop the test on a mismatch, because the loop below indexes the expected rows without a
  // bound of its own.
  ASSERT_EQ(table.size(), expected.size());
  size_t i = 0;
  for (const auto& [key, row] : table) {
    // Pairs rows by position and not by key, so a row stored out of order fails even when its
    // cells are right.
    const Content& e = expected[i++];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(key, e.id);
    EXPECT_EQ(row->id->Value(), e.id);
    EXPECT_EQ(row->box_id->Value(), e.box);
    EXPECT_EQ(KindOf(*row), (std::pair<std::string, int>{e.kind, e.value}));
    EXPECT_EQ(row->count->Value(), e.count);
    EXPECT_EQ(base::ToText(row->chance->Value()), e.chance);
    // The lower and upper chance equal the chance itself in the shipped rows, so a new row must
    // set all three alike.
    EXPECT_EQ(row->chance_min->Value(), row->chance->Value());
    EXPECT_EQ(row->chance_max->Value(), row->chance->Value());
    EXPECT_EQ(row->happy_add->Value(), 0.0f);
  }
}

TEST(BoxItemTable, ContentCountsAndChanceSumsFollowTheBoxRules) {
  std::map<std::string, int> byKind;
  std::map<int, double> chanceSum;
  std::map<int, int> rowsPerBox;
  for (const auto& [key, row] : *FilledDb().box_item) {
    auto [kind, value] = KindOf(*row);
    const int count = row->count->Value();
    if (kind == "vehicle" || kind == "custom item") {
      EXPECT_TRUE(count == -1 || count == 1) << key;
      // Splits vehicles and custom items by count, so that "vehicle" with -1 is tallied as
      // "vehicle whole" and with 1 as "vehicle part".
      kind += count == -1 ? " whole" : " part";
    } else {
      EXPECT_EQ(count, 0) << key;
    }
    ++byKind[kind];
    // Adds the floats up as doubles, which keeps the rounding error well under the 1e-6 allowed
    // below.
    chanceSum[row->box_id->Value()] += row->chance->Value();
    ++rowsPerBox[row->box_id->Value()];
  }
  // The six tallies add up to the 192 rows of the expected contents.
  EXPECT_EQ(byKind, (std::map<std::string, int>{{"custom item whole", 99},
                                                {"custom item part", 23},
                                                {"vehicle whole", 30},
                                                {"vehicle part", 9},
                                                {"golds", 18},
                                                {"money", 13}}));
  EXPECT_EQ(rowsPerBox, (std::map<int, int>{{101, 10},
                                            {102, 10},
                                            {103, 10},
                                            {201, 20},
                                            {202, 20},
                                            {203, 18},
                                            {301, 15},
                                            {302, 15},
                                            {303, 14},
                                            {401, 18},
                                            {402, 14},
                                            {403, 14},
                                            {404, 14}}));
  // The chances of a box come close to 1 but need not equal it, so code that draws from them must
  // not count on an exact sum. The two bounds are the sums of boxes 201 and 303.
  for (const auto& [box, sum] : chanceSum) {
    EXPECT_GE(sum, 0.999928 - 1e-6) << box;
    EXPECT_LE(sum, 1.0001 + 1e-6) << box;
  }
  EXPECT_NEAR(chanceSum.at(201), 0.999928, 1e-6);
  // Two vehicles at 0.125, six items at 0.08335, five at 0.048 and money at 0.01 give 0.25 +
  // 0.5001 + 0.24 + 0.01 = 1.0001.
  EXPECT_NEAR(chanceSum.at(303), 1.0001, 1e-6);
}

TEST(BoxItemTable, EveryReferenceResolves) {
  const auto& db = FilledDb();
  for (const auto& [key, row] : *db.box_item) {
    EXPECT_TRUE(db.box->ContainsKey(row->box_id->Value())) << key;
    // The content cells are optional, so each is tested for presence before its id is looked up.
    if (row->vehicle_id) {
      EXPECT_TRUE(db.vehicle->ContainsKey(row->vehicle_id->Value())) << key;
    }
    if (row->custom_item_id) {
      EXPECT_TRUE(db.custom_item->ContainsKey(row->custom_item_id->Value())) << key;
    }
  }
}

TEST(BoxDropTable, PairsEveryIdWithItsShopBoxStoredByBox) {
  // Lists the ids of boxes 2, 3 and 4; the other ids below 240 belong to box 1.
  const std::map<int, std::vector<int>> listed = {
      {2, {3,   6,   14,  18,  23,  25,  30,  35,  38,  43,  46,  54,  58,  63,  65,  70,  75,  78,
           86,  91,  94,  98,  103, 105, 110, 115, 118, 123, 126, 134, 138, 143, 145, 150, 155, 163,
           166, 171, 174, 178, 183, 185, 195, 198, 206, 211, 214, 218, 223, 225, 235, 238}},
      {3, {11, 83, 131, 203}},
      {4, {51, 158, 190, 230}}};
  // The same lists turned round, from id to box, so that the loop below can tell which ids are
  // left for box 1.
  std::map<int, int> boxOf;
  for (const auto& [box, ids] : listed)
    for (int id : ids) boxOf[id] = box;
  // Expected stored order: box 1 (every id not listed), then boxes 2, 3 and 4, ids ascending.
  std::vector<std::pair<int, int>> expected;
  for (int id = 0; id < 240; ++id)
    if (!boxOf.count(id)) expected.push_back({id, 1});
  for (const auto& [box, ids] : listed)
    for (int id : ids) expected.push_back({id, box});

  std::vector<std::pair<int, int>> actual;
  for (const auto& [key, row] : *FilledDb().box_drop) {
    EXPECT_EQ(key, row->id->Value());
    actual.push_back({row->id->Value(), row->box_id->Value()});
  }
  // Compares the whole sequence, so order counts as well as the pairs: id 239 of box 1 must come
  // before id 3 of box 2.
  EXPECT_EQ(actual, expected);
  std::map<int, int> perBox;
  for (const auto& [id, box] : actual) ++perBox[box];
  // 240 ids less 52, 4 and 4 leave 180 for box 1.
  EXPECT_EQ(perBox, (std::map<int, int>{{1, 180}, {2, 52}, {3, 4}, {4, 4}}));
}

TEST(BoxItemDropTable, HasNoColumnsAndNoRows) {
  // Asks the type itself for its members, so adding a column fails here even while the table stays
  // empty.
  EXPECT_TRUE(base::TypeOf<StaticData::box_item_drop>().Members().empty());
  EXPECT_EQ(FilledDb().box_item_drop->size(), 0u);
}

}  // namespace
