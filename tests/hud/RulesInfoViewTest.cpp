// The info views: the deathmatch round time plain above 10 s and an animated bare number at 10 s
// and below, the rank shown only when it changes; the team view's scores at start and on change.

#include <gtest/gtest.h>

#include "engine/Graphic.h"
#include "hud/RulesInfoView.h"
#include "tests/hud/HudFixture.h"
#include "world/Deathmatch.h"

namespace hud_test {
namespace {

using UI::Battle::BattleUi;

// Puts the text and its effect player on one object, so a test can read through `GetComponent`
// what the view wrote by way of the effect.
engine::Ref<Utils::UiAnim::TextEffectsPlayer> EffectLabel(
    const engine::Ref<engine::GameObject>& parent) {
  auto go = engine::GameObject::Create("Label");
  go->transform().SetParent(&parent->transform(), false);
  go->AddComponent<engine::Text>();
  return go->AddComponent<Utils::UiAnim::TextEffectsPlayer>();
}

class RulesInfoViewTest : public HudFixture {
 protected:
  RulesInfoViewTest() { Build(); }
  // The rank is static and outlives the test. Zero is the unranked state in which the rank label
  // stays empty.
  ~RulesInfoViewTest() override { ::Rules::Deathmatch::LocalPlayerRank = 0; }
};

TEST_F(RulesInfoViewTest, TheDeathmatchTimerIsPlainAboveTenSecondsAndAnimatedBelow) {
  auto go = engine::GameObject::Create("DmInfo");
  auto view = go->AddComponent<UI::Battle::DM::RulesInfoView>();
  view->m_owner = hud;
  view->m_roundTimeEffect = EffectLabel(go);
  // The same label serves both forms, the plain text and the animated number.
  view->m_roundTime = view->m_roundTimeEffect->GetComponent<engine::Text>();
  view->m_rank = EffectLabel(go);
  // The fields must be set before this frame, after which the view answers the timer.
  Frames(1);
  const struct {
    int32_t seconds;
    std::string text;
  } cases[] = {{75, BattleUi::Time2Str(75)}, {11, BattleUi::Time2Str(11)}, {10, "10"}, {3, "3"}};
  for (const auto& c : cases) {
    // Hidden before each notification, so the check below proves that the handler itself shows the
    // label again. No frame runs in between, so the text must change within `Raise`.
    view->m_roundTime->gameObject().SetActive(false);
    hud->onTimer.Raise(c.seconds);
    EXPECT_TRUE(view->m_roundTime->gameObject().activeSelf()) << "shown: " << c.seconds;
    EXPECT_EQ(view->m_roundTime->text(), c.text) << c.seconds;
  }
  // The plain cases take their expected text from the formatter itself, so its format is pinned
  // here once.
  EXPECT_EQ(BattleUi::Time2Str(11), "0:11");

  auto rank = view->m_rank->GetComponent<engine::Text>();
  Frames(1);
  EXPECT_EQ(rank->text(), "") << "not ranked yet";
  ::Rules::Deathmatch::LocalPlayerRank = 3;
  Frames(1);
  EXPECT_EQ(rank->text(), "#3");
  // The mark would be overwritten if the view wrote the rank on each frame.
  rank->SetText("x");  // shown again only on a change
  Frames(2);
  EXPECT_EQ(rank->text(), "x");
  ::Rules::Deathmatch::LocalPlayerRank = 1;
  Frames(1);
  EXPECT_EQ(rank->text(), "#1");

  engine::Destroy(go);
  Frames(1);
  // Counted after the frame that destroys the view and before the next notification, since it is
  // `Raise` that drops the dead subscription. The screen has subscribers of its own, so the count
  // need not reach zero.
  const size_t left = hud->onTimer.Count();
  hud->onTimer.Raise(5);
  EXPECT_LT(hud->onTimer.Count(), left) << "the destroyed view's subscription is dropped";
}

TEST_F(RulesInfoViewTest, TheTeamViewOfTheBattleScreenShowsTheScoresAtStartAndOnChange) {
  // Set before the view exists, as it reads the scores once at its start and afterwards takes them
  // from the notification's arguments.
  hud->MyTeamScore = 4;
  hud->EnemyTeamScore = 2;
  auto go = engine::GameObject::Create("TeamInfo");
  auto view = go->AddComponent<UI::Battle::TeamDM::RulesInfoView>();
  view->m_owner = hud;
  view->m_myScore = EffectLabel(go);
  view->m_enamyScore = EffectLabel(go);
  view->m_roundTime = EffectLabel(go)->GetComponent<engine::Text>();
  Frames(1);
  auto my = view->m_myScore->GetComponent<engine::Text>();
  auto enemy = view->m_enamyScore->GetComponent<engine::Text>();
  EXPECT_EQ(my->text(), "4");
  EXPECT_EQ(enemy->text(), "2");
  hud->onChangeScore.Raise(5, 7);
  EXPECT_EQ(my->text(), "5");
  EXPECT_EQ(enemy->text(), "7");
  hud->onTimer.Raise(8);
  // Unlike the deathmatch view, this one keeps the plain time format below ten seconds.
  EXPECT_EQ(view->m_roundTime->text(), BattleUi::Time2Str(8));

  // The one "Map_5" builds follows the same notifications.
  auto built = Find("TeamInfo/RoundTime");
  // The test's own object is also named "TeamInfo", but its children are all named "Label", so
  // these paths lead to the view that the screen built.
  ASSERT_TRUE(built);
  EXPECT_EQ(built->GetComponent<engine::Text>()->text(), BattleUi::Time2Str(8));
  EXPECT_EQ(Find("TeamInfo/MyScore")->GetComponent<engine::Text>()->text(), "5");
  EXPECT_EQ(Find("TeamInfo/EnemyScore")->GetComponent<engine::Text>()->text(), "7");
}

}  // namespace
}  // namespace hud_test
