/*
 * Checks the base library's ordered map, nullable string, owning and weak references, and event.
 * The tests concentrate on the edges: missing and duplicate keys, absent values, failed casts, and
 * subscribers that change or break a raise. Each test builds its own objects, so no state passes
 * between them. The small Shape hierarchy gives the reference tests a cast that succeeds and one
 * that fails.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/NullableString.h"
#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "base/WPtr.h"

namespace {

using Map = base::OrderedMap<int64_t, std::string>;

std::vector<int64_t> Keys(const Map& m) {
  return m.Keys();
}

TEST(OrderedMap, KeepsInsertionOrderThroughOverwriteAndRemoval) {
  Map m;
  m.Add(5, "a");
  m.Add(1, "b");
  m.Add(9, "c");
  m.Set(1, "B");  // overwrite keeps the position
  EXPECT_EQ(Keys(m), (std::vector<int64_t>{5, 1, 9}));
  EXPECT_EQ(m.at(1), "B");
  // The first call removes the key and reports true; the second finds nothing and reports false
  // instead of throwing.
  EXPECT_TRUE(m.Remove(5));
  EXPECT_FALSE(m.Remove(5));
  m.Set(5, "again");  // a removed key comes back at the end
  EXPECT_EQ(Keys(m), (std::vector<int64_t>{1, 9, 5}));
  EXPECT_EQ(m.at(9), "c");  // positions after a removal stay right
  EXPECT_EQ(m.at(5), "again");
  std::vector<std::string> values;
  for (const auto& [k, v] : m) values.push_back(v);
  EXPECT_EQ(values, (std::vector<std::string>{"B", "c", "again"}));
}

TEST(OrderedMap, LookupOfAMissingKeyThrowsAndNeverInserts) {
  Map m{{1, "one"}};
  EXPECT_THROW(m.at(2), base::KeyNotFound);
  // find reports a miss with a null pointer, where at throws.
  EXPECT_EQ(m.find(2), nullptr);
  // The preset text shows that a failed TryGetValue leaves its output alone rather than resetting
  // it.
  std::string out = "unchanged";
  EXPECT_FALSE(m.TryGetValue(2, out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(m.size(), 1u);
  EXPECT_FALSE(m.ContainsKey(2));
}

// Add is the strict counterpart of Set: a duplicate key is refused and the stored value survives.
TEST(OrderedMap, AddOfAPresentKeyThrowsAndKeepsTheOldValue) {
  Map m;
  m.Add(3, "first");
  EXPECT_THROW(m.Add(3, "second"), base::ArgumentError);
  EXPECT_EQ(m.at(3), "first");
  EXPECT_EQ(m.size(), 1u);
  m.Clear();
  EXPECT_TRUE(m.empty());
  // This would throw as a duplicate if Clear dropped the entries but still remembered their keys.
  m.Add(3, "after clear");
  EXPECT_EQ(m.at(3), "after clear");
}

TEST(NullableString, AbsentDiffersFromEmpty) {
  // A null char pointer gives an absent string, while "" gives a present one of length zero.
  base::NullableString absent, empty(""), text("abc"), fromNull(static_cast<const char*>(nullptr));
  EXPECT_TRUE(absent.IsNull());
  EXPECT_TRUE(fromNull.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_NE(absent, empty);
  EXPECT_EQ(empty, "");
  EXPECT_NE(absent, "");
  EXPECT_EQ(absent, nullptr);
  EXPECT_TRUE(absent.IsNullOrEmpty());
  EXPECT_TRUE(empty.IsNullOrEmpty());
  EXPECT_FALSE(text.IsNullOrEmpty());
  EXPECT_THROW(absent.Value(), base::NullReference);
  EXPECT_EQ(absent.ValueOrEmpty(), "");
  EXPECT_EQ(text.Value(), "abc");
}

// The virtual destructor gives each object a run-time type, so a Shape reference can tell a Square
// from a Circle.
struct Shape {
  virtual ~Shape() = default;
  int sides = 0;
};
struct Square : Shape {
  Square() { sides = 4; }
};
struct Circle : Shape {};

TEST(Ptr, DereferencingAnAbsentReferenceThrows) {
  base::Ptr<Shape> p;
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(p);
  EXPECT_THROW((void)p->sides, base::NullReference);
  EXPECT_THROW((void)*p, base::NullReference);
  p = base::New<Square>();
  EXPECT_EQ(p->sides, 4);
  EXPECT_TRUE(base::As<Square>(p));
  // On a wrong type As yields an absent reference and Cast throws; an absent source passes through
  // Cast without a throw.
  EXPECT_FALSE(base::As<Circle>(p));
  EXPECT_THROW(base::Cast<Circle>(p), base::InvalidCast);
  EXPECT_EQ(base::Cast<Circle>(base::Ptr<Shape>()), nullptr);
}

TEST(WPtr, DoesNotKeepItsTargetAndCastsSafely) {
  base::Ptr<Shape> square = base::New<Square>();
  base::WPtr<Shape> weak(square);
  EXPECT_EQ(weak.Obj().get(), square.get());
  base::WPtr<Square> asSquare = weak.Cast<Square>();
  EXPECT_EQ(asSquare.Obj()->sides, 4);
  EXPECT_THROW(weak.Cast<Circle>(), base::InvalidCast);
  // This was the only lasting owner. The references returned by Obj() above were temporaries, gone
  // at the end of their statements.
  square.reset();
  EXPECT_EQ(weak.Obj(), nullptr);
  EXPECT_FALSE(weak.Alive());
  EXPECT_EQ(weak.Cast<Circle>().Obj(), nullptr);  // a dead target casts to none
  EXPECT_EQ(asSquare.Obj(), nullptr);
}

TEST(Event, RaisesOverASnapshotInSubscriptionOrder) {
  base::Event<int> ev;
  std::vector<std::string> calls;
  base::Event<int>::Token second = 0;
  ev.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
  // Declared before the subscription because the lambda captures it by reference; it receives the
  // token only once Add has returned, before the raise.
  base::Event<int>::Token self = 0;
  self = ev.Add([&](int v) {
    calls.push_back("self" + std::to_string(v));
    // The lambda goes on using its captures after this, so the running snapshot must keep the
    // removed callable alive.
    ev.Remove(self);    // removes itself during the raise
    ev.Remove(second);  // and a later one: the snapshot still calls it this time
    ev.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });
  });
  second = ev.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  ev.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "self1", "b1"}));
  calls.clear();
  // Only "a" and the "late" subscriber added during the first raise remain.
  ev.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}

TEST(Event, AThrowingSubscriberStopsTheRaiseAndReachesTheCaller) {
  base::Event<> ev;
  std::vector<int> calls;
  ev.Add([&] { calls.push_back(1); });
  ev.Add([&] { throw std::runtime_error("boom"); });
  ev.Add([&] { calls.push_back(3); });
  EXPECT_THROW(ev.Raise(), std::runtime_error);
  // The third subscriber is not reached, and the first one's effect stays.
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST(Event, SubscriptionsEndWithTheirOwner) {
  base::Event<> ev;
  int calls = 0;
  auto owner = std::make_shared<int>(0);
  ev.Add(owner, [&] { ++calls; });
  ev.Raise();
  EXPECT_EQ(calls, 1);
  // Dropping the last owner ends the subscription without a Remove: the next raise leaves calls at
  // 1.
  owner.reset();
  ev.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ev.Count(), 0u);
  base::Event<> empty;
  EXPECT_NO_THROW(empty.Raise());
}

}  // namespace
