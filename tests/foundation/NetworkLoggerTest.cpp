/*
 * Checks that the network logger passes each call to the engine log as one line at the matching
 * level, formats only in the methods meant for it, and keeps the order of lines written from
 * another thread. A log capture held by the test collects the lines for comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/Failure.h"
#include "engine/Debug.h"
#include "engine/testing/LogCapture.h"
#include "foundation/NetworkLogger.h"

namespace {

using engine::LogType;
using engine::testing::LogCapture;
using Args = std::vector<base::FormatArg>;

// Calls go through the interface, as a network library would make them. Plain methods leave "{0}"
// as it is, while the format methods fill placeholders by index, so "{1}/{0}" puts 3.5 before 7.
// D3 pads 5 to 005, and doubled braces become single ones.
TEST(NetworkLoggerTest, WritesEachTextUnchangedAtItsLevel) {
  NetworkLogger logger;
  MMO::Common::Utils::ILogger& net = logger;
  struct Case {
    const char* name;
    std::function<void()> write;
    LogType type;
    const char* line;
  };
  const Case cases[] = {
      {"Info", [&] { net.Info("NET: connected {0}"); }, LogType::Log, "NET: connected {0}"},
      {"Warn", [&] { net.Warn("slow"); }, LogType::Warning, "slow"},
      {"Error", [&] { net.Error(""); }, LogType::Error, ""},
      {"InfoFormat",
       [&] {
         net.InfoFormat("peer {0} ping {1} ms", Args{"battle", 42});
       },
       LogType::Log, "peer battle ping 42 ms"},
      {"WarnFormat",
       [&] {
         net.WarnFormat("{1}/{0} {2}", Args{7, 3.5f, true});
       },
       LogType::Warning, "3.5/7 True"},
      {"ErrorFormat", [&] { net.ErrorFormat("code {0:D3} {{raw}}", Args{5}); }, LogType::Error,
       "code 005 {raw}"},
      {"FormatWithoutPlaceholders", [&] { net.InfoFormat("plain", Args{1}); }, LogType::Log,
       "plain"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the count at one line, which an empty text must also
    // produce.
    LogCapture log;
    c.write();
    ASSERT_EQ(log.Entries().size(), 1u) << c.name;
    EXPECT_EQ(log.Entries()[0].type, c.type) << c.name;
    EXPECT_EQ(log.Entries()[0].message, c.line) << c.name;
  }
}

// "{1}" asks for a second argument when there is only one, and "{0" is never closed. Both throw
// before a line is written.
TEST(NetworkLoggerTest, ABadFormatReachesTheCallerAndLogsNothing) {
  LogCapture log;
  NetworkLogger logger;
  EXPECT_THROW(logger.ErrorFormat("{1}", Args{"only one"}), base::FormatError);
  EXPECT_THROW(logger.InfoFormat("{0", Args{1}), base::FormatError);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(NetworkLoggerTest, LinesFromTheNetworkThreadArriveInOrder) {
  // Names the test's thread as the main one, so the lines below come from a different thread.
  engine::Debug::SetMainThread();
  LogCapture log;
  NetworkLogger logger;
  std::thread network([&] {
    for (int i = 0; i < 50; ++i) logger.InfoFormat("line {0}", Args{i});
  });
  // Joining first means all 50 lines have been written before the capture is read.
  network.join();
  std::vector<std::string> lines = log.Messages(LogType::Log);
  ASSERT_EQ(lines.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(lines[static_cast<size_t>(i)], "line " + std::to_string(i));
}

}  // namespace
