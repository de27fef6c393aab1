/*
 * Two look paths share one drag delta, one pitch clamp and one sensitivity factor. Init builds the
 * camera, takes over from the main one and subscribes to the drag and settings events. While
 * GroupPlayer is empty, OnDeltaChange consumes the drag and turns camera and avatar; once it is
 * set, OnDeltaChange steps aside and LateUpdate consumes the drag and places the camera around the
 * followed member. OnDestroy undoes the subscriptions and hands ActiveCamera back to the camera
 * that Init remembered.
 */
#include "game/Camera3d.h"

#include <cmath>

#include "engine/Audio.h"
#include "engine/Lighting.h"
#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "foundation/ActiveCamera.h"
#include "foundation/NativeScreenshotShare.h"
#include "foundation/TouchCameraController.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "game/WeaponController.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using EItemStates = MMO::Common::EItemStates;

float Camera3d::ClampPitch(float pitch) {
  if (pitch < kMinPitch) return kMinPitch;
  if (pitch > kMaxPitch) return kMaxPitch;
  return pitch;
}

// Falls back from the tank view's body to the avatar's own transform while no view or body exists,
// so the result is null only without a player.
engine::Transform* Camera3d::VehicleBody() const {
  LevelObjects::Player* player = Player.get();
  if (!player) return nullptr;
  if (LevelObjects::TankView* view = player->View().get())
    if (engine::Transform* body = view->m_body.get()) return body;
  return &player->transform();
}

void Camera3d::Init() {
  // The flag keeps a repeated Init from adding the handlers twice, which would leave the first
  // tokens impossible to remove.
  if (!m_subscribed) {
    m_deltaToken =
        Utils::TouchCameraController::onDeltaChange.Add(Life(), [this] { OnDeltaChange(); });
    m_maxDistToken = Core::GameSettings::onChangeMaxDist.Add(Life(), [this] { OnChangeMaxDist(); });
    m_sensToken =
        Core::GameSettings::onChangeCameraSens.Add(Life(), [this] { OnChangeCameraSens(); });
    m_subscribed = true;
  }
  Player = GetComponent<LevelObjects::Player>();

  m_cameraObject = engine::GameObject::Create("Camera3D");
  m_camera = m_cameraObject->AddComponent<engine::Camera>();
  m_camera->SetAllowHDR(false);
  m_camera->SetUseOcclusionCulling(false);
  m_cameraObject->AddComponent<engine::FlareLayer>();

  // Has to follow the creation of m_camera: without a camera only the fog would be set and the far
  // plane would keep its default.
  ApplyMaxDist(Core::GameSettings::GetMaxFar());
  m_camera->SetNearClipPlane(m_near);
  m_camera->SetFieldOfView(m_fov);

  engine::Transform& cameraTransform = m_camera->transform();
  // The body serves only as a temporary parent: the pitch and offset are set in its space, then
  // the camera is detached with its world pose kept, so later turns of the body do not drag it
  // along.
  cameraTransform.SetParent(VehicleBody(), false);
  cameraTransform.SetLocalRotation(Quaternion::Euler(m_rotate, 0.0f, 0.0f));
  cameraTransform.SetLocalPosition(m_offset);
  cameraTransform.SetParent(nullptr, true);
  if (LevelObjects::Player* player = Player.get())
    m_camera->SetCullingMask(player->m_cameraCullMode.value());
  // Remembered before it is disabled, because OnDestroy makes this camera the active one again.
  m_mainCamera = engine::Camera::main();
  LevelObjects::Player::ActiveCamera = m_camera;
  if (engine::Camera* main = m_mainCamera.get()) main->SetEnabled(false);
  // The capture tool captures through the camera the local player looks through.
  ActiveCameraHook::Install([] { return LevelObjects::Player::ActiveCamera; });

  m_cameraObject->AddComponent<NativeScreenshotShare>();
  m_cameraObject->AddComponent<engine::AudioListener>();
  m_cameraRayMask = engine::LayerMask::GetMask({"Default", "Static", "Water"});

  m_cameraSens = Core::GameSettings::GetCameraSens();
}

void Camera3d::OnUpdate() {
  if (engine::Camera* camera = m_camera.get()) camera->transform().SetLocalPosition(m_offset);
}

void Camera3d::OnDeltaChange() {
  // Leaves the delta unread while a squad member is followed, so that LateUpdate still finds it.
  if (GroupPlayer) return;
  engine::Camera* camera = m_camera.get();
  if (!camera) return;
  const Vector2 delta = Utils::TouchCameraController::Delta();
  // Zeroed once read, so the same drag is not applied a second time.
  Utils::TouchCameraController::SetDelta(Vector2::zero());
  const float k = LookFactor();
  engine::Transform& cameraTransform = camera->transform();
  // The pitch is clamped signed, so that no single drag step can jump past a limit.
  const float pitch = ClampPitch(SignedPitch(cameraTransform.localEulerAngles().x) - delta.y * k);
  cameraTransform.SetLocalRotation(Quaternion::Euler(pitch, 0.0f, 0.0f));
  cameraTransform.SetLocalPosition(m_offset);
  LevelObjects::Player* player = Player.get();
  // A dead avatar is not turned, though the camera pitch above still follows the drag.
  if (player && player->State() != EItemStates::Death) {
    engine::Transform& avatar = player->transform();
    // With the default sensitivity of 30 and no zoom, k is 0.3 * 1 * 30 = 9, so a drag of 2 units
    // turns the avatar 18 degrees. The new rotation is built from yaw alone, which drops any tilt.
    const float yaw = avatar.eulerAngles().y + delta.x * k;
    avatar.SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()));
  }
}

void Camera3d::OnChangeCameraSens() {
  m_cameraSens = Core::GameSettings::GetCameraSens();
}

void Camera3d::OnChangeMaxDist() {
  ApplyMaxDist(Core::GameSettings::GetMaxFar());
}

void Camera3d::ApplyMaxDist(float distance) {
  engine::RenderSettings::fogEndDistance = distance;
  // The two cases meet at 110, where 110 - 50 is also 60. A distance of 100 starts the fog at 60,
  // one of 200 at 150.
  engine::RenderSettings::fogStartDistance = distance < 110.0f ? 60.0f : distance - 50.0f;
  if (engine::Camera* camera = m_camera.get()) camera->SetFarClipPlane(distance);
}

void Camera3d::SetSniperMode(bool mode) {
  engine::Camera* camera = m_camera.get();
  LevelObjects::Player* player = Player.get();
  if (!camera || !player || !player->IsValidActiveWeapon()) return;
  if (!mode) {
    camera->SetFieldOfView(m_fov);
    m_sniperSens = 1.0f;
    return;
  }
  // Tested from the strongest zoom down, each bound exclusive: a zoom of 8 fails the first test
  // and gets a 30 degree view with factor 0.45. The narrower the view, the smaller the factor, so
  // aiming slows as the picture grows. A zoom of 2 or less changes neither value.
  const float zoom = player->ActiveWeaponSlot->Controller()->WeaponRecord()->reticle_zoom->Value();
  if (zoom > 9.0f) {
    camera->SetFieldOfView(20.0f);
    m_sniperSens = 0.3f;
  } else if (zoom > 6.0f) {
    camera->SetFieldOfView(30.0f);
    m_sniperSens = 0.45f;
  } else if (zoom > 2.0f) {
    camera->SetFieldOfView(45.0f);
    m_sniperSens = 0.6f;
  }
}

// Runs only while a squad member is followed. Working after the regular updates lets it use the
// position the member has reached in this frame.
void Camera3d::LateUpdate() {
  engine::Transform* followed = GroupPlayer.get();
  engine::Camera* camera = m_camera.get();
  if (!followed || !camera) return;
  const Vector2 delta = Utils::TouchCameraController::Delta();
  Utils::TouchCameraController::SetDelta(Vector2::zero());
  const float k = LookFactor();
  engine::Transform& cameraTransform = camera->transform();
  const Vector3 euler = cameraTransform.eulerAngles();
  // The engine reports an upward pitch of 10 degrees as 350; made signed it is -10, which the
  // clamp can compare with -60 and 80. Unconverted, it would be cut to 80.
  const float pitch = ClampPitch(SignedPitch(euler.x) - delta.y * k);
  const float yaw = euler.y + delta.x * k;
  // Yaw is applied around the world's up axis and pitch around the camera's own right axis, which
  // keeps the horizon level.
  cameraTransform.SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()) *
                              Quaternion::AngleAxis(pitch, Vector3::right()));

  const Vector3 base = followed->position() + Vector3(0.0f, 0.3f, 0.0f);
  const Vector3 offset(0.74f, 2.3f, -2.5f);
  const Vector3 raised = base + Vector3(0.0f, offset.y, 0.0f);
  Vector3 side = cameraTransform.right() * offset.x;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(raised, side, hit, side.magnitude(), m_cameraRayMask))
    side = side.normalized() * hit.distance * 0.5f;
  const Vector3 forward = cameraTransform.forward();
  // About 3.48 m, the length of the whole offset and not just its depth of 2.5. The ray starts at
  // the shifted shoulder point and ends where the camera stands when nothing is in the way; on a
  // hit the camera moves 0.7 m forward from the obstacle.
  const float boom = offset.magnitude();
  if (engine::Physics::Raycast(raised + side, -forward, hit, boom, m_cameraRayMask))
    cameraTransform.SetPosition(hit.point + forward * 0.7f);
  else
    cameraTransform.SetPosition(base - forward * boom + Vector3(0.0f, offset.y, 0.0f) + side);

  LevelObjects::Player* player = Player.get();
  const EItemStates state = player ? player->State() : EItemStates::Idle;
  camera->SetNearClipPlane(state == EItemStates::Hide ? 1.0f : m_near);
  if (player && state != EItemStates::Death)
    if (engine::Transform* body = VehicleBody())
      body->SetRotation(Quaternion::AngleAxis(cameraTransform.eulerAngles().y, Vector3::up()));
}

void Camera3d::OnPlayerTeleport() {
  engine::Camera* camera = m_camera.get();
  LevelObjects::Player* player = Player.get();
  if (!camera || !player) return;
  engine::Transform& cameraTransform = camera->transform();
  // Takes its pose from the avatar's own transform, not from VehicleBody, and detaches again as
  // Init does.
  cameraTransform.SetParent(&player->transform(), false);
  cameraTransform.SetLocalRotation(Quaternion::Euler(m_rotate, 0.0f, 0.0f));
  cameraTransform.SetLocalPosition(m_offset);
  cameraTransform.SetParent(nullptr, true);
  camera->SetCullingMask(player->m_cameraCullMode.value());
}

void Camera3d::OnDestroy() {
  if (m_subscribed) {
    Utils::TouchCameraController::onDeltaChange.Remove(m_deltaToken);
    Core::GameSettings::onChangeMaxDist.Remove(m_maxDistToken);
    Core::GameSettings::onChangeCameraSens.Remove(m_sensToken);
    m_subscribed = false;
  }
  LevelObjects::Player::ActiveCamera = m_mainCamera;
}
