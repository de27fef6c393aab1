// The end-of-match line and the reward popup: its text, its fade over three seconds and the
// baseline that moves only when a popup ends.

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "hud/TeamListElement.h"
#include "hud/XpInfoView.h"
#include "tests/hud/HudFixture.h"

namespace hud_test {
namespace {

using MMO::Common::Sv2Cl_DamageInfo;
using UI::Battle::XpInfoView;

// Sets up a popup with its own background group and text label. One frame runs in the constructor,
// so each test begins with a view that has already started.
class RewardViewsTest : public HudFixture {
 protected:
  RewardViewsTest() {
    Build(false);
    auto go = engine::GameObject::Create("Reward");
    view = go->AddComponent<XpInfoView>();
    view->m_bg = go->AddComponent<engine::CanvasGroup>();
    auto label = engine::GameObject::Create("Text");
    label->transform().SetParent(&go->transform(), false);
    view->m_text = label->AddComponent<engine::Text>();
    Frames(1);
  }

  // The numbers are running totals, not gains: the view subtracts its baseline from them. Each
  // report is a new object, so changing one cannot alter a baseline kept from an earlier one.
  void Report(float xp, float gold) {
    auto data = base::New<Sv2Cl_DamageInfo>();
    data->rewardXp = xp;
    data->rewardGold = gold;
    view->ShowDamageInfo(data);
  }
  // Gives -1 when there is no baseline at all, which keeps that case apart from a baseline of
  // zero.
  float BaselineXp() const { return view->m_lastData ? view->m_lastData->rewardXp : -1.0f; }
  bool TextShown() const { return view->m_text->gameObject().activeSelf(); }

  engine::Ref<XpInfoView> view;
};

TEST_F(RewardViewsTest, TheTextNamesTheWholePartsAboveOne) {
  // A part is named only when it is strictly above one, and its fraction is cut off, not rounded:
  // 12.7 gives 12, while exactly 1.0 gives nothing.
  const struct {
    float dxp, dgold;
    const char* text;
  } cases[] = {{12.7f, 3.2f, "+12 xp, +3 gold"},
               {12.7f, 0.5f, "+12 xp"},
               {0.0f, 2.0f, "+2 gold"},
               {1.0f, 1.0f, ""},
               {0.5f, 0.5f, ""}};
  for (const auto& c : cases) EXPECT_EQ(XpInfoView::RewardText(c.dxp, c.dgold), c.text);
}

TEST_F(RewardViewsTest, AtStartNothingShowsAndSmallOrEmptyGainsShowNoPopup) {
  EXPECT_FLOAT_EQ(view->m_bg->alpha(), 0.0f);
  EXPECT_FALSE(TextShown());
  // Both gains count from zero, because the first report leaves the baseline where it was.
  for (float gain : {0.5f, 1.0f}) {
    Report(gain, gain);
    Frames(1);
    EXPECT_FALSE(TextShown()) << gain;
    EXPECT_FLOAT_EQ(view->m_bg->alpha(), 0.0f) << gain;
    EXPECT_FLOAT_EQ(BaselineXp(), 0.0f) << "the baseline does not move";
  }
}

TEST_F(RewardViewsTest, ReportsDuringAPopupAreMeasuredFromTheOldBaseline) {
  Report(12.7f, 3.2f);
  EXPECT_TRUE(TextShown());
  EXPECT_EQ(view->m_text->text(), "+12 xp, +3 gold");
  Frames(1);
  // The alpha falls in a straight line from 1 to 0 over three seconds, so one frame takes off a
  // third of its step.
  EXPECT_NEAR(view->m_bg->alpha(), 1.0f - kStep / 3.0f, 1e-4f);
  Seconds(1.0f);
  Report(20.0f, 3.2f);  // during the popup: the gain since nothing
  EXPECT_EQ(view->m_text->text(), "+20 xp, +3 gold");
  EXPECT_FLOAT_EQ(BaselineXp(), 0.0f) << "the baseline moves only when a popup ends";
  // The second report starts the three seconds again. The popup is still up 2.875 seconds after
  // it, though nearly four have passed since the first, and is gone at 3.125.
  Seconds(2.875f);
  EXPECT_TRUE(TextShown());
  Seconds(0.25f);
  EXPECT_FALSE(TextShown());
  EXPECT_FLOAT_EQ(view->m_bg->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(BaselineXp(), 20.0f);
  // Measured from the new baseline of 20 and 3.2: xp gains 5.5, shown as 5, and gold gains
  // nothing, so it is left out.
  Report(25.5f, 3.2f);
  EXPECT_EQ(view->m_text->text(), "+5 xp");
}

TEST_F(RewardViewsTest, TheResultLineShowsTheNumbersAndMarksTheLocalPlayer) {
  auto go = engine::GameObject::Create("Line");
  auto line = go->AddComponent<UI::Battle::TeamListElement>();
  // Walks over the addresses of the label fields, so that each gets a text of its own.
  for (auto* label : {&line->m_name, &line->m_kills, &line->m_death, &line->m_golds, &line->m_xp})
    *label = engine::GameObject::Create("L")->AddComponent<engine::Text>();
  line->m_selected = engine::GameObject::Create("Selected");
  World::PlayerInfo info;
  info.SetName(base::NullableString("Vex"));
  info.SetKills(7);
  info.SetDeads(2);
  info.SetGolds(130);
  info.SetXp(45);
  // The same line is filled twice, with true first, so the second pass proves that the mark is
  // also taken away.
  for (bool selected : {true, false}) {
    line->Init(info, selected);
    EXPECT_EQ(line->m_name->text(), "Vex");
    EXPECT_EQ(line->m_kills->text(), "7");
    EXPECT_EQ(line->m_death->text(), "2");
    EXPECT_EQ(line->m_golds->text(), "130");
    EXPECT_EQ(line->m_xp->text(), "45");
    EXPECT_EQ(line->m_selected->activeSelf(), selected);
  }
}

}  // namespace
}  // namespace hud_test
