#pragma once
// The movement state every avatar controller shares (requested speed, yaw and look direction with
// their revision counters, the server position and direction, jump, parachute, hover and stairs)
// and the local motion model that moves a character controller: gravity, the jump arc, the
// parachute, hovering over the ground and climbing stairs.

#include <cstdint>

#include "engine/CharacterController.h"
#include "engine/Object.h"
#include "engine/Vector3.h"
#include "game/IMovementController.h"

namespace Core {

class BaseVehicleMovement : public IMovementController {
 public:
  // Upward speed of a jump's start, units per second; the arc loses as much per second.
  static constexpr float JUMP_POWER = 17.0f;
  // The stairs colliders' layer.
  static constexpr int kStairsLayer = 8;
  // Layers of the ground below a hovering avatar.
  static constexpr int32_t kHoverGroundMask = 1;

  BaseVehicleMovement() = default;
  ~BaseVehicleMovement() override = default;

  // ---- IMovementController ----
  engine::Ref<LevelObjects::ItemView> ItemView() const override { return m_itemView; }
  engine::Vector3 CurrSpeed() const override { return m_currSpeed; }
  float OldRequestMove() const override { return m_requestMove; }
  bool NetworkProblems() const override { return m_networkProblems; }
  void SetFlyMode(bool value) override { m_flyMode = value; }
  bool FlyMode() const override { return m_flyMode; }
  // True without a character controller, when it reports itself grounded, or while on stairs.
  bool IsGrounded() const override;
  // Keeps both; the controller may move and has no network trouble.
  void Init(const engine::Ref<LevelObjects::ItemView>& itemView,
            const engine::Ref<engine::CharacterController>& controller) override;
  // A change of more than 0.01 is stored and counts as a new request revision.
  void RequestMove(float normSpeed) override;
  // The yaw in radians; a change of more than 0.002 is stored and counts as a new revision.
  void RequestRotate(float normSpeed) override;
  // The direction, normalised; one more than 0.002 away is stored as a new look revision.
  void RequestLoock(const engine::Vector3& vPoint) override;
  // Nothing while dead; else the look, the move and the current velocity.
  void OnUpdate() override;
  void OnFixedUpdate() override {}
  // Turns the vehicle model's aim bones with the look's height, after their animation.
  void OnLateUpdate() override;
  void SetParachuteMode(bool enable) override { m_inParachuteMode = enable; }
  void OnSpawn() override {}

  // ---- Own operations ----
  // False without a controller, or when it is neither grounded (its own test) nor parachuting;
  // otherwise a jump waits to be sent and its arc starts.
  bool RequestJump();
  void SetServerMoveTarget(const engine::Vector3& pos, float speed);
  // The horizontal move direction of the yaw `rotate`, radians.
  void SetServerRotateTarget(float rotate);
  bool IsStayOnStair() const { return m_stayOnStair; }
  // A collider the character controller touched: stairs mark the avatar as on stairs.
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit);

  // The motion of this frame (world units) from the requests, the modes and the frame time.
  virtual engine::Vector3 CalcMissVec();
  virtual engine::Vector3 CalcMotion();
  virtual void UpdateMove();

  float CurrRotation() const { return m_currRotation; }
  void SetCurrRotation(float v) { m_currRotation = v; }
  void SetCurrSpeed(const engine::Vector3& v) { m_currSpeed = v; }
  bool InParachuteMode() const { return m_inParachuteMode; }
  bool IsCanMove() const { return m_isCanMove; }
  void SetIsCanMove(bool v) { m_isCanMove = v; }
  void SetNetworkProblems(bool v) { m_networkProblems = v; }
  bool InSprint() const { return m_inSprint; }
  void SetInSprint(bool v) { m_inSprint = v; }

  // ---- State, in declaration order ----
  engine::Ref<LevelObjects::ItemView> m_itemView;
  float m_requestMove = 0.0f;
  float m_requestRotate = 0.0f;
  bool m_requestJump = false;
  engine::Vector3 m_requestLook = engine::Vector3(0.0f, 0.0f, 1.0f);
  engine::Ref<engine::CharacterController> m_characterController;
  int32_t m_requestRevisionId = 0;
  int32_t m_requestLoockRevisionId = 0;
  engine::Vector3 m_serverPos;
  float m_serverPosTime = 0.0f;
  engine::Vector3 m_serverMoveDir = engine::Vector3(0.0f, 0.0f, 1.0f);
  engine::Vector3 m_interpolateTargetPos;
  bool m_stayOnStair = false;
  engine::Vector3 m_addStairMove;
  float m_jumpSpeed = 0.0f;
  float m_inGroundTime = 0.0f;

 protected:
  // Turns the view toward the horizontal look direction (other avatars only).
  void UpdateLook();
  // The item is the local player's.
  bool IsLocalItem() const;
  // The item's state is Death (false without an item).
  bool IsDead() const;
  // The controller's own grounded test; true without a controller.
  bool ControllerGrounded() const;

 private:
  float m_currRotation = 0.0f;
  engine::Vector3 m_currSpeed;
  bool m_inParachuteMode = false;
  bool m_isCanMove = false;
  bool m_networkProblems = false;
  bool m_flyMode = false;
  bool m_inSprint = false;
};

}  // namespace Core
