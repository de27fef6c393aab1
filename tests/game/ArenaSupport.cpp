/*
 * Builds the collider scene and the avatar rig that movement tests run on. Engine callbacks enter
 * through the view and are passed on to the movement controller, while the item logs each move,
 * look or jump request before handing it to its base class. MakeAvatar joins the parts and
 * initialises the controller last, once the view has its speed and item.
 */
#include "tests/game/ArenaSupport.h"

#include "engine/Time.h"

namespace game_test {

using engine::Vector3;

// The position is the box's centre and the size its full extent, so a wall at x = 10.5 with width
// 1 spans 10 to 11.
engine::Ref<engine::BoxCollider> Box(const std::string& name, Vector3 at, Vector3 size, int layer) {
  auto go = engine::GameObject::Create(name);
  go->transform().SetPosition(at);
  go->SetLayer(layer);
  auto c = go->AddComponent<engine::BoxCollider>();
  c->SetSize(size);
  return c;
}

Arena::Arena()
    : ground(Box("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200))),
      wall(Box("Wall", Vector3(10.5f, 2, 0), Vector3(1, 4, 200))),
      stairs(Box("Stairs", Vector3(0, 1, 12), Vector3(4, 2, 4),
                 Core::BaseVehicleMovement::kStairsLayer)) {}

RecordingItem::RecordingItem(int32_t id, const base::Ptr<NetGame>& game)
    : MyItem(id, MMO::Common::EItemType::Avatar, game) {}

// Logged before the base call, so a request that it answers with false is still counted.
bool RecordingItem::RequestMove(float dt, const Vector3& pos, uint8_t flags) {
  requests.push_back({"Move", engine::Time::time(), dt, pos, flags});
  return MyItem::RequestMove(dt, pos, flags);
}

bool RecordingItem::RequestLookToPoint(const Vector3& point) {
  requests.push_back({"LookToPoint", engine::Time::time(), 0.0f, point, 0});
  return MyItem::RequestLookToPoint(point);
}

bool RecordingItem::RequestJump() {
  requests.push_back({"Jump", engine::Time::time(), 0.0f, Vector3(), 0});
  return MyItem::RequestJump();
}

std::vector<RecordingItem::Request> RecordingItem::Of(const std::string& kind) const {
  std::vector<Request> out;
  for (const Request& r : requests)
    if (r.kind == kind) out.push_back(r);
  return out;
}

void MovingView::Update() {
  if (drive && movement) movement->OnUpdate();
}

void MovingView::FixedUpdate() {
  if (drive && movement) movement->OnFixedUpdate();
}

void MovingView::LateUpdate() {
  if (drive && movement) movement->OnLateUpdate();
}

// Unlike the three steps above, contacts reach the controller even when drive is off.
void MovingView::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  if (movement) movement->OnControllerColliderHit(hit);
}

// The movement must not be null, since Init is called on it unchecked; a null item just leaves the
// view unattached.
Avatar MakeAvatar(const Vector3& at, base::Ptr<Core::BaseVehicleMovement> movement,
                  const base::Ptr<::Item>& item) {
  Avatar a;
  a.object = engine::GameObject::Create("Avatar");
  a.object->transform().SetPosition(at);
  a.controller = a.object->AddComponent<engine::CharacterController>();
  a.view = a.object->AddComponent<MovingView>();
  a.view->SetMoveSpeed(10.0f);
  a.view->movement = movement;
  if (item) a.view->AttachTo(item);
  movement->Init(engine::Ref<LevelObjects::ItemView>(a.view.get()), a.controller);
  return a;
}

}  // namespace game_test
