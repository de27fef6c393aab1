#pragma once
// The movement controller every avatar view owns: the requested speed, yaw and look direction,
// and the motion of the view's character controller. The view calls the frame step each frame,
// the late step after each frame and the physics step in each physics step.

#include "engine/CharacterController.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

namespace LevelObjects {
class ItemView;
}

namespace Core {

class IMovementController {
 public:
  virtual ~IMovementController() = default;

  virtual engine::Ref<LevelObjects::ItemView> ItemView() const = 0;
  virtual engine::Vector3 CurrSpeed() const = 0;
  // The requested speed factor, 0 to 1.
  virtual float OldRequestMove() const = 0;
  // Moves are not being answered.
  virtual bool NetworkProblems() const = 0;
  // Hover over the ground.
  virtual void SetFlyMode(bool value) = 0;
  virtual bool FlyMode() const = 0;
  virtual bool IsGrounded() const = 0;
  virtual void Init(const engine::Ref<LevelObjects::ItemView>& itemView,
                    const engine::Ref<engine::CharacterController>& controller) = 0;
  virtual void RequestMove(float normSpeed) = 0;
  // The requested yaw, radians.
  virtual void RequestRotate(float normSpeed) = 0;
  virtual void RequestLoock(const engine::Vector3& vPoint) = 0;
  // The frame step, the physics step and the late step.
  virtual void OnUpdate() = 0;
  virtual void OnFixedUpdate() = 0;
  virtual void OnLateUpdate() = 0;
  virtual void SetParachuteMode(bool enable) = 0;
  virtual void OnSpawn() = 0;
};

}  // namespace Core
