/*
 * Checks how subscriber lists are called, changed and compared, mostly by letting subscribers
 * write to a list of strings and comparing it with the expected calls. The types differ in how
 * they treat a throwing subscriber: CallSafeAction logs it and goes on, while Multicast, Event and
 * PropValue let the exception stop the call and reach the caller. The last test covers a weak
 * pointer and its casts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "base/Ptr.h"
#include "engine/testing/LogCapture.h"
#include "foundation/Callbacks.h"

namespace callbacktest {

// A subscriber object with a text form, and one without.
struct Shop {
  // This text names the target in the error line: id 7 gives "Shop#7". Plain has none, so its type
  // name is shown instead.
  std::string ToString() const { return "Shop#" + std::to_string(id); }
  int id = 0;
};
struct Plain {};

}  // namespace callbacktest

namespace {

using callbacktest::Plain;
using callbacktest::Shop;
using engine::LogType;
using engine::testing::LogCapture;
using Calls = std::vector<std::string>;

// A subscriber that notes its label (and the value) in `calls`.
Callback<int> Note(Calls& calls, const std::string& label) {
  // Holds `calls` by reference, so the list must outlive the callback; the label is copied. Value
  // 1 with label "a" is noted as "a1". Each Note() result equals only its own copies, so a test
  // that removes one later must keep it in a variable.
  return Callback<int>([&calls, label](int v) { calls.push_back(label + std::to_string(v)); });
}

TEST(CallSafeActionTest, WithoutSubscribersNothingHappens) {
  LogCapture log;
  CallSafeAction<int> action;
  // A list without subscribers converts to false, and SafeInvoke must cope with that state without
  // logging.
  EXPECT_FALSE(action.Action());
  action.SafeInvoke(1);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(CallSafeActionTest, AThrowingSubscriberIsLoggedOnceAndTheOthersRun) {
  LogCapture log;
  Calls calls;
  Shop shop{7};
  CallSafeAction<int> action;
  // SetAction replaces the whole list, so adding a subscriber means reading the present list,
  // extending it and storing the result.
  action.SetAction(action.Action() + Note(calls, "first:"));
  action.SetAction(action.Action() + Callback<int>(shop, "OnBeginPurchase", [](int) {
                     throw base::InvalidOperation("store closed");
                   }));
  action.SetAction(action.Action() + Note(calls, "third:"));

  // The second of three subscribers throws, which shows both that the earlier one ran and that the
  // later one is still reached.
  action.SafeInvoke(5);
  EXPECT_EQ(calls, (Calls{"first:5", "third:5"}));
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].type, LogType::Error);
  EXPECT_EQ(log.Entries()[0].message,
            "CallSafeAction exception proc:Shop#7.OnBeginPurchase :base::InvalidOperation: store "
            "closed");

  // The failure changed nothing: the next call runs all three again.
  calls.clear();
  action.SafeInvoke(6);
  EXPECT_EQ(calls, (Calls{"first:6", "third:6"}));
  EXPECT_EQ(action.Action().GetInvocationList().size(), 3u);
  // The same capture covers both calls, so one error line from each makes two.
  EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST(CallSafeActionTest, TheErrorLineNamesTargetAndFunction) {
  Shop shop{3};
  Plain plain;
  struct Case {
    const char* name;
    Callback<int> proc;
    const char* line;
  };
  // The line is built from the target, the function name and the failure. A bare callable has
  // neither of the first two and gets placeholders, and a thrown int has no type name or message
  // to show, so a fixed text stands there.
  const Case cases[] = {
      {"TargetWithText",
       Callback<int>(shop, "OnEndPurchase", [](int) { throw base::KeyNotFound(); }),
       "CallSafeAction exception proc:Shop#3.OnEndPurchase :base::KeyNotFound: The given key was "
       "not present in the dictionary."},
      {"TargetWithoutTextShowsItsType",
       Callback<int>(plain, "Handle", [](int) { throw base::NullReference(); }),
       "CallSafeAction exception proc:callbacktest::Plain.Handle :base::NullReference: Object "
       "reference not set to an instance of an object."},
      {"NoTarget", Callback<int>([](int) { throw base::InvalidCast(); }),
       "CallSafeAction exception proc:(none).(anonymous) :base::InvalidCast: Specified cast is not "
       "valid."},
      {"NotAStdException", Callback<int>(shop, "Odd", [](int) { throw 17; }),
       "CallSafeAction exception proc:Shop#3.Odd :Unknown exception"},
  };
  for (const Case& c : cases) {
    // A capture per case keeps index 0 below pointing at that case's own line.
    LogCapture log;
    CallSafeAction<int> action;
    action.SetAction(c.proc);
    action.SafeInvoke(0);
    ASSERT_EQ(log.Messages(LogType::Error).size(), 1u) << c.name;
    EXPECT_EQ(log.Messages(LogType::Error)[0], c.line) << c.name;
  }
}

TEST(CallSafeActionTest, ChangesDuringACallApplyToTheNextCall) {
  Calls calls;
  CallSafeAction<int> action;
  Callback<int> late = Note(calls, "late:");
  Callback<int> removed = Note(calls, "removed:");
  // Holds `action` by reference and rewrites its list while that list is being called.
  action.SetAction(Callback<int>([&](int v) {
    calls.push_back("changer:" + std::to_string(v));
    action.SetAction(action.Action() + late - removed);
  }));
  action.SetAction(action.Action() + removed);

  // The call works on the list as it was at the start: `removed` still runs although it has just
  // been taken out, and `late` waits for the next call.
  action.SafeInvoke(1);
  EXPECT_EQ(calls, (Calls{"changer:1", "removed:1"}));
  calls.clear();
  // The list is now changer, late. Taking out the front entry leaves `late` alone, so the next
  // call does not change the list again.
  action.SetAction(action.Action() - action.Action().GetInvocationList().front());
  action.SafeInvoke(2);
  EXPECT_EQ(calls, (Calls{"late:2"}));
}

TEST(MulticastTest, RemovalTakesTheLastOccurrence) {
  Calls calls;
  Callback<int> a = Note(calls, "a");
  Callback<int> b = Note(calls, "b");
  Callback<int> c = Note(calls, "c");
  struct Case {
    const char* name;
    Multicast<int> from;
    Multicast<int> remove;
    Calls after;
  };
  // A removed list is matched as one unbroken run, searched from the end: a b c a b without a b
  // leaves a b c, whereas a c b stays whole because a and b are not neighbours in it.
  const Case cases[] = {
      {"Single", Multicast<int>(a) + b + a, a, {"a1", "b1"}},
      {"Run", Multicast<int>(a) + b + c + a + b, Multicast<int>(a) + b, {"a1", "b1", "c1"}},
      {"RunMustBeWhole", Multicast<int>(a) + c + b, Multicast<int>(a) + b, {"a1", "c1", "b1"}},
      {"NeverAdded", Multicast<int>(a) + b, c, {"a1", "b1"}},
      {"Unset", Multicast<int>(a), Multicast<int>(), {"a1"}},
      {"Everything", Multicast<int>(a) + b, Multicast<int>(a) + b, {}},
  };
  for (const Case& k : cases) {
    calls.clear();
    Multicast<int> m = k.from - k.remove;
    // In the "Everything" case this calls an empty list, which must do nothing.
    m(1);
    EXPECT_EQ(calls, k.after) << k.name;
    EXPECT_EQ(static_cast<bool>(m), !k.after.empty()) << k.name << ": an empty list is unset";
  }
}

// With a target, equality rests on the target object and the function name, not on the callable.
TEST(MulticastTest, CallbacksOfOneTargetAndFunctionAreEqual) {
  Shop shop, other;
  auto fn = [](int) {};
  EXPECT_EQ(Callback<int>(shop, "OnX", fn), Callback<int>(shop, "OnX", fn));
  EXPECT_FALSE(Callback<int>(shop, "OnX", fn) == Callback<int>(shop, "OnY", fn));
  EXPECT_FALSE(Callback<int>(shop, "OnX", fn) == Callback<int>(other, "OnX", fn));
  Callback<int> bare(fn);
  Callback<int> copy = bare;
  EXPECT_EQ(bare, copy);
  // Both sides wrap the same `fn`, yet they were made separately and so are different.
  EXPECT_FALSE(bare == Callback<int>(fn)) << "a bare callable equals only its copies";

  // So a subscriber removes itself with a callback made afresh.
  int calls = 0;
  Multicast<int> m = Callback<int>(shop, "OnX", [&](int) { ++calls; });
  // The two lambdas differ, but target and name agree, so the first one is removed and the list
  // becomes unset.
  m -= Callback<int>(shop, "OnX", [](int) {});
  m(0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(m);
}

TEST(MulticastTest, AnExceptionStopsTheCallAndReachesTheCaller) {
  Calls calls;
  Multicast<int> m = Note(calls, "a");
  m += [](int) { throw base::InvalidOperation("stop"); };
  m += Note(calls, "c");
  EXPECT_THROW(m(1), base::InvalidOperation);
  // The third subscriber is not reached, and what the first one did stays done.
  EXPECT_EQ(calls, (Calls{"a1"}));
}

TEST(EventTest, AFreshEventCanBeInvoked) {
  Event<std::string> ev;
  // A new event already holds a callable that does nothing, so callers need no check before
  // invoking.
  ASSERT_TRUE(ev.Invoke());
  EXPECT_NO_THROW(ev.Invoke()("nobody listens"));
}

TEST(EventTest, ListenersAreAddedAndTheLastOccurrenceRemoved) {
  Calls calls;
  Event<int> ev;
  Callback<int> a = Note(calls, "a");
  Callback<int> b = Note(calls, "b");
  ev.AddListener(a);
  ev.AddListener(b);
  ev.AddListener(a);
  ev.Invoke()(1);
  // Turns a, b, a into a, b: the last `a` goes, so the second call notes "a2" before "b2".
  ev.RemoveListener(a);
  // This callback is a new one that equals no listener, so the removal has no effect.
  ev.RemoveListener(Note(calls, "never added"));
  ev.Invoke()(2);
  ev.RemoveListener(a);
  ev.RemoveListener(b);
  ev.Invoke()(3);
  EXPECT_EQ(calls, (Calls{"a1", "b1", "a1", "a2", "b2"}));
  EXPECT_TRUE(ev.Invoke()) << "the no-op stays";
}

TEST(EventTest, AThrowingListenerStopsTheOthers) {
  Calls calls;
  Event<int> ev;
  ev.AddListener([](int) { throw base::ArgumentError("bad"); });
  ev.AddListener(Note(calls, "after"));
  EXPECT_THROW(ev.Invoke()(1), base::ArgumentError);
  EXPECT_TRUE(calls.empty());
}

// Setting 4 twice calls the listener twice: there is no comparison with the old value. The
// listener reads the property itself to show that the new value is in place by then.
TEST(PropValueTest, EverySetCallsTheListenersAfterStoringTheValue) {
  PropValue<int> value;
  EXPECT_EQ(value.Value(), 0);
  std::vector<std::pair<int, int>> seen;  // (argument, value read inside)
  value.AddListener([&](int v) { seen.emplace_back(v, value.Value()); });
  value.SetValue(4);
  value.SetValue(4);
  value.SetValue(9);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{4, 4}, {4, 4}, {9, 9}}));
}

TEST(PropValueTest, AnInitCallReachesOnlyTheNewListener) {
  Calls calls;
  PropValue<std::string> value;
  value.SetValue("x");
  Callback<std::string> old([&](std::string v) { calls.push_back("old:" + v); });
  value.AddListener(old);
  // The true flag calls the new listener at once with the current value "x". With false, or
  // without the flag as for `old`, a listener hears nothing until the next set.
  value.AddListener(Callback<std::string>([&](std::string v) { calls.push_back("new:" + v); }),
                    true);
  value.AddListener(Callback<std::string>([&](std::string v) { calls.push_back("quiet:" + v); }),
                    false);
  EXPECT_EQ(calls, (Calls{"new:x"}));
  calls.clear();
  value.RemoveListener(old);
  value.SetValue("y");
  EXPECT_EQ(calls, (Calls{"new:y", "quiet:y"}));
}

TEST(PropValueTest, AThrowingListenerReachesTheSetterAndTheValueStays) {
  Calls calls;
  PropValue<int> value;
  value.AddListener([](int) { throw base::InvalidOperation("no"); });
  value.AddListener(Note(calls, "second"));
  EXPECT_THROW(value.SetValue(3), base::InvalidOperation);
  // The value is stored before the listeners run and is not rolled back when one of them throws.
  EXPECT_EQ(value.Value(), 3);
  EXPECT_TRUE(calls.empty());
}

struct Animal {
  // A virtual member makes the type polymorphic, which a checked cast down to Dog or Cat needs.
  virtual ~Animal() = default;
};
struct Dog : Animal {
  int barks = 2;
};
struct Cat : Animal {};

TEST(WPtrTest, TheTargetIsNotKeptAliveAndCastsFollowIt) {
  auto dog = base::New<Dog>();
  // The temporary strong pointer ends with this statement, leaving `dog` as the one owner, so the
  // reset below really destroys the object.
  WPtr<Animal> weak{base::Ptr<Animal>(dog)};
  ASSERT_TRUE(weak.Obj());
  EXPECT_EQ(weak.Cast<Dog>().Obj()->barks, 2);
  // A cast to the wrong type throws as long as the object lives; after the reset the same cast
  // gives an empty pointer.
  EXPECT_THROW(weak.Cast<Cat>(), base::InvalidCast);

  dog.reset();
  EXPECT_FALSE(weak.Obj());
  EXPECT_FALSE(weak.Cast<Dog>().Obj());
  EXPECT_FALSE(weak.Cast<Cat>().Obj()) << "no cast error once the target has gone";
}

}  // namespace
