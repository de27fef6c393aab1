/*
 * Registers the battle map's templates under resource paths and places the scenery of "Map_5" from
 * two fixed lists. Templates refer to each other by path: a scenery or interactor builder loads
 * its effect when it runs, so the effect must be registered by then. RegisterBattleScenery does
 * all the registering, and AddMap5Scenery later loads the scenery by the same paths and copies it
 * into the scene. The interactor views are made from the rows of the static database, which must
 * therefore be filled before registration.
 */
#include "content/BattleScenery.h"

#include <cstdint>
#include <string>
#include <vector>

#include "client/ObjectsPool.h"
#include "content/BattleScene.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Rigidbody.h"
#include "engine/Template.h"
#include "staticdb/ItemEnums.h"
#include "staticdb/StaticDb.h"
#include "world/DestructibleEnv.h"
#include "world/DestructibleEnvPoolObj.h"
#include "world/EnamyRadar.h"
#include "world/InteractorViews.h"
#include "world/LightingArea.h"
#include "world/Weapon.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Resources;
using engine::Template;
using engine::Vector3;
using LevelObjects::DestructibleEnv;
using Interactor = MMO::DbProxy::StaticData::EInteractorTypes;

constexpr const char* kDestructiblePool = "Battle/DestructibleEnvPool";
constexpr const char* kWeaponInLevel = "Battle/Views/WeaponInLevel";
constexpr const char* kGlowMaterial = "Battle/Materials/WeaponGlow";
constexpr const char* kInteractorStart = "Battle/Effects/InteractorStart";
constexpr const char* kFootTrail = "Battle/Effects/FootTrail";
constexpr const char* kSceneryBreak = "Battle/Effects/SceneryBreak";
constexpr const char* kTrashBurst = "Battle/Effects/TrashBurst";
constexpr const char* kTowerCrash = "Battle/Effects/TowerCrash";

// Reach of a dropped weapon's pick-up trigger.
constexpr float kPickUpRadius = 1.5f;

// Passing false keeps the child's local transform, so a new child sits at its parent's origin,
// unrotated and unscaled, wherever the parent is.
Ref<GameObject> Child(GameObject& parent, const std::string& name) {
  Ref<GameObject> child = GameObject::Create(name);
  child->transform().SetParent(&parent.transform(), false);
  return child;
}

Ref<Template> LoadTemplate(const std::string& path) {
  return Resources::Load<Template>(path);
}

// The path ends in the database id, so id 3 gives "Battle/Interactors/3". Registration goes
// through this function to keep the format in one place.
std::string InteractorPath(int64_t id) {
  return "Battle/Interactors/" + std::to_string(id);
}

// A pooled one-off effect: a burst of particles, and for the trash a body of its own.
void RegisterEffect(const char* path, int particles, bool body) {
  // The path is captured as a bare pointer and not copied, so callers must pass a string that
  // lives as long as the registration, as the constants above do.
  Resources::Register(path, [path, particles, body] {
    return Template::Make(path, [particles, body](GameObject& root) {
      root.AddComponent<World::ObjectInPool>();
      auto system = root.AddComponent<engine::ParticleSystem>();
      // With the steady rate at zero, particles come from the burst alone. It fires at time 0, and
      // its minimum and maximum are equal, so the count is exact: 12 for the interactor start,
      // every time.
      system->emission().rateOverTime = 0.0f;
      system->emission().bursts = {{0.0f, particles, particles}};
      system->main().startLifetime = 0.8f;
      if (body) root.AddComponent<engine::Rigidbody>();
    });
  });
}

void RegisterGrid() {
  Resources::Register(kDestructiblePool, [] {
    return Template::Make("DestructibleEnvPool",
                          [](GameObject& root) { root.AddComponent<DestructibleEnvPoolObj>(); });
  });
}

// The dropped weapon: the model hangs under "Pivot" half a unit up, the glow is a flat mesh on
// the ground with its own material, and a trigger sphere is the pick-up reach.
void RegisterWeaponInLevel() {
  // The glow is a resource of its own because the weapon's builder loads it by path.
  Resources::Register(kGlowMaterial, [] {
    auto material = engine::Material::Create("WeaponGlow", "Particles/Additive");
    material->SetColor("_TintColor", engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    return material;
  });
  Resources::Register(kWeaponInLevel, [] {
    return Template::Make("WeaponInLevel", [](GameObject& root) {
      auto weapon = root.AddComponent<LevelObjects::Weapon>();
      Ref<GameObject> pivot = Child(root, "Pivot");
      pivot->transform().SetLocalPosition(Vector3(0.0f, 0.5f, 0.0f));
      weapon->m_pivot = Ref<engine::Transform>(pivot->transform());
      auto glow = Child(root, "Glow")->AddComponent<engine::MeshRenderer>();
      // The shared material is set, so the dropped weapons refer to one glow asset; changing that
      // asset itself would recolour all of them.
      glow->SetSharedMaterial(Resources::Load<engine::Material>(kGlowMaterial));
      weapon->m_effect = glow;
      auto reach = root.AddComponent<engine::SphereCollider>();
      reach->SetIsTrigger(true);
      reach->SetRadius(kPickUpRadius);
      // The trigger is centred on the pivot's height. With a radius of 1.5 it spans from 1 below
      // the weapon's origin to 2 above it, and at ground level it reaches about 1.41 sideways.
      reach->SetCenter(Vector3(0.0f, 0.5f, 0.0f));
    });
  });
}

void RegisterInteractorViews() {
  RegisterEffect(kInteractorStart, 12, false);
  Resources::Register(kFootTrail, [] {
    return Template::Make("FootTrail", [](GameObject& root) {
      root.transform().SetLocalPosition(Vector3(0.0f, -0.1f, 0.0f));
      root.AddComponent<engine::ParticleSystem>()->emission().rateOverTime = 20.0f;
    });
  });
  // One template is registered for each database row. An empty table registers none, and a row
  // added after this call gets no view.
  for (const auto& [id, row] : *StaticDb::Instance().interactor) {
    // The id is copied into the lambda because the builder can run after the loop has moved on;
    // the row itself is not needed.
    Resources::Register(InteractorPath(id), [id = id] {
      return Template::Make("Interactor" + std::to_string(id), [id](GameObject& root) {
        Ref<LevelObjects::InteractorView> view;
        // The kind of view follows from the id alone. Ids without a case of their own fall to the
        // plain view, so a new database row works without a change here.
        switch (static_cast<Interactor>(id)) {
          case Interactor::JUMP: {
            auto jump = root.AddComponent<LevelObjects::InteractorJump>();
            jump->m_footEffectPref = LoadTemplate(kFootTrail);
            view = jump;
            break;
          }
          case Interactor::SPEED: {
            auto speed = root.AddComponent<LevelObjects::InteractorModuleMoveSpeed>();
            speed->m_footEffectPref = LoadTemplate(kFootTrail);
            view = speed;
            break;
          }
          case Interactor::SHIELD: {
            auto shield = root.AddComponent<LevelObjects::ShieldInteractorView>();
            Ref<GameObject> bubble = Child(root, "ShieldBubble");
            bubble->AddComponent<engine::MeshRenderer>();
            bubble->transform().SetLocalScale(Vector3(2.5f, 2.5f, 2.5f));
            // The bubble is an object of the view itself and not a loaded template, so it exists
            // from the moment the view is made.
            shield->m_effect2Bone = bubble;
            view = shield;
            break;
          }
          case Interactor::MODULE_REPAIR:
            view = root.AddComponent<LevelObjects::InteractorModuleRepair>();
            break;
          default:
            view = root.AddComponent<LevelObjects::InteractorView>();
            break;
        }
        // This runs for every kind, so each case must set the view first; a new case that forgets
        // to would dereference an empty Ref here.
        view->m_effect = LoadTemplate(kInteractorStart);
      });
    });
  }
}

// A scenery object: a trigger box the local player drives into, a body that rests, a mesh.
void BuildScenery(GameObject& root, DestructibleEnv::MoveMode mode, Vector3 size,
                  const char* deathEffect) {
  // BuildScenery adds the parts shared by all scenery; the caller gives the move mode, the box
  // size and the death effect, and may adjust the component afterwards. A null effect, as the rock
  // passes, leaves m_deathEffect untouched.
  auto env = root.AddComponent<DestructibleEnv>();
  env->m_eMoveMode = mode;
  env->m_bRest = true;
  if (deathEffect) env->m_deathEffect = LoadTemplate(deathEffect);
  auto body = root.AddComponent<engine::Rigidbody>();
  // A trigger box does not hold a body up, so with gravity on the object would sink through the
  // ground as soon as the map started.
  body->SetUseGravity(false);
  auto box = root.AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(size);
  // The centre is lifted by half the height, which puts the bottom of the box at the object's
  // origin. The tree, 5 high, gets its centre at 2.5 and spans 0 to 5, so placing the origin at
  // ground height is enough.
  box->SetCenter(Vector3(0.0f, size.y * 0.5f, 0.0f));
  Child(root, "Mesh")->AddComponent<engine::MeshRenderer>();
}

void RegisterSceneryTemplates() {
  // The scenery effects differ in burst size, and the trash burst alone has a body, so physics can
  // move it.
  RegisterEffect(kSceneryBreak, 16, false);
  RegisterEffect(kTrashBurst, 8, true);
  RegisterEffect(kTowerCrash, 30, false);
  Resources::Register(kSceneryRock, [] {
    return Template::Make("Rock", [](GameObject& root) {
      BuildScenery(root, DestructibleEnv::MoveMode::NONE, Vector3(2.0f, 1.5f, 2.0f), nullptr);
    });
  });
  Resources::Register(kSceneryWalker, [] {
    return Template::Make("Walker", [](GameObject& root) {
      BuildScenery(root, DestructibleEnv::MoveMode::RANDOM_WALK, Vector3(0.6f, 0.6f, 0.6f),
                   kSceneryBreak);
      // BuildScenery has just added this component, so the lookup finds it. Speed and walking
      // distance are set for the walker only; the other kinds keep the component's defaults.
      auto env = root.GetComponent<DestructibleEnv>();
      env->m_fSpeed = 0.05f;
      env->m_fMoveDist = 4.0f;
    });
  });
  Resources::Register(kSceneryTree, [] {
    return Template::Make("Tree", [](GameObject& root) {
      BuildScenery(root, DestructibleEnv::MoveMode::TREE, Vector3(0.8f, 5.0f, 0.8f), kSceneryBreak);
    });
  });
  Resources::Register(kSceneryTrash, [] {
    return Template::Make("Trash", [](GameObject& root) {
      BuildScenery(root, DestructibleEnv::MoveMode::TRASH, Vector3(1.0f, 0.8f, 1.0f), kTrashBurst);
    });
  });
  Resources::Register(kSceneryWaterTower, [] {
    return Template::Make("WaterTower", [](GameObject& root) {
      BuildScenery(root, DestructibleEnv::MoveMode::WATER_TOWER, Vector3(3.0f, 9.0f, 3.0f),
                   kTowerCrash);
    });
  });
}

}  // namespace

void RegisterBattleScenery() {
  RegisterGrid();
  RegisterWeaponInLevel();
  RegisterInteractorViews();
  RegisterSceneryTemplates();
}

// The spawn points lie around (124..133, 240..250), cell (12, 24) and its neighbours.
const std::vector<Map5SceneryPlace>& Map5NearScenery() {
  // The list is built on the first call and kept for the whole run, so the returned reference
  // stays valid. Every y is the ground height, which works because the boxes begin at the object's
  // origin: the 9-high water tower spans 33 to 42.
  static const std::vector<Map5SceneryPlace> places = {
      {kSceneryRock, Vector3(115.0f, kGroundHeight, 236.0f)},
      {kSceneryRock, Vector3(142.0f, kGroundHeight, 258.0f)},
      {kSceneryWalker, Vector3(110.0f, kGroundHeight, 250.0f)},
      {kSceneryWalker, Vector3(150.0f, kGroundHeight, 232.0f)},
      {kSceneryTree, Vector3(118.0f, kGroundHeight, 262.0f)},
      {kSceneryTree, Vector3(138.0f, kGroundHeight, 228.0f)},
      {kSceneryTree, Vector3(160.0f, kGroundHeight, 245.0f)},
      {kSceneryTrash, Vector3(126.0f, kGroundHeight, 232.0f)},
      {kSceneryTrash, Vector3(135.0f, kGroundHeight, 252.0f)},
      {kSceneryWaterTower, Vector3(100.0f, kGroundHeight, 270.0f)},
  };
  return places;
}

// Far across the arena: cells more than 7 away on the z axis.
const std::vector<Map5SceneryPlace>& Map5FarScenery() {
  static const std::vector<Map5SceneryPlace> places = {
      {kSceneryTree, Vector3(128.0f, kGroundHeight, 60.0f)},
      {kSceneryWalker, Vector3(150.0f, kGroundHeight, 40.0f)},
      {kSceneryWaterTower, Vector3(200.0f, kGroundHeight, 30.0f)},
  };
  return places;
}

void AddMap5Scenery() {
  Ref<GameObject> root = GameObject::Create("Scenery");
  root->SetIsStatic(true);
  // The loop goes over pointers to the two static lists, so neither is copied, and the near group
  // is placed before the far one.
  for (const auto* list : {&Map5NearScenery(), &Map5FarScenery()}) {
    for (const Map5SceneryPlace& place : *list) {
      // Without the scenery templates (only the scene registered) the map has no scenery.
      const Ref<Template> pref = LoadTemplate(place.templatePath);
      if (!pref) continue;
      Ref<GameObject> copy = engine::Instantiate(pref, Ref<engine::Transform>(root->transform()));
      // The listed positions are world positions, so they are set after the copy has been parented
      // and hold even if the root is moved away from the origin beforehand.
      copy->transform().SetPosition(place.position);
    }
  }

  // A bluish light over the middle of the arena, where the camera first looks.
  Ref<GameObject> light = GameObject::Create("LightingArea");
  light->transform().SetPosition(Vector3(128.0f, kGroundHeight, 255.0f));
  auto area = light->AddComponent<LevelObjects::LightingArea>();
  // A radius of 40 around (128, 255) takes in the whole spawn area: its farthest corner, (124,
  // 240), is only about 15.5 away.
  area->m_fRadius = 40.0f;
  area->m_color = engine::Color(0.25f, 0.3f, 0.45f, 1.0f);
  area->m_fChangeTime = 1.5f;

  // Tall grass east of the spawn points hides from the radar.
  Ref<GameObject> grass = GameObject::Create("RadarHideZone");
  // The box is 4 high and its centre is raised by 2, so it stands on the ground from 33 to 37.
  // Sideways it covers x from 160 to 180 and z from 240 to 260.
  grass->transform().SetPosition(Vector3(170.0f, kGroundHeight + 2.0f, 250.0f));
  auto zone = grass->AddComponent<engine::BoxCollider>();
  zone->SetSize(Vector3(20.0f, 4.0f, 20.0f));
  grass->AddComponent<LevelObjects::EnamyRadarHideZone>();
}

}  // namespace content
