/*
 * Checks the per-frame polling of platform services and the queue of deferred calls they use. Each
 * test registers small callbacks that append to a local trace, steps a manual loop, and compares
 * the trace with the expected order. Both parts follow the same rules: work runs in the order it
 * was added, work added during a round waits for the next one, and an exception is logged without
 * stopping the rest.
 */
#include "engine/PlatformServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/RemoteSettings.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::LogType;
using engine::PlatformServices;

// Removes its registrations at the end of the test.
struct Registrations {
  std::vector<PlatformServices::Token> tokens;
  // May also be called from inside a running poll, as the removal test does, so late registrations
  // are cleaned up too.
  PlatformServices::Token Add(std::function<void()> poll) {
    tokens.push_back(PlatformServices::Register(std::move(poll)));
    return tokens.back();
  }
  // Some tokens may have been unregistered by the test already. That is harmless, because
  // Unregister then just returns false. Tests declare this after the trace, so the polls are
  // removed before the trace they write to is destroyed.
  ~Registrations() {
    for (auto t : tokens) PlatformServices::Unregister(t);
  }
};

// Remote settings that record their poll into the same trace.
class TracingSettings : public engine::MemoryRemoteSettings {
 public:
  explicit TracingSettings(std::vector<std::string>& trace) : m_trace(trace) {}
  void Poll() override { m_trace.push_back("settings"); }

 private:
  std::vector<std::string>& m_trace;
};

TEST(PlatformServices, PollsRunEachFrameAfterTheRemoteSettingsInRegistrationOrder) {
  engine::testing::ManualLoop loop;
  std::vector<std::string> trace;
  engine::RemoteSettings::Install(std::make_shared<TracingSettings>(trace));
  Registrations r;
  r.Add([&] { trace.push_back("a"); });
  r.Add([&] { trace.push_back("b"); });
  r.Add([&] { trace.push_back("c"); });
  EXPECT_TRUE(trace.empty());  // nothing runs at registration
  // Two frames show that the order repeats and that a poll stays registered after running.
  loop.RunFrames(2);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"settings", "a", "b", "c", "settings", "a", "b", "c"}));
}

TEST(PlatformServices, AThrowingPollIsLoggedAndTheOthersStillRun) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::vector<std::string> trace;
  Registrations r;
  r.Add([&] { trace.push_back("a"); });
  // Sits between the other two, so "c" in the trace proves the round went on past the exception.
  r.Add([] { throw base::InvalidOperation("poll failed"); });
  r.Add([&] { trace.push_back("c"); });
  loop.Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(log.Messages(LogType::Exception), std::vector<std::string>{"poll failed"});
  EXPECT_TRUE(log.Contains("base::InvalidOperation"));
}

TEST(PlatformServices, RemovalAndRegistrationDuringARound) {
  engine::testing::ManualLoop loop;
  std::vector<std::string> trace;
  Registrations r;
  // Captured by reference and filled in further down, so the first poll sees the real token by the
  // time it runs.
  PlatformServices::Token c = 0;
  // Taken as a baseline, so services registered elsewhere do not disturb the counts below.
  const size_t before = PlatformServices::Count();
  r.Add([&] {
    // In the second frame Unregister(c) returns false, so d is added only once.
    trace.push_back("a");
    // Removes c before its turn and registers d, which first runs in the next frame.
    if (PlatformServices::Unregister(c)) r.Add([&] { trace.push_back("d"); });
  });
  PlatformServices::Token b = r.Add([&] { trace.push_back("b"); });
  c = r.Add([&] { trace.push_back("c"); });
  EXPECT_EQ(PlatformServices::Count(), before + 3);
  loop.Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  trace.clear();
  // The first removal succeeds and the repeat reports false. c reports false as well, because the
  // first poll already removed it. That leaves a and d, hence before + 2.
  EXPECT_TRUE(PlatformServices::Unregister(b));
  EXPECT_FALSE(PlatformServices::Unregister(b));
  EXPECT_FALSE(PlatformServices::Unregister(c));
  loop.Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(PlatformServices::Count(), before + 2);
  // An empty function is refused at registration rather than failing later in a frame.
  EXPECT_THROW(PlatformServices::Register(nullptr), base::ArgumentError);
}

// A service's due work: in queue order, what a piece queues waits for the next run, a throwing
// piece is logged and the rest still run.
TEST(DueCalls, RunWhatWasQueuedInOrderAndLeaveWhatTheyQueueForNextTime) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  engine::DueCalls due;
  std::vector<std::string> trace;
  // Queues another piece while the queue is being run. That piece must not join the current run,
  // so a piece that requeues itself cannot keep one run going forever.
  due.Later([&] {
    trace.push_back("first");
    due.Later([&] { trace.push_back("queued by first"); });
  });
  due.Later([] { throw base::InvalidOperation("completion failed"); });
  // Ignored: the size below is 3, not 4.
  due.Later(nullptr);
  due.Later([&] { trace.push_back("third"); });
  EXPECT_EQ(due.size(), 3u);
  due.RunDue();
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(log.Messages(LogType::Exception), std::vector<std::string>{"completion failed"});
  // The one piece left is the one queued by the first. The throwing piece is dropped, not retried.
  EXPECT_EQ(due.size(), 1u);
  due.RunDue();
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "third", "queued by first"}));
  EXPECT_EQ(due.size(), 0u);
}

}  // namespace
