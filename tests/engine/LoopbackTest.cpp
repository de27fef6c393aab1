/*
 * Checks how an index maps to a loopback address and how the bind helper tries addresses in order
 * until the callback accepts one or the limit is reached.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/Loopback.h"

namespace {

TEST(Loopback, AddressesStartAt127002AndCarryOver) {
  EXPECT_EQ(support::LoopbackAddress(0), "127.0.0.2");
  EXPECT_EQ(support::LoopbackAddress(253), "127.0.0.255");
  // The last number is the index plus 2, so 253 gives 255 and 254 carries over.
  EXPECT_EQ(support::LoopbackAddress(254), "127.0.1.0");
  EXPECT_THROW(support::LoopbackAddress(-1), std::out_of_range);
}

TEST(Loopback, TakesTheFirstAddressWhoseBindSucceeds) {
  std::vector<std::string> tried;
  auto address = support::BindFirstFreeLoopback([&](const std::string& a) {
    tried.push_back(a);
    return tried.size() == 3;
  });
  EXPECT_EQ(address, "127.0.0.4");
  EXPECT_EQ(tried, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
}

TEST(Loopback, GivesUpClearlyAfterTheBound) {
  int tries = 0;
  try {
    support::BindFirstFreeLoopback([&](const std::string&) {
      ++tries;
      return false;
    });
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(tries, 200);
    // The 200 tries use indexes 0 to 199, so the last address named is 199 + 2 = 201.
    EXPECT_NE(std::string(e.what()).find("127.0.0.201"), std::string::npos) << e.what();
  }
}

}  // namespace
