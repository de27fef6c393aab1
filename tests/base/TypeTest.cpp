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

// A record that declares properties whose accessors live on its base class.
class Counter {
 public:
  int Count() const { return m_count; }
  void SetCount(int v) { m_count = v; }

 private:
  int m_count = 0;
};
class NamedCounter : public Counter {
 public:
  BASE_MEMBER_LIST(NamedCounter, BASE_PROPERTY(Count, Count, SetCount))
};

TEST(Type, PropertiesWithInheritedAccessors) {
  NamedCounter c;
  const base::Member& m = base::TypeOf<NamedCounter>().Members()[0];
  m.Set(&c, 42);
  EXPECT_EQ(c.Count(), 42);
  EXPECT_EQ(m.Get<int>(&c), 42);
}

}  // namespace
