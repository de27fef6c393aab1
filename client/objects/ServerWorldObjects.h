#pragma once
// The scene-object kinds of the namespace MMO::Server::World::Objects: bonus generators, buff
// areas, domination points and the shrinking game zone.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/Ptr.h"
#include "client/SceneObjectWrapper.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Routine.h"
#include "engine/Vector2.h"
#include "staticdb/rules/BonusDb.h"

class MyItem;

namespace MMO::Server::World::Objects {

using ::World::SceneObjectWrapper;
using ::World::SynchPropertyAttribute;
using EBonusType = ::StaticData::Bonuses::EBonusType;

// A spot where the server lays out pick-up weapons. Its object always carries a box collider
// (one is added when it has none).
class BonusGenerator : public SceneObjectWrapper {
 public:
  int32_t bonusId = 0;
  bool haveBonus = false;
  float cooldown = 0.0f;
  float radius = 0.0f;
  int32_t fixedBonusId = -1;
  int32_t bonusType = 0;  // EBonusType
  bool m_autoPickUp = false;
  engine::Ref<engine::GameObject> m_view;  // the pick-up's model
  base::Event<int32_t> onChangeBonus;

  // Draws `bonusId` from the weapon ids of the tier `bonusType`; tier HIGHT draws one only half
  // of the time, an empty tier never. A `bonusType` that is no tier throws base::KeyNotFound.
  void GenRandomBonus();

  BASE_DERIVED_MEMBER_LIST(BonusGenerator, SceneObjectWrapper,
                           BASE_MARKED_FIELD(bonusId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(haveBonus, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(cooldown, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(fixedBonusId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(bonusType, SynchPropertyAttribute),
                           BASE_FIELD(m_autoPickUp), BASE_FIELD(m_view))

 protected:
  void Awake() override;
  void OnStart() override {}
  void OnPropertyChanged(const std::string& name) override;
};

class BuffArea : public SceneObjectWrapper {
 public:
  int32_t teamId = 0;
  float radius = 0.0f;
  float cooldown = 0.0f;
  int32_t interactorId = 0;
  float power = 0.0f;

  BASE_DERIVED_MEMBER_LIST(BuffArea, SceneObjectWrapper,
                           BASE_MARKED_FIELD(teamId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(cooldown, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(interactorId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(power, SynchPropertyAttribute))
};

// A capture point of domination: coloured for the local player's team, its owner and its
// capture progress.
class DominationPoint : public SceneObjectWrapper {
 public:
  static constexpr const char* kShader = "VC_Standard";
  static constexpr const char* kColorProperty = "_FirstColor";
  static constexpr float kCaptureShown = 0.1f;

  int32_t teamId = 0;
  float captureProgress = 0.0f;
  int32_t captureTeam = 0;
  float radius = 0.0f;
  float captureSpeed = 0.0f;
  engine::Ref<engine::GameObject> m_initPoint;     // neutral
  engine::Ref<engine::GameObject> m_frendPoint;    // the local player's team
  engine::Ref<engine::GameObject> m_enamyPoint;    // another team
  engine::Ref<engine::GameObject> m_captureState;  // the capture indicator
  std::string m_name;
  base::Event<float> onChangeCaptureProgress;
  base::Event<int32_t> onChangeTeam;

  void OnSpawnLocalPlayer(const base::Ptr<MyItem>& avatar) override;
  // The material given to the point's renderers at start (empty before).
  engine::Ref<engine::Material> ColorizeMaterial() const;
  const std::vector<engine::Ref<engine::ParticleSystem>>& DecorParticles() const {
    return m_pointDecorPaticles;
  }

  BASE_DERIVED_MEMBER_LIST(DominationPoint, SceneObjectWrapper,
                           BASE_MARKED_FIELD(teamId, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(captureProgress, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(captureTeam, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(captureSpeed, SynchPropertyAttribute),
                           BASE_FIELD(m_initPoint), BASE_FIELD(m_frendPoint),
                           BASE_FIELD(m_enamyPoint), BASE_FIELD(m_captureState), BASE_FIELD(m_name))

 protected:
  void OnStart() override;
  void OnPropertyChanged(const std::string& name) override;

 private:
  void Colorize(const engine::Color& material, const engine::Color& particles);
  void ShowOnly(const engine::Ref<engine::GameObject>& shown);

  std::shared_ptr<engine::Material> m_colorizeMaterial;
  std::vector<engine::Ref<engine::ParticleSystem>> m_pointDecorPaticles;
};

// The shrinking zone of team battle royale: its border's particles and the ground shader's dead
// zone follow the server's centre and radius.
class GameZone : public SceneObjectWrapper {
 public:
  static constexpr const char* kDeadZoneParams = "_DeadZoneParams";
  static constexpr float kViewHeight = 3.0f;

  float radius = 0.0f;
  float centerX = 0.0f;
  float centerY = 0.0f;
  float speed = 0.0f;
  float startDelay = 0.0f;
  float targetRadius = 0.0f;
  float targetCenterX = 0.0f;
  float targetCenterY = 0.0f;
  engine::Ref<engine::ParticleSystem> m_view;  // draws the border
  engine::Ref<engine::GameObject> m_targetView;
  engine::Ref<engine::Material> m_sceneMaterial;  // the ground's material

  // The radius and centre drawn now.
  float OldRadius() const { return m_oldRadius; }
  engine::Vector2 OldCenter() const { return m_oldCenter; }

  BASE_DERIVED_MEMBER_LIST(GameZone, SceneObjectWrapper,
                           BASE_MARKED_FIELD(radius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(centerX, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(centerY, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(speed, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(startDelay, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(targetRadius, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(targetCenterX, SynchPropertyAttribute),
                           BASE_MARKED_FIELD(targetCenterY, SynchPropertyAttribute),
                           BASE_FIELD(m_view), BASE_FIELD(m_targetView),
                           BASE_FIELD(m_sceneMaterial))

 protected:
  void OnObjEnable() override;
  void OnObjDisable() override;
  void OnPropertyChanged(const std::string& name) override;

 private:
  void OpenWholeMap();
  engine::Routine ZoneAnimation(float target);

  float m_oldRadius = 1000.0f;
  engine::Vector2 m_oldCenter;
};

}  // namespace MMO::Server::World::Objects
