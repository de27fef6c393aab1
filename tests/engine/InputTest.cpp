/*
 * Checks when key changes become visible through the static Input queries. A press or release made
 * through the scope is held back until the next loop frame, which then shows it as a held state
 * plus one-frame down and up edges. Tests therefore make their changes first, run a frame and then
 * read all three flags together. The scope supplies the key source, and its end takes the keys
 * away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {
namespace {

using engine::Input;
using engine::KeyCode;

// One frame's view of a key: held, down, up.
struct KeyState {
  bool held, down, up;
  // Compares all three flags at once, so a mismatch reports the whole state.
  friend bool operator==(const KeyState&, const KeyState&) = default;
};

// Lets a failed expectation print the flags by name.
std::ostream& operator<<(std::ostream& os, const KeyState& s) {
  return os << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

KeyState Read(KeyCode key) {
  return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)};
}

class InputTest : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  // Declared after the loop, so the key source is gone before the loop is torn down.
  engine::testing::InputScope keys;
};

TEST_F(InputTest, ChangesApplyFromTheNextFrameFrameByFrame) {
  // Before each frame: what the test does; after it: what the frame saw.
  enum Action { Nothing, Press, Release, PressAndRelease };
  struct Step {
    Action action;
    KeyState seen;
  };
  // The steps build on each other, as key state carries from row to row. A press and release
  // before the same frame give both edges but no hold: {false, true, true}.
  const Step steps[] = {
      {Nothing, {false, false, false}},       {Press, {true, true, false}},
      {Nothing, {true, false, false}},        {Press, {true, false, false}},  // already held
      {Release, {false, false, true}},        {Nothing, {false, false, false}},
      {Release, {false, false, false}},  // not held
      {PressAndRelease, {false, true, true}}, {Nothing, {false, false, false}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    if (s.action == Press || s.action == PressAndRelease) keys.Press(KeyCode::Space);
    if (s.action == Release || s.action == PressAndRelease) keys.Release(KeyCode::Space);
    KeyState seen{};
    loop.Frame();
    seen = Read(KeyCode::Space);
    EXPECT_EQ(seen, s.seen) << "frame " << ++frame;
  }
}

TEST_F(InputTest, APressIsNotSeenInTheFrameBeforeItApplies) {
  loop.Frame();
  keys.Press(KeyCode::Escape);
  EXPECT_EQ(Read(KeyCode::Escape), (KeyState{false, false, false}));
  loop.Frame();
  EXPECT_EQ(Read(KeyCode::Escape), (KeyState{true, true, false}));
  EXPECT_EQ(Read(KeyCode::U), (KeyState{false, false, false})) << "other keys stay up";
}

TEST_F(InputTest, LongHoldsKeepTheirStateAcrossManyFrames) {
  keys.Press(KeyCode::A);
  loop.RunFrames(50);
  // The down edge lasted only for the first of the 50 frames.
  EXPECT_EQ(Read(KeyCode::A), (KeyState{true, false, false}));
  keys.Release(KeyCode::A);
  keys.Press(KeyCode::B);
  loop.Frame();
  EXPECT_EQ(Read(KeyCode::A), (KeyState{false, false, true}));
  EXPECT_EQ(Read(KeyCode::B), (KeyState{true, true, false}));
}

TEST(InputSourceTest, TheDefaultSourceHasNoKeysAndTheScopePutsItBack) {
  engine::testing::ManualLoop loop;
  {
    engine::testing::InputScope keys;
    keys.Press(KeyCode::Return);
    loop.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  }
  // No frame runs between the scope's end and these reads, so the keys must go at once.
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_FALSE(Input::GetKey(KeyCode::Return));
}

}  // namespace
}  // namespace enginetest
