// The in-memory log of the application entry: the text of each entry, its length in UTF-16
// units, and what it keeps when it passes 40,000 units.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/Text.h"
#include "engine/Debug.h"
#include "engine/testing/ManualLoop.h"
#include "game/AppEntry.h"

namespace game_test {
namespace {

using engine::LogType;

const std::string kHead = AppEntry::kLogClearedHead;

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

class AppEntryLogTest : public ::testing::Test {
 protected:
  AppEntryLogTest() { AppEntry::ClearLog(); }
  ~AppEntryLogTest() override { AppEntry::ClearLog(); }

  // An ordinary entry at running time 0 is "\n0: Log: " (9 units) and the message.
  static std::string Entry(const std::string& message) { return "\n0: Log: " + message; }
  // A message that makes an ordinary entry of `units` units.
  static std::string MessageOf(char c, size_t units) { return std::string(units - 9, c); }

  engine::testing::ManualLoop loop;
};

struct EntryCase {
  LogType type;
  const char* expected;
};

TEST_F(AppEntryLogTest, EachEntryHasTheTimeTheLevelAndForFailuresTheStackTrace) {
  loop.Frame(0.1f);
  const EntryCase cases[] = {
      {LogType::Log, "\n0.1: Log: text"},
      {LogType::Warning, "\n0.1: Warning: text"},
      {LogType::Error, "\n0.1: Error: text\nstack\n"},
      {LogType::Assert, "\n0.1: Assert: text\nstack\n"},
      {LogType::Exception, "\n0.1: Exception: text\nstack\n"},
  };
  for (const auto& c : cases) {
    AppEntry::ClearLog();
    AppEntry::HandleLog("text", "stack", c.type);
    EXPECT_EQ(AppEntry::Log(), c.expected) << base::EnumName(c.type);
  }
  // Entries follow one another; the time is the float's shortest text.
  AppEntry::ClearLog();
  loop.Frame(1.0f / 3.0f);
  AppEntry::HandleLog("a", "", LogType::Log);
  AppEntry::HandleLog("b", "", LogType::Error);
  EXPECT_EQ(AppEntry::Log(), "\n0.433333: Log: a\n0.433333: Error: b\n\n");
}

TEST_F(AppEntryLogTest, ALogOfExactly40000UnitsIsKeptAndOneMoreStartsItOver) {
  // 9 + 2 x 19995 + 1 = 40,000 units, though many more bytes.
  const std::string message = Repeat("\xF0\x9F\x98\x80", 19995) + "a";
  AppEntry::HandleLog(message, "", LogType::Log);
  ASSERT_EQ(base::Utf16Length(AppEntry::Log()), AppEntry::kLogLimit);
  EXPECT_TRUE(AppEntry::Log() == Entry(message));

  AppEntry::HandleLog("b", "", LogType::Log);
  EXPECT_EQ(AppEntry::Log(), kHead + Entry("b"));
}

TEST_F(AppEntryLogTest, AnOverflowKeepsTheNewestWholeEntriesThatFitAndTheNewOne) {
  for (char c : {'a', 'b', 'c', 'd'}) AppEntry::HandleLog(MessageOf(c, 10000), "", LogType::Log);
  ASSERT_EQ(base::Utf16Length(AppEntry::Log()), 40000u);

  // The head (10) and the new 10,000 leave 29,990 units: "d" and "c" fit whole, "b" does not.
  AppEntry::HandleLog(MessageOf('e', 10000), "stack", LogType::Error);
  const std::string error = "\n0: Error: " + MessageOf('e', 10000) + "\nstack\n";
  EXPECT_TRUE(AppEntry::Log() ==
              kHead + Entry(MessageOf('c', 10000)) + Entry(MessageOf('d', 10000)) + error);

  // Later entries are appended after what was kept.
  AppEntry::HandleLog("next", "", LogType::Warning);
  EXPECT_TRUE(AppEntry::Log() == kHead + Entry(MessageOf('c', 10000)) +
                                     Entry(MessageOf('d', 10000)) + error + "\n0: Warning: next");

  // The next overflow counts the kept entries again: beside the head and the new 20,000 units
  // only the warning (17) and the error (10,009) fit, not "d" as well.
  AppEntry::HandleLog(MessageOf('f', 20000), "", LogType::Log);
  EXPECT_TRUE(AppEntry::Log() ==
              kHead + error + "\n0: Warning: next" + Entry(MessageOf('f', 20000)));
  EXPECT_LE(base::Utf16Length(AppEntry::Log()), AppEntry::kLogLimit);
}

TEST_F(AppEntryLogTest, AnEntryLongerThanTheWholeLogKeepsItsEnd) {
  AppEntry::HandleLog("first", "", LogType::Log);
  const std::string message = std::string(30000, 'x') + std::string(20000, 'y');
  AppEntry::HandleLog(message, "", LogType::Log);
  const std::string& log = AppEntry::Log();
  EXPECT_EQ(base::Utf16Length(log), AppEntry::kLogLimit);
  // The head (10 units) and the last 39,990 units of the entry.
  EXPECT_TRUE(log == kHead + std::string(19990, 'x') + std::string(20000, 'y')) << log.size();
}

TEST_F(AppEntryLogTest, AnEndCutThroughATwoUnitCharacterLeavesItOut) {
  // 9 + 2 x 25000 + 1 units: the last 39,990 would begin with the second half of a character.
  const std::string message = Repeat("\xF0\x9F\x98\x80", 25000) + "z";
  AppEntry::HandleLog(message, "", LogType::Log);
  EXPECT_TRUE(AppEntry::Log() == kHead + Repeat("\xF0\x9F\x98\x80", 19994) + "z")
      << AppEntry::Log().size() << " " << base::Utf16Length(AppEntry::Log());
}

TEST_F(AppEntryLogTest, TheEngineLogReachesItOnlyThroughARegisteredHandler) {
  const auto token = engine::Debug::AddListener(&AppEntry::HandleLog);
  engine::Debug::LogException(std::runtime_error("went wrong"));
  engine::Debug::RemoveListener(token);
  engine::Debug::Log("not kept");
  EXPECT_EQ(AppEntry::Log(), "\n0: Exception: went wrong\nstd::runtime_error\n");
}

}  // namespace
}  // namespace game_test
