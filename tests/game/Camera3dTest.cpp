// The battle camera: what it builds, the look from drags with its clamps, the view-distance
// option, the squad spectator view and the hand-back of the active camera.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/AvatarViews.h"
#include "engine/Audio.h"
#include "engine/Collider.h"
#include "engine/Lighting.h"
#include "engine/PlayerPrefs.h"
#include "foundation/ActiveCamera.h"
#include "foundation/Joystick.h"
#include "foundation/NativeScreenshotShare.h"
#include "foundation/TouchCameraController.h"
#include "game/Camera3d.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using engine::Vector2;
using engine::Vector3;
using LevelObjects::Player;
using MMO::Common::EItemStates;
using Utils::TouchCameraController;

constexpr float kStep = 1.0f / 32.0f;

// Holds a player attached to a recording item, beside a tagged main camera. Tests take one of two
// routes to a battle camera: MakeCamera adds one directly to the player without a model, while
// SpawnWithModel lets the player's view create it. The first leaves the camera detached, the
// second hangs it under the player's pivot.
class Camera3dTest : public BattleViewsTest {
 protected:
  Camera3dTest() {
    content::RegisterAvatarViews();
    Utils::Joystick::Joystick::ClearAll();
    // Stored options must go before any camera is initialised, because Init reads them: the
    // expected sensitivity of 50 and the default look hold only with no saved value.
    engine::PlayerPrefs::DeleteAll();
    auto mainObject = engine::GameObject::Create("Main Camera");
    mainObject->SetTag("MainCamera");
    mainCamera = mainObject->AddComponent<engine::Camera>();
    rules = MakeRules();
    item = base::New<RecordingItem>(5, net);
    player = LevelObjects::Factory::Instance()
                 ->InstanceObject("Player_Module", Vector3(0, 0, 0))
                 ->GetComponent<Player>();
    player->AttachTo(item);
    // One frame lets the new components start before a test touches them.
    loop.Frame(kStep);
  }
  // The first vehicle model: the player's view makes its own battle camera.
  engine::Ref<Camera3d> SpawnWithModel() {
    MMO::Common::PropertyTable t;
    t.Add("vehicleId", 18);
    t.Add("team", 1);
    t.Add("hp", 100);
    t.Add("hp.max", 100);
    item->OnSetPropertiesFromSv(t, 1);
    return player->Camera3d();
  }
  // The drag delta, the camera hook, the active cameras and the preferences are static and outlive
  // the fixture. Left alone, they would carry one test's camera and options into the next.
  ~Camera3dTest() override {
    TouchCameraController::Reset();
    ActiveCameraHook::Install({});
    Player::ActiveCamera.reset();
    Player::ActiveCamera3D.reset();
    engine::PlayerPrefs::DeleteAll();
  }
  // Init is called by hand here, since no vehicle model arrives to trigger it.
  engine::Ref<Camera3d> MakeCamera() {
    auto camera = player->gameObject().AddComponent<Camera3d>();
    camera->Init();
    return camera;
  }
  // The delta has to be in place before the event is raised, because the camera reads it while
  // handling the event. Setting the delta alone leaves it for the next frame's spectator step.
  static void Drag(float dx, float dy) {
    TouchCameraController::SetDelta(Vector2(dx, dy));
    TouchCameraController::onDeltaChange.Raise();
  }
  // Signed, so that limits on both sides of zero, such as -60 and 80, compare as plain numbers.
  static float Pitch(const engine::Camera& camera) {
    return Camera3d::SignedPitch(camera.transform().localEulerAngles().x);
  }

  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<RecordingRules> rules;
  base::Ptr<RecordingItem> item;
  engine::Ref<Player> player;
};

TEST_F(Camera3dTest, InitBuildsTheCameraAndTakesOverFromTheMainCamera) {
  auto camera3d = player->gameObject().AddComponent<Camera3d>();
  EXPECT_EQ(camera3d->m_cameraSens, 30.0f);  // until the option is read
  camera3d->Init();
  ASSERT_TRUE(camera3d->Camera());
  engine::Camera& camera = *camera3d->Camera();
  EXPECT_EQ(camera.gameObject().name(), "Camera3D");
  EXPECT_FALSE(camera.allowHDR());
  EXPECT_FALSE(camera.useOcclusionCulling());
  EXPECT_TRUE(camera.gameObject().GetComponent<engine::FlareLayer>());
  EXPECT_TRUE(camera.gameObject().GetComponent<NativeScreenshotShare>());
  EXPECT_TRUE(camera.gameObject().GetComponent<engine::AudioListener>());
  EXPECT_EQ(camera.nearClipPlane(), 0.01f);
  EXPECT_EQ(camera.fieldOfView(), 70.0f);
  EXPECT_EQ(camera.cullingMask(), player->m_cameraCullMode.value());
  EXPECT_EQ(camera3d->m_cameraRayMask, (1 << 0) | (1 << 10) | (1 << 4));
  EXPECT_EQ(camera3d->m_cameraSens, 50.0f);
  // The starting pitch from which the drag tests count.
  EXPECT_NEAR(Pitch(camera), 20.0f, 1e-3f);
  EXPECT_EQ(camera.transform().parent(), nullptr);  // detached, keeping its placement
  EXPECT_EQ(Player::ActiveCamera, camera3d->Camera());
  EXPECT_FALSE(mainCamera->enabled());
  EXPECT_EQ(ActiveCameraHook::Get(), camera3d->Camera());

  // Destroy takes effect at the end of the frame, so a frame has to run before the hand-back can
  // be checked.
  engine::Object::Destroy(camera3d);
  loop.Frame(kStep);
  EXPECT_EQ(Player::ActiveCamera, mainCamera);
  EXPECT_EQ(ActiveCameraHook::Get(), mainCamera);  // the hook reads the player's camera
}

TEST_F(Camera3dTest, TheViewDistanceSetsFarPlaneAndFog) {
  struct Row {
    int option;
    float far, fogStart;
  };
  const std::vector<Row> rows = {{0, 150, 100}, {1, 130, 80}, {2, 100, 60}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    // Written before the camera exists, so this loop checks that Init reads the option; the second
    // loop checks a change on a live camera.
    engine::PlayerPrefs::SetInt(Core::GameSettings::KEY_MAX_DIST, row.option);
    auto camera3d = MakeCamera();
    EXPECT_EQ(camera3d->Camera()->farClipPlane(), row.far);
    EXPECT_EQ(engine::RenderSettings::fogEndDistance, row.far);
    EXPECT_EQ(engine::RenderSettings::fogStartDistance, row.fogStart);
    // Immediate, because no frame runs in this loop and a deferred Destroy would leave the old
    // cameras on the player beside the new one.
    engine::Object::DestroyImmediate(camera3d);
  }
  // Option 2 is still stored, so this camera starts at 100 and the first row, 150, is a real
  // change.
  auto camera3d = MakeCamera();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    engine::PlayerPrefs::SetInt(Core::GameSettings::KEY_MAX_DIST, row.option);
    Core::GameSettings::onChangeMaxDist.Raise();
    EXPECT_EQ(camera3d->Camera()->farClipPlane(), row.far);
    EXPECT_EQ(engine::RenderSettings::fogEndDistance, row.far);
    EXPECT_EQ(engine::RenderSettings::fogStartDistance, row.fogStart);
  }
}

TEST_F(Camera3dTest, DragsPitchTheCameraAndTurnTheAvatarWithinTheLimits) {
  auto camera3d = MakeCamera();
  engine::Camera& camera = *camera3d->Camera();
  // At sensitivity 50 one unit of drag is 15 degrees.
  Drag(1.0f, 2.0f);
  EXPECT_EQ(TouchCameraController::Delta(), Vector2::zero());  // consumed
  EXPECT_NEAR(Pitch(camera), -10.0f, 1e-3f);
  EXPECT_NEAR(player->transform().eulerAngles().y, 15.0f, 1e-3f);
  EXPECT_EQ(camera.transform().localPosition(), camera3d->Offset());

  // Each row starts from the pitch the previous one left, and a positive dy lowers it by 15
  // degrees a unit. From -10, a drag of -4 gives 50; another would give 110 and is held at 80.
  // Then 10 units would give -70, held at -60, and -9 leads from there to 75, inside the limits.
  struct Row {
    float dy;
    float pitch;
  };
  // Small steps, and single fast drags that would jump past both bands of the old clamp.
  const std::vector<Row> rows = {
      {-4.0f, 50.0f}, {-4.0f, 80.0f}, {-1.0f, 80.0f}, {10.0f, -60.0f},
      {1.0f, -60.0f}, {-9.0f, 75.0f}, {9.0f, -60.0f}, {-20.0f, 80.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dy);
    Drag(0.0f, row.dy);
    EXPECT_NEAR(Pitch(camera), row.pitch, 1e-3f);
  }

  // Sensitivity 0 freezes the look.
  engine::PlayerPrefs::SetInt(Core::GameSettings::KEY_SENS, 0);
  // The stored value alone changes nothing on a live camera until this event makes it read the
  // option again.
  Core::GameSettings::onChangeCameraSens.Raise();
  const float yaw = player->transform().eulerAngles().y;
  // At the former sensitivity this would bring the pitch from 80 to 35 and turn the avatar by 45
  // degrees, so a look that still moves cannot pass.
  Drag(3.0f, 3.0f);
  EXPECT_NEAR(Pitch(camera), 80.0f, 1e-3f);
  EXPECT_NEAR(player->transform().eulerAngles().y, yaw, 1e-3f);
}

TEST_F(Camera3dTest, ADeadAvatarDoesNotTurnAndSpectatingTakesTheDrags) {
  auto camera3d = MakeCamera();
  // The state being entered comes first, the one being left second.
  item->OnChangeState(EItemStates::Death, EItemStates::Idle);
  Drag(2.0f, 1.0f);
  EXPECT_NEAR(player->transform().eulerAngles().y, 0.0f, 1e-3f);
  // 20 - 15: only the avatar's yaw is blocked by death.
  EXPECT_NEAR(Pitch(*camera3d->Camera()), 5.0f, 1e-3f);  // the camera still looks

  auto member = engine::GameObject::Create("Member");
  // Setting a group member switches the camera to spectating, where the drag event no longer
  // consumes the delta.
  camera3d->GroupPlayer = engine::Ref<engine::Transform>(member->transform());
  Drag(0.0f, 1.0f);
  EXPECT_EQ(TouchCameraController::Delta(), Vector2(0.0f, 1.0f));  // left for the spectator step
  loop.Frame(kStep);
  EXPECT_EQ(TouchCameraController::Delta(), Vector2::zero());
}

TEST_F(Camera3dTest, TheSpectatorBoomStopsBeforeAWall) {
  auto camera3d = SpawnWithModel();
  ASSERT_TRUE(camera3d);
  EXPECT_EQ(Player::ActiveCamera3D, camera3d);
  auto member = engine::GameObject::Create("Member");
  // Away from the player at the origin, so the expected position can only come from the member.
  member->transform().SetPosition(Vector3(20, 0, 20));
  camera3d->GroupPlayer = engine::Ref<engine::Transform>(member->transform());
  engine::Transform& camera = camera3d->Camera()->transform();

  // Open ground: level camera looking along +z, behind and above the member's shoulder.
  camera.SetRotation(engine::Quaternion::identity());
  TouchCameraController::SetDelta(Vector2::zero());
  loop.Frame(kStep);
  // About 3.48. The whole length lies along the view direction, so the level camera ends at z
  // 16.52, while the sideways 0.74 and the height 2.6 stay apart from it.
  const float boom = Vector3(0.74f, 2.3f, -2.5f).magnitude();
  EXPECT_NEAR(Vector3::Distance(camera.position(), Vector3(20.74f, 2.6f, 20.0f - boom)), 0.0f,
              1e-4f);
  EXPECT_EQ(camera3d->Camera()->nearClipPlane(), 0.01f);

  // A wall 2 m behind: the camera stops 0.7 m in front of it.
  auto wall = engine::GameObject::Create("Wall");
  wall->SetLayer(engine::LayerMask::NameToLayer("Static"));
  wall->transform().SetPosition(Vector3(20, 2, 17.5f));
  // One unit thick around z 17.5, so its near face is at 18, between the member at 20 and the
  // open-ground camera at 16.52.
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 10, 1));
  loop.Frame(kStep);
  EXPECT_NEAR(camera.position().z, 18.0f + 0.7f, 1e-4f);
  EXPECT_NEAR(camera.position().x, 20.74f, 1e-4f);

  // The same wall on a layer the camera ignores changes nothing.
  wall->SetLayer(engine::LayerMask::NameToLayer("UI"));
  loop.Frame(kStep);
  EXPECT_NEAR(camera.position().z, 20.0f - boom, 1e-4f);

  // Hidden: the near plane moves out; the body follows the camera's yaw.
  item->OnChangeState(EItemStates::Hide, EItemStates::Idle);
  camera.SetRotation(engine::Quaternion::Euler(0, 90, 0));
  loop.Frame(kStep);
  EXPECT_EQ(camera3d->Camera()->nearClipPlane(), 1.0f);
  // The body turned is the local player's own, not the member's.
  EXPECT_NEAR(player->View()->m_body->eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(Camera3dTest, TheFirstModelHangsTheCameraUnderThePivotAndTheWeaponJointUnderIt) {
  auto camera3d = SpawnWithModel();
  ASSERT_TRUE(camera3d);
  engine::Transform& camera = camera3d->Camera()->transform();
  EXPECT_EQ(camera.parent(), player->m_cameraPivot.get());
  EXPECT_EQ(player->m_activeWeaponJoint->parent(), &camera);
  EXPECT_EQ(player->m_activeWeaponJoint->localPosition(), Vector3(0.081f, -0.025f, 0.125f));
  // The recoil kick moves the pivot each frame and eases off.
  camera3d->Recoil = Vector2(2.0f, 4.0f);
  camera3d->RecoilZ = 0.5f;
  loop.Frame(kStep);
  // The kick's y becomes a negative pitch and its x the yaw, while RecoilZ pushes the pivot back
  // along z.
  EXPECT_NEAR(Camera3d::SignedPitch(player->m_cameraPivot->localEulerAngles().x), -4.0f, 1e-3f);
  EXPECT_NEAR(player->m_cameraPivot->localEulerAngles().y, 2.0f, 1e-3f);
  EXPECT_EQ(player->m_cameraPivot->localPosition().z, -0.5f);
  // A second model keeps the camera.
  MMO::Common::PropertyTable t;
  t.Add("vehicleId", 18);
  item->OnSetPropertiesFromSv(t, 2);
  EXPECT_EQ(player->Camera3d(), camera3d);
  // A second component would mean two cameras competing for the same pivot and drags.
  EXPECT_EQ(player->GetComponents<Camera3d>().size(), 1u);
}

}  // namespace
}  // namespace game_test
