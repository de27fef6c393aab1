/*
 * Checks how log entries travel from the Debug calls to listeners and to the sink, a separate text
 * output. Entries logged on the main thread reach listeners during the call, while those from
 * other threads wait in line until the loop runs a frame. The fixture captures entries as one more
 * consumer, so tests can compare what listeners got with what the sink wrote. Sink settings are
 * static state shared by the whole process, so a test that changes them puts them back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"

namespace {

using engine::Debug;
using engine::LogType;
namespace et = engine::testing;

// The loop is declared first, so it exists before the capture is set up and outlives it on the way
// down.
class Logging : public ::testing::Test {
 protected:
  et::ManualLoop loop;
  et::LogCapture log;
};

TEST_F(Logging, LevelsAndExceptionsCarryTheirNamesAndTypes) {
  Debug::Log("a");
  Debug::LogWarning("b");
  Debug::LogError("c");
  Debug::LogAssertion("d");
  Debug::LogException(base::NullReference());
  // A thrown int has no what() to read, so this entry falls back to the fixed text checked below.
  Debug::LogException(std::make_exception_ptr(42));
  const auto& e = log.Entries();
  ASSERT_EQ(e.size(), 6u);
  std::vector<std::string> names;
  for (const auto& entry : e) names.push_back(base::EnumName(entry.type));
  EXPECT_EQ(names, (std::vector<std::string>{"Log", "Warning", "Error", "Assert", "Exception",
                                             "Exception"}));
  EXPECT_EQ(e[4].message, "Object reference not set to an instance of an object.");
  EXPECT_EQ(e[4].stackTrace, "base::NullReference");
  EXPECT_EQ(e[5].message, "Unknown exception");
  EXPECT_EQ(e[0].stackTrace, "");
}

TEST_F(Logging, OtherThreadsAreHandedOverOnTheMainThreadAtTheNextFrame) {
  // No lock guards this vector: it relies on the listener running only on the main thread, even
  // for the worker's entries.
  std::vector<std::thread::id> seenOn;
  auto token = Debug::AddListener([&](const std::string&, const std::string&, LogType) {
    seenOn.push_back(std::this_thread::get_id());
  });
  std::thread worker([] {
    for (int i = 0; i < 100; ++i) Debug::Log("worker " + std::to_string(i));
  });
  for (int i = 0; i < 100; ++i) Debug::Log("main " + std::to_string(i));
  // After the join all 100 worker entries have been logged, so a count of 100 proves they are
  // waiting, not late.
  worker.join();
  EXPECT_EQ(seenOn.size(), 100u);  // the worker's entries wait for the frame
  loop.Frame();
  ASSERT_EQ(seenOn.size(), 200u);
  for (auto id : seenOn) EXPECT_EQ(id, std::this_thread::get_id());
  std::vector<std::string> worker_order;
  for (const auto& e : log.Entries())
    if (e.message.rfind("worker ", 0) == 0) worker_order.push_back(e.message);
  ASSERT_EQ(worker_order.size(), 100u);
  EXPECT_EQ(worker_order.front(), "worker 0");
  EXPECT_EQ(worker_order.back(), "worker 99");
  Debug::RemoveListener(token);
}

TEST_F(Logging, ListenersAreIsolatedAndALogFromAListenerWaitsItsTurn) {
  std::vector<std::string> order;
  auto t1 = Debug::AddListener([&](const std::string& m, const std::string&, LogType) {
    order.push_back("1:" + m);
    // Logged while "first" is still being delivered. It must wait until the second listener has
    // had "first", otherwise "1:nested" would come before "2:first".
    if (m == "first") Debug::Log("nested");
    if (m == "boom") throw std::runtime_error("listener failed");
  });
  auto t2 = Debug::AddListener(
      [&](const std::string& m, const std::string&, LogType) { order.push_back("2:" + m); });
  std::vector<std::string> sinkLines;
  Debug::SetSinkEnabled(true);
  Debug::SetSinkWriter([&](const std::string& line) { sinkLines.push_back(line); });
  Debug::Log("first");
  Debug::Log("boom");
  // The writer refers to a local vector, so it must be removed before the test returns.
  Debug::SetSinkWriter(nullptr);
  Debug::SetSinkEnabled(false);
  EXPECT_EQ(order, (std::vector<std::string>{"1:first", "2:first", "1:nested", "2:nested", "1:boom",
                                             "2:boom"}));
  // Three logged messages plus the report of the throw. That report goes to the sink but not to
  // these two listeners, whose list stays at six.
  ASSERT_EQ(sinkLines.size(), 4u);
  EXPECT_EQ(sinkLines[3], "Error: A log listener threw: std::runtime_error: listener failed");
  Debug::RemoveListener(t1);
  Debug::RemoveListener(t2);
}

TEST_F(Logging, AListenerWithAnOwnerGoesWithIt) {
  int calls = 0;
  auto owner = engine::GameObject::Create("Owner");
  // The returned token is dropped on purpose: the owner's life ends the registration.
  Debug::AddListener(owner->Life(),
                     [&](const std::string&, const std::string&, LogType) { ++calls; });
  Debug::Log("one");
  engine::Object::DestroyImmediate(owner);
  Debug::Log("two");
  EXPECT_EQ(calls, 1);
}

TEST_F(Logging, TheSinkWritesOneLinePerEntryFromItsThreshold) {
  std::vector<std::string> lines;
  Debug::SetSinkEnabled(true);
  Debug::SetSinkWriter([&](const std::string& line) { lines.push_back(line); });
  Debug::SetSinkLevel(LogType::Warning);
  Debug::Log("hidden");
  // The line break must come out as a backslash and an n, so that one entry stays one line.
  Debug::LogWarning("two\nlines");
  Debug::LogException(base::KeyNotFound("no key"));
  Debug::SetSinkLevel(LogType::Log);
  Debug::SetSinkWriter(nullptr);
  Debug::SetSinkEnabled(false);
  EXPECT_EQ(lines, (std::vector<std::string>{"Warning: two\\nlines",
                                             "Exception: no key | base::KeyNotFound"}));
  EXPECT_EQ(log.Count(LogType::Log), 1);  // listeners get every entry
  LogType parsed;
  EXPECT_TRUE(base::TryParseEnum("Assert", parsed));
  EXPECT_EQ(parsed, LogType::Assert);
  EXPECT_LT(engine::LogSeverity(LogType::Warning), engine::LogSeverity(LogType::Assert));
  EXPECT_LT(engine::LogSeverity(LogType::Error), engine::LogSeverity(LogType::Exception));
}

}  // namespace
