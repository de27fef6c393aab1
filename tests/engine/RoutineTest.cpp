/*
 * Checks coroutines and delayed calls that run on Recorder components while the test steps the
 * loop. Routines write to the shared journal through Note, and a test compares what Take returns
 * with an exact list, which fixes both the order and the absence of further entries.
 * StartCoroutine runs a routine up to its first wait; later parts run inside frames. Delayed calls
 * are registered by name on a component and fire when scaled time reaches them. The two differ in
 * lifetime: deactivating the object ends its routines but not its delayed calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Loop.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "tests/engine/Recorder.h"

namespace enginetest {
namespace {

using engine::Ref;
using engine::Routine;
using engine::Time;
using Strings = std::vector<std::string>;

// Gives each test a host whose first frame is over. The base class sets the journal before the
// host is spawned, and the host exists before the constructor body runs, so the frame there covers
// the host's start and Take drops those entries.
class Routines : public EngineTest {
 protected:
  Routines() {
    loop.Frame();  // the host has started
    Take();
  }
  // Without the frame entries, the journal holds little but the routines' own notes, so whole
  // lists can be compared.
  Ref<Recorder> host = Spawn("H", [](Recorder& r) { r.recordFrames = false; });
};

// Notes its destruction: shows that a stopped routine's frame is really gone.
struct Sentinel {
  std::string name;
  // Runs when the coroutine's frame is destroyed early as well as when its body ends. Once the
  // fixture has cleared the journal, Note drops the entry.
  ~Sentinel() { Note(name + ".gone"); }
};

Routine Inner(int frames) {
  Sentinel s{"inner"};
  Note("inner.begin");
  // With zero frames the loop never waits, and the routine ends in the call that started it.
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  Note("inner.end");
}

Routine Outer(int innerFrames) {
  Sentinel s{"outer"};
  Note("outer.begin");
  // Inner's locals are destroyed as its body ends, before control returns here, so "inner.gone"
  // comes before "outer.after".
  co_await Inner(innerFrames);
  Note("outer.after");
}

TEST_F(Routines, RunAtOnceUntilTheFirstWaitAndAwaitAnotherToItsEnd) {
  Take();
  auto co = host->StartCoroutine(Outer(2));
  EXPECT_EQ(Take(), (Strings{"outer.begin", "inner.begin"}));
  EXPECT_TRUE(co.running());
  // The first frame ends wait one of two and goes straight into the second, so nothing is noted;
  // the second frame finishes Inner and, in the same step, Outer.
  loop.Frame();
  EXPECT_TRUE(Take().empty());
  loop.Frame();
  EXPECT_EQ(Take(), (Strings{"inner.end", "inner.gone", "outer.after", "outer.gone"}));
  EXPECT_FALSE(co.running());
}

TEST_F(Routines, AnInnerRoutineThatNeverWaitsContinuesAtOnce) {
  Take();
  host->StartCoroutine(Outer(0));
  // The whole chain has run inside StartCoroutine, without a single frame.
  EXPECT_EQ(Take(), (Strings{"outer.begin", "inner.begin", "inner.end", "inner.gone", "outer.after",
                             "outer.gone"}));
}

TEST_F(Routines, StoppingTheOuterStopsTheInner) {
  Take();
  auto co = host->StartCoroutine(Outer(5));
  loop.Frame();
  host->StopCoroutine(co);
  // Stopping destroys the inner frame first, then the outer one. Neither "inner.end" nor
  // "outer.after" appears, since the bodies do not run on.
  EXPECT_EQ(Take(), (Strings{"outer.begin", "inner.begin", "inner.gone", "outer.gone"}));
  // Ten frames are more than the five waits, so a routine that was still alive would have shown
  // itself.
  loop.RunFrames(10);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(co.running());
}

// One way to end a host's routines; the name becomes the suffix of the test's name.
struct EndCase {
  const char* name;
  std::function<void(Recorder&)> end;
};

class RoutineEnds : public Routines, public ::testing::WithParamInterface<EndCase> {};

// With 100 waits no routine can finish by itself within two frames. Inner runs twice, once inside
// Outer and once alone, hence two "inner.gone" and one "outer.gone".
TEST_P(RoutineEnds, WhenTheObjectGoesAwayOrOnRequest) {
  Take();
  host->StartCoroutine(Outer(100));
  host->StartCoroutine(Inner(100));
  loop.Frame();
  GetParam().end(*host);
  // Destroy is deferred, so its case needs this frame before the routines are gone.
  loop.Frame();
  Strings j = Take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "inner.gone"), 2);
  EXPECT_EQ(std::count(j.begin(), j.end(), "outer.gone"), 1);
  EXPECT_EQ(std::count(j.begin(), j.end(), "inner.end"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEnds,
    ::testing::Values(
        EndCase{"Deactivate", [](Recorder& r) { r.gameObject().SetActive(false); }},
        EndCase{"DestroyObject", [](Recorder& r) { engine::Object::Destroy(r.gameObject()); }},
        EndCase{"DestroyComponent", [](Recorder& r) { engine::Object::DestroyImmediate(r); }},
        EndCase{"StopAll", [](Recorder& r) { r.StopAllCoroutines(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, DisablingOnlyTheComponentDoesNotStopThem) {
  int ticks = 0;
  auto ticker = [&ticks]() -> Routine {
    while (true) {
      ++ticks;
      co_await engine::NextFrame();
    }
  };
  host->StartCoroutine(ticker());
  host->SetEnabled(false);
  loop.RunFrames(3);
  // One tick comes from StartCoroutine itself and one from each of the three frames.
  EXPECT_EQ(ticks, 4);
}

TEST_F(Routines, SecondsAreScaledTimeAndRealtimeIsNot) {
  std::vector<std::pair<std::string, float>> marks;
  auto waitScaled = [&]() -> Routine {
    co_await engine::WaitForSeconds(0.5f);
    marks.emplace_back("scaled", Time::time());
  };
  auto waitReal = [&]() -> Routine {
    co_await engine::WaitForSecondsRealtime(0.5f);
    marks.emplace_back("real", Time::realtimeSinceStartup());
  };
  engine::Time::SetTimeScale(0.5f);
  // The fixture has already run a frame, so the clocks need not be at zero and the waits are
  // measured from here.
  const float scaledStart = Time::time(), realStart = Time::realtimeSinceStartup();
  host->StartCoroutine(waitScaled());
  host->StartCoroutine(waitReal());
  loop.RunFrames(5, 0.1f);  // real 0.5 s, scaled 0.25 s
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].first, "real");
  EXPECT_FLOAT_EQ(marks[0].second - realStart, 0.5f);
  // Five more frames bring scaled time to 10 * 0.1 * 0.5 = 0.5 s, which is when the scaled wait
  // ends.
  loop.RunFrames(5, 0.1f);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].first, "scaled");
  EXPECT_FLOAT_EQ(marks[1].second - scaledStart, 0.5f);
}

TEST_F(Routines, RealtimeThatPassesWithoutFramesCounts) {
  bool done = false;
  auto wait = [&]() -> Routine {
    co_await engine::WaitForSecondsRealtime(10.0f);
    done = true;
  };
  host->StartCoroutine(wait());
  // Moves the real clock past the 10 s wait without running a frame.
  loop.AdvanceRealtime(20.0f);
  EXPECT_FALSE(done);  // only resumed inside a frame
  loop.Frame();
  EXPECT_TRUE(done);
}

TEST_F(Routines, ZeroSecondsStillWaitsForTheNextFrame) {
  int frameStarted = -1, frameResumed = -1;
  auto wait = [&]() -> Routine {
    frameStarted = Time::frameCount();
    co_await engine::WaitForSeconds(0.0f);
    frameResumed = Time::frameCount();
  };
  // The hook runs in each Update, and the check on frameStarted lets it start just one routine.
  host->onUpdate = [&](Recorder& self) {
    if (frameStarted < 0) self.StartCoroutine(wait());
  };
  loop.RunFrames(3);
  // A wait of zero is already over, yet it resumes one frame later and not in the frame that began
  // it.
  EXPECT_EQ(frameResumed, frameStarted + 1);
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  // Frame entries are needed here to place the routine's notes relative to Update and LateUpdate.
  host->recordFrames = true;
  auto eof = []() -> Routine {
    co_await engine::EndOfFrame();
    Note("eof1");
    // This second wait begins while end-of-frame routines are being resumed. It must hold until
    // the next frame's end, or "eof2" would follow "eof1" directly.
    co_await engine::EndOfFrame();
    Note("eof2");
  };
  bool started = false;
  host->onUpdate = [&](Recorder& self) {
    if (!started) self.StartCoroutine(eof());
    started = true;
  };
  loop.RunFrames(2);
  EXPECT_EQ(Take(),
            (Strings{"H.Update", "H.LateUpdate", "eof1", "H.Update", "H.LateUpdate", "eof2"}));
}

Routine Thrower() {
  // The wait makes the exception arise during a frame, not inside StartCoroutine.
  co_await engine::NextFrame();
  throw std::runtime_error("inner failed");
}

// Both routines await one that throws. The first catches it and goes on; in the second it leaves
// the outermost routine, which ends that routine and logs the exception. The log count of 1 shows
// that a caught exception is not logged.
TEST_F(Routines, AnExceptionReachesTheAwaitingRoutineOrIsLogged) {
  engine::testing::LogCapture log;
  std::string caught;
  auto catching = [&]() -> Routine {
    try {
      co_await Thrower();
    } catch (const std::exception& e) {
      caught = e.what();
    }
    Note("went on");
  };
  auto failing = [&]() -> Routine {
    co_await Thrower();
    Note("never");
  };
  Take();
  host->StartCoroutine(catching());
  auto co = host->StartCoroutine(failing());
  loop.Frame();
  EXPECT_EQ(caught, "inner failed");
  EXPECT_EQ(Take(), (Strings{"went on"}));
  EXPECT_FALSE(co.running());
  ASSERT_EQ(log.Count(engine::LogType::Exception), 1);
  EXPECT_EQ(log.Entries()[0].message, "inner failed");
  // The entry's stack trace field carries the type name of the exception.
  EXPECT_EQ(log.Entries()[0].stackTrace, "std::runtime_error");
}

TEST_F(Routines, StartOnAnInactiveObjectIsRefused) {
  engine::testing::LogCapture log;
  host->gameObject().SetActive(false);
  auto co = host->StartCoroutine(Outer(1));
  // A refused start still returns a handle, one that is not running, and the reason goes to the
  // log.
  EXPECT_FALSE(co.running());
  EXPECT_TRUE(log.Contains("is inactive"));
}

// Deactivating the object stops its routines, but this one is executing at that moment, and
// destroying a coroutine that is not suspended is undefined behavior. Its frame must therefore
// last until the next wait, where "self.gone" is noted and "never" is not reached.
TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectEndsSafely) {
  auto selfStop = [](Recorder& r) -> Routine {
    Sentinel s{"self"};
    co_await engine::NextFrame();
    r.gameObject().SetActive(false);
    Note("after deactivate");  // runs on until the next wait, then the routine ends
    co_await engine::NextFrame();
    Note("never");
  };
  Take();
  host->StartCoroutine(selfStop(*host));
  loop.RunFrames(3);
  EXPECT_EQ(Take(), (Strings{"H.OnDisable", "after deactivate", "self.gone"}));
}

// ---- Delayed calls ---------------------------------------------------------------------------

class DelayedCalls : public EngineTest {};

TEST_F(DelayedCalls, KeepFiringWhileDisabledOrInactiveAndEndWithTheComponent) {
  auto r = Spawn("I");
  int fired = 0;
  // The first time is the delay and the second the interval, so the call is due at 0.1, 0.2 and so
  // on, once in each frame of 0.1 s.
  r->InvokeRepeating(
      "tick", [&] { ++fired; }, 0.1f, 0.1f);
  loop.RunFrames(2, 0.1f);
  EXPECT_EQ(fired, 2);
  r->SetEnabled(false);
  loop.RunFrames(2, 0.1f);
  EXPECT_EQ(fired, 4);
  r->gameObject().SetActive(false);
  loop.RunFrames(2, 0.1f);
  EXPECT_EQ(fired, 6);
  EXPECT_TRUE(r->IsInvoking("tick"));
  // Destroy takes effect at the end of the next frame, which gives one last firing, 6 + 1 = 7; the
  // other two frames add none.
  engine::Object::Destroy(r);
  loop.RunFrames(3, 0.1f);
  EXPECT_EQ(fired, 7);  // the frame of the deferred destroy still fires
}

TEST_F(DelayedCalls, AtMostOncePerFrameWithoutBacklogOrDrift) {
  auto r = Spawn("I");
  std::vector<float> times;
  r->InvokeRepeating(
      "tick", [&] { times.push_back(Time::time()); }, 0.1f, 0.1f);
  loop.RunFrames(10, 0.05f);  // time 0.5
  ASSERT_EQ(times.size(), 5u);
  loop.Frame(0.25f);  // time 0.75: due at 0.6 and 0.7, fires once
  ASSERT_EQ(times.size(), 6u);
  loop.RunFrames(2, 0.05f);  // 0.80 (next due), 0.85
  ASSERT_EQ(times.size(), 7u);
  // The next due time stays on the grid of 0.1 steps: after the late firing at 0.75 it is 0.8, not
  // 0.85.
  EXPECT_FLOAT_EQ(times[6], 0.8f);
  loop.Frame(2.0f);  // capped to 1/3 s of scaled time: one firing
  EXPECT_EQ(times.size(), 8u);
  // The five firings before the long frame must lie at 0.1 to 0.5, without drift.
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(times[i], 0.1f * static_cast<float>(i + 1));
}

TEST_F(DelayedCalls, InvokeOnceCancelAndZeroDelay) {
  auto r = Spawn("I");
  int once = 0, cancelled = 0, sameFrame = -1;
  r->Invoke(
      "once", [&] { ++once; }, 0.05f);
  r->Invoke(
      "cancel", [&] { ++cancelled; }, 0.05f);
  // Cancelling goes by name and leaves the other call, due at the same time, in place.
  r->CancelInvoke("cancel");
  r->onUpdate = [&](Recorder& self) {
    // Registered during Update of frame 1 with no delay, the call is already due when that frame's
    // delayed calls run.
    if (Time::frameCount() == 1)
      self.Invoke(
          "now", [&] { sameFrame = Time::frameCount(); }, 0.0f);
  };
  loop.RunFrames(5, 0.02f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(sameFrame, 1);  // delayed calls run after Update
  EXPECT_FALSE(r->IsInvoking());
  engine::testing::LogCapture log;
  // An interval of zero is refused with a logged error and nothing is registered; a zero delay
  // alone is fine.
  r->InvokeRepeating(
      "bad", [] {}, 0.0f, 0.0f);
  EXPECT_FALSE(r->IsInvoking("bad"));
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

TEST_F(DelayedCalls, AThrowingCallIsLoggedAndKeepsRepeating) {
  engine::testing::LogCapture log;
  auto r = Spawn("I");
  int calls = 0;
  r->InvokeRepeating(
      "boom",
      [&] {
        ++calls;
        throw std::logic_error("boom");
      },
      0.0f, 0.02f);
  // The call is due from the start and fires once per frame, so three frames give three calls and
  // three log entries, despite the throws.
  loop.RunFrames(3, 0.02f);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 3);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Changes the set of calls while a pass over it is running. In the second frame A's call destroys
// B and registers a new call: B must not fire again, C must still fire once, and the new call must
// wait for the third frame.
TEST_F(DelayedCalls, CallsMadeOrEndedWhileTheyRunNeitherSkipNorRepeatOthers) {
  auto a = Spawn("A");
  auto b = Spawn("B");
  auto c = Spawn("C");
  int fa = 0, fb = 0, fc = 0, fnew = 0;
  Ref<Recorder> made;
  a->InvokeRepeating(
      "a",
      [&] {
        // The changes happen just on A's second firing; the first and third merely count.
        if (++fa != 2) return;
        engine::Object::DestroyImmediate(b->gameObject());  // B's call is later in this pass
        made = Spawn("N");
        made->InvokeRepeating(
            "n", [&] { ++fnew; }, 0.0f, 0.02f);  // due now: from the next pass
      },
      0.02f, 0.02f);
  b->InvokeRepeating(
      "b", [&] { ++fb; }, 0.02f, 0.02f);
  c->InvokeRepeating(
      "c", [&] { ++fc; }, 0.02f, 0.02f);
  loop.Frame(0.02f);
  EXPECT_EQ((std::vector<int>{fa, fb, fc, fnew}), (std::vector<int>{1, 1, 1, 0}));
  loop.Frame(0.02f);
  EXPECT_EQ((std::vector<int>{fa, fb, fc, fnew}), (std::vector<int>{2, 1, 2, 0}));
  loop.Frame(0.02f);
  EXPECT_EQ((std::vector<int>{fa, fb, fc, fnew}), (std::vector<int>{3, 1, 3, 1}));
}

TEST_F(Routines, RoutinesStartedOrStoppedWhileRoutinesRunNeitherSkipNorRepeat) {
  std::vector<std::string> order;
  // Declared before the lambdas so that they can capture it, and assigned before the first frame,
  // in which routine a stops it.
  engine::Coroutine second;
  // A lambda routine refers to its captures through the lambda object: keep it alive.
  auto fresh = [&]() -> Routine {
    order.push_back("new0");
    co_await engine::NextFrame();
    order.push_back("new1");
  };
  // The name is taken by value so that it lives in the coroutine's frame; a reference to the
  // temporary argument would dangle after the first wait.
  auto looping = [&](std::string name, bool actor) -> Routine {
    for (int i = 0;; ++i) {
      order.push_back(name + std::to_string(i));
      // Happens in the first frame, on a's second turn: b is stopped before it can add "b1", and
      // fresh adds "new0" at once, ahead of "c1".
      if (actor && i == 1) {
        host->StopCoroutine(second);
        host->StartCoroutine(fresh());
      }
      co_await engine::NextFrame();
    }
  };
  host->StartCoroutine(looping("a", true));
  second = host->StartCoroutine(looping("b", false));
  host->StartCoroutine(looping("c", false));
  loop.Frame();
  loop.Frame();
  // b is stopped before its turn, c still runs once, the new one waits for the next pass.
  EXPECT_EQ(order,
            (std::vector<std::string>{"a0", "b0", "c0", "a1", "new0", "c1", "a2", "c2", "new1"}));
  EXPECT_FALSE(second.running());
}

}  // namespace
}  // namespace enginetest
