/*
 * Steps four UI animation components by hand and checks, frame by frame, the position, alpha,
 * active state and end events they leave. The base fixture owns the loop and a canvas; the derived
 * fixtures build an inactive element, set the component's fields and then activate it, because
 * activation records the start values and begins playing. A test then alternates loop.Frame with
 * checks, and a table case destroys its objects and runs one more frame before the next begins.
 * The step lengths in the tables are sums of powers of two, so elapsed times add up without
 * rounding error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/AnimBlink.h"
#include "foundation/AnimFade.h"
#include "foundation/AnimPos.h"
#include "foundation/AnimationHide.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Ref;
using engine::Vector3;
using Utils::UiAnim::AnimBlink;
using Utils::UiAnim::AnimFade;
using Utils::UiAnim::AnimPos;

// A screen-sized canvas with elements below it. Frames stay at or below 0.25 s: the engine caps a
// frame's scaled step at 1/3 s.
class UiAnimTest : public ::testing::Test {
 protected:
  UiAnimTest() {
    canvas = RectTransform::Create("Canvas");
    canvas->gameObject().AddComponent<engine::Canvas>();
  }

  // An element below the canvas at a world position, inactive until the test has set its
  // components' fields.
  Ref<RectTransform> Element(const std::string& name, Vector3 position, bool active = true) {
    auto e = RectTransform::Create(name, canvas);
    e->transform().SetPosition(position);
    e->gameObject().SetActive(active);
    return e;
  }

  // Declared before the Refs, so the loop exists when the constructor body creates the canvas and
  // is destroyed after them.
  engine::testing::ManualLoop loop;
  Ref<RectTransform> canvas;
};

// ---- AnimationHide ------------------------------------------------------------------------------

TEST_F(UiAnimTest, AnimationHideTogglesItsContentAtItsPeriod) {
  // Run from both states because the component must flip what it finds; one that forced a fixed
  // first state would fail one of the two passes.
  for (bool shownFirst : {true, false}) {
    SCOPED_TRACE(shownFirst ? "content shown at first" : "content hidden at first");
    auto holder = Element("Holder", Vector3());
    auto content = Element("Content", Vector3());
    // The content is a child of the holder, not the holder itself, so hiding it leaves the
    // component's own object active and its timer running.
    content->transform().SetParent(&holder->transform());
    content->gameObject().SetActive(shownFirst);
    auto hide = holder->gameObject().AddComponent<Utils::AnimationHide>();
    hide->m_fTime = 0.5f;
    hide->m_content = &content->transform();
    // Started in the first frame (at 0.25 s), so it fires at 0.75, 1.25, 1.75 s.
    const bool expected[] = {shownFirst, shownFirst, !shownFirst, !shownFirst,
                             shownFirst, shownFirst, !shownFirst};
    // Frame n ends at n * 0.25 s, so the flips show in frames 3, 5 and 7.
    for (int frame = 0; frame < 7; ++frame) {
      loop.Frame(0.25f);
      EXPECT_EQ(content->gameObject().activeSelf(), expected[frame]) << "frame " << frame + 1;
    }
    EXPECT_TRUE(hide->IsInvoking("AnimateHide"));
    // Destroy takes effect in the frame that follows, so one more frame clears this holder before
    // the next pass makes its own.
    GameObject::Destroy(holder->gameObject());
    loop.Frame(0.25f);
  }
}

// ---- AnimBlink ----------------------------------------------------------------------------------

class AnimBlinkTest : public UiAnimTest {
 protected:
  // A blink at x 10 below a button, playing when enabled: 0.5 s pause, 100 units per second.
  Ref<AnimBlink> MakeBlink(float dist, bool playOnStart = true) {
    button = Element("Button", Vector3(0.0f, 5.0f, 0.0f), false);
    shine = Element("Shine", Vector3());
    shine->transform().SetParent(&button->transform());
    // Set after the parenting and in world coordinates, so x is 10 whatever the button's own
    // position.
    shine->transform().SetPosition(Vector3(10.0f, 5.0f, 0.0f));
    auto blink = button->gameObject().AddComponent<AnimBlink>();
    blink->m_delay = 0.5f;
    blink->m_speed = 100.0f;
    blink->m_blink = &shine->transform();
    blink->m_dist = dist;
    blink->m_playOnStart = playOnStart;
    // Activation comes last: it records the shine's position as the start and, with play-on-start,
    // begins the first pause.
    button->gameObject().SetActive(true);
    return blink;
  }
  float X() const { return shine->transform().position().x; }

  Ref<RectTransform> button;
  Ref<RectTransform> shine;
};

TEST_F(AnimBlinkTest, SweepsPausesAndSweepsAgain) {
  // Frames of 0.125 s from time 0: the pause ends in frame 4, the sweep starts a frame later at
  // 12.5 units a frame, and goes back once it is more than `dist` past the start.
  struct Case {
    float dist;
    std::vector<float> xs;
  };
  // With 24, the step to 35 in frame 6 is already 25 past the start, so the shine is back at 10
  // before that frame is checked. The pause then takes frames 7 to 10 and frame 11 sweeps again.
  const Case cases[] = {
      // 37.5 past the start at frame 7: back, pause to frame 11, sweep from frame 12.
      {30.0f, {10, 10, 10, 10, 22.5f, 35, 10, 10, 10, 10, 10, 22.5f, 35, 10}},
      // Exactly 25 past at frame 6 is not more than 25.
      {25.0f, {10, 10, 10, 10, 22.5f, 35, 10, 10, 10, 10, 10, 22.5f}},
      {24.0f, {10, 10, 10, 10, 22.5f, 10, 10, 10, 10, 10, 22.5f, 10}},
  };
  // Spans all the cases, so an exception logged while a button is torn down is counted at the end
  // too.
  engine::testing::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist);
    auto blink = MakeBlink(c.dist);
    EXPECT_EQ(blink->m_startPos, Vector3(10.0f, 5.0f, 0.0f));
    for (size_t i = 0; i < c.xs.size(); ++i) {
      loop.Frame(0.125f);
      EXPECT_FLOAT_EQ(X(), c.xs[i]) << "frame " << i + 1;
      EXPECT_FLOAT_EQ(shine->transform().position().y, 5.0f);
    }
    // The shine, a child, goes first: the blink's disabling passes it over.
    GameObject::Destroy(button->gameObject());
    loop.Frame(0.125f);
  }
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

TEST_F(AnimBlinkTest, GoesBackWhenDisabledAndRestartsWhenEnabled) {
  auto blink = MakeBlink(100.0f);
  // Four frames of pause, then two steps of 12.5: 10 + 25 = 35.
  loop.RunFrames(6, 0.125f);
  EXPECT_FLOAT_EQ(X(), 35.0f);
  // The return to the start happens inside the call, without waiting for a frame.
  blink->SetEnabled(false);
  EXPECT_FLOAT_EQ(X(), 10.0f);
  // Disabling leaves the routine running; enabling plays anew, stopping it.
  blink->SetEnabled(true);
  EXPECT_FLOAT_EQ(X(), 10.0f);
  loop.RunFrames(4, 0.125f);
  EXPECT_FLOAT_EQ(X(), 10.0f) << "the pause starts again";
  loop.Frame(0.125f);
  EXPECT_FLOAT_EQ(X(), 22.5f) << "one sweep, not two at once";
  loop.Frame(0.125f);
  EXPECT_FLOAT_EQ(X(), 35.0f);
}

TEST_F(AnimBlinkTest, PlayStopsTheEarlierSweep) {
  auto blink = MakeBlink(100.0f, false);
  // Six frames would have brought a playing blink to 35, so 10 shows that nothing was started.
  loop.RunFrames(6, 0.125f);
  EXPECT_FLOAT_EQ(X(), 10.0f) << "not played on start";
  blink->Play();
  loop.RunFrames(5, 0.125f);
  EXPECT_FLOAT_EQ(X(), 22.5f);
  // Called in mid-sweep at 22.5: Play puts the shine back at once and begins with a full pause, so
  // the next five frames repeat the first five.
  blink->Play();
  EXPECT_FLOAT_EQ(X(), 10.0f);
  loop.RunFrames(5, 0.125f);
  EXPECT_FLOAT_EQ(X(), 22.5f);
  // One step of 12.5 and not two: the earlier sweep no longer adds its own.
  loop.Frame(0.125f);
  EXPECT_FLOAT_EQ(X(), 35.0f);
}

// ---- AnimFade -----------------------------------------------------------------------------------

class AnimFadeTest : public UiAnimTest {
 protected:
  // Builds the fade on an inactive panel and starts it by activating the panel. It does not clear
  // `ends`, so a test with several cases has to do that before each call.
  Ref<AnimFade> MakeFade(float animTime, bool reverse, bool pinpong, bool playOnAwake = true) {
    panel = Element("Panel", Vector3(), false);
    group = panel->gameObject().AddComponent<engine::CanvasGroup>();
    auto fade = panel->gameObject().AddComponent<AnimFade>();
    fade->m_animTime = animTime;
    fade->m_reverse = reverse;
    fade->m_pinpong = pinpong;
    fade->m_playOnAwake = playOnAwake;
    // Added before activation, so an end raised at any later point is counted.
    fade->m_onEnd.Add([this] { ++ends; });
    panel->gameObject().SetActive(true);
    return fade;
  }

  Ref<RectTransform> panel;
  Ref<engine::CanvasGroup> group;
  // Number of end events since the test last set it to zero.
  int ends = 0;
};

TEST_F(AnimFadeTest, AlphaFollowsTheElapsedTime) {
  struct Case {
    const char* name;
    float animTime;
    bool reverse;
    bool pinpong;
    float startAlpha;
    // Parallel lists with one entry per frame: the step, then the alpha and the running total of
    // end events expected after it.
    std::vector<float> dts, alphas;
    std::vector<int> ends;
  };
  // The end comes in the first frame past the time: steps up to 1.0 s give alpha 1 but no event,
  // and 1.0625 s raises it. A ping-pong leg starts from zero and drops the overshoot: with 0.5 s,
  // the third frame reaches 0.625 s and ends the leg, and the next 0.25 s gives 0.5 again. A time
  // of 0 ends in its first frame even if that frame adds no time, and a ping-pong then turns once
  // per frame.
  const Case cases[] = {
      {"in",
       1.0f,
       false,
       false,
       0.0f,
       // a quarter, half-way, just before the end, exactly the time (not past it), past it, after
       {0.25f, 0.25f, 0.25f, 0.1875f, 0.0625f, 0.0625f, 0.25f},
       {0.25f, 0.5f, 0.75f, 0.9375f, 1.0f, 1.0f, 1.0f},
       {0, 0, 0, 0, 0, 1, 1}},
      {"out",
       1.0f,
       true,
       false,
       1.0f,
       {0.25f, 0.25f, 0.25f, 0.1875f, 0.0625f, 0.0625f, 0.25f},
       {0.75f, 0.5f, 0.25f, 0.0625f, 0.0f, 0.0f, 0.0f},
       {0, 0, 0, 0, 0, 1, 1}},
      // Out on the first half, then in again at once, and out again: a pulse.
      {"ping-pong",
       0.5f,
       true,
       true,
       1.0f,
       {0.25f, 0.25f, 0.125f, 0.25f, 0.25f, 0.125f, 0.25f},
       {0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.5f},
       {0, 0, 1, 1, 1, 2, 2}},
      {"time 0", 0.0f, false, false, 0.0f, {0.25f, 0.25f}, {1.0f, 1.0f}, {1, 1}},
      {"time 0 on a frame of no time", 0.0f, true, false, 1.0f, {0.0f}, {0.0f}, {1}},
      {"time 0 ping-pong ends every frame",
       0.0f,
       false,
       true,
       0.0f,
       {0.25f, 0.0f, 0.25f},
       {1.0f, 0.0f, 1.0f},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ends = 0;
    auto fade = MakeFade(c.animTime, c.reverse, c.pinpong);
    EXPECT_EQ(fade->CanvasGroup(), group);
    // Read before a frame has run: activation itself sets the starting alpha.
    EXPECT_FLOAT_EQ(group->alpha(), c.startAlpha);
    EXPECT_TRUE(fade->m_inAnim);
    for (size_t i = 0; i < c.dts.size(); ++i) {
      loop.Frame(c.dts[i]);
      EXPECT_FLOAT_EQ(group->alpha(), c.alphas[i]) << "frame " << i + 1;
      EXPECT_EQ(ends, c.ends[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(fade->m_inAnim, c.pinpong) << "a ping-pong never ends";
    GameObject::Destroy(panel->gameObject());
    // A frame of no time carries out the Destroy without moving the clock.
    loop.Frame(0.0f);
  }
}

TEST_F(AnimFadeTest, FollowsTheTimeScale) {
  MakeFade(1.0f, false, false);
  // Half speed: 0.25 s of real time counts as 0.125 s of a 1 s fade.
  engine::Time::SetTimeScale(0.5f);
  loop.Frame(0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.125f);
  // The scale is global and would slow the tests that run later.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(AnimFadeTest, DisablingJumpsToTheEndAlpha) {
  struct Case {
    bool reverse;
    bool running;
    float endAlpha;
    int ends;
  };
  // The end alpha depends on the direction alone; the event is raised only if a fade was running.
  const Case cases[] = {{false, true, 1.0f, 1},
                        {true, true, 0.0f, 1},
                        {false, false, 1.0f, 0},
                        {true, false, 0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "reverse " << c.reverse << ", running " << c.running);
    ends = 0;
    auto fade = MakeFade(1.0f, c.reverse, false, c.running);
    // A value that is neither end, so that in the idle cases the jump on disabling is visible. A
    // running fade overwrites it in the next frame with 0.25 or 0.75.
    group->SetAlpha(0.5f);
    loop.Frame(0.25f);
    fade->SetEnabled(false);
    EXPECT_FLOAT_EQ(group->alpha(), c.endAlpha);
    EXPECT_EQ(ends, c.ends);
    EXPECT_FALSE(fade->m_inAnim);
    // Two seconds, twice the fade's length: a routine still alive would change the alpha or raise
    // a second event.
    loop.RunFrames(8, 0.25f);
    EXPECT_FLOAT_EQ(group->alpha(), c.endAlpha) << "the fade stopped";
    EXPECT_EQ(ends, c.ends);
    GameObject::Destroy(panel->gameObject());
    loop.Frame(0.0f);
  }
}

TEST_F(AnimFadeTest, EnablingStartsAgainAndPlayAddsAFade) {
  auto fade = MakeFade(1.0f, false, false);
  loop.Frame(0.5f);
  fade->SetEnabled(false);
  EXPECT_EQ(ends, 1);
  fade->SetEnabled(true);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  loop.Frame(0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
  // A second fade beside the first: the later one sets the alpha; both end, each raising the
  // event.
  fade->Play();
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  loop.Frame(0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
  // The first fade reaches 0.25 + 4 * 0.25 = 1.25 s and ends. The second stands at exactly 1.0 s,
  // which is not past the time, and needs one more frame.
  loop.RunFrames(3, 0.25f);
  EXPECT_EQ(ends, 2);
  loop.Frame(0.25f);
  EXPECT_EQ(ends, 3);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

TEST_F(AnimFadeTest, AListenerThatDisablesTheFadeSeesOneEnd) {
  auto fade = MakeFade(0.5f, false, true);
  // Runs after the counting listener from MakeFade. Disabling a running fade raises the end event
  // itself, so this checks that a fade already raising it does not do so again.
  fade->m_onEnd.Add([&] { fade->SetEnabled(false); });
  loop.RunFrames(2, 0.25f);
  EXPECT_EQ(ends, 0);
  loop.Frame(0.25f);
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  loop.RunFrames(4, 0.25f);
  EXPECT_EQ(ends, 1) << "the stopped ping-pong does not turn round";
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

// ---- AnimPos ------------------------------------------------------------------------------------

class AnimPosTest : public UiAnimTest {
 protected:
  // The mover starts at the origin and the target stands at (100, 40), so the expected position is
  // simply the share of the time elapsed times those numbers. A reversed move goes from the target
  // to the origin.
  Ref<AnimPos> MakeMove(float animTime, bool reverse, bool playOnAwake = true) {
    target = Element("Target", Vector3(100.0f, 40.0f, 0.0f));
    mover = Element("Mover", Vector3(0.0f, 0.0f, 0.0f), false);
    auto move = mover->gameObject().AddComponent<AnimPos>();
    move->m_animTime = animTime;
    move->m_reverse = reverse;
    move->m_target = target;
    move->m_playOnAwake = playOnAwake;
    move->m_onEnd.Add([this] { ++ends; });
    mover->gameObject().SetActive(true);
    return move;
  }
  Vector3 Pos() const { return mover->transform().position(); }
  // Skips an element that is already gone, then runs a frame of no time so that both are destroyed
  // before new ones are made.
  void Clear() {
    if (target) GameObject::Destroy(target->gameObject());
    if (mover) GameObject::Destroy(mover->gameObject());
    loop.Frame(0.0f);
  }

  Ref<RectTransform> target;
  Ref<RectTransform> mover;
  int ends = 0;
};

TEST_F(AnimPosTest, MovesBetweenTheStartAndTheTarget) {
  struct Case {
    const char* name;
    float animTime;
    bool reverse;
    Vector3 begin;
    std::vector<float> dts;
    std::vector<Vector3> positions;
    std::vector<int> ends;
  };
  // As with the fade, reaching the time exactly gives the final position and the event waits for
  // the next step. Reversed at 0.875 s, an eighth of the way is left: (12.5, 5).
  const Case cases[] = {
      {"forward",
       1.0f,
       false,
       Vector3(0, 0, 0),
       {0.25f, 0.25f, 0.25f, 0.25f, 0.125f, 0.25f},
       {Vector3(25, 10, 0), Vector3(50, 20, 0), Vector3(75, 30, 0), Vector3(100, 40, 0),
        Vector3(100, 40, 0), Vector3(100, 40, 0)},
       {0, 0, 0, 0, 1, 1}},
      {"reversed",
       1.0f,
       true,
       Vector3(100, 40, 0),
       {0.25f, 0.25f, 0.25f, 0.125f, 0.125f, 0.125f},
       {Vector3(75, 30, 0), Vector3(50, 20, 0), Vector3(25, 10, 0), Vector3(12.5f, 5, 0),
        Vector3(0, 0, 0), Vector3(0, 0, 0)},
       {0, 0, 0, 0, 0, 1}},
      {"time 0", 0.0f, false, Vector3(0, 0, 0), {0.0f}, {Vector3(100, 40, 0)}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ends = 0;
    auto move = MakeMove(c.animTime, c.reverse);
    // Activation places the mover at its beginning at once; for a reversed move that is a jump
    // from the origin to the target.
    EXPECT_EQ(Pos(), c.begin);
    EXPECT_TRUE(move->m_inAnim);
    for (size_t i = 0; i < c.dts.size(); ++i) {
      loop.Frame(c.dts[i]);
      EXPECT_EQ(Pos(), c.positions[i]) << "frame " << i + 1;
      EXPECT_EQ(ends, c.ends[i]) << "frame " << i + 1;
    }
    EXPECT_FALSE(move->m_inAnim);
    Clear();
  }
}

TEST_F(AnimPosTest, FollowsAMovingTarget) {
  MakeMove(1.0f, false);
  loop.RunFrames(2, 0.25f);
  EXPECT_EQ(Pos(), Vector3(50, 20, 0));
  // The position is worked out afresh from the start and the target's present place: at 0.75 s it
  // is 0.75 * 200 = 150, with y back at 0, not a step on from (50, 20).
  target->transform().SetPosition(Vector3(200, 0, 0));
  loop.Frame(0.25f);
  EXPECT_EQ(Pos(), Vector3(150, 0, 0));
  loop.RunFrames(2, 0.25f);
  EXPECT_EQ(Pos(), Vector3(200, 0, 0));
  EXPECT_EQ(ends, 1);
}

TEST_F(AnimPosTest, DisablingMidWayGoesBackToTheBeginning) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "forward");
    ends = 0;
    auto move = MakeMove(1.0f, reverse);
    loop.RunFrames(2, 0.25f);
    EXPECT_EQ(Pos(), Vector3(50, 20, 0));
    // Unlike the fade, which jumps to its end, a stopped move returns to where it began, yet it
    // still raises the end event.
    move->SetEnabled(false);
    EXPECT_EQ(Pos(), reverse ? Vector3(100, 40, 0) : Vector3(0, 0, 0));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(move->m_inAnim);
    loop.RunFrames(4, 0.5f);
    EXPECT_EQ(Pos(), reverse ? Vector3(100, 40, 0) : Vector3(0, 0, 0)) << "the move stopped";
    EXPECT_EQ(ends, 1);
    Clear();
  }
}

TEST_F(AnimPosTest, DisablingWhenNotMovingChangesNothing) {
  auto move = MakeMove(1.0f, false, false);
  // Moved by hand after activation, to tell the current place from the recorded start.
  mover->transform().SetPosition(Vector3(7, 7, 0));
  move->SetEnabled(false);
  EXPECT_EQ(Pos(), Vector3(7, 7, 0));
  EXPECT_EQ(ends, 0);
  // Enabling with play-on-awake off does not move; Play does.
  move->SetEnabled(true);
  loop.Frame(0.5f);
  EXPECT_EQ(Pos(), Vector3(7, 7, 0));
  // Play begins from the origin recorded earlier, not from (7, 7): neither the move by hand nor
  // the enabling replaced the start.
  move->Play();
  EXPECT_EQ(Pos(), Vector3(0, 0, 0));
  loop.RunFrames(2, 0.25f);
  EXPECT_EQ(Pos(), Vector3(50, 20, 0));
}

TEST_F(AnimPosTest, DestroyingTheScreenMidWayIsQuiet) {
  engine::testing::LogCapture log;
  // Reversed on purpose: the beginning to go back to is then the target, which no longer exists
  // when the mover is disabled.
  auto move = MakeMove(1.0f, true);
  loop.Frame(0.5f);
  // The target goes first (as a child of the screen would), then the mover.
  GameObject::DestroyImmediate(target->gameObject());
  GameObject::DestroyImmediate(mover->gameObject());
  // Destroying the mover in mid-move counts as disabling it, so the end event is raised even
  // without a target.
  EXPECT_EQ(ends, 1);
  loop.Frame(0.5f);
  EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

}  // namespace
