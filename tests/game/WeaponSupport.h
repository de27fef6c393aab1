/*
 * Lets a test steer what code reads of an owner's movement. The view creates one movement object
 * and returns that same object from MovementCtrl, so a value written to its speed or grounded
 * field shows at the next read. Requests and updates do nothing, so those values stay until the
 * test changes them.
 */
#pragma once
// Stand-ins for the weapon tests: a movement controller whose speed and ground contact the test
// sets, and an avatar view that hands it out.

#include "game/IMovementController.h"
#include "game/ItemView.h"

namespace game_test {

class WeaponOwnerMovement : public Core::IMovementController {
 public:
  engine::Vector3 speed;
  bool grounded = true;

  // Always empty: this controller has no link back to the view that holds it.
  engine::Ref<LevelObjects::ItemView> ItemView() const override { return {}; }
  engine::Vector3 CurrSpeed() const override { return speed; }
  float OldRequestMove() const override { return 0.0f; }
  bool NetworkProblems() const override { return false; }
  void SetFlyMode(bool) override {}
  bool FlyMode() const override { return false; }
  bool IsGrounded() const override { return grounded; }
  void Init(const engine::Ref<LevelObjects::ItemView>&,
            const engine::Ref<engine::CharacterController>&) override {}
  void RequestMove(float) override {}
  void RequestRotate(float) override {}
  void RequestLoock(const engine::Vector3&) override {}
  void OnUpdate() override {}
  void OnFixedUpdate() override {}
  void OnLateUpdate() override {}
  void SetParachuteMode(bool) override {}
  void OnSpawn() override {}
};

class WeaponOwnerView : public LevelObjects::ItemView {
 public:
  BASE_DERIVED_MEMBERS(WeaponOwnerView, LevelObjects::ItemView)

  base::Ptr<WeaponOwnerMovement> movement = base::New<WeaponOwnerMovement>();
  base::Ptr<Core::IMovementController> MovementCtrl() const override { return movement; }
};

}  // namespace game_test
