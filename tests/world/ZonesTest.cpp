// Lighting areas frame by frame (the fade's blend and schedule, two areas apart, a zero fade
// time, switching off mid-fade, no main camera), the blinking radar marker's schedule and the
// radar hide zone's calls on avatar views.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Camera.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Lighting.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/testing/ManualLoop.h"
#include "game/ItemView.h"
#include "world/EnamyRadar.h"
#include "world/LightingArea.h"

namespace worldtest {
namespace {

using engine::Color;
using engine::RenderSettings;
using engine::Vector3;

constexpr float kStep = 0.01f;

class ZonesTest : public ::testing::Test {
 protected:
  ZonesTest() {
    camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    LookAt(0.0f);
  }
  // The camera looks along +z from (x, 0, 0): the point 25 ahead is (x, 0, 25).
  void LookAt(float x) { camera->transform().SetPosition(Vector3(x, 0, 0)); }

  engine::Ref<LevelObjects::LightingArea> Area(float x, const Color& color, float changeTime) {
    auto object = engine::GameObject::Create("Area");
    object->SetActive(false);
    object->transform().SetPosition(Vector3(x, 3, 25));
    auto area = object->AddComponent<LevelObjects::LightingArea>();
    area->m_fRadius = 5.0f;
    area->m_color = color;
    area->m_fChangeTime = changeTime;
    object->SetActive(true);
    return area;
  }

  struct Change {
    float t;
    Color color;
  };
  // Runs `seconds` of frames and keeps every change of the ambient ground colour.
  std::vector<Change> Changes(float seconds) {
    std::vector<Change> changes;
    Color last = RenderSettings::ambientGroundColor;
    const float end = engine::Time::time() + seconds;
    while (engine::Time::time() < end) {
      loop.Frame(kStep);
      const Color now = RenderSettings::ambientGroundColor;
      if (!(now.r == last.r && now.g == last.g && now.b == last.b))
        changes.push_back({engine::Time::time(), now});
      last = now;
    }
    return changes;
  }

  engine::testing::ManualLoop loop;
  engine::Ref<engine::GameObject> camera;
};

TEST_F(ZonesTest, AFadeBlendsEveryTwentiethOfASecondUntilItPassesTheEnd) {
  const Color start = RenderSettings::ambientGroundColor;
  const Color red(1, 0, 0, 1);
  const float made = engine::Time::time();
  auto area = Area(0, red, 0.5f);
  const std::vector<Change> in = Changes(1.0f);
  EXPECT_TRUE(area->m_bActive);
  // One frame to the check, one more to the fade's start, then steps 0.05 s apart whose
  // progress grows by the elapsed time over (0.5 + 0.01) s.
  ASSERT_GE(in.size(), 10u);
  const float fadeStart = made + 2 * kStep;
  EXPECT_NEAR(in[0].t - fadeStart, 0.05f, kStep + 1e-4f);
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_GE(in[i].t - in[i - 1].t, 0.05f - 1e-4f);
    }
    const float t = std::min((in[i].t - fadeStart) / 0.51f, 1.0f);
    const Color expected = Color::Lerp(start, red, t);
    EXPECT_NEAR(in[i].color.r, expected.r, 0.03f);
    EXPECT_NEAR(in[i].color.g, expected.g, 0.03f);
  }
  // Monotonic, ending exactly on the colour with the step that passed the end.
  for (size_t i = 1; i < in.size(); ++i) EXPECT_GT(in[i].color.r, in[i - 1].color.r);
  EXPECT_EQ(in.back().color.r, 1.0f);
  EXPECT_EQ(in.back().color.g, 0.0f);
  EXPECT_GT(in.back().t - fadeStart, 0.51f);
  EXPECT_LT(in[in.size() - 2].t - fadeStart, 0.51f);

  // Looking away: the next check (within a second) fades back to the colour noted at switch-on.
  LookAt(50);
  const std::vector<Change> out = Changes(2.0f);
  EXPECT_FALSE(area->m_bActive);
  ASSERT_FALSE(out.empty());
  EXPECT_LE(out[0].t - engine::Time::time() + 2.0f, 1.0f + 0.05f + 2 * kStep);
  EXPECT_NEAR(RenderSettings::ambientGroundColor.r, start.r, 1e-6f);
  EXPECT_NEAR(RenderSettings::ambientGroundColor.g, start.g, 1e-6f);
  EXPECT_NEAR(RenderSettings::ambientGroundColor.b, start.b, 1e-6f);
}

TEST_F(ZonesTest, TwoAreasKeepTheirOwnStateAndStartColour) {
  const Color red(1, 0, 0, 1);
  const Color blue(0, 0, 1, 1);
  auto a = Area(0, red, 0.2f);
  loop.RunFor(1.0f, kStep);
  ASSERT_EQ(RenderSettings::ambientGroundColor.r, 1.0f);
  // Made while the first area tints the light: its start colour is red.
  auto b = Area(100, blue, 0.0f);
  EXPECT_EQ(b->m_startColor.r, 1.0f);
  loop.RunFor(1.5f, kStep);
  EXPECT_TRUE(a->m_bActive);
  EXPECT_FALSE(b->m_bActive);
  EXPECT_EQ(RenderSettings::ambientGroundColor.r, 1.0f);

  LookAt(50);
  loop.RunFor(1.5f, kStep);
  EXPECT_FALSE(a->m_bActive);
  const Color neutral = RenderSettings::ambientGroundColor;
  EXPECT_NE(neutral.r, 1.0f);

  // A zero fade time: the whole way in the first 0.05 s step.
  LookAt(100);
  const std::vector<Change> in = Changes(1.5f);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].color.b, 1.0f);
  EXPECT_EQ(in[0].color.r, 0.0f);
  EXPECT_FALSE(a->m_bActive);
  EXPECT_TRUE(b->m_bActive);

  // Leaving it fades back to its own start colour, red.
  LookAt(50);
  const std::vector<Change> out = Changes(1.5f);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].color.r, 1.0f);
  EXPECT_EQ(out[0].color.b, 0.0f);
}

TEST_F(ZonesTest, SwitchingOffStopsTheFadeWhereItIs) {
  auto area = Area(0, Color(1, 1, 1, 1), 2.0f);
  loop.RunFor(0.5f, kStep);
  area->gameObject().SetActive(false);
  const Color held = RenderSettings::ambientGroundColor;
  EXPECT_GT(held.r, 0.05f);
  EXPECT_LT(held.r, 0.5f);
  loop.RunFor(3.0f, kStep);
  EXPECT_EQ(RenderSettings::ambientGroundColor.r, held.r);
  // Disabling only the component stops it too.
  area->gameObject().SetActive(true);
  loop.RunFor(0.3f, kStep);
  area->SetEnabled(false);
  const Color again = RenderSettings::ambientGroundColor;
  loop.RunFor(3.0f, kStep);
  EXPECT_EQ(RenderSettings::ambientGroundColor.r, again.r);
}

TEST_F(ZonesTest, WithoutAMainCameraTheCheckWaitsForOne) {
  camera->SetTag("Untagged");
  auto area = Area(0, Color(1, 0, 0, 1), 0.0f);
  loop.RunFor(3.0f, kStep);
  EXPECT_FALSE(area->m_bActive);
  // The routine goes on: once there is a main camera again, the area applies.
  camera->SetTag("MainCamera");
  loop.RunFor(1.2f, kStep);
  EXPECT_TRUE(area->m_bActive);
  EXPECT_EQ(RenderSettings::ambientGroundColor.r, 1.0f);
}

TEST_F(ZonesTest, TheRadarMarkerShowsHalfASecondThenHidesFiveSeconds) {
  auto marker = engine::GameObject::Create("Marker");
  auto mesh = marker->AddComponent<engine::MeshRenderer>();
  marker->AddComponent<LevelObjects::EnamyRadarView>();
  loop.Frame(kStep);  // it starts
  const float start = engine::Time::time();
  struct Check {
    float at;
    bool shown;
  };
  // Each wait ends at the first frame at or after its time, so the edges may drift by a frame
  // per wait; the checks keep a tenth of a second from them.
  const Check checks[] = {{0.4f, true},  {0.6f, false},  {5.4f, false},  {5.6f, true},
                          {5.9f, true},  {6.1f, false},  {10.9f, false}, {11.1f, true},
                          {11.4f, true}, {11.6f, false}, {16.4f, false}, {16.6f, true}};
  for (const Check& c : checks) {
    while (engine::Time::time() < start + c.at) loop.Frame(kStep);
    EXPECT_EQ(mesh->enabled(), c.shown) << c.at;
  }
}

// An avatar view that notes the radar requests.
class NotingView : public LevelObjects::ItemView {
 public:
  BASE_DERIVED_MEMBERS(NotingView, LevelObjects::ItemView)
  std::vector<bool> hides;
  void HideFromRadar(bool hide) override { hides.push_back(hide); }
};

TEST_F(ZonesTest, TheHideZoneAsksAvatarViewsInsideToHide) {
  auto zone = engine::GameObject::Create("Zone");
  auto box = zone->AddComponent<engine::BoxCollider>();
  box->SetSize(Vector3(10, 4, 10));
  zone->AddComponent<LevelObjects::EnamyRadarHideZone>();
  EXPECT_FALSE(box->isTrigger());

  auto avatar = engine::GameObject::Create("Avatar");
  avatar->transform().SetPosition(Vector3(30, 0, 0));
  avatar->AddComponent<engine::CharacterController>();
  auto view = avatar->AddComponent<NotingView>();
  auto stone = engine::GameObject::Create("Stone");
  stone->transform().SetPosition(Vector3(-30, 0, 0));
  stone->AddComponent<engine::CharacterController>();
  loop.Frame(0.02f);
  EXPECT_TRUE(box->isTrigger());

  avatar->transform().SetPosition(Vector3(1, 0, 0));
  stone->transform().SetPosition(Vector3(-1, 0, 0));
  loop.Frame(0.02f);
  EXPECT_EQ(view->hides, (std::vector<bool>{true}));
  avatar->transform().SetPosition(Vector3(30, 0, 0));
  loop.Frame(0.02f);
  EXPECT_EQ(view->hides, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace worldtest
