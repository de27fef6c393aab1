/*
 * Checks the UI toolkit from layout up to input: where rectangles land, which object a pointer
 * reaches and how the controls react. Tests build a small scene under the fixture's canvas, step
 * the manual loop by hand and feed input through InputScope or UiDriver. Handlers append short
 * strings to one shared log, so order and content are compared as a single list. New controls get
 * a frame to start before they are pressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/MonoBehaviour.h"
#include "engine/UI.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/ManualLoop.h"
#include "engine/testing/UiDriver.h"

namespace {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

// Button callbacks, recorders and the camera hook all write here without knowing the fixture. The
// log outlives a test, so the fixture's constructor empties it, and tests with several steps clear
// it between them.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class UiKit : public ::testing::Test {
 protected:
  UiKit() {
    Log().clear();
    canvas = MakeCanvas("Canvas", 0);
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }

  // The raycaster lets pointers reach the graphics below this canvas. Between canvases the higher
  // sorting order wins the pointer.
  static Ref<RectTransform> MakeCanvas(const std::string& name, int order) {
    Ref<RectTransform> rt = RectTransform::Create(name);
    rt->gameObject().AddComponent<Canvas>()->SetSortingOrder(order);
    rt->gameObject().AddComponent<engine::GraphicRaycaster>();
    return rt;
  }

  // A rectangle anchored at the parent's lower left corner.
  static Ref<RectTransform> MakeRect(const std::string& name, const Ref<RectTransform>& parent,
                                     const Rect& r) {
    // With both anchors on one point the size delta is the full size, and with the pivot at the
    // lower left the anchored position is that corner's offset. So {100, 50, 400, 200} on the
    // canvas covers x 100 to 500 and y 50 to 250.
    Ref<RectTransform> rt = RectTransform::Create(name, parent);
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(0, 0));
    rt->SetPivot(Vector2(0, 0));
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.position());
    return rt;
  }

  // The Image gives the button an area that a ray can hit. The callback copies the name because it
  // runs after this call has returned.
  Ref<Button> MakeButton(const std::string& name, const Ref<RectTransform>& parent, const Rect& r) {
    Ref<RectTransform> rt = MakeRect(name, parent, r);
    rt->gameObject().AddComponent<engine::Image>();
    Ref<Button> b = rt->gameObject().AddComponent<Button>();
    b->onClick.Add([name] { Log().push_back("click " + name); });
    return b;
  }

  engine::testing::ManualLoop loop;
  engine::testing::InputScope input;
  Ref<RectTransform> canvas;
};

TEST_F(UiKit, ScreenCanvasSpansTheScreenInPixelsFromTheBottomLeft) {
  loop.Frame();
  auto c = canvas->GetWorldCorners();
  EXPECT_EQ(c[0], Vector3(0, 0, 0));
  EXPECT_EQ(c[2], Vector3(1920, 1080, 0));
  // The scale divides the canvas's own units, 1920 / 2 by 1080 / 2, while its corners stay where
  // they were in screen pixels. Corner 0 is the lower left, corner 2 the upper right.
  canvas->GetComponent<Canvas>()->SetScaleFactor(2.0f);
  EXPECT_EQ(canvas->rect().size(), Vector2(960, 540));
  c = canvas->GetWorldCorners();
  EXPECT_EQ(c[2], Vector3(1920, 1080, 0));
}

// One row of the placement table. The child's size is the parent's span between the anchors plus
// sizeDelta, and its pivot lies at the anchors' reference point shifted by anchored.
struct RectCase {
  const char* what;
  Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
  Rect expectedWorld;  // with a 400 x 200 parent whose lower left is at (100, 50)
};

TEST_F(UiKit, RectTransformsPlaceRectanglesByAnchorsPivotAndSize) {
  // The parent covers x 100 to 500 and y 50 to 250. Centre: (300, 150) less half of 40 x 20 starts
  // at (280, 140). Upper right: (500, 250) plus (-10, -5) less the whole size starts at (450,
  // 225). Insets: 380 x 190 around (300, 150) starts at (110, 55). Top: 30 units hanging from y
  // 250 start at y 220.
  const RectCase cases[] = {
      {"centre anchors, centre pivot",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {40, 20},
       {280, 140, 40, 20}},
      {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20}, {110, 55, 40, 20}},
      {"upper right, pivot top right",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -5},
       {40, 20},
       {450, 225, 40, 20}},
      {"stretched with insets",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -10},
       {110, 55, 380, 190}},
      {"stretched across, fixed height at the top",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, 0},
       {0, 30},
       {100, 220, 400, 30}},
  };
  Ref<RectTransform> parent = MakeRect("Parent", canvas, {100, 50, 400, 200});
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<RectTransform> rt = RectTransform::Create("Child", parent);
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchored);
    auto w = rt->GetWorldCorners();
    EXPECT_EQ(Rect::MinMaxRect(w[0].x, w[0].y, w[2].x, w[2].y), c.expectedWorld);
    EXPECT_EQ(rt->anchoredPosition(), c.anchored);
    engine::Object::DestroyImmediate(rt->gameObject());
  }
}

TEST_F(UiKit, ResizingAParentMovesAndStretchesNestedChildren) {
  Ref<RectTransform> parent = MakeRect("Parent", canvas, {0, 0, 200, 100});
  // The size delta of -20 is split around a centred pivot, which insets this child by 10 on each
  // side. "Corner" then hangs on its upper right, two levels below the parent that is resized.
  Ref<RectTransform> stretch = RectTransform::Create("Stretch", parent);
  stretch->SetAnchorMin(Vector2(0, 0));
  stretch->SetAnchorMax(Vector2(1, 1));
  stretch->SetSizeDelta(Vector2(-20, -20));
  stretch->SetAnchoredPosition(Vector2(0, 0));
  Ref<RectTransform> corner = RectTransform::Create("Corner", stretch);
  corner->SetAnchorMin(Vector2(1, 1));
  corner->SetAnchorMax(Vector2(1, 1));
  corner->SetPivot(Vector2(1, 1));
  corner->SetSizeDelta(Vector2(10, 10));
  corner->SetAnchoredPosition(Vector2(0, 0));

  // No frame runs before the checks, so the new geometry must be there when it is read. The
  // stretched child now spans (10, 10) to (390, 290), which is 380 x 280.
  parent->SetSizeDelta(Vector2(400, 300));
  EXPECT_EQ(stretch->rect().size(), Vector2(380, 280));
  auto c = corner->GetWorldCorners();
  EXPECT_EQ(c[2], Vector3(390, 290, 0));  // still in the stretched child's top right corner
  EXPECT_EQ(corner->anchoredPosition(), Vector2(0, 0));

  stretch->SetOffsetMin(Vector2(0, 0));
  stretch->SetOffsetMax(Vector2(0, 0));
  EXPECT_EQ(stretch->rect().size(), Vector2(400, 300));
  // The corner's anchors coincide, so a width of 50 is also a size delta of 50; the height is left
  // alone.
  corner->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  EXPECT_EQ(corner->rect().width, 50);
  EXPECT_EQ(corner->sizeDelta(), Vector2(50, 10));
}

TEST_F(UiKit, TheTopmostTargetTakesTheTap) {
  MakeButton("Under", canvas, {100, 100, 200, 100});
  MakeButton("Over", canvas, {150, 120, 200, 100});  // a later sibling draws on top
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  // A tap by path aims at the control's centre and returns false when something else takes the
  // hit. "Under" has its centre at (200, 150), and "Over" starts at (150, 120) and covers it. The
  // point (110, 110) used below lies outside "Over".
  EXPECT_FALSE(ui.Tap("Canvas/Under"));  // its centre lies under "Over"
  EXPECT_EQ(Log(), (std::vector<std::string>{"click Over"}));
  Log().clear();
  ui.TapAt(Vector2(110, 110));
  EXPECT_EQ(Log(), (std::vector<std::string>{"click Under"}));
}

TEST_F(UiKit, OverlaysBlockingGroupsAndInertButtonsStopAClick) {
  Ref<Button> target = MakeButton("Target", canvas, {100, 100, 100, 100});
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });

  // A full-screen overlay image on a canvas sorted above.
  Ref<RectTransform> top = MakeCanvas("Top", 5);
  Ref<RectTransform> overlay = MakeRect("Overlay", top, {0, 0, 1920, 1080});
  // The overlay has no click handler; its image alone is enough to keep the ray from the button.
  overlay->gameObject().AddComponent<engine::Image>();
  loop.Frame();
  EXPECT_FALSE(ui.Tap("Canvas/Target"));
  EXPECT_TRUE(Log().empty());

  // An override-sorted control above the overlay takes it.
  target->gameObject().AddComponent<Canvas>()->SetOverrideSorting(true);
  target->GetComponent<Canvas>()->SetSortingOrder(10);
  loop.Frame();
  EXPECT_TRUE(ui.Tap("Canvas/Target"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"click Target"}));
  Log().clear();
  // Both canvases go, so the checks below depend on the group and the button's own flag alone.
  engine::Object::DestroyImmediate(top->gameObject());
  engine::Object::DestroyImmediate(target->GetComponent<Canvas>().get());

  // A group that lets rays through hides the button from them; the tap reaches nothing.
  Ref<CanvasGroup> group = target->gameObject().AddComponent<CanvasGroup>();
  group->SetBlocksRaycasts(false);
  loop.Frame();
  ui.Tap("Canvas/Target");
  EXPECT_TRUE(Log().empty());

  // A group that is not interactable: the button takes the hit and does nothing.
  group->SetBlocksRaycasts(true);
  group->SetInteractable(false);
  // A true result says that the tap landed on the button, not that a click followed.
  EXPECT_TRUE(ui.Tap("Canvas/Target"));
  EXPECT_FALSE(ui.IsInteractable("Canvas/Target"));
  EXPECT_TRUE(Log().empty());
  group->SetInteractable(true);
  target->SetInteractable(false);
  EXPECT_TRUE(ui.Tap("Canvas/Target"));
  EXPECT_TRUE(Log().empty());
}

TEST_F(UiKit, ADragOnAListClicksNothingAndMovesTheContent) {
  Ref<RectTransform> view = MakeRect("List", canvas, {100, 100, 200, 300});
  view->gameObject().AddComponent<engine::Image>();
  Ref<engine::ScrollRect> scroll = view->gameObject().AddComponent<engine::ScrollRect>();
  // The content is twice as high as the view and starts 300 below it, so both end at y 400 on the
  // screen. The item covers y 200 to 300, inside the view, and 300 units are left to scroll, so a
  // drag of 60 meets no limit.
  Ref<RectTransform> content = MakeRect("Content", view, {0, -300, 200, 600});
  scroll->content = content;
  scroll->horizontal = false;
  MakeButton("Item", content, {0, 400, 200, 100});
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  Vector2 before = content->anchoredPosition();
  // This movement passes the drag threshold, so the press turns into a scroll and the item's click
  // is dropped. The content goes from (0, -300) to (0, -240).
  ui.Drag("Canvas/List/Content/Item", Vector2(0, 60), 3);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(content->anchoredPosition(), before + Vector2(0, 60));
  // A short movement, under the drag threshold, is still a click.
  ui.Drag("Canvas/List/Content/Item", Vector2(0, 5), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"click Item"}));
}

class PointerRecorder : public engine::MonoBehaviour,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
 public:
  void OnPointerEnter(engine::PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(engine::PointerEventData& e) override { Add("exit", e); }
  void OnPointerDown(engine::PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(engine::PointerEventData& e) override { Add("up", e); }

 private:
  // Entries read as event, object and pointer id, such as "enter A 3".
  void Add(const char* what, const engine::PointerEventData& e) {
    Log().push_back(std::string(what) + " " + name() + " " + std::to_string(e.pointerId));
  }
};

TEST_F(UiKit, TwoFingersActApartAndSlidingEntersAndExits) {
  Ref<RectTransform> a = MakeRect("A", canvas, {0, 0, 100, 100});
  a->gameObject().AddComponent<engine::Image>();
  a->gameObject().AddComponent<PointerRecorder>();
  Ref<RectTransform> b = MakeRect("B", canvas, {200, 0, 100, 100});
  b->gameObject().AddComponent<engine::Image>();
  b->gameObject().AddComponent<PointerRecorder>();
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });

  // Touches are set directly so that both fingers land in the same frame. Ids 3 and 7 would expose
  // an index used in place of an id.
  input.input().TouchDown(3, Vector2(50, 50));
  input.input().TouchDown(7, Vector2(250, 50));
  loop.Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"enter A 3", "down A 3", "enter B 7", "down B 7"}));
  Log().clear();
  // B is entered a second time although finger 7 is still on it, because hovering is tracked for
  // each pointer. It gets no down, as finger 3 was pressed on A.
  ui.MoveTo(Vector2(250, 60), 3);  // finger 3 slides from A onto B
  EXPECT_EQ(Log(), (std::vector<std::string>{"exit A 3", "enter B 3"}));
  Log().clear();
  ui.Release(7);
  EXPECT_EQ(Log(), (std::vector<std::string>{"up B 7", "exit B 7"}));
  Log().clear();
  // The up goes to A, where finger 3 was pressed, but the exit goes to B, where the finger is now.
  ui.Release(3);
  EXPECT_EQ(Log(), (std::vector<std::string>{"up A 3", "exit B 3"}));
}

class Clickable : public engine::MonoBehaviour, public engine::IPointerDownHandler {
 public:
  void OnPointerDown(engine::PointerEventData& e) override {
    Log().push_back("down " + name() + " at " +
                    std::to_string(static_cast<int>(e.pointerCurrentRaycast.distance)));
  }
};

// The canvas holds no graphic at first, so the ray passes it and reaches the camera's physics
// raycaster. (960, 540) is the middle of the 1920 x 1080 screen, in line with the sphere at z 10.
TEST_F(UiKit, APressReachesA3dColliderThroughThePhysicsRaycaster) {
  Ref<GameObject> cam = GameObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->AddComponent<engine::PhysicsRaycaster>();
  Ref<GameObject> box = GameObject::Create("Crate");
  box->transform().SetPosition(Vector3(0, 0, 10));
  box->AddComponent<engine::SphereCollider>()->SetRadius(1.0f);
  box->AddComponent<Clickable>();
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  ui.TapAt(Vector2(960, 540));
  ASSERT_EQ(Log().size(), 1u);
  // rfind with position 0 matches at the very start or not at all, so this tests a prefix and
  // leaves the distance open.
  EXPECT_EQ(Log()[0].rfind("down Crate at ", 0), 0u);
  Log().clear();
  // A UI image over the view comes first.
  MakeRect("Cover", canvas, {0, 0, 1920, 1080})->gameObject().AddComponent<engine::Image>();
  loop.Frame();
  ui.TapAt(Vector2(960, 540));
  EXPECT_TRUE(Log().empty());
}

class Recorder : public engine::MonoBehaviour {
 protected:
  void Update() override { Log().push_back("update"); }
  void LateUpdate() override { Log().push_back("late"); }
};

TEST_F(UiKit, EventsComeBeforeUpdateAndCameraHooksAfterLateUpdate) {
  MakeButton("B", canvas, {0, 0, 100, 100});
  GameObject::Create("Rec")->AddComponent<Recorder>();
  Ref<GameObject> cam = GameObject::Create("Camera");
  cam->AddComponent<engine::Camera>();
  // The hook list is static and outlives the test. The token lets the last line remove this
  // callback, which would otherwise write into the log of later tests.
  auto token = engine::Camera::onPreCull().Add([](engine::Camera&) { Log().push_back("cull"); });
  loop.Frame();
  input.input().TouchDown(0, Vector2(50, 50));
  loop.Frame();
  input.input().TouchUp(0);
  // Clearing after TouchUp loses nothing: the click is raised inside the next frame, not by the
  // call.
  Log().clear();
  loop.Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"click B", "update", "late", "cull"}));
  engine::Camera::onPreCull().Remove(token);
}

TEST_F(UiKit, AControlEnabledDuringTheEventsTakesNoEventBeforeItsStart) {
  Ref<Button> late = MakeButton("Late", canvas, {200, 0, 100, 100});
  late->SetEnabled(false);  // not started while disabled
  Ref<Button> opener = MakeButton("Opener", canvas, {0, 0, 100, 100});
  opener->onClick.Add([late] { late->SetEnabled(true); });
  loop.Frame();
  // Finger 1 presses "Late" while it is disabled and lifts in the frame in which finger 0's click
  // enables it. "Late" has not had its start by then, so it logs nothing.
  input.input().TouchDown(0, Vector2(50, 50));
  input.input().TouchDown(1, Vector2(250, 50));
  loop.Frame();
  input.input().TouchUp(0);
  input.input().TouchUp(1);
  loop.Frame();  // finger 0's click enables "Late" before finger 1 lifts over it
  EXPECT_EQ(Log(), (std::vector<std::string>{"click Opener"}));
  Log().clear();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  EXPECT_TRUE(ui.Tap("Canvas/Late"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"click Late"}));
}

TEST_F(UiKit, MouseClicksWhenNoFingerTouches) {
  MakeButton("B", canvas, {0, 0, 100, 100});
  loop.Frame();
  // No touch is active in this test, so the mouse drives the pointer. Press and release fall in
  // separate frames.
  input.input().SetMousePosition(Vector2(10, 10));
  input.Press(engine::KeyCode::Mouse0);
  loop.Frame();
  input.Release(engine::KeyCode::Mouse0);
  loop.Frame();
  EXPECT_EQ(Log(), (std::vector<std::string>{"click B"}));
}

TEST_F(UiKit, DropdownCaptionFollowsTheClampedValue) {
  Ref<RectTransform> rt = MakeRect("Drop", canvas, {0, 0, 100, 30});
  Ref<engine::Text> caption =
      MakeRect("Label", rt, {0, 0, 100, 30})->gameObject().AddComponent<engine::Text>();
  Ref<engine::Dropdown> d = rt->gameObject().AddComponent<engine::Dropdown>();
  d->captionText = caption;
  std::vector<int> changes;
  d->onValueChanged.Add([&](int v) { changes.push_back(v); });
  // Filling the empty list shows its first entry at once and raises no event: changes later holds
  // nothing but the values from SetValue.
  d->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
  EXPECT_EQ(caption->text(), "Low");
  d->SetValue(2);
  EXPECT_EQ(caption->text(), "High");
  d->SetValue(7);  // clamped to the last option: unchanged
  // -3 is raised to 0, which is a real change, so the listener has seen 2 and 0 by now.
  d->SetValue(-3);
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(caption->text(), "Low");
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));
  d->SetValueWithoutNotify(1);
  EXPECT_EQ(caption->text(), "Medium");
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(UiKit, SliderAndToggleRaiseTheirEventsOnChangesOnly) {
  Ref<RectTransform> srt = MakeRect("Slider", canvas, {0, 0, 200, 20});
  srt->gameObject().AddComponent<engine::Image>();
  Ref<engine::Slider> s = srt->gameObject().AddComponent<engine::Slider>();
  s->SetMinValue(0);
  s->SetMaxValue(10);
  s->SetWholeNumbers(true);
  std::vector<float> values;
  s->onValueChanged.Add([&](float v) { values.push_back(v); });
  // 3.4 becomes 3 and raises an event, 3.2 becomes 3 again and is silent, and 25 is held to the
  // maximum of 10.
  s->SetValue(3.4f);
  s->SetValue(3.2f);  // rounds to the same value
  s->SetValue(25);
  EXPECT_EQ(values, (std::vector<float>{3, 10}));
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  ui.TapAt(Vector2(50, 10));    // a quarter of the way
  EXPECT_EQ(s->value(), 3.0f);  // 2.5 rounds to even

  Ref<engine::ToggleGroup> group = canvas->gameObject().AddComponent<engine::ToggleGroup>();
  std::vector<std::string> toggles;
  // The toggle is switched off before the group and the listener are attached, so the setup leaves
  // no entry in the list. The listener copies the name, since the parameter ends with this call.
  auto makeToggle = [&](const std::string& name, float x) {
    Ref<RectTransform> rt = MakeRect(name, canvas, {x, 100, 50, 50});
    rt->gameObject().AddComponent<engine::Image>();
    Ref<engine::Toggle> t = rt->gameObject().AddComponent<engine::Toggle>();
    t->SetIsOn(false);
    t->SetGroup(group);
    t->onValueChanged.Add(
        [&toggles, name](bool on) { toggles.push_back(name + (on ? "+" : "-")); });
    return t;
  };
  Ref<engine::Toggle> a = makeToggle("A", 0);
  Ref<engine::Toggle> b = makeToggle("B", 100);
  loop.Frame();
  ui.Tap("Canvas/A");
  ui.Tap("Canvas/B");
  ui.Tap("Canvas/B");  // the last one on stays on
  // Tapping B turns A off before B on, hence "A-" ahead of "B+". The third tap would leave the
  // group with nothing on, so it has no effect and raises no event.
  EXPECT_EQ(toggles, (std::vector<std::string>{"A+", "A-", "B+"}));
  EXPECT_TRUE(b->isOn());
  EXPECT_FALSE(a->isOn());
}

TEST_F(UiKit, InputFieldValidatesLimitsAndEndsItsEdit) {
  Ref<RectTransform> rt = MakeRect("Name", canvas, {0, 0, 300, 40});
  rt->gameObject().AddComponent<engine::Image>();
  Ref<engine::InputField> field = rt->gameObject().AddComponent<engine::InputField>();
  Ref<engine::Text> text =
      MakeRect("Text", rt, {0, 0, 300, 40})->gameObject().AddComponent<engine::Text>();
  text->SetRaycastTarget(false);
  field->SetTextComponent(text);
  field->SetCharacterLimit(5);
  // Returning 0 drops the character, so "!" takes up no room in the field.
  field->onValidateInput = [](const std::string&, int, char32_t c) -> char32_t {
    return c == U'!' ? 0 : c;
  };
  std::vector<std::string> ended;
  field->onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  // a, b and the accented letter count one unit each and the emoji two, which fills the limit of
  // 5; x, y and z no longer fit.
  ui.Type("Canvas/Name", "a!b\xC3\xA9\xF0\x9F\x98\x80xyz");  // the emoji takes two units
  EXPECT_EQ(field->text(), "ab\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(ui.Text("Canvas/Name"), field->text());
  EXPECT_TRUE(field->isFocused());
  // The backspace removes the emoji whole, both units of it, and the newline ends the edit, which
  // raises onEndEdit with the final text.
  ui.TypeKeys("\b\n");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"ab\xC3\xA9"}));
  ui.TypeKeys("zz");  // not focused: nothing
  EXPECT_EQ(field->text(), "ab\xC3\xA9");
  field->SetText("toolongtext");
  EXPECT_EQ(field->text(), "toolo");
}

TEST_F(UiKit, LayoutGroupsPlaceActiveChildrenAndFittersTakeThePreferredSize) {
  Ref<RectTransform> row = MakeRect("Row", canvas, {0, 0, 100, 50});
  Ref<engine::HorizontalLayoutGroup> g =
      row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  g->padding = {5, 5, 2, 2};
  g->spacing = 10;
  g->childForceExpandWidth = false;
  g->childForceExpandHeight = false;
  Ref<engine::ContentSizeFitter> fit = row->gameObject().AddComponent<engine::ContentSizeFitter>();
  fit->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  auto child = [&](const std::string& name, float w, float h) {
    Ref<RectTransform> c = RectTransform::Create(name, row);
    Ref<engine::LayoutElement> e = c->gameObject().AddComponent<engine::LayoutElement>();
    e->preferredWidth = w;
    e->preferredHeight = h;
    return c;
  };
  Ref<RectTransform> a = child("A", 30, 20);
  Ref<RectTransform> hidden = child("Hidden", 500, 500);
  // An inactive child gets neither room nor spacing. If it counted, the row would grow by 500 and
  // another gap of 10.
  hidden->gameObject().SetActive(false);
  Ref<RectTransform> label = RectTransform::Create("Label", row);
  Ref<engine::Text> t = label->gameObject().AddComponent<engine::Text>();
  t->SetFontSize(20);
  t->SetText("<b>abcd</b>");  // four characters of 10 pixels
  loop.Frame();
  EXPECT_EQ(row->rect().size(), Vector2(5 + 30 + 10 + 40 + 5, 2 + 20 + 2));
  auto ac = a->GetWorldCorners();
  // Heights run from the bottom, so the 24 high row less 2 of top padding gives 22. The label
  // starts at 5 + 30 + 10 = 45.
  EXPECT_EQ(ac[1], Vector3(5, 22, 0));  // upper left of A, below the top padding
  auto lc = label->GetWorldCorners();
  EXPECT_EQ(lc[1], Vector3(45, 22, 0));
  EXPECT_EQ(label->rect().size(), Vector2(40, 20));
  EXPECT_EQ(t->text(), "<b>abcd</b>");
}

TEST_F(UiKit, DriverReadsShownAlphaAndFill) {
  Ref<RectTransform> panel = MakeRect("Panel", canvas, {0, 0, 100, 100});
  Ref<CanvasGroup> g = panel->gameObject().AddComponent<CanvasGroup>();
  g->SetAlpha(0.5f);
  Ref<engine::Image> bar =
      MakeRect("Bar", panel, {0, 0, 10, 10})->gameObject().AddComponent<engine::Image>();
  bar->SetFillAmount(1.5f);
  loop.Frame();
  engine::testing::UiDriver ui([&] { loop.Frame(); });
  EXPECT_EQ(ui.Fill("Canvas/Panel/Bar"), 1.0f);
  EXPECT_FLOAT_EQ(ui.EffectiveAlpha("Canvas/Panel/Bar"), 0.5f);
  EXPECT_TRUE(ui.IsShown("Canvas/Panel/Bar"));
  // The change is visible without another frame: zero alpha on the parent's group hides the bar
  // although its object is still active.
  g->SetAlpha(0);
  EXPECT_FALSE(ui.IsShown("Canvas/Panel/Bar"));
  // A missing path reads as not shown, whereas Find throws for it.
  EXPECT_FALSE(ui.IsShown("Canvas/Nothing"));
  EXPECT_THROW(ui.Find("Canvas/Nothing"), base::KeyNotFound);
}

}  // namespace
