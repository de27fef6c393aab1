#pragma once
// The scene-object kinds of the namespace World::Objects: the battle server changes their public
// fields by name, sends them numbered events and switches them with "$enabled". Fields marked
// SynchPropertyAttribute are replicated and belong to the level description; the others are set
// by the map's builder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/Event.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "client/SceneObjectWrapper.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Vector3.h"
#include "protocol/Mathv.h"
#include "protocol/WorldObjects.h"

class Item;

namespace World::Objects {

using EActivationRule = SceneObjectTypes::EActivationRule;

// A box volume whose entry the server watches; nothing happens in the client.
class ActivationTrigger : public SceneObjectWrapper {
 public:
  EActivationRule activationRule = EActivationRule::ANY;
  base::Ptr<Mathv::Vec3> bound;  // the box size
  std::vector<int32_t> objects;  // scene-object ids

  BASE_DERIVED_MEMBER_LIST(ActivationTrigger, SceneObjectWrapper,
                           BASE_MARKED_FIELD(activationRule, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(bound, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(objects, SynchPropertyAttribute))
};

// Drops an animated crate below itself on the server's event.
class AirDropSpawn : public SceneObjectWrapper {
 public:
  float animationTime = 0.0f;
  // The drop view: a template whose root carries the Animator that plays "airdrop". Required.
  engine::Ref<engine::Template> m_dropViewPref;

  // Event ON_DROP (0) adds a drop view below this object; earlier views stay.
  void HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override;
  // The last drop view made.
  const engine::Ref<engine::Animator>& DropView() const { return m_dropView; }

  BASE_DERIVED_MEMBER_LIST(AirDropSpawn, SceneObjectWrapper,
                           BASE_MARKED_FIELD(animationTime, SynchPropertyAttribute),
                           BASE_FIELD(m_dropViewPref))

 private:
  engine::Ref<engine::Animator> m_dropView;
};

// A rocket that, each time it is switched on, flies for 10 s towards its target and explodes
// when it is switched off.
class BigRoket : public SceneObjectWrapper {
 public:
  static constexpr float kFlightTime = 10.0f;
  static constexpr float kExplosionLifetime = 10.0f;

  engine::Ref<SceneObjectWrapper> targetObject;
  engine::Ref<engine::Template> explosionEffect;  // required

  BASE_DERIVED_MEMBER_LIST(BigRoket, SceneObjectWrapper,
                           BASE_MARKED_FIELD(targetObject, SynchPropertyAttribute),
                           BASE_FIELD(explosionEffect))

 protected:
  void OnStart() override;
  void Update() override;
  void OnEnabledChanged() override;

 private:
  engine::Vector3 m_vStartPosition;
  float m_fLaunchTime = 0.0f;
};

BASE_ENUM(EDamageAnimMode, int32_t, NONE = 0, UNDERGROUND = 1, FRAMES = 2)

// A prop with hit points: damage shows as a sinking or as frames, death leaves a wreck.
class Destroyable : public SceneObjectWrapper {
 public:
  using Events = SceneObjectTypes::Destroyable::Events;
  static constexpr float kEffectLifetime = 4.0f;
  static constexpr float kUndergroundStep = 1.3f;

  int32_t hp = 0;
  int32_t hpMax = 0;
  int32_t teamId = 0;
  bool isDead = false;
  base::Ptr<Mathv::Vec3> bound;
  EDamageAnimMode m_eDamageAnimMode = EDamageAnimMode::NONE;
  engine::Ref<engine::Template> m_damageEffect;
  engine::Ref<engine::Template> m_destroyEffect;
  std::vector<engine::Ref<engine::GameObject>> m_hpFrames;  // one per hp value
  engine::Ref<engine::Template> m_replaceObject;            // the wreck

  void HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override;
  // The wreck in the scene, while the object is switched off.
  const engine::Ref<engine::GameObject>& Wreck() const { return m_replaceObjInstance; }

  BASE_DERIVED_MEMBER_LIST(Destroyable, SceneObjectWrapper,
                           BASE_MARKED_FIELD(hp, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(hpMax, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(teamId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(isDead, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(bound, SynchPropertyAttribute),
                           BASE_FIELD(m_eDamageAnimMode), BASE_FIELD(m_damageEffect),
                           BASE_FIELD(m_destroyEffect), BASE_FIELD(m_hpFrames),
                           BASE_FIELD(m_replaceObject))

 protected:
  void OnPropertyChanged(const std::string& name) override;
  void OnEnabledChanged() override;

 private:
  engine::Ref<engine::GameObject> m_replaceObjInstance;
};

// A goal for the bots.
class NpcTarget : public SceneObjectWrapper {
 public:
  base::NullableString type;
  float priority = 0.0f;
  float radius = 0.0f;
  base::NullableString successTriger;

  BASE_DERIVED_MEMBER_LIST(NpcTarget, SceneObjectWrapper,
                           BASE_MARKED_FIELD(type, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(priority, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(successTriger, SynchPropertyAttribute))
};

class PlayerSpawnPoint : public SceneObjectWrapper {
 public:
  int32_t teamId = 0;
  int32_t pointId = 0;

  BASE_DERIVED_MEMBER_LIST(PlayerSpawnPoint, SceneObjectWrapper,
                           BASE_MARKED_FIELD(teamId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(pointId, SynchPropertyAttribute))
};

class StaticCannon : public SceneObjectWrapper {
 public:
  int32_t teamId = 0;
  float radius = 0.0f;
  int32_t weaponId = 0;
  int32_t vehicleId = 0;
  float bulletSpawnOffsetX = 0.0f;
  float bulletSpawnOffsetY = 0.0f;

  BASE_DERIVED_MEMBER_LIST(StaticCannon, SceneObjectWrapper,
                           BASE_MARKED_FIELD(teamId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(weaponId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(vehicleId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(bulletSpawnOffsetX, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(bulletSpawnOffsetY, SynchPropertyAttribute))
};

// The flag of capture the flag: its model follows the server's position and its carrier.
class TeamFlag : public SceneObjectWrapper {
 public:
  using EFlagState = SceneObjectTypes::TeamFlag::EFlagState;
  using Events = SceneObjectTypes::TeamFlag::Events;

  int32_t teamId = 0;
  float radius = 0.0f;
  int32_t state = 0;                      // EFlagState
  engine::Ref<engine::Transform> m_view;  // the flag's model; required
  engine::Ref<engine::Transform> m_uiAnchore;
  // The avatar that carries the flag, or none.
  base::Event<const base::Ptr<Item>&> onAttachToItem;
  base::Event<> onChangeState;

  // Event ON_UPDATE_POS (0): "pos" (a vector) and "itemid" (an int, negative for nobody).
  void HandleEvent(int32_t eventId, const MMO::Common::PropertyTable& params) override;

  BASE_DERIVED_MEMBER_LIST(TeamFlag, SceneObjectWrapper,
                           BASE_MARKED_FIELD(teamId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(state, SynchPropertyAttribute), BASE_FIELD(m_view),
                           BASE_FIELD(m_uiAnchore))

 protected:
  void OnPropertyChanged(const std::string& name) override;
};

}  // namespace World::Objects
