#pragma once
// A battle map built in code with one scene object of each of the twelve kinds (two
// destroyables, one per damage mode), their editor values (templates, views, frames, renderers,
// particle systems, the ground material), and a battle client stand-in for what the kinds ask of
// it (FakeSceneObjectServices).
//
//   Scene "ObjectsMap"                 [Scene; m_rules = {the TeamDeathmatch rule object}]
//     "Rules" id 1                     [RuleObjects::TeamDeathmatch]
//       "Spawn" id 35                  [PlayerSpawnPoint]
//     "Trigger" id 30                  [ActivationTrigger]
//     "AirDrop" id 31                  [AirDropSpawn; drop view "Crate" with an Animator]
//     "Rocket" id 32 at (0, 10, 0)     [BigRoket; target "Target", explosion "Explosion"]
//     "Barrel" id 33 at (5, 2, 5)      [Destroyable FRAMES; "Frame0".."Frame2" below it;
//                                       effects "Sparks" and "Blast", wreck "Wreck"]
//     "Bunker" id 41 at (-5, 4, 0)     [Destroyable UNDERGROUND; effect "Dust", no wreck]
//     "Target" id 34 at (50, 0, -20)   [NpcTarget]
//     "Cannon" id 36                   [StaticCannon]
//     "Flag" id 37                     [TeamFlag; model "FlagModel", anchor "FlagAnchor"]
//     "Bonus" id 38                    [BonusGenerator; view "BonusView" (inactive)]
//     "Buff" id 39                     [BuffArea]
//     "Point" id 40                    [DominationPoint, with a MeshRenderer; "Init", "Frend",
//                                       "Enamy" with a MeshRenderer and a ParticleSystem each,
//                                       "Capture" (inactive)]
//     "Zone" id 42                     [GameZone; "Border" (inactive ParticleSystem), the ground
//                                       material "Ground"]

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/OrderedMap.h"
#include "base/Ptr.h"
#include "client/RuleObjects.h"
#include "client/Scene.h"
#include "client/SceneObjectServices.h"
#include "client/objects/ServerWorldObjects.h"
#include "client/objects/WorldObjects.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Template.h"

namespace World::testing {

class FakeSceneObjectServices : public ISceneObjectServices {
 public:
  struct Effect {
    std::string name;  // the template's name
    engine::Vector3 position;
    engine::Quaternion rotation;
    float seconds;
  };

  std::vector<Effect> effects;
  std::optional<int32_t> localTeam;
  base::OrderedMap<int32_t, base::Ptr<Item>> avatars;

  // A new stand-in made the battle client of the match.
  static base::Ptr<FakeSceneObjectServices> Install();
  // A local-avatar item of that id that belongs to no battle client.
  static base::Ptr<Item> Avatar(int32_t id);

  base::Ptr<Item> TryGetAvatar(int32_t itemId) const override;
  std::optional<int32_t> LocalAvatarTeam() const override { return localTeam; }
  void SpawnEffect(const engine::Ref<engine::Template>& effect, const engine::Vector3& position,
                   const engine::Quaternion& rotation, float seconds) override;

  // The effects spawned from the template of that name.
  std::vector<Effect> EffectsNamed(const std::string& name) const;
};

struct ObjectsMap {
  static constexpr int32_t kRules = 1, kTrigger = 30, kAirDrop = 31, kRocket = 32, kBarrel = 33,
                           kTarget = 34, kSpawn = 35, kCannon = 36, kFlag = 37, kBonus = 38,
                           kBuff = 39, kPoint = 40, kBunker = 41, kZone = 42;

  engine::Ref<Scene> scene;
  engine::Ref<RuleObjects::TeamDeathmatch> rules;
  engine::Ref<Objects::ActivationTrigger> trigger;
  engine::Ref<Objects::AirDropSpawn> airDrop;
  engine::Ref<Objects::BigRoket> rocket;
  engine::Ref<Objects::Destroyable> barrel, bunker;
  engine::Ref<Objects::NpcTarget> target;
  engine::Ref<Objects::PlayerSpawnPoint> spawn;
  engine::Ref<Objects::StaticCannon> cannon;
  engine::Ref<Objects::TeamFlag> flag;
  engine::Ref<MMO::Server::World::Objects::BonusGenerator> bonus;
  engine::Ref<MMO::Server::World::Objects::BuffArea> buff;
  engine::Ref<MMO::Server::World::Objects::DominationPoint> point;
  engine::Ref<MMO::Server::World::Objects::GameZone> zone;

  std::vector<engine::Ref<engine::GameObject>> frames;  // the barrel's
  engine::Ref<engine::Transform> flagModel;
  engine::Ref<engine::GameObject> bonusView, initPoint, frendPoint, enamyPoint, captureState;
  engine::Ref<engine::ParticleSystem> border;
  engine::Ref<engine::MeshRenderer> pointRenderer, frendRenderer;
  engine::Ref<engine::ParticleSystem> initSparks, frendSparks, enamySparks;
  std::shared_ptr<engine::Material> ground;
  engine::Ref<engine::Template> crate, explosion, sparks, blast, wreck, dust;
  // Every copy made of the explosion template.
  std::vector<engine::Ref<engine::GameObject>> explosions;

  // Registers the map as scene `name` with `buildIndex`; this struct must outlive the loads.
  void Register(const std::string& name = "ObjectsMap", int buildIndex = 2);
};

}  // namespace World::testing
