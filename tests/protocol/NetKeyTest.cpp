// The network settings file: the connection key it holds, and the files it refuses.

#include <gtest/gtest.h>

#include <string>

#include "base/Failure.h"
#include "protocol/NetKey.h"
#include "tests/support/TempDir.h"

namespace {

using MMO::Network::LoadConnectionKey;

// This reads the real settings file behind the default path, so losing the key there fails the
// test.
TEST(NetKey, TheSourceTreeSettingsHoldAKey) {
  EXPECT_FALSE(LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath()).empty());
}

TEST(NetKey, ReadsTheKeyAndRefusesFilesWithoutOne) {
  support::TempDir dir;
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* key;   // nullptr: refused
  };
  const Case cases[] = {
      {"key", R"({"ConnectionKey": "abc 1"})", "abc 1"},
      {"other members around it", R"({"A": 1, "ConnectionKey": "k", "B": [2]})", "k"},
      {"no file", nullptr, nullptr},
      {"not JSON", "ConnectionKey=abc", nullptr},
      {"not an object", R"(["abc"])", nullptr},
      {"no key", R"({"Key": "abc"})", nullptr},
      {"empty key", R"({"ConnectionKey": ""})", nullptr},
      {"key not a text", R"({"ConnectionKey": 12})", nullptr},
  };
  int n = 0;
  // A missing file must raise the same base::FormatError as bad JSON or an unusable key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own number: "no file" relies on network3.json not existing, and one
    // shared name would leave the previous case's file in its place.
    const auto file = dir / ("network" + std::to_string(++n) + ".json");
    // A null text skips the write, so the path leads nowhere.
    if (c.text) support::WriteFile(file, c.text);
    if (c.key) {
      EXPECT_EQ(LoadConnectionKey(file), c.key);
    } else {
      EXPECT_THROW(LoadConnectionKey(file), base::FormatError);
    }
  }
}

}  // namespace
