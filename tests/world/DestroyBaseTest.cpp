// Destroy the base: the two bars per local team, a maximum of 0 or less before replication,
// the alarm at its boundary (never in the first 5 s) and the second bar's blink frame by frame.

#include <cmath>
#include <string>
#include <vector>

#include "engine/Time.h"
#include "tests/world/RuleViewsSupport.h"
#include "world/DestroyBase.h"

namespace worldtest {
namespace {

class DestroyBaseTest : public RuleViewsTest {
 protected:
  DestroyBaseTest() {
    view = MakeView<Rules::DestroyBase>();
    red = engine::GameObject::Create("RedBase")->AddComponent<World::Objects::Destroyable>();
    blue = engine::GameObject::Create("BlueBase")->AddComponent<World::Objects::Destroyable>();
    red->hp = 30;
    red->hpMax = 100;
    blue->hp = 80;
    blue->hpMax = 200;
    view->m_redFlag = red;
    view->m_blueFlag = blue;
    first = engine::GameObject::Create("First")->AddComponent<engine::Image>();
    second = engine::GameObject::Create("Second")->AddComponent<engine::Image>();
    view->m_redFlagHpView = first;
    view->m_blueFlagHpView = second;
    alarm = engine::GameObject::Create("Alarm")->AddComponent<engine::AudioSource>();
    alarm->SetPlayOnAwake(false);
    alarm->SetClip(engine::Ref<engine::AudioClip>(clip.get()));
    view->m_audioBaseAttaked = alarm;
    loop.Frame();
  }
  void Join(int32_t team) {
    me = AddLocal(60);
    SetProperties(*me, team);
    loop.Frame();
  }
  // Lowers the base shown on the second bar (the red one for a team-1 player) and runs a frame;
  // whether the alarm sounded.
  bool HitSecond() {
    const int plays = alarm->playCount();
    red->hp -= 1;
    loop.Frame(0.02f);
    return alarm->playCount() > plays;
  }
  // Both bases with plenty of health, for many hits.
  void Sturdy() {
    red->hp = red->hpMax = 100000;
    blue->hp = blue->hpMax = 100000;
  }

  engine::Ref<Rules::DestroyBase> view;
  engine::Ref<World::Objects::Destroyable> red, blue;
  engine::Ref<engine::Image> first, second;
  std::shared_ptr<engine::AudioClip> clip = engine::AudioClip::Create("alarm", 1.0f);
  engine::Ref<engine::AudioSource> alarm;
  base::Ptr<MyItem> me;
};

TEST_F(DestroyBaseTest, TheFirstBarShowsTheOwnBaseTheSecondTheOther) {
  // No local player: the bars are not touched.
  first->SetFillAmount(0.9f);
  loop.Frame();
  EXPECT_EQ(first->fillAmount(), 0.9f);
  struct Case {
    int32_t team;
    float first, second;
  };
  for (const Case& c : {Case{2, 0.3f, 0.4f}, Case{1, 0.4f, 0.3f}, Case{0, 0.4f, 0.3f}}) {
    if (me) net->RemoveItem(me);
    Join(c.team);
    EXPECT_FLOAT_EQ(first->fillAmount(), c.first) << c.team;
    EXPECT_FLOAT_EQ(second->fillAmount(), c.second) << c.team;
  }
  EXPECT_FALSE(view->HaveEnamyTeam());
}

TEST_F(DestroyBaseTest, AMaximumOfZeroOrLessFillsNothing) {
  Join(1);
  for (int32_t hpMax : {0, -5}) {
    red->hpMax = hpMax;
    blue->hpMax = hpMax;
    loop.Frame();
    EXPECT_EQ(first->fillAmount(), 0.0f) << hpMax;
    EXPECT_EQ(second->fillAmount(), 0.0f) << hpMax;
  }
  EXPECT_EQ(Rules::DestroyBase::HpFill(nullptr), 0.0f);
}

TEST_F(DestroyBaseTest, TheAlarmNotInTheFirstFiveSecondsThenOncePerFiveSeconds) {
  Sturdy();
  Join(1);
  while (engine::Time::time() < 4.9f) EXPECT_FALSE(HitSecond()) << engine::Time::time();
  while (engine::Time::time() <= 5.0f) loop.Frame(0.02f);
  EXPECT_TRUE(HitSecond()) << "the first hit after 5 s";
  const float alarmAt = view->m_fOldAttackTime;
  EXPECT_EQ(alarmAt, engine::Time::time());
  // The first bar dropping sounds nothing.
  const int plays = alarm->playCount();
  blue->hp -= 10;
  loop.Frame(0.02f);
  EXPECT_EQ(alarm->playCount(), plays);
  // Within 5 s of the alarm only the bar drops; the first frame past 5 s sounds it again.
  for (int frame = 0; frame < 400; ++frame) {
    const bool sounded = HitSecond();
    const float since = engine::Time::time() - alarmAt;
    EXPECT_EQ(sounded, since > 5.0f) << since;
    if (sounded) {
      EXPECT_LE(since, 5.0f + 0.021f);
      return;
    }
  }
  ADD_FAILURE() << "no second alarm";
}

TEST_F(DestroyBaseTest, TheSecondBarBlinksForFourSecondsThenStaysWhite) {
  Sturdy();
  Join(1);
  while (engine::Time::time() <= 5.0f) loop.Frame(0.02f);
  ASSERT_TRUE(HitSecond());
  const float hitAt = engine::Time::time();
  // Colour changes, frame by frame.
  struct Change {
    float at;
    bool red;
  };
  std::vector<Change> changes;
  bool isRed = false;
  while (engine::Time::time() < hitAt + 5.0f) {
    loop.Frame(0.02f);
    const bool nowRed = second->color() == Rules::DestroyBase::kBlinkColor;
    if (nowRed != isRed) changes.push_back({engine::Time::time() - hitAt, nowRed});
    isRed = nowRed;
    if (!nowRed) {
      EXPECT_EQ(second->color(), engine::Color::white());
    }
  }
  ASSERT_GE(changes.size(), 12u);
  EXPECT_TRUE(changes[0].red);
  EXPECT_NEAR(changes[0].at, 0.02f, 0.001f) << "one frame after the hit";
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_NE(changes[i].red, changes[i - 1].red);
    EXPECT_NEAR(changes[i].at - changes[i - 1].at, 0.3f, 0.021f) << i;
  }
  EXPECT_FALSE(changes.back().red);
  EXPECT_LE(changes.back().at, 4.0f + 0.02f + 0.6f + 0.03f);
  EXPECT_FALSE(isRed) << "white at the end";
}

}  // namespace
}  // namespace worldtest
