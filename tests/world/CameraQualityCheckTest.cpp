// The battle camera's quality check: the projector follows the render-quality option (or its
// default by screen width and remote settings), and, while shadows are shown, the frame rate
// checked every 5 s from 2 s after start.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/PlayerPrefs.h"
#include "engine/RemoteSettings.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/ICameraQualityCheck.h"
#include "world/CameraQualityCheck.h"

namespace worldtest {
namespace {

using engine::PlayerPrefs;
using engine::Ref;

// A fresh engine with a screen of `width` pixels and scripted remote settings, and a camera with
// the check and its projector on a child node.
struct QualityScene {
  explicit QualityScene(int width = 1920) {
    engine::RemoteSettings::Install(remote);
    engine::DeviceProfile profile;
    profile.screenWidth = width;
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
    auto eye = engine::GameObject::Create("Main Camera");
    auto node = engine::GameObject::Create("Shadow Projector");
    node->transform().SetParent(&eye->transform(), false);
    projector = node->AddComponent<engine::Projector>();
    check = eye->AddComponent<CameraQualityCheck>();
    check->m_projector = projector;
  }
  ~QualityScene() { engine::RemoteSettings::Install(nullptr); }

  bool ProjectorOn() const { return projector->gameObject().activeSelf(); }
  void SetProjectorOn(bool on) { projector->gameObject().SetActive(on); }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<engine::testing::ScriptedRemoteSettings> remote =
      std::make_shared<engine::testing::ScriptedRemoteSettings>();
  Ref<engine::Projector> projector;
  Ref<CameraQualityCheck> check;
};

// 16 frames per second, exact in seconds and microseconds.
constexpr float kSlow = 1.0f / 16.0f;

TEST(CameraQualityCheckTest, TheOptionOrItsDefaultSwitchesTheProjectorAtStart) {
  struct Case {
    std::optional<int> option;
    int width;
    std::optional<int> lowWidth, quality, lowQuality;  // remote settings, absent when empty
    int expected;
  };
  const Case cases[] = {
      {std::nullopt, 1280, {}, {}, {}, 2},  // the low-device default
      {std::nullopt, 1281, {}, {}, {}, 1},
      {std::nullopt, 1920, 1920, {}, {}, 2},
      {std::nullopt, 1921, 1920, {}, {}, 1},
      {std::nullopt, 2000, {}, 2, {}, 2},
      {std::nullopt, 800, {}, {}, 0, 0},
      {2, 2000, {}, {}, {}, 2},
      {0, 800, {}, {}, {}, 0},
      {3, 800, {}, {}, {}, 3},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.option.value_or(-1)) + "/" +
                              std::to_string(c.width) + "/" + std::to_string(c.expected);
    QualityScene scene(c.width);
    if (c.option) PlayerPrefs::SetInt("Op2.RenderQuality", *c.option);
    if (c.lowWidth) scene.remote->Set("LowDevices_Width", *c.lowWidth);
    if (c.quality) scene.remote->Set("DefaultQuality", *c.quality);
    if (c.lowQuality) scene.remote->Set("DefaultQuality_LowDevices", *c.lowQuality);
    const bool shown = c.expected != 2;
    scene.SetProjectorOn(!shown);  // so that a switch shows
    scene.loop.Frame();
    EXPECT_EQ(scene.check->m_quality, c.expected) << label;
    EXPECT_EQ(scene.check->m_showShadows, shown) << label;
    EXPECT_EQ(scene.ProjectorOn(), shown) << label;
    EXPECT_EQ(scene.check->IsInvoking("CheckShadows"), shown) << label;
  }
}

TEST(CameraQualityCheckTest, TheFrameRateIsCheckedTwoSecondsAfterStartAndThenEveryFive) {
  QualityScene scene;
  PlayerPrefs::SetInt("Op2.RenderQuality", 1);
  scene.loop.Frame(kSlow);
  ASSERT_TRUE(scene.ProjectorOn());
  const float started = engine::Time::time();
  for (float due : {2.0f, 7.0f, 12.0f}) {
    ASSERT_TRUE(scene.loop.RunUntil([&] { return !scene.ProjectorOn(); }, 400, kSlow)) << due;
    const float elapsed = engine::Time::time() - started;
    EXPECT_GE(elapsed, due - 1e-4f) << due;
    EXPECT_LT(elapsed, due + kSlow - 1e-4f) << due;
    scene.SetProjectorOn(true);
  }
}

TEST(CameraQualityCheckTest, TheCheckRunsOnlyWhenShadowsWereShownAtStart) {
  QualityScene scene;
  PlayerPrefs::SetInt("Op2.RenderQuality", 2);
  scene.loop.Frame(kSlow);
  EXPECT_FALSE(scene.ProjectorOn());
  EXPECT_FALSE(scene.check->IsInvoking("CheckShadows"));

  // Turned to a shown quality later: shadows come back, and no check ever turns them off.
  PlayerPrefs::SetInt("Op2.RenderQuality", 0);
  scene.check->UpdateQuality();
  EXPECT_TRUE(scene.ProjectorOn());
  EXPECT_TRUE(scene.check->m_showShadows);
  scene.loop.RunFor(20.0f, kSlow);
  EXPECT_TRUE(scene.ProjectorOn());
  EXPECT_FALSE(scene.check->IsInvoking("CheckShadows"));
}

TEST(CameraQualityCheckTest, ALaterUpdateQualityNeitherStopsNorStartsTheCheck) {
  QualityScene scene;
  PlayerPrefs::SetInt("Op2.RenderQuality", 1);
  scene.loop.Frame();
  PlayerPrefs::SetInt("Op2.RenderQuality", 2);
  scene.check->UpdateQuality();
  EXPECT_FALSE(scene.ProjectorOn());
  EXPECT_TRUE(scene.check->IsInvoking("CheckShadows"));
  // At a high frame rate the checks leave hidden shadows hidden.
  scene.loop.RunFor(13.0f);
  EXPECT_FALSE(scene.ProjectorOn());
  PlayerPrefs::SetInt("Op2.RenderQuality", 3);
  scene.check->UpdateQuality();
  EXPECT_TRUE(scene.ProjectorOn());
  EXPECT_EQ(scene.check->m_quality, 3);
}

TEST(CameraQualityCheckTest, BelowTwentyFramesTheProjectorGoesOffAboveThirtyItComesBackWhenShown) {
  struct Case {
    float fps;
    int quality;
    bool before, after;
  };
  const Case cases[] = {
      {25, 1, true, true},   {25, 1, false, false}, {19, 1, true, false},  {31, 1, false, true},
      {31, 2, false, false}, {19, 2, true, false},  {100, 0, false, true}, {10, 0, true, false},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.fps) + "/" + std::to_string(c.quality);
    QualityScene scene;
    PlayerPrefs::SetInt("Op2.RenderQuality", c.quality);
    // Every frame of the same length: the smoothed frame time is that length.
    scene.loop.RunFrames(3, 1.0f / c.fps);
    scene.SetProjectorOn(c.before);
    scene.check->CheckShadows();
    EXPECT_EQ(scene.ProjectorOn(), c.after) << label;
  }
}

TEST(CameraQualityCheckTest, CameraCodeReachesTheCheckThroughItsInterface) {
  QualityScene scene(1000);
  const Ref<ICameraQualityCheck> found =
      scene.check->gameObject().GetComponent<ICameraQualityCheck>();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ProjectorNode().get(), &scene.projector->gameObject());
  found->UpdateQuality();
  EXPECT_FALSE(scene.ProjectorOn());

  // Without a projector there is nothing to switch.
  scene.check->m_projector = nullptr;
  EXPECT_FALSE(found->ProjectorNode());
  PlayerPrefs::SetInt("Op2.RenderQuality", 1);
  found->UpdateQuality();
  scene.check->CheckShadows();
  EXPECT_TRUE(scene.check->m_showShadows);
  scene.loop.RunFrames(3);
  EXPECT_EQ(scene.log.Count(engine::LogType::Exception), 0);
}

}  // namespace
}  // namespace worldtest
