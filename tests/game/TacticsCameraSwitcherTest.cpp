// The tactics camera's two set-ups and the shadow check they drive.

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/testing/ManualLoop.h"
#include "game/ICameraQualityCheck.h"
#include "game/TacticsCameraSwitcher.h"

namespace game_test {
namespace {

// Takes the place of the shadow check. The counter tells whether the switcher asked for an update
// or only touched the projector.
class CountingCheck : public engine::MonoBehaviour, public ICameraQualityCheck {
 public:
  BASE_DERIVED_MEMBERS(CountingCheck, engine::MonoBehaviour)
  int updates = 0;
  engine::Ref<engine::GameObject> projector;
  void UpdateQuality() override {
    ++updates;
    // Turning the projector on here lets the test see that the switcher does not switch it off
    // again after the update.
    if (projector) projector->SetActive(true);
  }
  engine::Ref<engine::GameObject> ProjectorNode() const override { return projector; }
};

TEST(TacticsCameraSwitcherTest, EachSwitchSetsTheCameraAndTheShadowCheck) {
  engine::testing::ManualLoop loop;
  auto object = engine::GameObject::Create("TacticsCamera");
  auto camera = object->AddComponent<engine::Camera>();
  auto check = object->AddComponent<CountingCheck>();
  check->projector = engine::GameObject::Create("Projector");
  auto switcher = object->AddComponent<LevelObjects::TacticsCameraSwitcher>();
  ASSERT_TRUE(switcher->m_gameMode);

  // The switcher starts in game mode, so the first switch leaves it: the projector goes off
  // directly, without a quality update.
  switcher->SwitchMode();
  EXPECT_FALSE(switcher->m_gameMode);
  EXPECT_FALSE(check->projector->activeSelf());
  EXPECT_EQ(check->updates, 0);
  EXPECT_EQ(camera->orthographicSize(), 38.0f);
  EXPECT_EQ(camera->farClipPlane(), 75.0f);
  // Kept for comparison after the second switch, to show that the near plane of -5 comes from the
  // game set-up alone.
  const float near = camera->nearClipPlane();

  switcher->SwitchMode();
  EXPECT_TRUE(switcher->m_gameMode);
  EXPECT_EQ(check->updates, 1);
  EXPECT_TRUE(check->projector->activeSelf());
  EXPECT_EQ(camera->orthographicSize(), 31.0f);
  EXPECT_EQ(camera->nearClipPlane(), -5.0f);
  EXPECT_NE(near, -5.0f) << "the other set-up leaves the near plane";
  EXPECT_EQ(camera->farClipPlane(), 75.0f);
}

TEST(TacticsCameraSwitcherTest, WithoutACheckOnlyTheCameraChanges) {
  engine::testing::ManualLoop loop;
  auto object = engine::GameObject::Create("TacticsCamera");
  auto camera = object->AddComponent<engine::Camera>();
  auto switcher = object->AddComponent<LevelObjects::TacticsCameraSwitcher>();
  // Two switches pass through both set-ups, so each has to cope with the missing check. The size
  // of 31 shows the camera is back in game mode.
  switcher->SwitchMode();
  switcher->SwitchMode();
  EXPECT_EQ(camera->orthographicSize(), 31.0f);
}

}  // namespace
}  // namespace game_test
