/*
 * Checks that MemoryStream reads and writes share one position, that a read at or past the end
 * returns 0, and that a write overwrites first and then grows the content.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/Stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(MemoryStreamTest, ReadsFromThePositionUntilTheEnd) {
  base::MemoryStream s(Bytes{1, 2, 3, 4, 5});
  std::array<uint8_t, 3> buf{};
  struct Step {
    size_t read;
    Bytes got;
  };
  const Step steps[] = {{3, {1, 2, 3}}, {2, {4, 5}}, {0, {}}, {0, {}}};
  for (const Step& step : steps) {
    size_t n = s.Read(buf);
    ASSERT_EQ(n, step.read);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n)), step.got);
  }
  EXPECT_EQ(s.Position(), 5u);
  EXPECT_EQ(s.ToArray(), (Bytes{1, 2, 3, 4, 5})) << "the whole content, whatever the position";
}

TEST(MemoryStreamTest, WritesAtThePositionAndGrows) {
  base::MemoryStream s(Bytes{9, 9, 9});
  s.SetPosition(1);
  const uint8_t more[] = {7, 8, 6};
  s.Write(more);
  EXPECT_EQ(s.ToArray(), (Bytes{9, 7, 8, 6}));
  // Position 6 lies past the 4 bytes held, so the write fills indexes 4 and 5 with zeros and ends
  // at length 9.
  s.SetPosition(6);
  s.Write(more);
  EXPECT_EQ(s.ToArray(), (Bytes{9, 7, 8, 6, 0, 0, 7, 8, 6}));
  std::array<uint8_t, 4> buf{};
  s.SetPosition(20);
  EXPECT_EQ(s.Read(buf), 0u);
}

}  // namespace
