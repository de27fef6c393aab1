/*
 * Runs small scene components frame by frame and checks their visible effects: calls on a key
 * press, an object switched off, no effect at all, and random draws within a range. Components are
 * set up in a template or directly on an object, and input is set before the frame that should see
 * it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/DefineSelector.h"
#include "foundation/GameCameraFromEditor.h"
#include "foundation/InputKeyHandler.h"
#include "foundation/RangedFloat.h"

namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::Ref;

class SceneComponentsTest : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  engine::testing::InputScope keys;
};

// The handler reacts to the key going down, not to its being held, so a second press counts only
// after a release.
TEST_F(SceneComponentsTest, InputKeyHandlerRunsItsCallsOnceInTheFrameTheKeyGoesDown) {
  std::vector<std::string> calls;
  // Key and calls are set inside the template's build function, so the instance made from it
  // starts fully configured.
  auto tpl = engine::Template::Create("Keys", [&](GameObject& root) {
    auto h = root.AddComponent<InputKeyHandler>();
    h->m_keyCode = KeyCode::Escape;
    h->m_onKeyDown.push_back([&] { calls.push_back("first"); });
    h->m_onKeyDown.push_back([&] { calls.push_back("second"); });
  });
  engine::Instantiate(tpl);
  struct Step {
    const char* action;  // "press", "release", "other" or ""
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {"", {}},
      {"press", {"first", "second"}},
      {"", {}},  // held: no new calls
      {"release", {}},
      {"other", {}},
      {"press", {"first", "second"}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    std::string a = s.action;
    if (a == "press") keys.Press(KeyCode::Escape);
    if (a == "release") keys.Release(KeyCode::Escape);
    if (a == "other") keys.Press(KeyCode::U);
    // Cleared before each frame, so each row lists only the calls of its own frame and not a
    // running total.
    calls.clear();
    loop.Frame();
    EXPECT_EQ(calls, s.calls) << "frame " << ++frame;
  }
}

// Both handlers sit on one object and listen to the same key. The one without calls must do
// nothing, and the exception from the other must not escape from the frame but end up in the log
// once.
TEST_F(SceneComponentsTest, InputKeyHandlerWithoutCallsOrWithAFailingCall) {
  engine::testing::LogCapture log;
  auto go = GameObject::Create("Keys");
  auto quiet = go->AddComponent<InputKeyHandler>();
  quiet->m_keyCode = KeyCode::Space;
  auto failing = go->AddComponent<InputKeyHandler>();
  failing->m_keyCode = KeyCode::Space;
  int after = 0;
  failing->m_onKeyDown.push_back([] { throw base::InvalidOperation("bad call"); });
  failing->m_onKeyDown.push_back([&] { ++after; });
  keys.Press(KeyCode::Space);
  loop.Frame();
  EXPECT_EQ(after, 0) << "a failing call ends the frame's calls of that handler";
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
}

// The four rows cover each combination of the flags. The result equals the Android flag in all of
// them, so the iOS flag alone does not keep the object active.
TEST_F(SceneComponentsTest, DefineSelectorSwitchesItsObjectOffUnlessActiveOnAndroid) {
  struct Case {
    bool android, ios;
    bool activeAfter;
  };
  const Case cases[] = {
      {false, false, false}, {false, true, false}, {true, false, true}, {true, true, true}};
  for (const Case& c : cases) {
    auto tpl = engine::Template::Create("Selector", [&](GameObject& root) {
      auto s = root.AddComponent<DefineSelector>();
      s->m_activeInAndroid = c.android;
      s->m_activeInIOS = c.ios;
    });
    auto go = engine::Instantiate(tpl);
    // The result is read only after a frame, so the component has had its chance to run.
    loop.Frame();
    EXPECT_EQ(go->activeSelf(), c.activeAfter) << c.android << c.ios;
  }
}

// The flag is switched on to show that even then three frames change neither the object nor the
// component and log nothing.
TEST_F(SceneComponentsTest, GameCameraFromEditorDoesNothing) {
  engine::testing::LogCapture log;
  auto go = GameObject::Create("Camera");
  auto cam = go->AddComponent<GameCameraFromEditor>();
  cam->m_bEnable = true;
  loop.RunFrames(3);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_TRUE(cam->isActiveAndEnabled());
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SceneComponentsTest, RangedFloatDrawsFromTheEngineRandomRange) {
  // The test keeps its own reference to the scripted source, so it can still ask for the number of
  // calls after installing it.
  auto scripted = std::make_shared<engine::testing::ScriptedRandom>();
  scripted->QueueFloat(1.25f);
  engine::Random::Install(scripted);
  RangedFloat range{1.0f, 2.0f};
  EXPECT_EQ(range.GetRandom(), 1.25f);
  // One call for one value: a second hidden draw would shift the sequence for every later user of
  // the source.
  EXPECT_EQ(scripted->calls(), 1);

  // Takes the scripted source out, since it had only one value queued and the loop below needs
  // many.
  engine::Random::Install(nullptr);
  RangedFloat wide{-3.0f, 5.0f};
  bool sawLow = false, sawHigh = false;
  // The range is 8 wide and each outer band is 1 wide, so an even spread puts about 250 of the
  // 2000 draws in each. Missing a band by chance is practically impossible.
  for (int i = 0; i < 2000; ++i) {
    float v = wide.GetRandom();
    ASSERT_GE(v, -3.0f);
    ASSERT_LE(v, 5.0f);
    sawLow = sawLow || v < -2.0f;
    sawHigh = sawHigh || v > 4.0f;
  }
  EXPECT_TRUE(sawLow && sawHigh) << "draws spread over the range";
  // With equal bounds the draw must return that very value, so an exact comparison is fine.
  RangedFloat point{0.5f, 0.5f};
  EXPECT_EQ(point.GetRandom(), 0.5f);
}

}  // namespace
