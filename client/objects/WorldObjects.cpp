/*
 * Plays out server events and field changes for air drops, rockets, destroyable props and team
 * flags. Each HandleEvent reacts to one event id and ignores the rest; the other hooks run after
 * SceneObjectWrapper has changed a field or the active state. For Destroyable the paths meet: its
 * death event calls SetEnabled, which leads to OnEnabledChanged and the replacement object.
 */
#include "client/objects/WorldObjects.h"

#include "client/SceneObjectServices.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace World::Objects {

namespace {

engine::Vector3 ToVector3(const Mathv::Vec3& v) {
  return engine::Vector3(v.x, v.y, v.z);
}

}  // namespace

void AirDropSpawn::HandleEvent(int32_t eventId, const MMO::Common::PropertyTable&) {
  if (eventId != static_cast<int32_t>(SceneObjectTypes::AirDropSpawn::Events::ON_DROP)) return;
  engine::Ref<engine::GameObject> view =
      engine::Instantiate(m_dropViewPref, engine::Ref<engine::Transform>(&transform()));
  engine::Transform& t = view->transform();
  // Resets the local transform so that the view sits exactly on the spawn, whatever transform the
  // prefab carries.
  t.SetLocalPosition(engine::Vector3::zero());
  t.SetLocalRotation(engine::Quaternion::identity());
  t.SetLocalScale(engine::Vector3::one());
  m_dropView = view->GetComponent<engine::Animator>();
  m_dropView->Play("airdrop");
}

void BigRoket::OnStart() {
  // Serves both as the origin of the flight and as the place the rocket returns to when disabled.
  m_vStartPosition = transform().position();
}

void BigRoket::Update() {
  // The flight ends at the target's x and z at the start height and stays there.
  const float t = engine::Mathf::Clamp01((engine::Time::time() - m_fLaunchTime) / kFlightTime);
  const float h = m_vStartPosition.y;
  const engine::Vector3 target = targetObject->transform().position();
  const float oneMinusT = 1.0f - t;
  const float rise = oneMinusT * h;
  // The aim point starts at six times the start height and sinks to it, which bends the path into
  // an arc. With h = 10, t = 0.5 gives a height of 35 and a position halfway there, y = 22.5; at t
  // = 1 y is 10 again. A start height of 0 gives a flat flight.
  const float height = h + rise * 5.0f;
  const engine::Vector3 aim(target.x, height, target.z);
  transform().SetPosition(engine::Vector3::Lerp(m_vStartPosition, aim, t));
}

void BigRoket::OnEnabledChanged() {
  if (!Enabled()) {
    // Switching off is the impact: the explosion must be placed before the rocket is moved back to
    // its start.
    engine::Ref<engine::GameObject> explosion = engine::Instantiate(
        explosionEffect, transform().position(), engine::Quaternion::identity());
    engine::Destroy(explosion, kExplosionLifetime);
    transform().SetPosition(m_vStartPosition);
  } else {
    // Restarts the flight clock, so Update begins again at t = 0.
    m_fLaunchTime = engine::Time::time();
  }
}

void Destroyable::HandleEvent(int32_t eventId, const MMO::Common::PropertyTable&) {
  if (eventId != static_cast<int32_t>(Events::ON_DEATH)) return;
  SetEnabled(false);
  // Tested after SetEnabled, so a death applied during replication still removes the object and
  // places its replacement; just the effect is left out.
  if (InReplication() || !m_destroyEffect) return;
  ISceneObjectServices::Instance().SpawnEffect(m_destroyEffect, transform().position(),
                                               transform().rotation(), kEffectLifetime);
}

void Destroyable::OnPropertyChanged(const std::string& name) {
  if (name != SceneObjectTypes::Destroyable::hp || !m_damageEffect) return;
  if (m_eDamageAnimMode == EDamageAnimMode::UNDERGROUND) {
    // One step per write of hp, not per point lost: a drop of 3 in one write sinks the object
    // once.
    engine::Vector3 p = transform().position();
    p.y = p.y - kUndergroundStep;
    transform().SetPosition(p);
  } else if (m_eDamageAnimMode == EDamageAnimMode::FRAMES) {
    // hp is the index of the frame. With 4 frames, hp 3 shows the last one, while hp 4 or more
    // leaves the current frame as it is. An empty entry leaves every frame hidden.
    if (hp >= 0 && hp < static_cast<int32_t>(m_hpFrames.size())) {
      for (const engine::Ref<engine::GameObject>& frame : m_hpFrames)
        if (frame) frame->SetActive(false);
      if (const engine::Ref<engine::GameObject>& frame = m_hpFrames[static_cast<size_t>(hp)])
        frame->SetActive(true);
    }
  }
  // Position and frames above are state and are updated in replication too; the effect is
  // momentary and is skipped.
  if (InReplication()) return;
  ISceneObjectServices::Instance().SpawnEffect(m_damageEffect, transform().position(),
                                               transform().rotation(), kEffectLifetime);
}

void Destroyable::OnEnabledChanged() {
  // The old replacement goes first in both directions, so enabling removes it and disabling again
  // cannot leave two.
  if (m_replaceObjInstance) engine::Destroy(m_replaceObjInstance);
  m_replaceObjInstance.reset();
  if (Enabled() || !m_replaceObject) return;
  m_replaceObjInstance =
      engine::Instantiate(m_replaceObject, transform().position(), transform().rotation());
  m_replaceObjInstance->SetIsStatic(true);
}

void TeamFlag::OnPropertyChanged(const std::string& name) {
  // The event carries no value; listeners have to read the field, which is already updated.
  if (name == "state") onChangeState.Raise();
}

void TeamFlag::HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) {
  if (eventId != static_cast<int32_t>(Events::ON_UPDATE_POS)) return;
  const base::Ptr<Mathv::Vec3>& pos =
      EventParam<base::Ptr<Mathv::Vec3>>(params, std::string(SceneObjectTypes::TeamFlag::Pos));
  m_view->SetPosition(ToVector3(*pos));
  const int32_t itemId =
      EventParam<int32_t>(params, std::string(SceneObjectTypes::TeamFlag::Owner));
  base::Ptr<Item> carrier;
  // A negative owner id means nobody carries the flag. The event is raised all the same, with an
  // empty carrier, so listeners also learn of that.
  if (itemId >= 0) carrier = ISceneObjectServices::Instance().TryGetAvatar(itemId);
  onAttachToItem.Raise(carrier);
}

}  // namespace World::Objects
