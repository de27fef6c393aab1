#pragma once
// A small arena of real colliders (ground, a wall, stairs on layer 8) and the pieces the avatar
// tests share: a local avatar item that records its requests, and a view that drives a movement
// controller from the engine's frame, physics and late calls.

#include <cstdint>
#include <string>
#include <vector>

#include "client/Item.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "game/BaseVehicleMovement.h"
#include "game/ItemView.h"

namespace game_test {

// Ground with its top at y = 0 (layer 0), a wall whose face is at x = 10, stairs (layer 8) with
// their face at z = 10.
struct Arena {
  Arena();
  engine::Ref<engine::BoxCollider> ground;
  engine::Ref<engine::BoxCollider> wall;
  engine::Ref<engine::BoxCollider> stairs;
};

engine::Ref<engine::BoxCollider> Box(const std::string& name, engine::Vector3 at,
                                     engine::Vector3 size, int layer = 0);

// The local avatar; every request is recorded with the engine's running time, then sent.
class RecordingItem : public MyItem {
 public:
  struct Request {
    std::string kind;  // "Move", "LookToPoint", "Jump"
    float time = 0.0f;
    float dt = 0.0f;
    engine::Vector3 value;  // the position of a move, the point of a look
    uint8_t flags = 0;
  };
  RecordingItem(int32_t id, const base::Ptr<NetGame>& game);

  bool RequestMove(float dt, const engine::Vector3& pos, uint8_t flags) override;
  bool RequestLookToPoint(const engine::Vector3& point) override;
  bool RequestJump() override;

  std::vector<Request> Of(const std::string& kind) const;
  std::vector<Request> requests;
};

// An item view that owns a movement controller and, while `drive` is set, runs its frame,
// physics and late steps from the engine's calls and hands it the controller's contacts.
class MovingView : public LevelObjects::ItemView {
 public:
  BASE_DERIVED_MEMBERS(MovingView, LevelObjects::ItemView)

  base::Ptr<Core::BaseVehicleMovement> movement;
  bool drive = true;

  base::Ptr<Core::IMovementController> MovementCtrl() const override { return movement; }

 protected:
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
};

// An avatar object at `at` with a capsule 2 high (radius 0.5, its centre at the object) and a
// moving view with `movement`, its move speed 10, initialised with the view and the capsule.
struct Avatar {
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<MovingView> view;
};
Avatar MakeAvatar(const engine::Vector3& at, base::Ptr<Core::BaseVehicleMovement> movement,
                  const base::Ptr<::Item>& item);

}  // namespace game_test
