#pragma once
// The stationary turret, on the turret's vehicle model under its avatar view. The client whose
// local player placed it ("aiowner") drives it: it picks targets among the other avatars, turns
// the tower, fires its weapons and reports where it looks. Every other client only turns the
// tower toward the look points the server relays.

#include "engine/Physics.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "world/AiControll.h"

namespace LevelObjects::AI {

class AiTurret : public AiControll {
 public:
  BASE_DERIVED_MEMBERS(AiTurret, AiControll)

  static constexpr float kFindTargetInterval = 1.0f;
  // Look requests go at most this often while there is a target.
  static constexpr float kLookInterval = 0.1f;
  // Fires below this angle, degrees.
  static constexpr float kAimAngle = 5.0f;
  // The spinning part turns this many degrees per second while firing.
  static constexpr float kSpinSpeed = 10.0f;
  // The destroy effect stays this long.
  static constexpr float kDestroyEffectSeconds = 4.0f;

  AiTurret();
  ~AiTurret() override;

  // ---- Editor values ----
  float m_attackRadius = 0.0f;
  float m_maxVerticaleAngle = 0.0f;
  float m_minVerticaleAngle = 0.0f;
  // Tower turn rate, degrees per second.
  float m_rotateSpeed = 0.0f;
  engine::LayerMask m_targetRaycastMask;
  engine::LayerMask m_rayWaponMask;
  engine::Ref<engine::Template> m_destroyEffect;

  // ---- State ----
  engine::Vector3 m_oldTargetPos;
  float m_oldFindTargetTime = -9999.0f;
  float m_oldSendTargetPosTime = -9999.0f;
  engine::Ref<engine::Transform> m_tower;
  engine::Ref<engine::Transform> m_animation;

  // ---- AiControll ----
  bool RequestLoock(const engine::Vector3& point) override;
  void OnItemSetProperty() override;
  void OnUpdate() override;

  bool IsValidTarget(const ItemView* target) const;
  // Takes the first valid avatar view on the "other player" layer (at most once a second).
  void FindNewTarget();

 protected:
  void OnDestroy() override;

 private:
  void TurnTower(const engine::Vector3& point);
  // The driven client's frame.
  void DriveFrame();
};

}  // namespace LevelObjects::AI
