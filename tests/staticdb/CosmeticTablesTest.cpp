// The cosmetics, their kinds and the store bundles, checked against the catalogue's lists and the
// rules by which prices, parts and grades fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "staticdb/ItemEnums.h"
#include "tests/staticdb/TableText.h"

namespace {

using MMO::DbProxy::StaticData::ECustomeItemTypeId;
using tabletext::FilledDb;

// Hats by grade: "GRADE (count): id "name", ...".
constexpr const char* kHats = R"(
- COMMON (7): 32 "Cap1", 33 "Cap2", 34 "Cap3", 36 "Hat", 38 "Kamikaze", 41 "Hatpan", 53 "Football Helmet 1".
- RARE (20): 30 "Bandit", 31 "Cake", 35 "Glass", 40 "Minion x2", 42 "Pinhead", 44 "Saw", 45 "Spartak", 49 "Maroon Beret", 51 "Nightvision", 54 "Football Helmet 2", 56 "Headphones", 61 "TV", 66 "Crusader", 68 "Cool glasses", 69 "Black glasses", 70 "Green glasses", 73 "Crackshot", 76 "Ded Boy", 78 "Sheriff", 79 "Thief".
- EPIC (20): 37 "Mask-13", 39 "Minion", 43 "Pumpkin", 46 "T-1001", 47 "Bat", 48 "Safe", 50 "Eye", 52 "Halloweens", 55 "Football Helmet 3", 57 "Rubik", 58 "Space", 59 "Wood man", 60 "Crab", 62 "Vulture", 67 "Gas mask", 71 "Santa", 72 "Captain Freedom", 74 "Crown", 75 "Inmate", 77 "L.`s Crown".
- Grade -1 (5): 80 "Helmet", 81 "Helmet 2", 82 "Helmet 3", 83 "Helmet 4", 84 "Helmet 5".
)";

// Weapon skins by weapon: "weapon: id "name" GRADE [at price], ...".
constexpr const char* kSkins = R"(
- 14: 85 "USSR" EPIC, 86 "Autumn Forest" RARE, 105 "Biohazard" EPIC, 106 "Corvale" EPIC, 107 "Desert" RARE.
- 15: 87 "Red Velvet" RARE, 88 "Biohazard" RARE, 89 "Hunter" EPIC, 113 "Flame" EPIC.
- 18: 95 "Forest" RARE, 118 "Corvale" EPIC.
- 19: 122 "Corvale" EPIC.
- 20: 103 "Desert" RARE, 104 "Police" EPIC, 108 "Forest" RARE.
- 21: 100 "Heat" RARE, 119 "Polar" RARE, 130 "Autumn Forest" RARE at 120.
- 22: 93 "Desert" RARE, 94 "Zebra" RARE, 125 "Ferrowind" RARE at 60.
- 23: 111 "Desert" RARE, 112 "Purple" RARE.
- 24: 109 "Forest" RARE, 110 "Red Velvet" RARE.
- 25: 116 "Polar" RARE, 117 "Road" EPIC, 124 "Corvale" EPIC.
- 41: 96 "Ferrowind" RARE, 97 "Polar" RARE, 98 "Spilled" EPIC.
- 48: 101 "Biohazard" RARE, 102 "Purple" RARE, 132 "Corvale" EPIC.
- 49: 99 "Forest" RARE, 128 "Corvale" EPIC, 129 "Desert" RARE at 60.
- 50: 92 "Road" RARE, 115 "Corvale" EPIC, 123 "Ferrowind" RARE at 30.
- 56: 121 "Blue Snake" RARE, 131 "Ferrowind" RARE at 30.
- 74: 90 "Hunter" EPIC, 91 "Polar" RARE, 114 "Desert" RARE.
- 102: 120 "Desert" RARE, 126 "Corvale" EPIC, 127 "Polar" RARE at 120.
)";

// BundleCells rebuilds each row as these exact strings, so spacing and punctuation count. A slot
// group without a positive id reads "none", and the fourth weapon is written with its count, as in
// "fourth 36 × 30".
constexpr const char* kBundles = R"(
| `id` | `name` | `store_id` | money / golds | cosmetics | weapons | vehicles | `starter` | `time` | `repeatability` | `priority` | `repeatability_views` |
|---|---|---|---|---|---|---|---|---|---|---|---|
| 1 | "Santa" | "frw.pack_santa" | 0 / 0 | 71 | none | 20 | 0 | 60 | -1 | -1 | 0 |
| 2 | "SWAT" | "frw.pack_swat" | 0 / 0 | 67 | none | 19 | 0 | 60 | -1 | 100 | 0 |
| 3 | "Punisher" | "frw.pack_punisher" | 0 / 0 | 68 | none | 22 | 0 | 60 | -1 | 90 | 0 |
| 4 | "RUS Soldier" | "frw.pack_rus" | 0 / 0 | 70 | none | 21 | 0 | 60 | -1 | 60 | 0 |
| 5 | "USA Soldier" | "frw.pack_usa" | 0 / 0 | 69 | none | 18 | 0 | 60 | -1 | 60 | 0 |
| 6 | "Starter Pack" | "frw.pack_starter_new" | 100 / 250 | 49 | 55, 33, 34; fourth 36 × 30 | 32 | 1 | 1440 | -1 | 0 | 1 |
| 7 | "Bad boy" | "frw.pack_badboy" | 0 / 0 | 37 | none | 16 | 0 | 60 | -1 | 90 | 0 |
| 8 | "Halloween" | "frw.pack_halloween" | 150 / 500 | 43 | none | 38 | 0 | 60 | -1 | -1 | 0 |
)";

// Expected cells of one custom_item row. ExpectedCosmetics fills name, type and grade by position,
// so these three have to stay first and in this order.
struct Cosmetic {
  std::string name;
  int type = 0;
  int grade = 0;
  int price = 0;
  // 1 when the price is in money, 0 when it is in golds. Skins keep the default.
  int isHard = 1;
  int weapon = -1;  // -1: no cell
};

// Accepts just the four spellings used in the lists. Any other text makes at() throw, so a
// misspelt grade fails the test instead of passing as some default.
int GradeValue(const std::string& name) {
  static const std::map<std::string, int> grades = {
      {"COMMON", 0}, {"RARE", 1}, {"EPIC", 2}, {"Grade -1", -1}};
  return grades.at(name);
}

// One "id "name" tail" entry of a list line.
struct Entry {
  int id;
  std::string name;
  std::string tail;  // what follows the name up to the next entry, e.g. "RARE at 60"
};

// The lines "- head: entry, entry, ...." of `text`, each as its head and its entries.
std::vector<std::pair<std::string, std::vector<Entry>>> ParseLists(std::string_view text) {
  std::vector<std::pair<std::string, std::vector<Entry>>> lists;
  size_t pos = 0;
  // Each search resumes at the end of the previous line, so a "- " inside an entry is not taken
  // for the start of a list.
  while ((pos = text.find("- ", pos)) != std::string_view::npos) {
    const size_t colon = text.find(": ", pos);
    // The minimum turns a failed search for the newline into the end of the text, which covers a
    // last line without one.
    const size_t eol = std::min(text.find('\n', pos), text.size());
    std::pair<std::string, std::vector<Entry>> list{
        std::string(text.substr(pos + 2, colon - pos - 2)), {}};
    size_t p = colon + 2;
    while (p < eol) {
      const size_t quote = text.find('"', p);
      const size_t endQuote = text.find('"', quote + 1);
      // Searching from the closing quote keeps a comma inside a name from splitting the entry. A
      // separator found beyond this line belongs to a later list, so the entry then ends at the
      // line's end.
      size_t next = text.find(", ", endQuote);
      if (next == std::string_view::npos || next > eol) next = eol;
      // For the entry 125 "Ferrowind" RARE at 60. the raw tail is " RARE at 60."; trimming the
      // full stop and the outer spaces leaves "RARE at 60". A hat's tail ends up empty.
      std::string tail(text.substr(endQuote + 1, next - endQuote - 1));
      while (!tail.empty() && (tail.back() == '.' || tail.back() == ' ')) tail.pop_back();
      if (!tail.empty() && tail.front() == ' ') tail.erase(0, 1);
      // The number is cut out together with the space before the quote; stoi stops there, so "93 "
      // gives 93.
      list.second.push_back({std::stoi(std::string(text.substr(p, quote - p))),
                             std::string(text.substr(quote + 1, endQuote - quote - 1)), tail});
      // Steps over the ", " separator. After the last entry p lies past eol, which ends the loop.
      p = next + 2;
    }
    lists.push_back(std::move(list));
    pos = eol;
  }
  return lists;
}

// Merges hats and skins into one map ordered by id, the order in which the table test walks the
// rows. Problems in the lists themselves are reported as failures of the calling test.
std::map<int, Cosmetic> ExpectedCosmetics() {
  std::map<int, Cosmetic> all;
  for (const auto& [head, entries] : ParseLists(kHats)) {
    // "COMMON (7)": the grade and the number of hats listed.
    const size_t paren = head.find(" (");
    const int grade = GradeValue(head.substr(0, paren));
    // From "COMMON (7)" the substring is "7)", which stoi reads as 7. A hat dropped from or added
    // to a list without changing its count fails here.
    EXPECT_EQ(entries.size(), static_cast<size_t>(std::stoi(head.substr(paren + 2)))) << head;
    for (const Entry& e : entries) {
      Cosmetic c{e.name, 1, grade};
      // Hats cost 20, 100 and 150 money by grade; the five hats outside the lists cost 100
      // golds, except 83, which costs 100 money.
      c.price = grade == 0 ? 20 : grade == 2 ? 150 : 100;
      // The condition groups as (grade == -1 && e.id != 83): hat 80 gets 0, while 83 and every
      // graded hat get 1.
      c.isHard = grade == -1 && e.id != 83 ? 0 : 1;
      // emplace refuses an id that is already present, so a hat listed twice is reported. The
      // skins below go into the same map and must not reuse a hat's id either.
      EXPECT_TRUE(all.emplace(e.id, c).second) << e.id;
    }
  }
  for (const auto& [head, entries] : ParseLists(kSkins)) {
    for (const Entry& e : entries) {
      // "RARE" or "EPIC", then " at price" where the price is not the grade's.
      const size_t at = e.tail.find(" at ");
      // Without " at " the position is npos and substr returns the whole tail, so "EPIC" and "RARE
      // at 60" both yield a plain grade name.
      Cosmetic c{e.name, 2, GradeValue(e.tail.substr(0, at))};
      // In "RARE at 60" the match is at 4, so the price starts at 8 and reads 60. Skins without
      // their own price cost 90 when RARE and 120 when EPIC.
      c.price = at != std::string::npos ? std::stoi(e.tail.substr(at + 4))
                : c.grade == 1          ? 90
                                        : 120;
      c.weapon = std::stoi(head);
      EXPECT_TRUE(all.emplace(e.id, c).second) << e.id;
    }
  }
  return all;
}

TEST(CustomItemTable, HoldsEveryListedCosmeticInIdOrder) {
  const auto expected = ExpectedCosmetics();
  // Ids whose parts_to_craft differs from the usual 10.
  const std::map<int, int> partsExceptions = {{32, 2},  {33, 5},  {45, 15}, {53, 15}, {78, 15},
                                              {79, 15}, {30, 20}, {41, 20}, {70, 20}};
  const auto& table = *FilledDb().custom_item;
  // Has to be fatal: the loop advances want once per row, and equal sizes keep it from running
  // past the end.
  ASSERT_EQ(table.size(), expected.size());
  ASSERT_EQ(table.size(), 100u);
  auto want = expected.begin();
  for (const auto& [key, row] : table) {
    SCOPED_TRACE(key);
    EXPECT_EQ(key, want->first);
    const Cosmetic& c = want->second;
    EXPECT_EQ(row->id->Value(), want->first);
    EXPECT_EQ(row->name->Value().Value(), c.name);
    EXPECT_EQ(row->type->Value(), c.type);
    EXPECT_EQ(row->grade->Value(), c.grade);
    EXPECT_EQ(row->price->Value(), c.price);
    EXPECT_EQ(row->is_hard_price->Value(), c.isHard);
    EXPECT_EQ(row->can_buy->Value(), 0);
    auto parts = partsExceptions.find(want->first);
    EXPECT_EQ(row->parts_to_craft->Value(), parts == partsExceptions.end() ? 10 : parts->second);
    // A hat has no weapon cell at all, rather than a cell marked null, so the pointer itself is
    // tested.
    if (c.weapon < 0) {
      EXPECT_FALSE(row->weapon_id);
    } else {
      ASSERT_TRUE(row->weapon_id);
      EXPECT_EQ(row->weapon_id->Value(), c.weapon);
    }
    ++want;
  }
}

TEST(CustomItemTable, IdsSplitIntoHatsAndSkinsWithTheUnusedGap) {
  int hats = 0, skins = 0;
  for (const auto& [key, row] : *FilledDb().custom_item) {
    // Ids 63 to 65 are unused and must stay so. The split at 84 also relies on new hats not being
    // numbered after the skins.
    EXPECT_FALSE(key >= 63 && key <= 65) << key;
    EXPECT_EQ(row->type->Value(), key <= 84 ? 1 : 2) << key;
    (key <= 84 ? hats : skins)++;
    if (row->type->Value() == 2) {
      EXPECT_NE(row->grade->Value(), 0) << "no skin is COMMON";
    }
  }
  // Ids 30 to 84 are 55 numbers, less the gap of three gives 52 hats; 85 to 132 gives 48 skins.
  // Together they make the 100 rows of the table.
  EXPECT_EQ(hats, 52);
  EXPECT_EQ(skins, 48);
}

TEST(CustomItemTypeTable, AgreesWithTheKindEnumeration) {
  tabletext::ExpectRows(*FilledDb().custom_item_type, R"(
    | id | name |
    | 1 | "HAT" |
    | 2 | "WEAPON_SKIN" |)");
  // Ties the stored rows to the enumeration: each enumerator's number must be a key, and its name
  // must equal the stored text, so renaming either side alone fails.
  for (const auto& e : base::EnumEntries<ECustomeItemTypeId>())
    EXPECT_EQ(FilledDb().custom_item_type->at(static_cast<int>(e.value))->name->Value(), e.name);
}

// The bundle columns written as the catalogue lists them.
std::string IdList(std::initializer_list<const Sql2Cs::IntColumn*> cells) {
  std::string out;
  for (const auto* c : cells) {
    // Zero and negative ids mark unused slots. The cells 71, -1, -1 give "71", and three unused
    // slots give "none".
    if ((*c)->Value() <= 0) continue;
    out += (out.empty() ? "" : ", ") + std::to_string((*c)->Value());
  }
  return out.empty() ? "none" : out;
}

std::vector<std::string> BundleCells(const StaticData::bundles& b) {
  // Bundle 6 gives "55, 33, 34" here, and its fourth slot then extends this to "55, 33, 34; fourth
  // 36 × 30". Only the fourth weapon has a count, hence its separate form.
  std::string weapons = IdList({&b.weapon_id1, &b.weapon_id2, &b.weapon_id3});
  if (b.weapon_id4->Value() > 0) {
    weapons += "; fourth " + std::to_string(b.weapon_id4->Value()) + " \xC3\x97 " +
               std::to_string(b.weapon_id4_count->Value());
  } else {
    // The count of an unused fourth slot does not appear in the text, so its value of 1 is checked
    // here.
    EXPECT_EQ(b.weapon_id4_count->Value(), 1);
  }
  // The order must match the columns of kBundles, because the two vectors are compared position by
  // position.
  return {std::to_string(b.id->Value()),
          "\"" + b.name->Value().Value() + "\"",
          "\"" + b.store_id->Value().Value() + "\"",
          std::to_string(b.hard_money->Value()) + " / " + std::to_string(b.soft_money->Value()),
          IdList({&b.customitem_id1, &b.customitem_id2, &b.customitem_id3}),
          weapons,
          IdList({&b.vehicle_id1, &b.vehicle_id2, &b.vehicle_id3}),
          std::to_string(b.starter->Value()),
          std::to_string(b.time->Value()),
          std::to_string(b.repeatability->Value()),
          std::to_string(b.priority->Value()),
          std::to_string(b.repeatability_views->Value())};
}

TEST(BundlesTable, HoldsTheOffersCellByCellInStoredOrder) {
  auto lines = tabletext::ParseLines(kBundles);
  // The first parsed line holds the column titles, which have no row in the table.
  lines.erase(lines.begin());
  const auto& table = *FilledDb().bundles;
  ASSERT_EQ(table.size(), lines.size());
  size_t i = 0;
  std::set<std::string> storeIds;
  for (const auto& [key, row] : table) {
    // i stays in range because the sizes were asserted equal. Rows are paired by position, so the
    // catalogue has to list them in stored order.
    EXPECT_EQ(BundleCells(*row), lines[i++]);
    // IdList drops any id that is not positive, so a 0 in place of -1 would go unseen in the text.
    // These lines pin the exact value.
    EXPECT_EQ(row->customitem_id2->Value(), -1);
    EXPECT_EQ(row->customitem_id3->Value(), -1);
    EXPECT_EQ(row->vehicle_id2->Value(), -1);
    EXPECT_EQ(row->vehicle_id3->Value(), -1);
    // insert reports false for a store id already seen, so two bundles cannot share one.
    EXPECT_TRUE(storeIds.insert(row->store_id->Value().Value()).second) << key;
  }
}

TEST(BundlesTable, ReferencesResolveExceptTheTwoMissingVehicles) {
  const auto& db = FilledDb();
  // Gathers the vehicle ids that have no row instead of failing on them, so the exact set can be
  // compared at the end.
  std::set<int> missingVehicles;
  for (const auto& [key, row] : *db.bundles) {
    for (const auto* c : {&row->customitem_id1, &row->customitem_id2, &row->customitem_id3}) {
      if ((*c)->Value() <= 0) continue;
      // Fatal so that the lookup on the next line finds its row.
      ASSERT_TRUE(db.custom_item->ContainsKey((*c)->Value())) << key;
      EXPECT_EQ(db.custom_item->at((*c)->Value())->type->Value(), 1) << "bundles hold hats";
    }
    for (const auto* c : {&row->vehicle_id1, &row->vehicle_id2, &row->vehicle_id3}) {
      if ((*c)->Value() > 0 && !db.vehicle->ContainsKey((*c)->Value()))
        missingVehicles.insert((*c)->Value());
    }
  }
  // Bundle 7 refers to vehicle 16 and bundle 6 to vehicle 32. Equality works both ways: a new
  // dangling id fails, and so does adding a row for either of these without updating the set.
  EXPECT_EQ(missingVehicles, (std::set<int>{16, 32}));
}

}  // namespace
