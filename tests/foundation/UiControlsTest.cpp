/*
 * Exercises on-screen controls through simulated touches, hand-stepped frames and a headless
 * device, and checks the state, events and logs that result. The base fixture sets up a canvas
 * with a raycaster and an event system; derived fixtures add what tabs, camera drags, size fitting
 * and the blurred background need. Components that act on activation are built below an inactive
 * object, given their fields and then switched on. Some state is global, such as the installed
 * device, the game links and the camera delta, so the tests that change it also put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Controls.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "engine/testing/UiDriver.h"
#include "foundation/BlurBackground.h"
#include "foundation/ButtonsGrid.h"
#include "foundation/ContentSizeFilterEx.h"
#include "foundation/DragRotator.h"
#include "foundation/DragTrash2DPI.h"
#include "foundation/GameLinks.h"
#include "foundation/OpenUrlBtn.h"
#include "foundation/Tabs.h"
#include "foundation/TouchCameraController.h"
#include "protocol/NetKey.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Animator;
using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using Utils::UiControls::ButtonsGrid;
using Utils::UiControls::Tabs;

class UiControlsTest : public ::testing::Test {
 protected:
  // The driver gets a callback that runs one frame, so its taps and drags advance the same loop as
  // the tests do.
  UiControlsTest() : ui([this] { loop.Frame(); }) {
    canvas = RectTransform::Create("Canvas");
    canvas->gameObject().AddComponent<engine::Canvas>();
    canvas->gameObject().AddComponent<engine::GraphicRaycaster>();
    // Has to exist before a test body runs: touches pass through it, and the drag-threshold test
    // uses EventSystem::current() directly.
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }

  // Both anchors sit at one point, which makes `size` the element's full size and not an addition
  // to the parent's. `centre` is a world position, so it does not depend on the parent.
  Ref<RectTransform> Element(const std::string& name, engine::Transform* parent, Vector2 centre,
                             Vector2 size = Vector2(80, 40)) {
    Ref<RectTransform> rt = RectTransform::Create(name, parent);
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(0, 0));
    rt->SetSizeDelta(size);
    rt->transform().SetPosition(Vector3(centre));
    return rt;
  }

  Ref<Button> MakeButton(const std::string& name, engine::Transform* parent, Vector2 centre) {
    Ref<RectTransform> rt = Element(name, parent, centre);
    Ref<engine::Image> image = rt->gameObject().AddComponent<engine::Image>();
    Ref<Button> button = rt->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    // Without a transition the button leaves its image's colour alone; the grid test compares that
    // colour.
    button->SetTransition(engine::SelectableTransition::None);
    return button;
  }

  // The loop comes first because the driver's callback uses it and the constructor body creates
  // objects in it.
  engine::testing::ManualLoop loop;
  engine::testing::InputScope input;
  Ref<RectTransform> canvas;
  engine::testing::UiDriver ui;
};

// ---- Tabs ---------------------------------------------------------------------------------------

class TabsTest : public UiControlsTest {
 protected:
  // Three tabs "a", "b", "c" below an inactive holder; page "c" has no animators.
  Ref<Tabs> MakeTabs(int first, bool showAnimationIfEnable) {
    holder = Element("Tabs", &canvas->transform(), Vector2(400, 300), Vector2(800, 600));
    holder->gameObject().SetActive(false);
    Ref<Tabs> tabs = holder->gameObject().AddComponent<Tabs>();
    tabs->m_activePage = first;
    tabs->m_showAnimationIfEnable = showAnimationIfEnable;
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      Tabs::Page page;
      page.m_name = names[i];
      page.m_button = MakeButton(std::string("Tab ") + names[i], &holder->transform(),
                                 Vector2(100.0f + 100.0f * static_cast<float>(i), 550));
      // The Ref returned by Element is a temporary. The element stays because it hangs in the
      // hierarchy, not because of that Ref.
      page.m_selector =
          &Element("Selector", &page.m_button->transform(), Vector2(0, 0), Vector2(1, 1))
               ->transform();
      page.m_page = &Element(std::string("Page ") + names[i], &holder->transform(),
                             Vector2(400, 200), Vector2(10, 10))
                         ->transform();
      page.m_selector->gameObject().SetActive(false);  // hidden until its page opens
      if (i < 2) {
        page.m_button->gameObject().AddComponent<Animator>();
        page.m_page->gameObject().AddComponent<Animator>();
      }
      tabs->m_pages.push_back(page);
    }
    // Added before activation so that the opening of the first page is recorded too.
    tabs->onActivatePage.Add([this](Tabs::Page& p) { raised.push_back(p.m_name); });
    return tabs;
  }

  // Which pages show their selector and have "Active" on their animators, as "a", "b", "c".
  static std::string Open(const Tabs& tabs) {
    std::string out;
    for (const Tabs::Page& p : tabs.m_pages) {
      if (p.m_selector->gameObject().activeSelf()) out += p.m_name;
    }
    return out;
  }
  // Returns the names of the pages whose animators are active, and checks on the way that button
  // and page agree. It reads the button's animator wherever the page has one, so the two must be
  // present together.
  static std::string Animated(const Tabs& tabs) {
    std::string out;
    for (const Tabs::Page& p : tabs.m_pages) {
      if (!p.m_pageAnimation) continue;
      const bool button = p.m_buttonAnimation->GetBool("Active");
      const bool page = p.m_pageAnimation->GetBool("Active");
      // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
      EXPECT_EQ(button, page) << p.m_name;
      if (page) out += p.m_name;
    }
    return out;
  }

  Ref<RectTransform> holder;
  // Names of the pages opened, in order, repeats included.
  std::vector<std::string> raised;
};

TEST_F(TabsTest, FirstPageOpensAndButtonsOpenTheirPages) {
  Ref<Tabs> tabs = MakeTabs(1, true);
  holder->gameObject().SetActive(true);
  EXPECT_EQ(Open(*tabs), "b");
  EXPECT_EQ(Animated(*tabs), "b");
  EXPECT_EQ(tabs->CurrentPage()->m_name, "b");
  EXPECT_EQ(raised, std::vector<std::string>{"b"});

  EXPECT_TRUE(ui.Tap("Canvas/Tabs/Tab a"));
  EXPECT_EQ(Open(*tabs), "a");
  EXPECT_EQ(Animated(*tabs), "a");
  ui.Tap("Canvas/Tabs/Tab a");  // already open: nothing, nothing raised
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((raised), (std::vector<std::string>{"b", "a"}));

  // Leaving \"a\" must still clear its \"Active\" flag though the new page has no animator to set,
  // so the list of active ones is empty.
  ui.Tap("Canvas/Tabs/Tab c");  // a page without animators
  EXPECT_EQ(Open(*tabs), "c");
  EXPECT_EQ(Animated(*tabs), "");
  // An unknown name closes nothing and raises nothing: \"c\" stays open and the final list has no
  // entry for it.
  tabs->OpenPage("nobody");
  EXPECT_EQ(tabs->CurrentPage()->m_name, "c");
  EXPECT_EQ(tabs->GetPage("nobody"), nullptr);
  tabs->OpenPage("b");
  EXPECT_EQ(Open(*tabs), "b");
  EXPECT_EQ((raised), (std::vector<std::string>{"b", "a", "c", "b"}));
}

TEST_F(TabsTest, ReEnableReplaysTheOpenPageOrJumpsToShowAndHide) {
  for (bool replay : {true, false}) {
    SCOPED_TRACE(replay ? "close and reopen" : "jump to Show and Hide");
    // Both passes share the fixture's list.
    raised.clear();
    Ref<Tabs> tabs = MakeTabs(0, replay);
    holder->gameObject().SetActive(true);
    tabs->OpenPage("b");
    loop.Frame();
    // Off and on again with no frame between: what follows is the work of the enabling alone.
    holder->gameObject().SetActive(false);
    holder->gameObject().SetActive(true);
    EXPECT_EQ(Open(*tabs), "b");
    EXPECT_EQ(Animated(*tabs), "b");
    // Replaying closes and reopens \"b\", which raises its event a second time. Jumping puts the
    // animators straight into their states and raises nothing.
    if (replay) {
      EXPECT_EQ(raised, (std::vector<std::string>{"a", "b", "b"}));
    } else {
      EXPECT_EQ(raised, (std::vector<std::string>{"a", "b"}));
      // The state names are read a frame later, once the animators have been updated.
      loop.Frame();
      EXPECT_EQ(tabs->m_pages[1].m_pageAnimation->GetCurrentStateName(), "Show");
      EXPECT_EQ(tabs->m_pages[0].m_pageAnimation->GetCurrentStateName(), "Hide");
    }
    GameObject::Destroy(holder->gameObject());
    loop.Frame();
  }
}

TEST_F(TabsTest, AFirstPageOutsideThePagesIsALoggedFailure) {
  engine::testing::LogCapture log;
  // With three pages the valid indexes are 0 to 2, so 3 is the first one outside.
  Ref<Tabs> tabs = MakeTabs(3, true);
  // The failure does not come out of SetActive: it is found in the log, and no page is left open.
  holder->gameObject().SetActive(true);
  EXPECT_TRUE(log.Contains("Tabs: page 3 of 3"));
  EXPECT_EQ(tabs->CurrentPage(), nullptr);
}

// ---- ButtonsGrid --------------------------------------------------------------------------------

TEST_F(UiControlsTest, GridColoursTheClickedButtonAndStartsWithTheFirst) {
  const Color on(1, 0, 0, 1), off(0, 0, 1, 1);
  Ref<RectTransform> holder = Element("Grid", &canvas->transform(), Vector2(400, 300));
  holder->gameObject().SetActive(false);
  Ref<ButtonsGrid> grid = holder->gameObject().AddComponent<ButtonsGrid>();
  grid->m_active = on;
  grid->m_noActive = off;
  for (int i = 0; i < 3; ++i) {
    grid->m_buttons.push_back(MakeButton("B" + std::to_string(i), &holder->transform(),
                                         Vector2(100.0f + 100.0f * static_cast<float>(i), 100)));
  }
  int firstClicks = 0;
  // Shows that activation clicks the first button for real, running its other listeners, and does
  // not merely colour it.
  grid->m_buttons[0]->onClick.Add([&] { ++firstClicks; });
  // Draws the row as text, a star for a button in the active colour, so one comparison covers the
  // whole grid.
  const auto colours = [&] {
    std::string out;
    for (const auto& b : grid->m_buttons) out += b->targetGraphic()->color() == on ? "*" : ".";
    return out;
  };
  holder->gameObject().SetActive(true);
  EXPECT_EQ(grid->ActiveButtonId(), 0);
  EXPECT_EQ(colours(), "*..");
  EXPECT_EQ(firstClicks, 1);  // the first button's other listeners ran too

  EXPECT_TRUE(ui.Tap("Canvas/Grid/B2"));
  EXPECT_EQ(grid->ActiveButtonId(), 2);
  EXPECT_EQ(colours(), "..*");

  int extra = 0;
  // The token names the listener for removal, together with the same button index. After that a
  // tap on the button still colours it but no longer counts here.
  auto token = grid->AddListner(1, [&] { ++extra; });
  ui.Tap("Canvas/Grid/B1");
  grid->RemoveListner(1, token);
  ui.Tap("Canvas/Grid/B1");
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(colours(), ".*.");
  // Valid ids are 0 to 2; one past the end and one below zero both throw.
  EXPECT_THROW(grid->AddListner(3, [] {}), base::IndexOutOfRange);
  EXPECT_THROW(grid->OnButtonClick(-1), base::IndexOutOfRange);
}

// ---- Drag threshold and camera drag ------------------------------------------------------------

TEST_F(UiControlsTest, DragThresholdScalesWithDensityAndIsNeverLowered) {
  struct Case {
    float dpi;
    int threshold;
    int expected;
  };
  // The threshold grows by dpi / 160 and the result is a whole number: 10 at 480 gives 30, and 10
  // at 241 gives 15.06, so 15. Below 160 the product would be smaller, 7.5 for 10 at 120, and the
  // old value stays. Zero stays zero.
  const Case cases[] = {{160, 10, 10}, {480, 10, 30}, {241, 10, 15},
                        {120, 10, 10}, {80, 5, 5},    {320, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi) + ", threshold " + std::to_string(c.threshold));
    engine::DeviceProfile profile;
    profile.dpi = c.dpi;
    // Installed before the component is added, since adding it to an active object applies the
    // density at once.
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
    // Set anew for each case: the event system is shared, and the case before may have raised its
    // threshold.
    engine::EventSystem::current()->SetPixelDragThreshold(c.threshold);
    Ref<GameObject> go = GameObject::Create("Dpi");
    go->AddComponent<Utils::DragTrash2DPI>();
    EXPECT_EQ(engine::EventSystem::current()->pixelDragThreshold(), c.expected);
    GameObject::Destroy(*go);
    loop.Frame();
  }
  engine::Application::InstallDevice(nullptr);
}

class CameraDragTest : public UiControlsTest {
 protected:
  CameraDragTest() {
    // The controller's delta and subscribers are static, so a test starts by clearing what may be
    // left over.
    Utils::TouchCameraController::Reset();
    Ref<RectTransform> surface =
        Element("Surface", &canvas->transform(), Vector2(400, 300), Vector2(800, 600));
    surface->gameObject().AddComponent<engine::Image>();
    surface->gameObject().AddComponent<Utils::TouchCameraController>();
  }
  // Subscribers capture the test body's locals by reference; dropping them here keeps a later test
  // from calling into dead variables.
  ~CameraDragTest() override { Utils::TouchCameraController::Reset(); }
};

TEST_F(CameraDragTest, EachDragStepAddsScaledPixelsAndTheEndZeroes) {
  using Utils::TouchCameraController;
  std::vector<Vector2> seen;
  TouchCameraController::onDeltaChange.Add([&] { seen.push_back(TouchCameraController::Delta()); });
  auto& in = input.input();
  in.TouchDown(0, Vector2(100, 100));
  loop.Frame();
  // A touch that has not moved is not a drag yet and raises nothing.
  EXPECT_TRUE(seen.empty());
  // The expected sum is built up step by step in the component's own order, so both round alike.
  // The three steps come to 45 and 50 pixels, about 0.72 and 0.8.
  float x = 0.0f, y = 0.0f;
  const Vector2 steps[] = {{30, 0}, {20, 10}, {-5, 40}};
  Vector2 at(100, 100);
  for (const Vector2& step : steps) {
    at = at + step;
    in.TouchMove(0, at);
    loop.Frame();
    // The first step counts in full: its 30 pixels give 0.48, with nothing taken off for the drag
    // threshold.
    x = x + step.x * 0.016f;
    y = y + step.y * 0.016f;
    EXPECT_EQ(TouchCameraController::Delta(), Vector2(x, y));
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back(), Vector2(x, y));
  // The camera consumes the delta; the next step starts from zero.
  TouchCameraController::SetDelta(Vector2());
  at = at + Vector2(10, 0);
  in.TouchMove(0, at);
  loop.Frame();
  EXPECT_EQ(TouchCameraController::Delta(), Vector2(10 * 0.016f, 0));
  in.TouchUp(0);
  loop.Frame();
  EXPECT_EQ(TouchCameraController::Delta(), Vector2());
  // Three steps, the step after the delta was consumed and the end of the drag make five calls;
  // SetDelta adds none.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), Vector2());
}

TEST_F(CameraDragTest, SubscribersCanLeaveAndADestroyedOneIsNeverCalled) {
  using Utils::TouchCameraController;
  int kept = 0, removed = 0, gone = 0;
  TouchCameraController::onDeltaChange.Add([&] { ++kept; });
  auto token = TouchCameraController::onDeltaChange.Add([&] { ++removed; });
  auto owner = std::make_shared<int>(0);
  // This overload ties the handler to an owner: once the shared pointer is released below, the
  // handler is passed over although it was not removed.
  TouchCameraController::onDeltaChange.Add(owner, [&] { ++gone; });
  TouchCameraController::onDeltaChange.Remove(token);
  owner.reset();
  ui.Drag("Canvas/Surface", Vector2(100, 0), 4);
  // A lower bound, because the number of calls depends on how the driver splits the drag; one step
  // and the end make two.
  EXPECT_GE(kept, 2);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(gone, 0);
  // Reset drops every subscriber.
  TouchCameraController::Reset();
  const int before = kept;
  // A non-zero value, so the zero checked below shows that the second drag did reach the
  // controller and end.
  TouchCameraController::SetDelta(Vector2(1, 1));
  ui.Drag("Canvas/Surface", Vector2(100, 0), 4);
  EXPECT_EQ(TouchCameraController::Delta(), Vector2());  // the drag ended
  EXPECT_EQ(kept, before);
}

// ---- DragRotator -------------------------------------------------------------------------------

TEST_F(UiControlsTest, DragTurnsThePreviewByItsShareOfTheScreenWidth) {
  Ref<GameObject> cam = GameObject::Create("Camera");
  cam->AddComponent<engine::Camera>();
  cam->SetTag("MainCamera");
  Ref<GameObject> preview = GameObject::Create("Preview");
  preview->transform().SetRotation(engine::Quaternion::Euler(0, 30, 0));
  Ref<RectTransform> surface =
      Element("Turn", &canvas->transform(), Vector2(960, 540), Vector2(1920, 1080));
  surface->gameObject().AddComponent<engine::Image>();
  Ref<Utils::DragRotator> rotator = surface->gameObject().AddComponent<Utils::DragRotator>();
  rotator->m_rotateTarget = &preview->transform();
  // Taken from the screen, so the expected angles hold for whatever width the device reports.
  const float width = static_cast<float>(engine::Screen::width());
  auto& in = input.input();
  // The finger ids are 4 and 6 so that a rotator assuming finger 0 would fail; it has to remember
  // the one that started the drag.
  in.TouchDown(4, Vector2(960, 500));
  loop.Frame();
  EXPECT_TRUE(rotator->isDragging());
  // A second finger neither restarts nor ends the drag.
  in.TouchDown(6, Vector2(100, 100));
  in.TouchMove(4, Vector2(960 + 0.1f * width, 520));
  loop.Frame();
  EXPECT_EQ(preview->transform().rotation(), engine::Quaternion::Euler(0, 30 - 40, 0));
  // The other finger lifts in the same frame as the dragging one moves: the drag must go on and
  // still follow finger 4.
  in.TouchUp(6);
  in.TouchMove(4, Vector2(960 - 0.25f * width, 520));
  loop.Frame();
  EXPECT_TRUE(rotator->isDragging());
  EXPECT_EQ(preview->transform().rotation(), engine::Quaternion::Euler(0, 30 + 100, 0));
  in.TouchUp(4);
  loop.Frame();
  EXPECT_FALSE(rotator->isDragging());
  // Letting go keeps the last angle; the preview does not swing back.
  EXPECT_EQ(preview->transform().rotation(), engine::Quaternion::Euler(0, 130, 0));
}

// ---- ContentSizeFilterEx -----------------------------------------------------------------------

struct ChildLayout {
  Vector2 anchorMin, anchorMax, pivot, position, size;
  bool active = true;
  bool excluded = false;
};

class SizeFitterTest : public UiControlsTest {
 protected:
  // A 200 x 100 panel at the canvas's lower left, inactive until the test has set it up.
  Ref<Utils::UiControls::ContentSizeFilterEx> MakePanel(const std::vector<ChildLayout>& children) {
    panel = RectTransform::Create("Panel", canvas);
    panel->SetAnchorMin(Vector2(0, 0));
    panel->SetAnchorMax(Vector2(0, 0));
    // Different in x and y and larger than most measured extents, so an axis that the fitter
    // leaves alone is easy to recognise.
    panel->SetSizeDelta(Vector2(200, 100));
    panel->gameObject().SetActive(false);
    auto fitter = panel->gameObject().AddComponent<Utils::UiControls::ContentSizeFilterEx>();
    for (const ChildLayout& c : children) {
      Ref<RectTransform> rt = AddChild(c);
      // Filled in before activation, because the first resize happens then.
      if (c.excluded) fitter->m_exclude.push_back(&rt->transform());
    }
    return fitter;
  }
  // Also used on a live panel, to check that a new child is measured without waiting for the
  // timer.
  Ref<RectTransform> AddChild(const ChildLayout& c) {
    Ref<RectTransform> rt = RectTransform::Create("Child", panel);
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.size);
    rt->SetAnchoredPosition(c.position);
    rt->gameObject().SetActive(c.active);
    return rt;
  }
  Vector2 Size() const { return panel->rect().size(); }

  Ref<RectTransform> panel;
};

// Right extent |anchorMax.x * x| + (1 - pivot.x) * width; bottom |anchorMax.y * y| + pivot.y * h.
const ChildLayout kCorner{{1, 1}, {1, 1}, {0.5f, 0.5f}, {-30, -20}, {40, 60}};  // 50, 50
// Its anchor of 0 cancels the position of 100: 0 * 100 + (1 - 0) * 40 = 40 to the right, and 0 *
// 100 + 0 * 70 = 0 downwards.
const ChildLayout kLowerLeft{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {40, 70}};     // 40, 0
// Right: 0.5 * 10 + (1 - 0) * 20 = 25. Down: 1 * 5 + 1 * 10 = 15, with the sign of the offset
// dropped.
const ChildLayout kTop{{0.5f, 1}, {0.5f, 1}, {0, 1}, {10, -5}, {20, 10}};       // 25, 15
// Its two anchors differ, so its size depends on the panel's and it is not measured. At 500 a side
// it would outweigh the others if it were.
const ChildLayout kStretched{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {500, 500}};

TEST_F(SizeFitterTest, MeasuresQualifyingChildrenAddsTheMarginAndKeepsTheMinimum) {
  ChildLayout inactive = kCorner, excluded = kCorner;
  // Large enough that counting either one would change the result.
  inactive.size = excluded.size = Vector2(900, 900);
  inactive.active = false;
  excluded.excluded = true;
  struct Case {
    const char* what;
    std::vector<ChildLayout> children;
    // Whether the fitter controls the width and the height.
    bool x, y;
    Vector2 add, min, expected;
  };
  // The steps are extent, margin, minimum. A panel with no child to measure has extent 0, so
  // margin (10, 5) and minimum (12, 3) give (12, 5). An axis that is not controlled skips extent
  // and margin but not the minimum: a width of 200 is raised to 300.
  const Case cases[] = {
      {"one corner child", {kCorner}, true, true, {0, 0}, {0, 0}, {50, 50}},
      {"largest extents of several",
       {kCorner, kLowerLeft, kTop},
       true,
       true,
       {0, 0},
       {0, 0},
       {50, 50}},
      {"lower-left anchor counts only the size past the pivot",
       {kLowerLeft, kTop},
       true,
       true,
       {0, 0},
       {0, 0},
       {40, 15}},
      {"margin added", {kTop}, true, true, {6, 4}, {0, 0}, {31, 19}},
      {"stretched, inactive and excluded children are left out",
       {kStretched, inactive, excluded, kTop},
       true,
       true,
       {0, 0},
       {0, 0},
       {25, 15}},
      {"no qualifying child: the margin, raised to the minimum",
       {kStretched},
       true,
       true,
       {10, 5},
       {12, 3},
       {12, 5}},
      {"an axis not controlled keeps its size", {kCorner}, true, false, {0, 0}, {0, 0}, {50, 100}},
      {"the minimum holds on an axis not controlled",
       {kCorner},
       false,
       true,
       {0, 0},
       {300, 0},
       {300, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto fitter = MakePanel(c.children);
    fitter->m_controllX = c.x;
    fitter->m_controllY = c.y;
    fitter->m_addSize = c.add;
    fitter->m_minSize = c.min;
    panel->gameObject().SetActive(true);
    // Checked without running a frame: activation resizes the panel at once.
    EXPECT_EQ(Size(), c.expected);
    GameObject::Destroy(panel->gameObject());
    loop.Frame();
  }
}

TEST_F(SizeFitterTest, ResizesAtChildChangesAndEverySecondWhileEnabled) {
  auto fitter = MakePanel({kTop});
  fitter->m_controllX = fitter->m_controllY = true;
  panel->gameObject().SetActive(true);
  EXPECT_EQ(Size(), Vector2(25, 15));
  Ref<RectTransform> corner = AddChild(kCorner);  // a child added: at once
  EXPECT_EQ(Size(), Vector2(50, 50));
  corner->transform().SetParent(&canvas->transform());  // moved away: at once
  EXPECT_EQ(Size(), Vector2(25, 15));
  // Brought back only to be destroyed below, so that removal by destruction is tested as well as
  // removal by moving.
  corner->transform().SetParent(&panel->transform());
  GameObject::Destroy(corner->gameObject());  // destroyed: at the end of the frame
  loop.Frame(0.1f);
  EXPECT_EQ(Size(), Vector2(25, 15));

  // A child that only changes size is measured one second after the last timed resize.
  Ref<RectTransform> top =
      panel->transform().GetChild(0).gameObject().GetComponent<RectTransform>();
  // 0.5 * 10 + 40 = 45. Changing a size neither adds nor removes a child, so the timer has to pick
  // it up.
  top->SetSizeDelta(Vector2(40, 10));  // right extent 45
  // With the frame above this makes 0.6 s since activation, short of the one-second timer; the
  // next six frames bring it to 1.2 s.
  loop.RunFrames(5, 0.1f);
  EXPECT_EQ(Size().x, 25.0f);
  loop.RunFrames(6, 0.1f);
  EXPECT_EQ(Size().x, 45.0f);
  // The new extent would be 65. After 2.5 s the width is still 45, so disabling has stopped the
  // timer.
  fitter->SetEnabled(false);
  top->SetSizeDelta(Vector2(60, 10));
  loop.RunFrames(25, 0.1f);
  EXPECT_EQ(Size().x, 45.0f);
}

TEST_F(SizeFitterTest, TheParentFitterIsTurnedOffAndToggledAfterEachResize) {
  Ref<RectTransform> outer = RectTransform::Create("Outer", canvas);
  Ref<engine::ContentSizeFitter> outerFitter =
      outer->gameObject().AddComponent<engine::ContentSizeFitter>();
  auto fitter = MakePanel({kTop});
  // Moved below the outer element while still inactive, so the fitter finds its parent's fitter at
  // activation.
  panel->transform().SetParent(&outer->transform(), false);
  fitter->m_controllX = true;
  panel->gameObject().SetActive(true);
  EXPECT_EQ(fitter->m_parentFitter.get(), outerFitter.get());
  EXPECT_TRUE(outerFitter->enabled());  // turned off, then on again by the first resize
  // Switched off by hand, so that finding it on again can be the work of Resize alone.
  outerFitter->SetEnabled(false);
  fitter->Resize();
  EXPECT_TRUE(outerFitter->enabled());
}

// ---- Link buttons ------------------------------------------------------------------------------

TEST_F(UiControlsTest, LinkButtonsOpenTheirLinks) {
  engine::testing::LogCapture log;
  auto device = std::make_shared<engine::HeadlessDevice>();
  engine::Application::InstallDevice(device);
  GameLinks::Set({"https://store.example/ferrowind", "https://store.example/maker", "Share"});
  struct Case {
    std::string url;
    std::vector<std::string> opened;
  };
  // \"rate\" and \"ovy\" stand for the first and second configured link, and \"everyplay\" opens
  // nothing. Other text is opened as it is, and the match is case-sensitive: \"Rate\" is not the
  // keyword and goes to the device unchanged.
  const Case cases[] = {
      {"rate", {"https://store.example/ferrowind"}},
      {"ovy", {"https://store.example/maker"}},
      {"everyplay", {}},
      {"https://ferrowind.example/news", {"https://ferrowind.example/news"}},
      {"Rate", {"Rate"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The device keeps its list across the cases; the count marks where this case's entries begin.
    const size_t before = device->OpenedUrls().size();
    // Built before the n++ in the next statement, so name and position use the same number.
    // Buttons 80 wide stand 100 apart and do not cover each other.
    const std::string name = "Link " + std::to_string(n);
    Ref<Button> button = MakeButton(name, &canvas->transform(), Vector2(50.0f + 100.0f * n++, 50));
    Ref<Utils::OpenUrlBtn> link = button->gameObject().AddComponent<Utils::OpenUrlBtn>();
    // Set after the component was added: the address is read when the button is clicked.
    link->url = c.url;
    EXPECT_EQ(device->OpenedUrls().size(), before);
    ASSERT_TRUE(ui.Tap("Canvas/" + name));
    const std::vector<std::string> opened(device->OpenedUrls().begin() + static_cast<long>(before),
                                          device->OpenedUrls().end());
    EXPECT_EQ(opened, c.opened);
  }
  GameLinks::Set({});
  engine::Application::InstallDevice(nullptr);
}

TEST_F(UiControlsTest, ALinkButtonWithoutItsLinkSetOpensNothingAndSaysSo) {
  auto device = std::make_shared<engine::HeadlessDevice>();
  engine::Application::InstallDevice(device);
  // The links are static, so they are cleared here and not assumed to be unset.
  GameLinks::Set({});
  engine::testing::LogCapture log;
  Ref<Button> button = MakeButton("Rate", &canvas->transform(), Vector2(50, 50));
  button->gameObject().AddComponent<Utils::OpenUrlBtn>()->url = "rate";
  ASSERT_TRUE(ui.Tap("Canvas/Rate"));
  EXPECT_TRUE(device->OpenedUrls().empty());
  // The tap still works as a click; what it leaves is a single warning in place of an opened page.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
  engine::Application::InstallDevice(nullptr);
}

TEST(GameLinks, TheShippedLinksLoadAndBadFilesAreRefused) {
  // The links file lies in the same directory as the network settings.
  const auto shipped = MMO::Network::DefaultNetworkSettingsPath().parent_path() / "links.json";
  const GameLinks links = GameLinks::Load(shipped);
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with the prefix.
  EXPECT_EQ(links.StorePage.rfind("https://", 0), 0u);
  EXPECT_EQ(links.DeveloperPage.rfind("https://", 0), 0u);
  EXPECT_NE(links.StorePage, links.DeveloperPage);
  for (const char* tag : {"#Ferrowind", "#indiegames", "#mobilegames"})
    EXPECT_NE(links.ShareText.find(tag), std::string::npos) << tag;
  EXPECT_EQ(links.ShareMessage(), links.ShareText + "\n" + links.StorePage);

  support::TempDir dir;
  const auto file = dir / "links.json";
  // The directory is new and empty: a missing file is reported by the same exception type as a
  // malformed one.
  EXPECT_THROW(GameLinks::Load(file), base::FormatError);
  // In turn: JSON that breaks off, an array where an object is needed, an object with keys
  // missing, and one with a number where text belongs.
  for (const std::string& bad :
       {std::string("{"), std::string(R"(["a", "b"])"), std::string(R"({"StorePage": "a"})"),
        std::string(R"({"StorePage": "a", "DeveloperPage": 3})")}) {
    SCOPED_TRACE(bad);
    support::WriteFile(file, bad);
    EXPECT_THROW(GameLinks::Load(file), base::FormatError);
  }
}

// ---- Blurred background -------------------------------------------------------------------------

class BlurTest : public UiControlsTest {
 protected:
  BlurTest() {
    engine::DeviceProfile profile;
    profile.screenWidth = 42;  // a quarter is 10 x 6, by integer division
    profile.screenHeight = 27;
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
    // Registered first, so the blur can find its shader by name when it makes its material.
    engine::Shader::Register(Utils::BlurBackground::kShaderName);
    // One colour over the whole screen: averaging neighbouring pixels cannot change it, so the
    // test can predict a pixel of the blurred result.
    engine::RenderTexture::ScreenBuffer().Fill(engine::Rect(0, 0, 42, 27), Color(0, 0, 1, 1));
  }
  ~BlurTest() override { engine::Application::InstallDevice(nullptr); }

  // A dialog below an inactive holder: the raw image on the blur's object, the content group
  // below it.
  Ref<Utils::BlurBackground> MakeDialog(int iterations, float spread) {
    // Centred on the screen and as large as it, like a real full-screen background.
    dialog = Element("Dialog", &canvas->transform(), Vector2(21, 13), Vector2(42, 27));
    dialog->gameObject().SetActive(false);
    image = dialog->gameObject().AddComponent<engine::RawImage>();
    content = Element("Content", &dialog->transform(), Vector2(21, 13))
                  ->gameObject()
                  .AddComponent<engine::CanvasGroup>();
    Ref<Utils::BlurBackground> blur = dialog->gameObject().AddComponent<Utils::BlurBackground>();
    blur->m_childrens = content;
    // `iterations` is the number of cone passes, and `spread` is how much wider the taps of one
    // pass are than those of the pass before.
    blur->iterations = iterations;
    blur->blurSpread = spread;
    return blur;
  }

  Ref<RectTransform> dialog;
  Ref<engine::RawImage> image;
  Ref<engine::CanvasGroup> content;
};

TEST_F(BlurTest, TheScreenIsBlurredAtAQuarterOfItsSizeWithTheConeTaps) {
  Ref<Utils::BlurBackground> blur = MakeDialog(3, 0.2f);
  // The blit records are global; clearing them leaves just this test's passes.
  engine::Graphics::ClearRecords();
  dialog->gameObject().SetActive(true);
  // Activation hides the image and the content and does no blurring yet; the passes run in the
  // next frame.
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(content->alpha(), 0.0f);
  EXPECT_TRUE(engine::Graphics::blits().empty());
  loop.Frame();

  const auto& blits = engine::Graphics::blits();
  // One pass to shrink the screen, three cone passes and one copy into the final texture.
  ASSERT_EQ(blits.size(), 5u);
  auto taps = [](float o) {
    return std::vector<Vector2>{Vector2(-o, -o), Vector2(-o, o), Vector2(o, o), Vector2(o, -o)};
  };
  const float spread = 0.2f;
  // Tap distances for the four passes: 1.0 for the shrinking, then spread * i + 0.5, which is 0.5,
  // 0.7 and 0.9. They are written as sums because the check below uses exact float equality, and a
  // rounded literal could differ in the last bit.
  const std::vector<std::vector<Vector2>> offsets = {taps(1.0f), taps(spread * 0.0f + 0.5f),
                                                     taps(spread * 1.0f + 0.5f),
                                                     taps(spread * 2.0f + 0.5f)};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("pass " + std::to_string(i));
    // ASSERT, because the next line dereferences the material.
    ASSERT_TRUE(blits[i].material);
    EXPECT_EQ(blits[i].material->shaderName(), "Hidden/BlurEffectConeTap");
    EXPECT_EQ(blits[i].material, blits[0].material);
    ASSERT_EQ(blits[i].offsets.size(), 4u);
    for (size_t t = 0; t < 4; ++t) {
      EXPECT_TRUE(blits[i].offsets[t].x == offsets[i][t].x &&
                  blits[i].offsets[t].y == offsets[i][t].y)
          << "tap " << t;
    }
    EXPECT_EQ(blits[i].dest->width(), 10);
    EXPECT_EQ(blits[i].dest->height(), 6);
    if (i > 0) {
      // The passes form a chain, each reading what the one before wrote.
      EXPECT_EQ(blits[i].source, blits[i - 1].dest);
    }
  }
  // Each cone pass writes a fresh temporary; the last result is copied into the blurred texture.
  EXPECT_NE(blits[1].dest, blits[0].dest);
  EXPECT_EQ(blits[4].source, blits[3].dest);
  Ref<engine::RenderTexture> blurred = blur->BlurredTexture();
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blits[4].dest, blurred);
  // The temporaries have been handed back; the final texture is a separate one of full screen size
  // that stays for the dialog.
  EXPECT_EQ(engine::RenderTexture::temporaryInUseCount(), 0);
  EXPECT_EQ(blurred->width(), 42);
  EXPECT_EQ(blurred->height(), 27);
  EXPECT_EQ(blurred->depth(), 0);
  EXPECT_EQ(blurred->format(), engine::RenderTextureFormat::ARGB32);
  EXPECT_EQ(blurred->filterMode(), engine::FilterMode::Bilinear);
  EXPECT_EQ(blurred->GetPixel(20, 13), Color(0, 0, 1, 1));
  EXPECT_FALSE(blits[0].source) << "the screen copy is destroyed";

  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(image->texture(), Ref<engine::Texture>(blurred));
  EXPECT_EQ(content->alpha(), 1.0f);
}

TEST_F(BlurTest, EachEnableReleasesTheLastTextureAndTheMaterialIsMadeOnce) {
  Ref<Utils::BlurBackground> blur = MakeDialog(1, 0.5f);
  dialog->gameObject().SetActive(true);
  loop.Frame();
  // This Ref does not keep the texture alive: it turns false once the texture is destroyed, which
  // the checks below rely on.
  Ref<engine::RenderTexture> first = blur->BlurredTexture();
  ASSERT_TRUE(first);
  const Ref<engine::Material> material = Utils::BlurBackground::Material();

  dialog->gameObject().SetActive(false);
  EXPECT_TRUE(first) << "kept while the dialog is closed";
  engine::Graphics::ClearRecords();
  dialog->gameObject().SetActive(true);
  // The old texture goes at the enabling, before a new one exists, so the image is hidden and has
  // no texture until the frame has run.
  EXPECT_FALSE(first);
  EXPECT_FALSE(image->texture());
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(content->alpha(), 0.0f);
  loop.Frame();
  Ref<engine::RenderTexture> second = blur->BlurredTexture();
  ASSERT_TRUE(second);
  // One iteration: shrink, a single cone pass and the copy.
  ASSERT_EQ(engine::Graphics::blits().size(), 3u);
  EXPECT_EQ(engine::Graphics::blits()[0].material, material);
  EXPECT_EQ(Utils::BlurBackground::Material(), material);

  // Destroys just the component and leaves the dialog; its texture must go with it.
  engine::Object::Destroy(blur);
  loop.Frame();
  EXPECT_FALSE(second);
}

TEST_F(BlurTest, ADialogClosedBeforeItsFrameEndsStaysHiddenAndBlursNothing) {
  MakeDialog(3, 0.2f);
  engine::Graphics::ClearRecords();
  dialog->gameObject().SetActive(true);
  // Closed in the same frame as it was opened: the pending blur is dropped, so no pass runs and
  // nothing makes the content visible.
  dialog->gameObject().SetActive(false);
  loop.Frame();
  EXPECT_TRUE(engine::Graphics::blits().empty());
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(content->alpha(), 0.0f);
}

}  // namespace
