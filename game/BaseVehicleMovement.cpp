/*
 * Turns requested and server-given movement into a displacement for each frame. The request
 * methods and server setters store state; OnUpdate turns the view, then UpdateMove either passes
 * the result of CalcMotion to the character controller or puts the view at the last server
 * position. CalcMotion adds travel along the server direction, and a pull toward an extrapolated
 * server position, to gravity or the active mode's substitute. OnLateUpdate pitches the aim bones
 * afterwards. Init has to come first, because without an item view nothing is moved.
 */
#include "game/BaseVehicleMovement.h"

#include <cmath>

#include "engine/Physics.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "game/ItemView.h"
#include "game/TankView.h"

namespace Core {

using engine::Vector3;

namespace {

// Degrees per radian, as the aim bones take it.
constexpr float kRad2Deg = 57.29578f;

}  // namespace

bool BaseVehicleMovement::IsGrounded() const {
  return !m_characterController || m_characterController->isGrounded() || m_stayOnStair;
}

void BaseVehicleMovement::Init(const engine::Ref<LevelObjects::ItemView>& itemView,
                               const engine::Ref<engine::CharacterController>& controller) {
  m_itemView = itemView;
  m_characterController = controller;
  m_isCanMove = true;
  m_networkProblems = false;
}

void BaseVehicleMovement::RequestMove(float normSpeed) {
  // The comparison is with the stored value, so slow drift adds up until it counts: from 0.500, a
  // request of 0.505 is dropped and one of 0.515 is stored.
  if (std::fabs(normSpeed - m_requestMove) > 0.01f) {
    m_requestMove = normSpeed;
    ++m_requestRevisionId;
  }
}

void BaseVehicleMovement::RequestRotate(float normSpeed) {
  if (std::fabs(normSpeed - m_requestRotate) > 0.002f) {
    m_requestRotate = normSpeed;
    ++m_requestRevisionId;
  }
}

void BaseVehicleMovement::RequestLoock(const Vector3& vPoint) {
  const Vector3 dir = vPoint.normalized();
  // Between unit vectors this distance is close to the angle in radians, so turns below about 0.11
  // degrees raise no revision.
  if ((dir - m_requestLook).magnitude() > 0.002f) {
    m_requestLook = dir;
    ++m_requestLoockRevisionId;
  }
}

bool BaseVehicleMovement::RequestJump() {
  if (!m_characterController) return false;
  // Uses the controller's own flag, not IsGrounded, so standing on stairs alone does not permit a
  // jump.
  if (!m_characterController->isGrounded() && !m_inParachuteMode) return false;
  m_requestJump = true;
  m_jumpSpeed = JUMP_POWER;
  return true;
}

void BaseVehicleMovement::SetServerMoveTarget(const Vector3& pos, float speed) {
  m_serverPos = pos;
  m_serverPosTime = engine::Time::time();
  m_requestMove = speed;
  // Restarts the extrapolation at the server's position; CalcMotion advances it each frame and
  // CalcMissVec measures the gap to it.
  m_interpolateTargetPos = pos;
}

void BaseVehicleMovement::SetServerRotateTarget(float rotate) {
  // Yaw 0 points along +Z and a quarter turn along +X.
  m_serverMoveDir = Vector3(std::sin(rotate), 0.0f, std::cos(rotate));
}

void BaseVehicleMovement::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  if (hit.collider && hit.collider->gameObject().layer() == kStairsLayer) m_stayOnStair = true;
}

bool BaseVehicleMovement::IsLocalItem() const {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view) return false;
  const base::Ptr<::Item>& item = view->Item();
  return item && item->IsMine();
}

bool BaseVehicleMovement::IsDead() const {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view || !view->Item()) return false;
  return view->Item()->State() == MMO::Common::EItemStates::Death;
}

bool BaseVehicleMovement::ControllerGrounded() const {
  return !m_characterController || m_characterController->isGrounded();
}

void BaseVehicleMovement::OnUpdate() {
  if (IsDead()) return;
  UpdateLook();
  UpdateMove();
  if (m_characterController) m_currSpeed = m_characterController->velocity();
}

void BaseVehicleMovement::UpdateLook() {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view || IsLocalItem()) return;
  const Vector3 flat = Vector3(m_requestLook.x, 0.0f, m_requestLook.z).normalized();
  // A look straight up or down has no horizontal part and so gives no heading to turn to.
  if (flat == Vector3::zero()) return;
  const engine::Quaternion target = engine::Quaternion::LookRotation(flat);
  // Eases toward the target: at a frame time of 0.02 s the factor is 0.2, a fifth of the remaining
  // turn.
  view->transform().SetRotation(engine::Quaternion::Slerp(view->transform().rotation(), target,
                                                          engine::Time::deltaTime() * 10.0f));
}

void BaseVehicleMovement::OnLateUpdate() {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view) return;
  LevelObjects::TankView* model = view->View().get();
  if (!model) return;
  // The height of a unit vector is the sine of its pitch, used here as the angle itself: 0.5 gives
  // about 28.6 degrees, where the exact pitch is 30.
  const float angle = -(m_requestLook.y * kRad2Deg);
  for (const engine::Ref<engine::Transform>& bone : model->m_aimBones) {
    // The turn is added to the bone's present pose, so it relies on the animation having set that
    // pose anew this frame; otherwise the turns would pile up.
    if (engine::Transform* t = bone.get()) t->Rotate(Vector3::up(), angle, engine::Space::Self);
  }
}

Vector3 BaseVehicleMovement::CalcMissVec() {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view) return Vector3::zero();
  return m_interpolateTargetPos - view->transform().position();
}

void BaseVehicleMovement::UpdateMove() {
  LevelObjects::ItemView* view = m_itemView.get();
  if (!view) return;
  LevelObjects::TankView* model = view->View().get();
  if (IsLocalItem() || (model && model->IsVisible())) {
    const Vector3 motion = CalcMotion();
    // Cleared after CalcMotion has read it and before Move, so that a stairs contact reported
    // during the move counts for the next frame.
    m_stayOnStair = false;
    if (m_characterController) m_characterController->Move(motion);
  } else {
    view->transform().SetPosition(m_serverPos);
  }
}

Vector3 BaseVehicleMovement::CalcMotion() {
  const float dt = engine::Time::deltaTime();
  LevelObjects::ItemView* view = m_itemView.get();
  const float speed = view ? view->MoveSpeed() : 0.0f;
  const Vector3 up = Vector3::up();

  // Stairs carry the avatar up along its heading; elsewhere gravity pulls.
  Vector3 base;
  if (m_stayOnStair) {
    // This lowers the stored request itself, so the travel computed below slows too. At speed 10
    // and 0.02 s the rise is 0.06 and the advance 0.009.
    if (m_requestMove > 0.1f) m_requestMove = 0.3f;
    const Vector3 rise = up * dt * m_requestMove * speed;
    const Vector3 along = 0.15f * m_serverMoveDir * dt * m_requestMove * speed;
    base = rise + along;
  } else if (m_inParachuteMode) {
    base = engine::Physics::gravity() * 0.45f * dt;
  } else {
    // Gravity serves as a speed here, not an acceleration: nothing accumulates between frames, so
    // the fall rate is constant.
    base = engine::Physics::gravity() * dt;
  }

  // Hovering: lift up to 10 units above the ground, falling off to nothing at 14.
  if (m_flyMode && view) {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(view->transform().position(), Vector3::down(), hit, 14.0f,
                                 kHoverGroundMask)) {
      const float h = hit.distance;
      if (h < 10.0f) {
        base = base + up * 15.0f * dt;
      } else {
        // At a height of 12 the lift is 1 - 2 * 0.25 = 0.5, which is 7.5 units per second upward.
        const float lift = 1.0f - (h - 10.0f) * 0.25f;
        base = base + up * 15.0f * lift * dt;
      }
    }
  }

  // An avatar that may not move still falls and hovers.
  if (!m_isCanMove) return base;

  const float k = m_inParachuteMode ? 2.0f : 1.0f;
  m_interpolateTargetPos = m_interpolateTargetPos + m_serverMoveDir * dt * m_requestMove * speed;
  // The gap to the extrapolated position closes at its own size per second: 2 units behind adds 2
  // units per second. The parachute doubles the travel but not this pull.
  const Vector3 v = m_serverMoveDir * dt * m_requestMove * speed * k + CalcMissVec() * dt;

  // The upward term shrinks from 17 to nothing in about a second. Until then the ground timer and
  // the checks below are skipped.
  if (m_jumpSpeed > 0.0f && !m_inParachuteMode) {
    const Vector3 motion = v + base + up * m_jumpSpeed * dt;
    m_jumpSpeed -= JUMP_POWER * dt;
    return motion;
  }

  const bool grounded = ControllerGrounded();
  if (grounded)
    m_inGroundTime += dt;
  else
    m_inGroundTime = 0.0f;
  // A brief touch does not end the parachute: it takes over half a second of unbroken ground
  // contact, and a height below 30.
  if (m_inParachuteMode && m_inGroundTime > 0.5f && view && view->transform().position().y < 30.0f)
    view->SetParachuteMode(false);

  // Outside a jump or a parachute there is no steering in the air. A request near zero also drops
  // the pull toward the server position.
  if ((!grounded && !m_stayOnStair && !m_inParachuteMode) || std::fabs(m_requestMove) < 0.01f)
    return base;

  // A frame longer than a second since the last server target: stop where the server put us.
  if (engine::Time::deltaTime() - m_serverPosTime > 1.0f) {
    m_requestMove = 0.0f;
    if (view) view->transform().SetPosition(m_serverPos);
    return base;
  }
  return v + base;
}

}  // namespace Core
