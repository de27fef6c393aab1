#pragma once
// The local player's battle camera: it makes the rendering camera, turns drags into camera
// pitch and avatar yaw at the player's sensitivity, carries the weapons' recoil kick, zooms for
// sniper weapons, follows the view-distance option with the far plane and the fog, and, while
// the player spectates a squad member, orbits that member in a wall-aware third-person view.
// The local player's view adds it at run time, so its settings are these defaults.

#include <cstdint>

#include "base/Event.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace LevelObjects {
class Player;
}

class Camera3d : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Camera3d, engine::MonoBehaviour)

  // Pitch limits of the look, degrees (negative: up).
  static constexpr float kMinPitch = -60.0f;
  static constexpr float kMaxPitch = 80.0f;

  engine::Ref<LevelObjects::Player> Player;
  // Camera local position under its pivot.
  engine::Vector3 m_offset;
  // Initial local pitch, degrees.
  float m_rotate = 20.0f;
  float m_near = 0.01f;
  float m_fov = 70.0f;
  engine::Ref<engine::GameObject> m_cameraObject;
  engine::Ref<engine::Camera> m_camera;
  // Obstacles of the spectator camera.
  int32_t m_cameraRayMask = 0;
  float m_sniperSens = 1.0f;
  float m_cameraSens = 30.0f;
  // Recoil kick, degrees (x yaw, y pitch).
  engine::Vector2 Recoil;
  // Recoil push-back along the view, metres.
  float RecoilZ = 0.0f;
  // The squad member being followed, or none.
  engine::Ref<engine::Transform> GroupPlayer;
  bool FirstPersonMode = false;

  float DefaultFov() const { return m_fov; }
  const engine::Ref<engine::Camera>& Camera() const { return m_camera; }
  const engine::Vector3& Offset() const { return m_offset; }

  void Init();
  // Puts the camera at its local offset.
  void OnUpdate();
  // Sniper zoom by the active weapon's zoom class, or back to the default view.
  void SetSniperMode(bool mode);
  // Places the camera behind the player again.
  void OnPlayerTeleport();

  // A signed pitch (degrees) from an engine angle in [0, 360).
  static float SignedPitch(float angle) { return angle > 180.0f ? angle - 360.0f : angle; }
  static float ClampPitch(float pitch);

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnDeltaChange();
  void OnChangeMaxDist();
  void OnChangeCameraSens();
  void ApplyMaxDist(float distance);
  // Degrees per unit of drag.
  float LookFactor() const { return 0.3f * m_sniperSens * m_cameraSens; }
  engine::Transform* VehicleBody() const;

  base::Event<>::Token m_deltaToken = 0;
  base::Event<>::Token m_maxDistToken = 0;
  base::Event<>::Token m_sensToken = 0;
  bool m_subscribed = false;
  engine::Ref<engine::Camera> m_mainCamera;
};
