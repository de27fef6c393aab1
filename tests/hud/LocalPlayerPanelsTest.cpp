// The health bar, the control-layout panels and the reticle's size and hit marker.

#include "hud/LocalPlayerPanels.h"

#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/Game.h"
#include "hud/Reticle.h"
#include "tests/hud/HudPlayerFixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;

class LocalPlayerPanelsTest : public hud_test::HudPlayerFixture {
 protected:
  // Sends both health properties in one update. Callers pass rising revisions (2, 3, 4), as the
  // fixture has used 1 for the avatar's own properties.
  void SetHp(int32_t hp, int32_t hpMax, int32_t revision) {
    MMO::Common::PropertyTable props;
    props.Add("hp", hp);
    props.Add("hp.max", hpMax);
    localItem->OnSetPropertiesFromSv(props, revision);
  }
};

TEST_F(LocalPlayerPanelsTest, HealthLabelOverItsMaximumWithANegativeHpShownAsZero) {
  auto bar = GameObject::Create("Hp")->AddComponent<UI::LocalPlayerHpBar>();
  bar->m_progress = GameObject::Create("Fill")->AddComponent<engine::Image>();
  bar->m_hpValue = GameObject::Create("Label")->AddComponent<engine::Text>();
  bar->m_progress->SetFillAmount(0.3f);
  bar->m_hpValue->SetText("editor");
  // The fill follows the player view's HpProgress and the label the item's properties, so the bar
  // moves here while the label has nothing to show yet.
  player->HpProgress = 0.25f;
  loop.Frame();
  EXPECT_FLOAT_EQ(bar->m_progress->fillAmount(), 0.25f);
  EXPECT_EQ(bar->m_hpValue->text(), "editor");  // until the item has both properties

  SetHp(-5, 250, 2);
  loop.Frame();
  EXPECT_EQ(bar->m_hpValue->text(), "0<size=14> / 250</size>");
  EXPECT_EQ(bar->oldHpVal, 0);
  EXPECT_EQ(bar->m_hpValue->VisibleText(), "0 / 250");

  bar->m_hpValue->SetText("untouched while unchanged");
  // -7 is cut to 0 just as -5 was and the maximum is the same, so the label is not rebuilt.
  SetHp(-7, 250, 3);  // still shown as 0
  loop.Frame();
  EXPECT_EQ(bar->m_hpValue->text(), "untouched while unchanged");
  SetHp(120, 300, 4);
  loop.Frame();
  EXPECT_EQ(bar->m_hpValue->text(), "120<size=14> / 300</size>");
  EXPECT_FLOAT_EQ(bar->m_progress->fillAmount(), player->HpProgress);
  // 120 / 300 = 0.4, in place of the 0.25 set by hand: the property update reaches HpProgress
  // although the player component is disabled.
  EXPECT_FLOAT_EQ(bar->m_progress->fillAmount(), 0.4f);  // the player view's own fraction

  // Without a local player the bar keeps its last fill, so the 0.9 must not show.
  rules->LocalPlayer.reset();
  player->HpProgress = 0.9f;
  loop.Frame();
  EXPECT_FLOAT_EQ(bar->m_progress->fillAmount(), 0.4f);
}

TEST_F(LocalPlayerPanelsTest, ControlPanelsFollowThePreferenceAndTheNotification) {
  // Set before the panels are created, so that their start-up finds it.
  engine::PlayerPrefs::SetInt("Op2.ControlId", 1);
  Ref<UI::ControlsPanel> panels[3];
  for (int32_t id = 0; id < 3; ++id) {
    panels[id] = GameObject::Create("Panel")->AddComponent<UI::ControlsPanel>();
    panels[id]->m_iId = id;
  }
  loop.Frame();
  for (int32_t id = 0; id < 3; ++id) EXPECT_EQ(panels[id]->gameObject().activeSelf(), id == 1);

  // No frame follows, so the panels switch inside the call. Panel 2 is inactive at this point and
  // still has to hear the event to turn itself on.
  Core::Game::Instance()->OnChangeControlsMode.Raise(2);
  for (int32_t id = 0; id < 3; ++id) EXPECT_EQ(panels[id]->gameObject().activeSelf(), id == 2);

  engine::Object::Destroy(panels[0]->gameObject());
  loop.Frame();
  // No panel left has id 0, so both hide.
  Core::Game::Instance()->OnChangeControlsMode.Raise(0);  // the destroyed panel is not called
  EXPECT_FALSE(panels[1]->gameObject().activeSelf());
  EXPECT_FALSE(panels[2]->gameObject().activeSelf());
  engine::PlayerPrefs::DeleteKey("Op2.ControlId");
}

class ReticleTest : public hud_test::HudPlayerFixture {
 protected:
  ReticleTest() {
    auto root = GameObject::Create("Reticle");
    reticle = root->AddComponent<UI::Battle::Reticle>();
    auto frame = GameObject::Create("Frame");
    frame->transform().SetParent(&root->transform(), false);
    reticle->m_reticle = Ref<engine::RectTransform>(engine::RectTransform::Of(*frame));
    reticle->m_hitDetect = GameObject::Create("Hit");
    // Starts hidden, so that a visible marker can only come from OnDamageToTarget.
    reticle->m_hitDetect->SetActive(false);
  }
  Ref<UI::Battle::Reticle> reticle;
};

TEST_F(ReticleTest, SizeClampedBetweenNoScatterAndScatterTenAlsoWithoutALocalPlayer) {
  rules->LocalPlayer.reset();
  struct Case {
    float scatter;
    float size;
  };
  // The size grows linearly from 25 at scatter 0 to 100 at scatter 10: 25 + 75 * 5 / 10 = 62.5.
  // The values 14 and -3 are held at the two ends.
  for (const Case& c : {Case{0.0f, 25.0f}, Case{5.0f, 62.5f}, Case{10.0f, 100.0f},
                        Case{14.0f, 100.0f}, Case{-3.0f, 25.0f}}) {
    SCOPED_TRACE(c.scatter);
    reticle->m_currScater = c.scatter;
    // Moved off centre for each case, so that (0, 0) afterwards proves the frame resets the
    // position too.
    reticle->m_reticle->SetAnchoredPosition(Vector2(7, 9));
    loop.Frame();
    EXPECT_EQ(reticle->m_reticle->sizeDelta(), Vector2(c.size, c.size));
    EXPECT_EQ(reticle->m_reticle->anchoredPosition(), Vector2(0, 0));
  }
}

TEST_F(ReticleTest, TheHitMarkerStaysTwoTenthsOfASecondAndNoLonger) {
  reticle->OnDamageToTarget();
  EXPECT_TRUE(reticle->m_hitDetect->activeSelf());
  const float hit = reticle->m_hitTime;
  EXPECT_FLOAT_EQ(hit, engine::Time::time());
  loop.Frame(0.1f);
  loop.Frame(0.1f);
  // Guards the premise: should rounding carry the two 0.1 s frames past 0.2, the next check would
  // mean nothing. The marker is still shown at the limit itself.
  ASSERT_LE(engine::Time::time() - hit, 0.2f);
  EXPECT_TRUE(reticle->m_hitDetect->activeSelf());
  loop.Frame(0.01f);
  EXPECT_FALSE(reticle->m_hitDetect->activeSelf());
}

}  // namespace
