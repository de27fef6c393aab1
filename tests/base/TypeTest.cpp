#include "base/Type.h"

#include <gtest/gtest.h>

namespace {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  BASE_MEMBERS(Vec3, x, y, z)
};

TEST(Type, Smoke) {
  const auto& t = base::TypeOf<Vec3>();
  ASSERT_EQ(t.kind, base::TypeKind::Record);
  ASSERT_EQ(t.Members().size(), 3u);
  EXPECT_EQ(base::CheckMemberLayout<Vec3>(), "");
}

}  // namespace
