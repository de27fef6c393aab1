// The deathmatch view's local rank: kills x 100 - deaths over the battle client's avatars in
// their stored order (bots too), ties kept in table order, the counts at the integer limits, a
// table without the local player, and the reset by the next view.

#include <limits>
#include <string>
#include <vector>

#include "tests/world/RuleViewsSupport.h"
#include "world/Deathmatch.h"

namespace worldtest {
namespace {

using MMO::Common::PropertyTable;

class DeathmatchTest : public RuleViewsTest {
 protected:
  DeathmatchTest() {
    view = MakeView<Rules::Deathmatch>();
    loop.Frame();
  }
  void Stats(Item& item, MMO::Common::PropertyValue kills, MMO::Common::PropertyValue deads) {
    PropertyTable t;
    t.Add("kills", kills);
    t.Add("deads", deads);
    SetProperties(item, 0, t);
  }
  void Ranks() { view->OnGameRulerEvent(4, PropertyTable()); }

  engine::Ref<Rules::Deathmatch> view;
};

TEST_F(DeathmatchTest, ThePlaceFollowsKillsAndDeathsWithTiesInTableOrder) {
  auto first = AddForeign(10);
  auto bot = AddForeign(11, MMO::Common::EAiType::SimplePlayer);
  auto me = AddLocal(12);
  Stats(*first, int32_t(2), int32_t(1));  // 199
  Stats(*bot, int32_t(2), int32_t(0));    // 200
  Stats(*me, int32_t(0), int32_t(0));     // 0
  ASSERT_TRUE(view->LocalPlayer);
  Ranks();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 3) << "the bot takes part";

  // Equal at 199 with the first avatar: the earlier one in the table is better placed.
  Stats(*me, int32_t(2), int32_t(1));
  Ranks();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 3);
  Stats(*me, int32_t(3), int32_t(0));
  Ranks();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 1);

  // Kills and deaths that are not integers count as 0.
  Stats(*me, 3.0f, base::NullableString("1"));
  Ranks();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 3);
}

TEST_F(DeathmatchTest, TheRankingWrapsAtTheIntegerLimitsAsTheServersIntegersDo) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  auto a = AddForeign(20);
  auto b = AddForeign(21);
  auto me = AddLocal(22);
  Stats(*a, kMax, kMin);  // -100 - kMin wraps to 2147483548; its key -2146483548
  Stats(*b, kMin, kMax);  // 0 - kMax = -2147483647; its key wraps to -2146483649
  Stats(*me, int32_t(1), int32_t(0));
  const auto rows = Rules::Deathmatch::Ranking({a, b, me});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, 21);
  EXPECT_EQ(rows[0].rank, -2147483647);
  EXPECT_EQ(rows[1].id, 20);
  EXPECT_EQ(rows[1].rank, 2147483548);
  EXPECT_EQ(rows[2].id, 22);
  EXPECT_EQ(rows[2].rank, 100);
  Ranks();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 3);
}

TEST_F(DeathmatchTest, WithoutTheLocalRowOrPlayerTheRankStaysAndANewViewResetsIt) {
  auto me = AddLocal(30);
  auto other = AddForeign(31);
  Stats(*me, int32_t(0), int32_t(0));
  Stats(*other, int32_t(5), int32_t(0));
  Ranks();
  ASSERT_EQ(Rules::Deathmatch::LocalPlayerRank, 2);
  // The local avatar leaves the table: no row matches, the rank keeps its value.
  net->RemoveItem(me);
  Ranks();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 2);
  // Only avatar items are ranked.
  EXPECT_TRUE(Rules::Deathmatch::Ranking({nullptr}).empty());

  // The value outlives the view; the next view's Init resets it.
  engine::Destroy(view->gameObject());
  loop.Frame();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 2);
  auto next = MakeView<Rules::Deathmatch>();
  loop.Frame();
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 0);
  EXPECT_FALSE(next->HaveEnamyTeam());
  // Before a local player exists the event does nothing.
  next->OnGameRulerEvent(4, PropertyTable());
  EXPECT_EQ(Rules::Deathmatch::LocalPlayerRank, 0);
}

}  // namespace
}  // namespace worldtest
