#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Type.h"

namespace {

struct NoEquality {
  int v = 0;
};

struct HoldsNoEquality {
  std::vector<NoEquality> list;
  std::optional<NoEquality> maybe;
  base::OrderedMap<int, NoEquality> map;
  BASE_MEMBERS(HoldsNoEquality, list, maybe, map)
};

// Containers have an operator== whatever their elements; the description offers equality only
// when the elements have one (and describing such a record compiles at all).
TEST(TypeEquality, ContainersCompareOnlyWhenTheirElementsDo) {
  EXPECT_EQ(base::TypeOf<std::vector<NoEquality>>().equals, nullptr);
  EXPECT_EQ((base::TypeOf<base::OrderedMap<int, NoEquality>>().equals), nullptr);
  EXPECT_EQ(base::TypeOf<std::optional<NoEquality>>().equals, nullptr);
  EXPECT_EQ(base::TypeOf<HoldsNoEquality>().Members().size(), 3u);

  const base::TypeDesc& ints = base::TypeOf<std::vector<int>>();
  ASSERT_NE(ints.equals, nullptr);
  std::vector<int> a{1, 2}, b{1, 2}, c{2};
  EXPECT_TRUE(ints.equals(&a, &b));
  EXPECT_FALSE(ints.equals(&a, &c));
}

}  // namespace
