/*
 * Aims and fires a stationary turret on the client that controls it and only turns its tower on
 * the rest. Setting the item's properties decides which role applies and finds the tower, without
 * which the update does nothing. The controlling client checks its target each frame, searches for
 * another when the check fails, stores the target's position and reports it. Both roles turn the
 * tower toward that one stored point; on the others it comes in through RequestLoock.
 */
#include "world/AiTurret.h"

#include <variant>
#include <vector>

#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "game/ForeignPlayer.h"
#include "game/Game.h"
#include "game/IGameRules.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "game/WeaponController.h"

namespace LevelObjects::AI {

using engine::Quaternion;
using engine::Vector3;
using MMO::Common::EItemStates;
using MMO::Common::EItemType;

namespace {

constexpr size_t kMainSlot = 0;
constexpr size_t kSecondSlot = 7;
// The distance of the first look point along "initlook".
constexpr float kInitLookDistance = 10.0f;

WeaponController* ControllerOf(const std::vector<engine::Ref<WeaponController>>& controllers,
                               size_t slot) {
  return slot < controllers.size() ? controllers[slot].get() : nullptr;
}

const char* const kTargetLayer = "other player";

}  // namespace

AiTurret::AiTurret() = default;

AiTurret::~AiTurret() = default;

// Only stores the point; the tower comes round to it over the following updates, at its turn rate.
bool AiTurret::RequestLoock(const Vector3& point) {
  m_oldTargetPos = point;
  return true;
}

void AiTurret::OnItemSetProperty() {
  base::Ptr<::Item> item = OwnerItem();
  if (!item || !m_owner) return;
  if (const std::optional<int32_t> owner = item->IntProperty("aiowner")) {
    Core::IGameRules* rules = Core::Game::Instance()->Rules.get();
    Player* local = rules ? rules->LocalPlayer.get() : nullptr;
    // This must precede the equipping below, which only the controlling client does.
    if (local && local->Item() && local->Item()->Id() == *owner) {
      SetLocalControlled(true);
      item->SetIsMine(true);
    }
  }
  TankView* model = m_owner->View().get();
  if (LocalControlled() && model) {
    const std::vector<engine::Ref<WeaponController>> controllers = m_owner->WeaponControllers();
    if (WeaponController* main = ControllerOf(controllers, kMainSlot);
        main && model->m_activeWeapon)
      main->Equipped(engine::Ref<engine::Transform>(model->m_activeWeapon->transform()),
                     m_rayWaponMask.value());
  }
  if (model) {
    m_tower =
        model->m_aimBones.empty() ? engine::Ref<engine::Transform>() : model->m_aimBones.front();
    // The spinning part is the second body view, so a model with just one gets no spin.
    m_animation =
        model->m_bodyView.size() > 1 ? model->m_bodyView[1] : engine::Ref<engine::Transform>();
  }
  // Read after the tower is found, as the point starts from it: a tower at (5, 2, 0) with
  // direction (0, 0, 1) gives the point (5, 2, 10).
  if (const MMO::Common::PropertyValue* look = item->Property().find("initlook")) {
    if (const auto* dir = std::get_if<base::Ptr<Mathv::Vec3>>(look); dir && *dir) {
      const Vector3 from = m_tower ? m_tower->position() : transform().position();
      RequestLoock(from + Vector3((*dir)->x, (*dir)->y, (*dir)->z) * kInitLookDistance);
    }
  }
}

bool AiTurret::IsValidTarget(const ItemView* target) const {
  if (!target || !target->Item() || !m_owner) return false;
  const ::Item& targetItem = *target->Item();
  base::Ptr<::Item> own = OwnerItem();
  // Without an own item the teams cannot be compared, so no target is valid.
  if (!own || targetItem.Team() == own->Team()) return false;
  if (targetItem.State() != EItemStates::Idle) return false;
  return InSight(target->transform().position(), m_attackRadius, m_targetRaycastMask);
}

void AiTurret::FindNewTarget() {
  const float now = engine::Time::time();
  if (now - m_oldFindTargetTime < kFindTargetInterval) return;
  // Stamped before the lookups, so a search that finds nothing also waits out the full second.
  m_oldFindTargetTime = now;
  base::Ptr<NetGame> game = NetGame::Instance();
  if (!game || !m_owner) return;
  const NetGame::ItemMap* avatars = game->Items().find(EItemType::Avatar);
  if (!avatars) return;
  const int layer = engine::LayerMask::NameToLayer(kTargetLayer);
  const Vector3 from = m_owner->transform().position();
  for (const auto& [id, item] : *avatars) {
    if (!item || item->State() != EItemStates::Idle) continue;
    engine::Ref<ItemView> view = ViewOf(*item);
    if (!view || view->gameObject().layer() != layer) continue;
    if (Vector3::Distance(from, view->transform().position()) > m_attackRadius) continue;
    auto* foreign = dynamic_cast<ForeignPlayer*>(view.get());
    if (!foreign || foreign == m_owner.get() || !IsValidTarget(foreign)) continue;
    // The first match in map order wins, which need not be the nearest.
    SetActiveTarget(view);
    return;
  }
}

// Needs a tower, which OnUpdate checks. The turn is limited by the frame time: at 60 degrees per
// second and 0.02 s it moves at most 1.2 degrees.
void AiTurret::TurnTower(const Vector3& point) {
  engine::Transform& tower = *m_tower;
  const Vector3 look = point + Vector3::up() - tower.position();
  tower.SetRotation(Quaternion::RotateTowards(tower.rotation(),
                                              Quaternion::LookRotation(look, Vector3::up()),
                                              m_rotateSpeed * engine::Time::deltaTime()));
}

void AiTurret::DriveFrame() {
  if (!IsValidTarget(m_activeTarget.get())) {
    // FindNewTarget may return early, so the failed target is dropped first and cannot be fired at
    // in this frame.
    m_activeTarget.reset();
    FindNewTarget();
  }
  ItemView* target = m_activeTarget.get();
  if (target) {
    // The point is kept after the target is lost, so the tower goes on facing where it last was.
    m_oldTargetPos = target->transform().position();
    const float now = engine::Time::time();
    if (now - m_oldSendTargetPosTime > kLookInterval) {
      m_oldSendTargetPosTime = now;
      SendRequest(EAiReqType::eLOOK_AT, m_oldTargetPos, -1);
    }
  }
  TurnTower(m_oldTargetPos);

  const std::vector<engine::Ref<WeaponController>> controllers = m_owner->WeaponControllers();
  WeaponController* main = ControllerOf(controllers, kMainSlot);
  WeaponController* second = ControllerOf(controllers, kSecondSlot);
  if (target && main) {
    if (engine::Ref<engine::Transform> spawn = main->BulletSpawnPoint()) {
      const Vector3 point = m_oldTargetPos + Vector3::up();
      const Vector3 aim = point - spawn->position();
      if (Vector3::Angle(spawn->forward(), aim) < kAimAngle) {
        // Puts the point on the barrel's own line at the target's distance, so shots go where the
        // barrel really points, up to five degrees off.
        main->SetRayTargetPoint(spawn->position() + spawn->forward() * aim.magnitude(), false);
        if (second) {
          if (engine::Ref<engine::Transform> spawn7 = second->BulletSpawnPoint())
            spawn7->SetRotation(Quaternion::LookRotation(point - spawn7->position()));
        }
        main->BeginFire();
        if (second) second->BeginFire();
        // A steady spin while firing.
        if (engine::Transform* spinner = m_animation.get())
          spinner->SetLocalRotation(Quaternion::Normalize(
              spinner->localRotation() *
              Quaternion::AngleAxis(kSpinSpeed * engine::Time::deltaTime(), Vector3::forward())));
        // Leaves before the EndFire calls; with no target, weapon, muzzle or aim, control falls
        // through to them and firing stops.
        return;
      }
    }
  }
  if (main) main->EndFire(false);
  if (second) second->EndFire(false);
}

void AiTurret::OnUpdate() {
  if (!m_owner || !m_tower) return;
  if (Core::Game::Exists() && Core::Game::Instance()->IsEnd) return;
  if (LocalControlled())
    DriveFrame();
  else
    TurnTower(m_oldTargetPos);
}

void AiTurret::OnDestroy() {
  if (m_destroyEffect) {
    // The effect is an object of its own, so it outlives the turret and needs its own timed
    // removal.
    engine::Ref<engine::GameObject> effect =
        engine::Instantiate(m_destroyEffect, transform().position(), Quaternion::identity());
    if (effect) engine::Object::Destroy(effect, kDestroyEffectSeconds);
  }
  AiControll::OnDestroy();
}

}  // namespace LevelObjects::AI
