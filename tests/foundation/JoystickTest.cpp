/*
 * Drives on-screen sticks and panels with simulated touches and checks what they publish in a
 * table of values that is read by name. The fixture builds the canvas, the event system and the
 * sticks; its touch helpers send an event and then run frames, so a result can be read as soon as
 * a helper returns. Sticks and values are reached through static calls, so that state is cleared
 * before and after each test. The panel tests add an area below the sticks that either moves a
 * stick and stores its place or publishes a tap under its own name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/Joystick.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Utils::Joystick::Joystick;
using Utils::Joystick::JoystickPanel;

// Settings that MakeStick copies onto a stick. The tests fill them by position, so the field order
// matters: {true, false, true, 0.1f} is a returning stick without z border, with a static base and
// a threshold of 0.1.
struct Flags {
  bool ret = false;
  bool zBorder = false;
  bool staticPos = false;
  float zThreshold = 0.0f;
};

// A screen-space canvas and an event system fed by a ManualInput. Every stick has a 120 x 160
// base and a 48 x 64 knob, so its travel radius is 0.5 x 200 - 0.25 x 80 = 80 pixels.
class JoystickTest : public ::testing::Test {
 protected:
  // Clears the static table first, so that entries left by an earlier test cannot satisfy or spoil
  // a check here.
  JoystickTest() {
    Joystick::ClearAll();
    canvas = RectTransform::Create("Canvas");
    canvas->gameObject().AddComponent<engine::Canvas>();
    canvas->gameObject().AddComponent<engine::GraphicRaycaster>();
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  // Runs before the members are destroyed, so the static state is dropped while the loop and the
  // input scope still exist.
  ~JoystickTest() override { Joystick::ClearAll(); }

  // Builds an image of a fixed pixel size centred on a screen point. Both anchors sit in one
  // corner, so the size delta is the whole size and does not depend on the parent.
  Ref<RectTransform> Rect(const std::string& name, engine::Transform* parent, Vector2 centre,
                          Vector2 size) {
    Ref<RectTransform> rt = RectTransform::Create(name, parent);
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(0, 0));
    rt->SetSizeDelta(size);
    // The position is set in world space after parenting, so base and knob can be given the same
    // `home` as their area and end up concentric with it.
    rt->transform().SetPosition(Vector3(centre));
    rt->gameObject().AddComponent<engine::Image>();
    return rt;
  }

  // A stick whose touch area is the square of side 2 x `half` round `home`, its base at home.
  Ref<Joystick> MakeStick(const std::string& name, Flags f, Vector2 home = Vector2(200, 200),
                          float half = 150.0f, bool activate = true) {
    Ref<RectTransform> area =
        Rect("Stick " + name, &canvas->transform(), home, Vector2(2 * half, 2 * half));
    // The object stays inactive until the stick has its images, name and flags, so activation
    // finds a complete component. Callers can also pass `activate` as false and switch the stick
    // on later.
    area->gameObject().SetActive(false);
    Ref<RectTransform> base = Rect("Base", &area->transform(), home, Vector2(120, 160));
    Ref<RectTransform> knob = Rect("Knob", &base->transform(), home, Vector2(48, 64));
    Ref<Joystick> stick = area->gameObject().AddComponent<Joystick>();
    stick->m_view = base->GetComponent<engine::Image>();
    stick->m_stick = knob->GetComponent<engine::Image>();
    stick->m_name = name;
    stick->m_bReturn = f.ret;
    stick->m_bZBorder = f.zBorder;
    stick->m_isStaticPos = f.staticPos;
    stick->m_ZThreshold = f.zThreshold;
    if (activate) area->gameObject().SetActive(true);
    return stick;
  }

  // Each input step is followed by two frames, so that the stick's frame step sees the event
  // whichever of the two runs first.
  void Step() { loop.RunFrames(2); }
  // Presses `finger` at a screen point. Fingers are told apart by id, and the ids need not start
  // at 0 or follow the order of the presses.
  void Down(int finger, Vector2 p) {
    input.input().TouchDown(finger, p);
    Step();
  }
  void Move(int finger, Vector2 p) {
    input.input().TouchMove(finger, p);
    Step();
  }
  void Up(int finger) {
    input.input().TouchUp(finger);
    Step();
  }

  // Compares all four components with an absolute tolerance of 0.001, which serves both fractions
  // of the radius and pixel positions.
  static void ExpectNear(const Vector4& actual, const Vector4& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    EXPECT_NEAR(actual.w, expected.w, 1e-3f);
  }

  // The loop and the input scope are declared before the canvas, so both exist when the
  // constructor body creates objects, and the canvas reference is released before them.
  engine::testing::ManualLoop loop;
  engine::testing::InputScope input;
  Ref<RectTransform> canvas;
};

// A value needs no stick behind it: "jump" is written and read although no stick has that name.
// The second write replaces all four components, so y, z and w fall back to 0 instead of keeping
// 2, 3 and 4.
TEST_F(JoystickTest, TableReadsZeroForUnknownNamesAndSetReplaces) {
  ExpectNear(Joystick::GetValue("nobody"), Vector4());
  Joystick::SetValue("jump", Vector4(1, 2, 3, 4));
  Joystick::SetValue("jump", Vector4(5, 0, 0, 0));
  ExpectNear(Joystick::GetValue("jump"), Vector4(5, 0, 0, 0));
  EXPECT_FALSE(Joystick::GetJoystick("nobody"));
}

// The sizes count by their diagonals: 120 and 160 give 200, 48 and 64 give 80. No frame runs
// before the checks, so the radius and the lookup by name must be ready once the stick is
// activated.
TEST_F(JoystickTest, TravelRadiusComesFromBaseAndKnobSizes) {
  Ref<Joystick> stick = MakeStick("move", Flags{});
  EXPECT_FLOAT_EQ(stick->travelRadius(), 80.0f);
  EXPECT_EQ(Joystick::GetJoystick("move").get(), stick.get());
}

// One touch step of a table case. `point` is ignored for Up, which is why the cases leave it empty
// there.
struct Action {
  enum Kind { Down, Move, Up } kind;
  int finger;
  Vector2 point;
};

// A touch sequence and the state expected right after its last action, before the test lifts the
// fingers that are still down. `basePosition` is in screen pixels.
struct StickCase {
  const char* what;
  Flags flags;
  std::vector<Action> actions;
  Vector4 entry;
  Vector2 basePosition;
  bool held;
};

// Runs each sequence on a fresh stick with home (200, 200) and radius 80. A returning stick
// reports a fraction of the radius, one without return reports pixels.
TEST_F(JoystickTest, PressesAndMovesGiveTheTableEntry) {
  // In the drag case the finger ends 200 pixels from the base at x 300; 80 of them fit the radius,
  // so the base moves by the other 120 to 420. The static base stays at 200 instead, and its value
  // grows past 1: (340 - 200) / 80 = 1.75. In the dead zone case the second press is 10 pixels
  // out, or 0.125 of the radius, which is below 0.5, so the earlier (80, 0) is kept.
  const StickCase cases[] = {
      {"free base jumps to the press; a move inside the rim is a fraction of the radius",
       {true, false, false, 0.2f},
       {{Action::Down, 0, {300, 250}}, {Action::Move, 0, {340, 250}}},
       {0.5f, 0, 0, 0},
       {300, 250},
       true},
      {"free base is dragged along by the excess past the rim",
       {true, false, false, 0.2f},
       {{Action::Down, 0, {300, 250}},
        {Action::Move, 0, {320, 250}},
        {Action::Move, 0, {500, 250}}},
       {1, 0, 0, 0},
       {420, 250},
       true},
      {"static base stays; the knob follows freely past the rim",
       {true, false, true, 0.2f},
       {{Action::Down, 3, {220, 200}}, {Action::Move, 3, {340, 200}}},
       {1.75f, 0, 0, 0},
       {200, 200},
       true},
      {"without return the knob sits on the rim and the value is the rim position",
       {false, false, true, 0.2f},
       {{Action::Down, 0, {200, 260}}},
       {0, 80, 0, 0},
       {200, 200},
       true},
      {"z border: z is the knob's reach once the value is longer than the threshold",
       {true, true, true, 0.5f},
       {{Action::Down, 0, {260, 200}}},
       {0.75f, 0, 0.75f, 0},
       {200, 200},
       true},
      {"z border: below the threshold z is 0",
       {true, true, true, 0.5f},
       {{Action::Down, 0, {230, 200}}},
       {0.375f, 0, 0, 0},
       {200, 200},
       true},
      {"a tap in the dead zone keeps the previous direction with z 1",
       {false, false, true, 0.5f},
       {{Action::Down, 0, {280, 200}}, {Action::Up, 0, {}}, {Action::Down, 1, {210, 200}}},
       {80, 0, 1, 0},
       {200, 200},
       true},
      {"release of a returning stick zeroes the value and sends a free base home",
       {true, false, false, 0.2f},
       {{Action::Down, 0, {300, 250}}, {Action::Move, 0, {340, 250}}, {Action::Up, 0, {}}},
       {0, 0, 0, 0},
       {200, 200},
       false},
      {"release of a stick without return keeps x and y, z 0",
       {false, false, true, 0.2f},
       {{Action::Down, 0, {200, 260}}, {Action::Up, 0, {}}},
       {0, 80, 0, 0},
       {200, 200},
       false},
  };
  for (const StickCase& c : cases) {
    SCOPED_TRACE(c.what);
    Joystick::ClearAll();
    Ref<Joystick> stick = MakeStick("move", c.flags);
    for (const Action& a : c.actions) {
      // The three kinds exclude each other, so exactly one helper runs for each action, and each
      // helper runs its own frames before the next action starts.
      if (a.kind == Action::Down) Down(a.finger, a.point);
      if (a.kind == Action::Move) Move(a.finger, a.point);
      if (a.kind == Action::Up) Up(a.finger);
    }
    ExpectNear(Joystick::GetValue("move"), c.entry);
    // The base image is measured, not the stick's own object, because a free base moves inside a
    // touch area that stays where it is.
    const Vector3 base = stick->m_view->transform().position();
    EXPECT_NEAR(base.x, c.basePosition.x, 1e-3f);
    EXPECT_NEAR(base.y, c.basePosition.y, 1e-3f);
    EXPECT_EQ(stick->IsUsing(), c.held);
    for (const Action& a : c.actions) {
      // A finger can occur in several actions or may have been lifted already, so only those still
      // touching are released. Otherwise a held finger would carry over into the next case.
      if (input.input().IsTouching(a.finger)) input.input().TouchUp(a.finger);
    }
    Step();
    // The stick is destroyed only after a step has delivered the releases, and a further step lets
    // the destruction finish before the next case creates another "move".
    GameObject::Destroy(stick->gameObject());
    Step();
  }
}

// The higher finger id lands first and on the second stick, so neither press order nor id order
// matches the order of the sticks. Offsets of 40 pixels over a radius of 80 give the values of
// 0.5.
TEST_F(JoystickTest, TwoFingersOnTwoSticksEachFollowTheirOwnFinger) {
  Ref<Joystick> left = MakeStick("move", Flags{true, false, true, 0.1f}, Vector2(200, 200));
  Ref<Joystick> right = MakeStick("look", Flags{true, false, true, 0.1f}, Vector2(600, 200));
  Down(4, Vector2(600, 240));
  Down(1, Vector2(160, 200));
  Move(4, Vector2(600, 160));
  ExpectNear(Joystick::GetValue("move"), Vector4(-0.5f, 0, 0, 0));
  ExpectNear(Joystick::GetValue("look"), Vector4(0, -0.5f, 0, 0));
  // The first finger leaves: the other stick keeps following its finger by id.
  Up(4);
  Move(1, Vector2(200, 240));
  ExpectNear(Joystick::GetValue("move"), Vector4(0, 0.5f, 0, 0));
  ExpectNear(Joystick::GetValue("look"), Vector4());
}

// The first stick covers 50 to 350 on both axes, so the press at (700, 500) misses it and only the
// move enters. At (200, 240) the finger is 40 pixels from the centre, yet the value is 80, because
// a stick without return puts its knob on the rim.
TEST_F(JoystickTest, AFingerSlidingInTakesAStickWithoutReturn) {
  int ups = 0;
  Ref<Joystick> stick = MakeStick("move", Flags{false, false, true, 0.1f});
  stick->onPointerUp.Add([&] { ++ups; });
  Down(2, Vector2(700, 500));  // outside the stick
  Move(2, Vector2(200, 240));  // slides in
  EXPECT_TRUE(stick->IsUsing());
  EXPECT_EQ(stick->pointerId(), 2);
  ExpectNear(Joystick::GetValue("move"), Vector4(0, 80, 0, 0));
  Move(2, Vector2(260, 200));
  ExpectNear(Joystick::GetValue("move"), Vector4(80, 0, 0, 0));

  // A stick with return ignores a finger sliding in.
  Ref<Joystick> other = MakeStick("look", Flags{true, false, true, 0.1f}, Vector2(600, 200));
  Down(5, Vector2(700, 500));
  Move(5, Vector2(600, 240));
  EXPECT_FALSE(other->IsUsing());
  // Finger 2 is still down on the first stick, and neither its moves nor the second finger may
  // count as a release.
  EXPECT_EQ(ups, 0);
}

// The free base first jumps to (150, 150), then finger 1 takes over. Lifting finger 0 still raises
// onPointerUp, so a listener can be called while the stick is in use; it must check IsUsing if it
// needs to know that the stick is free.
TEST_F(JoystickTest, AReleaseByAnotherPointerSendsTheBaseHomeButKeepsTheStickHeld) {
  int ups = 0;
  Ref<Joystick> stick = MakeStick("move", Flags{true, false, false, 0.1f});
  stick->onPointerUp.Add([&] { ++ups; });
  Down(0, Vector2(150, 150));
  Down(1, Vector2(250, 250));  // a second finger takes the stick
  EXPECT_EQ(stick->pointerId(), 1);
  Up(0);
  EXPECT_EQ(ups, 1);
  EXPECT_TRUE(stick->IsUsing());
  // The base went home; the held finger drags the knob from there.
  Move(1, Vector2(240, 200));
  // Measured from home, (240 - 200) / 80 = 0.5. Had the base stayed at the second press, x would
  // be negative.
  ExpectNear(Joystick::GetValue("move"), Vector4(0.5f, 0, 0, 0));
  Up(1);
  EXPECT_EQ(ups, 2);
  EXPECT_FALSE(stick->IsUsing());
}

// An inactive stick does not claim its name; activation does, and it replaces the earlier holder.
// When the later stick is destroyed the name becomes empty and does not fall back to the first
// stick, although that one still exists.
TEST_F(JoystickTest, RegistryKeepsTheLastActiveStickAndForgetsADestroyedOne) {
  Ref<Joystick> first = MakeStick("move", Flags{}, Vector2(200, 200), 100.0f);
  Ref<Joystick> second = MakeStick("move", Flags{}, Vector2(600, 200), 100.0f, false);
  EXPECT_EQ(Joystick::GetJoystick("move").get(), first.get());
  second->gameObject().SetActive(true);
  EXPECT_EQ(Joystick::GetJoystick("move").get(), second.get());
  GameObject::Destroy(second->gameObject());
  Step();
  EXPECT_FALSE(Joystick::GetJoystick("move"));
}

class JoystickPanelTest : public JoystickTest {
 protected:
  // A panel over the screen area x 800..1600, y 0..600, drawn below the sticks.
  Ref<JoystickPanel> MakePanel(const std::string& name, const Ref<Joystick>& stick, bool tap,
                               bool edit) {
    Ref<RectTransform> area =
        Rect("Panel " + name, &canvas->transform(), Vector2(1200, 300), Vector2(800, 600));
    // As with the sticks, the panel gets its stick, name and modes while inactive, so that
    // activation can already use them. The restart test depends on this, since it reads the
    // restored position without running a frame.
    area->gameObject().SetActive(false);
    area->transform().SetAsFirstSibling();  // below the sticks
    Ref<JoystickPanel> panel = area->gameObject().AddComponent<JoystickPanel>();
    panel->m_joystick = stick;
    panel->m_strName = name;
    panel->m_bTapControll = tap;
    panel->m_bEdit = edit;
    area->gameObject().SetActive(true);
    return panel;
  }
};

// The stored layout is followed through a real file: edit, refused edit, then new objects over a
// new store.
TEST_F(JoystickPanelTest, LayoutEditSurvivesARestartAndIsRefusedWhileHeld) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("joystick-layout-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".json");
  // A file left by an earlier run would give the first panel a stored layout, so it is removed
  // before the store opens it.
  std::filesystem::remove(file);
  engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(file));
  {
    Ref<Joystick> stick = MakeStick("move", Flags{true, false, true, 0.1f});
    Ref<JoystickPanel> panel = MakePanel("move", stick, false, true);
    Down(0, Vector2(1000, 100));
    Up(0);
    // The press at (1000, 100) lies on the panel and far from the stick, so it counts as an edit
    // and brings the stick there.
    EXPECT_NEAR(stick->transform().position().x, 1000.0f, 1e-3f);
    // The preference holds the local position, not the screen position of 1000, so it is compared
    // with localPosition. The default of -1 shows up if the key was never written.
    const float storedX = engine::PlayerPrefs::GetFloat("Joystick1.move.x", -1.0f);
    EXPECT_NEAR(storedX, stick->transform().localPosition().x, 1e-3f);
    // While the stick is held, an edit press moves nothing.
    Down(1, Vector2(1000, 100));
    // The stick now covers x 850 to 1150 and is drawn above the panel, so the same point that was
    // an edit before now grabs the stick.
    EXPECT_TRUE(stick->IsUsing());
    Down(2, Vector2(1400, 500));
    EXPECT_NEAR(stick->transform().position().x, 1000.0f, 1e-3f);
    EXPECT_NEAR(engine::PlayerPrefs::GetFloat("Joystick1.move.x", -1.0f), storedX, 1e-3f);
    Up(1);
    Up(2);
    // Both objects go before the second half, so the new stick and panel cannot meet old ones of
    // the same name.
    GameObject::Destroy(panel->gameObject());
    GameObject::Destroy(stick->gameObject());
    Step();
  }
  // A restart: a fresh store reads the file; a new panel puts its stick where it was left.
  engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(file));
  Ref<Joystick> stick = MakeStick("move", Flags{true, false, true, 0.1f});
  MakePanel("move", stick, false, true);
  // MakeStick puts the new stick at (200, 200), so 1000 and 100 can only come from the stored
  // layout.
  EXPECT_NEAR(stick->transform().position().x, 1000.0f, 1e-3f);
  EXPECT_NEAR(stick->transform().position().y, 100.0f, 1e-3f);
  // The store is taken out before its file is deleted, so later tests do not work on this one's
  // preferences.
  engine::PlayerPrefs::Install(nullptr);
  std::filesystem::remove(file);
}

// A tap panel publishes the finger's screen position in x and y, 1 in z while it is held and the
// frame time in w. Release clears z but keeps the last position, so readers must test z before
// using x and y.
TEST_F(JoystickPanelTest, TapValueFollowsItsOwnFingerWithTwoFingersDown) {
  Ref<Joystick> stick = MakeStick("move", Flags{true, false, true, 0.1f});
  Ref<JoystickPanel> tap = MakePanel("attack", stick, true, false);
  // Finger 7 touches the stick first, so the tap finger 0 is the second touch.
  Down(7, Vector2(240, 200));
  Down(0, Vector2(1000, 200));
  Move(0, Vector2(1100, 250));
  Vector4 v = Joystick::GetValue("attack");
  EXPECT_NEAR(v.x, 1100.0f, 1e-3f);
  EXPECT_NEAR(v.y, 250.0f, 1e-3f);
  EXPECT_EQ(v.z, 1.0f);
  EXPECT_NEAR(v.w, engine::Time::deltaTime(), 1e-6f);
  Up(0);
  v = Joystick::GetValue("attack");
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_NEAR(v.x, 1100.0f, 1e-3f);
}

// A game-side reader: reads the four battle names from the table every frame.
class ControlsReader : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ControlsReader, engine::MonoBehaviour)
  Vector4 move, attack, sprint, jump;

 protected:
  // The fields are copies from the last frame, so a test that writes to the table must run a frame
  // before it checks them.
  void LateUpdate() override {
    move = Joystick::GetValue("move");
    attack = Joystick::GetValue("attack");
    sprint = Joystick::GetValue("sprint");
    jump = Joystick::GetValue("jump");
  }
};

// The first press is exactly at home, so the free base does not shift and the offsets count from x
// 200.
TEST_F(JoystickPanelTest, GameReadsMoveAttackSprintAndJumpWhileTwoFingersPlay) {
  Ref<Joystick> move = MakeStick("move", Flags{true, false, false, 0.1f});
  MakePanel("attack", move, true, false);
  Ref<ControlsReader> reader = GameObject::Create("Player")->AddComponent<ControlsReader>();
  Step();
  ExpectNear(reader->move, Vector4());
  ExpectNear(reader->jump, Vector4());

  Down(3, Vector2(200, 200));
  Down(8, Vector2(1000, 300));
  // HUD buttons write sprint and jump into the same table.
  Joystick::SetValue("sprint", Vector4(1, 0, 0, 0));
  Joystick::SetValue("jump", Vector4(1, 0, 0, 0));
  for (int i = 1; i <= 4; ++i) {
    Move(3, Vector2(200.0f + 10.0f * static_cast<float>(i), 200));
    // Each pass adds 10 pixels, and 10 / 80 = 0.125, so x ends at 0.5. Even the first pass is
    // above the threshold of 0.1.
    ExpectNear(reader->move, Vector4(0.125f * static_cast<float>(i), 0, 0, 0));
    // Finger 8 does not move during these passes, so this also shows that a resting tap finger
    // stays reported as held.
    EXPECT_EQ(reader->attack.z, 1.0f);
    EXPECT_NEAR(reader->attack.x, 1000.0f, 1e-3f);
    EXPECT_EQ(reader->sprint.x, 1.0f);
    EXPECT_EQ(reader->jump.x, 1.0f);
  }
  Up(8);
  EXPECT_EQ(reader->attack.z, 0.0f);
  Up(3);
  ExpectNear(reader->move, Vector4());
}

}  // namespace
