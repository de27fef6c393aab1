/*
 * Fills the resource registry with what a battle spawns, from avatars and vehicles to weapons and
 * their effects, and builds the ObjectsFactory asset that gathers much of it for lookup. Paths
 * link the parts: one function stores a factory under a path, often made from a database id, and a
 * later builder loads by that same path. The weapon catalogue is read during registration itself,
 * so it has to be registered first. Several ObjectsFactory tables are indexed directly by database
 * id, with empty places for ids that the database lacks.
 */
#include "content/BattleAssets.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/ObjectsPool.h"
#include "content/BattleBullets.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/HatView.h"
#include "game/InteractorView.h"
#include "game/ItemView.h"
#include "game/ScatterController.h"
#include "game/TankView.h"
#include "game/TargeringModule.h"
#include "game/WeaponAnimHooks.h"
#include "game/WeaponController.h"
#include "game/WeaponFPSView.h"
#include "game/WeaponSlot.h"
#include "game/WeaponView.h"
#include "game/WeaponViewEffect.h"
#include "staticdb/StaticDb.h"
#include "staticdb/assets/WeaponsDb.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Resources;
using engine::Template;
using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

std::string Id(int64_t id) {
  return std::to_string(id);
}

Ref<GameObject> Child(GameObject& parent, const std::string& name) {
  Ref<GameObject> child = GameObject::Create(name);
  child->transform().SetParent(&parent.transform(), false);
  return child;
}

// The sprite has no texture, just a square of the given size with its pivot in the centre.
void RegisterSprite(const std::string& path, float size) {
  Resources::Register(path, [size] {
    return engine::Sprite::Create({}, engine::Rect(0, 0, size, size), engine::Vector2(0.5f, 0.5f));
  });
}

Ref<Template> LoadTemplate(const std::string& path) {
  return Resources::Load<Template>(path);
}

// ---- Item views ----

// The avatar views (base views until the player views exist).
constexpr const char* kAvatarViews[] = {"Player_Module", "ForeignPlayer", "AiForeignPlayer"};

// Registration and the ObjectsFactory asset both go through this function, so the path is spelled
// once. AvatarViews.cpp builds the same string by hand and must be changed with it.
std::string AvatarViewPath(const std::string& name) {
  return "Battle/Views/" + name;
}
std::string BulletPath(int64_t id) {
  return "Battle/Bullets/" + Id(id);
}
constexpr const char* kWeaponInLevel = "Battle/Views/WeaponInLevel";
constexpr const char* kDestructiblePool = "Battle/DestructibleEnvPool";

// The avatar views made here are plain stand-alone item views with a move speed of 10;
// RegisterAvatarViews later registers fuller ones under the same paths.
void RegisterItemViews() {
  for (const char* name : kAvatarViews) {
    Resources::Register(AvatarViewPath(name), [name] {
      return Template::Make(name, [](GameObject& root) {
        root.AddComponent<LevelObjects::ItemView>()->SetMoveSpeed(10.0f);
      });
    });
  }
  // The path function is handed over so that bullets are stored under the same paths from which
  // RegisterFactory loads them.
  RegisterBulletTemplates(BulletPath);
  Resources::Register(kWeaponInLevel, [] {
    return Template::Make("WeaponInLevel", [](GameObject& root) {
      root.AddComponent<LevelObjects::ItemView>();
      Child(root, "Model")->AddComponent<engine::MeshRenderer>();
    });
  });
  // An empty object is enough here: the Game asset needs a template to refer to, and this one
  // carries no components of its own.
  Resources::Register(kDestructiblePool,
                      [] { return Template::Make("DestructibleEnvPool", [](GameObject&) {}); });
}

// ---- Vehicle models ----

constexpr const char* kMechAnimator = "Vehicles/Animators/Mech";

// The ten parameters the avatars drive, on a body layer and a weapon layer (layer 1).
void RegisterMechAnimator() {
  Resources::RegisterAsset<engine::AnimatorController>(kMechAnimator, [](engine::AnimatorController&
                                                                             c) {
    using P = engine::AnimatorControllerParameterType;
    c.AddParameter("Speed_f", P::Float);
    c.AddParameter("MoveDirX", P::Float);
    c.AddParameter("MoveDirY", P::Float);
    c.AddParameter("Death", P::Bool);
    c.AddParameter("Shoot_b", P::Bool);
    c.AddParameter("Reload_b", P::Bool);
    c.AddParameter("WeaponType_int", P::Int);
    // Starts at 1, so a freshly created mech counts as grounded before any code has set the
    // parameter.
    c.AddParameter("Grounded_b", P::Bool, 1);
    c.AddParameter("BulletSpawn", P::Trigger);
    c.AddParameter("Fly_b", P::Bool);
    const int body = c.AddLayer("Body", 1);
    c.AddState(body, "Idle", 1, true);
    c.AddState(body, "Walk", 0.8f, true);
    c.AddState(body, "Death", 1.5f);
    // Walking starts above 0.1 and ends below 0.1. At exactly 0.1 neither condition holds, so the
    // current state stays.
    c.AddTransition(body, "Idle",
                    {"Walk", {{engine::AnimatorConditionMode::Greater, "Speed_f", 0.1f}}});
    c.AddTransition(body, "Walk",
                    {"Idle", {{engine::AnimatorConditionMode::Less, "Speed_f", 0.1f}}});
    // Death can interrupt any body state, and the way out is clearing the Death flag, which leads
    // to Idle and from there to Walk if the speed calls for it.
    c.AddAnyStateTransition(
        body, {"Death", {{engine::AnimatorConditionMode::If, "Death", 0}}, false, 1, false});
    c.AddTransition(body, "Death", {"Idle", {{engine::AnimatorConditionMode::IfNot, "Death", 0}}});
    // A separate layer lets the mech shoot or reload while the body layer goes on walking. Its
    // states depend on Shoot_b and Reload_b alone.
    const int arms = c.AddLayer("Arms", 1);
    c.AddState(arms, "Hold", 1, true);
    c.AddState(arms, "Shoot", 0.2f, true);
    c.AddState(arms, "Reload", 1);
    c.AddTransition(arms, "Hold", {"Shoot", {{engine::AnimatorConditionMode::If, "Shoot_b", 0}}});
    c.AddTransition(arms, "Shoot",
                    {"Hold", {{engine::AnimatorConditionMode::IfNot, "Shoot_b", 0}}});
    c.AddAnyStateTransition(
        arms, {"Reload", {{engine::AnimatorConditionMode::If, "Reload_b", 0}}, false, 1, false});
    // Reload ends when the flag is cleared, not when the clip runs out, so code that sets Reload_b
    // must also reset it.
    c.AddTransition(arms, "Reload",
                    {"Hold", {{engine::AnimatorConditionMode::IfNot, "Reload_b", 0}}});
  });
}

std::string HatPath(int64_t id) {
  return "Hats/" + Id(id);
}
// Id 0 is the mech and 1 to 3 are turrets; RegisterVehicleModels and the m_tanks list both rely on
// this numbering.
std::string TankPath(int id) {
  return "Vehicles/Models/" + Id(id);
}

// A model: a body with its renderer and animator, a turret bone turned with the look, a head,
// and a weapon slot per slot type (two attach points each, the item slot not shown). The mech
// wears a default hat and a default mask.
void BuildModel(GameObject& root, bool mech) {
  // The objects nest as body, turret, head. Slots hang on the turret and hats on the head, so both
  // turn with the aim bone while the feet stay with the body.
  auto view = root.AddComponent<LevelObjects::TankView>();
  Ref<GameObject> body = Child(root, "Body");
  view->m_body = Ref<engine::Transform>(body->transform());
  view->m_bodyRenderer = body->AddComponent<engine::SkinnedMeshRenderer>();
  view->m_bodyRenderer->SetSharedMaterial(Resources::Load<engine::Material>(
      mech ? "Vehicles/Materials/Mech" : "Vehicles/Materials/Turret"));
  view->m_bodyView.push_back(view->m_body);
  view->m_animator = body->AddComponent<engine::Animator>();
  // Has to come after the loop above, because the lookup needs the slots to be in place.
  if (mech)
    view->m_animator->SetRuntimeAnimatorController(
        Resources::Load<engine::AnimatorController>(kMechAnimator));
  Ref<GameObject> turret = Child(*body, "Turret");
  view->m_aimBones.push_back(Ref<engine::Transform>(turret->transform()));
  Ref<GameObject> head = Child(*turret, "Head");
  view->m_effectBone = Ref<engine::Transform>(head->transform());
  if (mech) {
    // WrapMechModel finds the feet by these exact names when it attaches the landing effects.
    for (const char* foot : {"Foot_L", "Foot_R"})
      view->m_footBones.push_back(Ref<engine::Transform>(Child(*body, foot)->transform()));
  }
  // Slot types run from 0 to 7 and are added in that order, so the slot at index n has type n.
  for (int32_t type = 0; type <= 7; ++type) {
    Ref<GameObject> slotObject = Child(*turret, "Slot" + Id(type));
    auto slot = slotObject->AddComponent<Core::Weapon::WeaponSlot>();
    slot->m_type = static_cast<SlotType>(type);
    slot->m_visual = slot->m_type != SlotType::ITEM;
    for (const char* side : {"Right", "Left"})
      slot->m_attachPoints.push_back(Ref<engine::Transform>(Child(*slotObject, side)->transform()));
    view->m_weaponSlots.push_back(slot);
  }
  view->m_activeWeapon = view->GetWeaponSlot(SlotType::AUTO1);
  if (mech) {
    // Item 36 is not in kMasks and so is a hat, while 35 is in it and so is a mask. Both need a
    // registered template, which is why RegisterBattleAssets registers hats before vehicles and
    // both rows must have the hat type.
    for (int64_t hatId : {36, 35}) {
      Ref<GameObject> copy = engine::Instantiate(LoadTemplate(HatPath(hatId)),
                                                 Ref<engine::Transform>(head->transform()));
      view->m_defaultHats.push_back(copy->GetComponent<HatView>());
    }
  }
}

void RegisterVehicleModels() {
  Resources::Register("Vehicles/Materials/Mech",
                      [] { return engine::Material::Create("Mech", "Mobile/Diffuse"); });
  Resources::Register("Vehicles/Materials/Turret",
                      [] { return engine::Material::Create("Turret", "Mobile/Diffuse"); });
  RegisterMechAnimator();
  // The id picks the shape as well as the path: 0 passes mech = true, which adds the animator
  // controller, feet and default hats; 1 to 3 leave them out.
  for (int id = 0; id <= 3; ++id) {
    Resources::Register(TankPath(id), [id] {
      return Template::Make(id == 0 ? "Mech" : "Turret" + Id(id),
                            [id](GameObject& root) { BuildModel(root, id == 0); });
    });
  }
}

// ---- Hats and masks ----

// Custom items worn over the face; the other hats sit on the head.
const std::set<int64_t> kMasks = {30, 35, 37, 38, 50, 51, 52, 67, 68, 69, 70};
// The type value that marks a custom item as headwear. RegisterHats and the m_hats table filter by
// it, so items of other types get neither a template nor a table entry.
constexpr int32_t kHatType = 1;

void RegisterHats() {
  for (const auto& [id, row] : *StaticDb::Instance().custom_item) {
    if (row->type->Value() != kHatType) continue;
    RegisterSprite("Icons/Hats/" + Id(id), 128);
    const bool mask = kMasks.count(id) != 0;
    // The id is copied into the lambda by name because the factory runs later, when the loop
    // variable is gone.
    Resources::Register(HatPath(id), [id = id, mask] {
      return Template::Make("Hat" + Id(id), [id, mask](GameObject& root) {
        auto hat = root.AddComponent<HatView>();
        // Exactly one of the two flags is set: item 35 gives m_isHat false and m_isMask true, and
        // item 36 gives the reverse.
        hat->m_isHat = !mask;
        hat->m_isMask = mask;
        hat->m_icon = Resources::Load<engine::Sprite>("Icons/Hats/" + Id(id));
        root.AddComponent<engine::MeshRenderer>();
      });
    });
  }
}

// ---- Interactor effects ----

std::string InteractorPath(int64_t id) {
  return "Battle/Interactors/" + Id(id);
}

// One template per database row. They differ in name alone, so what sets one interactor apart from
// another is not built in here.
void RegisterInteractors() {
  for (const auto& [id, row] : *StaticDb::Instance().interactor) {
    Resources::Register(InteractorPath(id), [id = id] {
      return Template::Make("Interactor" + Id(id),
                            [](GameObject& root) { root.AddComponent<InteractorView>(); });
    });
  }
}

// ---- Weapon controllers ----

constexpr const char* kGroundHit = "Battle/Effects/GroundHit";
constexpr const char* kHitBody = "Battle/Effects/HitBody";
constexpr const char* kHitHead = "Battle/Effects/HitHead";
constexpr const char* kSniperTargeting = "Battle/Weapons/SniperTargeting";
constexpr const char* kMineTargeting = "Battle/Weapons/MineTargeting";
constexpr const char* kFpsAnimator = "Battle/Animators/WeaponFPS";

// Joins part and id, so ("View", 12) gives "Battle/Weapons/View12". RegisterWeaponParts stores
// under these paths and the controller builder loads from them.
std::string WeaponPartPath(const char* part, int32_t id) {
  return std::string("Battle/Weapons/") + part + Id(id);
}

// A particle system that bursts `count` particles per cycle.
Ref<engine::ParticleSystem> Burst(GameObject& parent, const std::string& name, int count,
                                  float speed) {
  auto system = Child(parent, name)->AddComponent<engine::ParticleSystem>();
  // With the continuous rate at zero, particles come from the burst alone, and equal lower and
  // upper bounds make its count exact instead of random.
  system->emission().rateOverTime = 0.0f;
  system->emission().bursts = {{0.0f, count, count}};
  system->main().startSpeed = speed;
  // Speed times lifetime gives the reach: the tracers, at speed 300, travel 90 units before they
  // vanish, while the flash, at speed 0, stays where it appears.
  system->main().startLifetime = 0.3f;
  return system;
}

void RegisterImpactEffects() {
  // The three impacts share one look, a burst of 6 to 10 particles; the path also serves as the
  // template's name.
  for (const char* path : {kGroundHit, kHitBody, kHitHead}) {
    Resources::Register(path, [path] {
      return Template::Make(path, [](GameObject& root) {
        root.AddComponent<engine::ParticleSystem>()->emission().bursts = {{0.0f, 6, 10}};
      });
    });
  }
  Resources::Register(kSniperTargeting, [] {
    return Template::Make("SniperTargeting",
                          [](GameObject& root) { root.AddComponent<SniperTargeting>(); });
  });
  Resources::Register(kMineTargeting, [] {
    return Template::Make("MineTargeting",
                          [](GameObject& root) { root.AddComponent<MinePlaceTargeting>(); });
  });
  // The first-person animator: the weapon is ready in "Idle", busy in "Reload" and "Run";
  // aiming is refused while "Reload" runs.
  Resources::RegisterAsset<engine::AnimatorController>(
      kFpsAnimator, [](engine::AnimatorController& c) {
        using engine::AnimatorConditionMode;
        using Type = engine::AnimatorControllerParameterType;
        // Transitions below use Reload, isAiming and Run. Shoot, Move and RandomAttackId are
        // declared without a transition, so setting them does not change the state.
        for (const char* name : {"Reload", "isAiming"}) c.AddParameter(name, Type::Bool);
        c.AddParameter("Shoot", Type::Trigger);
        for (const char* name : {"Run", "Move"}) c.AddParameter(name, Type::Float);
        c.AddParameter("RandomAttackId", Type::Int);
        const int layer = c.AddLayer("Base", 1);
        c.AddState(layer, "Idle", 1, true);
        c.AddState(layer, "Aim", 1, true);
        c.AddState(layer, "Reload", 1.5f);
        c.AddState(layer, "Run", 1, true);
        // Each state carries a hook that records which state the animator is in, so that the
        // weapon code can tell ready from busy. The lambda makes a new hook object on every call
        // instead of sharing one.
        c.AddBehaviour(layer, "Idle", [] {
          auto hook = std::make_unique<SetAnimState>();
          hook->m_state = EAnimState::IDLE;
          return hook;
        });
        c.AddBehaviour(layer, "Aim", [] {
          auto hook = std::make_unique<SetAnimState>();
          hook->m_state = EAnimState::AIM;
          return hook;
        });
        c.AddBehaviour(layer, "Reload", [] {
          auto hook = std::make_unique<SetAnimState>();
          hook->m_state = EAnimState::RELOAD;
          return hook;
        });
        // A second behaviour on the same state, beside the SetAnimState hook; it is what ties
        // aiming to the reload.
        c.AddBehaviour<SetAimMode>(layer, "Reload");
        c.AddBehaviour(layer, "Run", [] {
          auto hook = std::make_unique<SetAnimState>();
          hook->m_state = EAnimState::RUN;
          return hook;
        });
        // Aim is entered from Idle and left to Idle. There is no direct path between Aim and Run,
        // so isAiming must be cleared before a running animation can start.
        c.AddTransition(layer, "Idle", {"Aim", {{AnimatorConditionMode::If, "isAiming", 0}}});
        c.AddTransition(layer, "Aim", {"Idle", {{AnimatorConditionMode::IfNot, "isAiming", 0}}});
        // Above 0.5 the weapon goes to Run, below it back to Idle; a value of exactly 0.5 keeps
        // the current state.
        c.AddTransition(layer, "Idle", {"Run", {{AnimatorConditionMode::Greater, "Run", 0.5f}}});
        c.AddTransition(layer, "Run", {"Idle", {{AnimatorConditionMode::Less, "Run", 0.5f}}});
        // Reload can interrupt any state, Aim included. Afterwards it goes to Idle, and if
        // isAiming is still set, on from there to Aim.
        c.AddAnyStateTransition(layer, {"Reload", {{AnimatorConditionMode::If, "Reload", 0}}});
        c.AddTransition(layer, "Reload", {"Idle", {{AnimatorConditionMode::IfNot, "Reload", 0}}});
      });
}

// The parts of one weapon: its third-person view (muzzle 0.6 m ahead; a recoil kick, or a spin
// for melee), its first-person view when the catalogue says it has one, and the fire effect of
// ray weapons (a flash, tracer particles reaching the hit, an impact on ground).
void RegisterWeaponParts(int32_t id, EWeaponFilterType filter, bool fps, bool ray) {
  // The third-person view is registered for every weapon, while the other two parts depend on
  // flags. The controller builder tests the same flags before it loads them, so the conditions
  // must stay the same in both places.
  Resources::Register(WeaponPartPath("View", id), [id, filter] {
    return Template::Make("WeaponView" + Id(id), [filter](GameObject& root) {
      auto view = root.AddComponent<WeaponView>();
      Ref<GameObject> model = Child(root, "Model");
      model->AddComponent<engine::MeshRenderer>();
      view->m_view = {model->GetComponent<engine::Renderer>()};
      // The muzzle is a child of the model, and the model is the part that gets animated, so the
      // bullet spawn point moves with the recoil or the spin.
      Ref<GameObject> muzzle = Child(*model, "Muzzle");
      muzzle->transform().SetLocalPosition(engine::Vector3(0, 0, 0.6f));
      view->m_bulletSpawnPoint = Ref<engine::Transform>(muzzle->transform());
      view->m_animationElement = Ref<engine::Transform>(model->transform());
      if (filter == EWeaponFilterType::MELEE) {
        Child(*model, "Blade");
        view->m_animType = EWeaponAnimationType::SAW;
        view->m_animationTime = 720.0f;
      } else if (filter != EWeaponFilterType::GRENADE) {
        // The negative power moves the model back along z, away from the muzzle at +0.6. Grenades
        // match neither branch and keep the view's default animation settings.
        view->m_animType = EWeaponAnimationType::MOVE_BACK;
        view->m_animationPower = -0.05f;
        view->m_animationTime = 0.05f;
      }
    });
  });
  if (fps) {
    Resources::Register(WeaponPartPath("FpsView", id), [id] {
      return Template::Make("WeaponFpsView" + Id(id), [](GameObject& root) {
        auto view = root.AddComponent<WeaponFPSView>();
        view->m_animator = root.AddComponent<engine::Animator>();
        view->m_animator->SetRuntimeAnimatorController(
            Resources::Load<engine::AnimatorController>(kFpsAnimator));
        // The model's body and details, named as the weapon looks name the parts they dress.
        Ref<GameObject> model = Child(root, "Model");
        // Both parts need a renderer in m_view under these names; a part with another name would
        // not be found by the looks that dress it.
        for (const char* part : {"body", "details"})
          view->m_view.push_back(Child(*model, part)->AddComponent<engine::MeshRenderer>());
        // Copied after the loop, so it holds the same two renderers. The hands are created later
        // and stay out of both lists.
        view->m_aimingRenderers = view->m_view;
        view->m_weaponView = Ref<engine::Transform>(model->transform());
        view->m_aimOffset = engine::Vector3(0, -0.03f, 0.05f);
        Ref<GameObject> hands = Child(root, "Hands");
        view->m_hands = hands->AddComponent<engine::MeshRenderer>();
        view->m_shootSource = Child(root, "ShootSound")->AddComponent<engine::AudioSource>();
        view->m_reloadSource = Child(root, "ReloadSound")->AddComponent<engine::AudioSource>();
        view->m_shootSource->SetPlayOnAwake(false);
        view->m_reloadSource->SetPlayOnAwake(false);
        EffectComponents& fx = view->m_effectComponents;
        fx.useMuzzleflash = true;
        fx.frontMuzzle = Child(*model, "FrontMuzzle")->AddComponent<engine::SpriteRenderer>();
        // Starts hidden, so no flash shows before the first shot.
        fx.frontMuzzle->SetEnabled(false);
        fx.playTracers = true;
        fx.bulletTracerParticles = Child(*model, "Tracers")->AddComponent<engine::ParticleSystem>();
        // A zero rate keeps the system from emitting by itself; tracers appear when code asks for
        // them.
        fx.bulletTracerParticles->emission().rateOverTime = 0.0f;
      });
    });
  }
  if (ray) {
    Resources::Register(WeaponPartPath("FireEffect", id), [id] {
      return Template::Make("WeaponFireEffect" + Id(id), [](GameObject& root) {
        auto effect = root.AddComponent<WeaponViewEffect>();
        // A single particle at speed 0 makes the flash, and a single one at speed 300 makes the
        // tracer.
        effect->m_particles = {Burst(root, "Flash", 1, 0.0f)};
        effect->m_bullets = {Burst(root, "Bullets", 1, 300.0f)};
        effect->m_groundExplosion = LoadTemplate(kGroundHit);
      });
    });
  }
}

// A recoil pattern climbing and drifting right, for the weapons a player expects to kick.
void AddRecoil(GameObject& root, WeaponController& controller, EWeaponFilterType filter) {
  auto scatter = root.AddComponent<ScatterController>();
  // Point i has height climb * i, so the last of the twelve points lies at 11 for most weapons and
  // at 33 for a shotgun.
  const float climb = filter == EWeaponFilterType::SHOTGUN ? 3.0f : 1.0f;
  // The sideways part runs 0, 0.1, 0.2, 0.3 and then starts again at 0, because of the remainder
  // by 4. Point 5 of a rifle is therefore (0.1, 5), and that of a shotgun (0.1, 15).
  for (int i = 0; i < 12; ++i)
    scatter->m_points.push_back(engine::Vector2(0.1f * static_cast<float>(i % 4), climb * i));
  scatter->m_pointsZ = 40.0f;
  scatter->m_pointsProgressReturnTime = 0.15f;
  scatter->m_randomError = 0.01f;
  scatter->m_randomErrorNotAIM = 0.04f;
  scatter->m_moveRandomError = 0.08f;
  scatter->m_cameraRecoil = 0.1f;
  controller.m_scatter = scatter;
}

// A controller per catalogue entry: ray bullets trace, the others cast projectiles; the
// animation id is the slot type, the icons the catalogue's; sniper weapons and mines carry
// their targeting module, the others none.
void RegisterWeaponControllers() {
  // Comes before the catalogue check on purpose of order: ObjectsFactory loads the hit effects
  // too, so they must exist even when no weapon is registered.
  RegisterImpactEffects();
  // The catalogue is loaded right here and not inside a factory, so it must already be registered;
  // without it the function returns and no weapon controllers are made.
  Ref<WeaponsDb> weapons = Resources::Load<WeaponsDb>(std::string(WeaponsDb::RESOURCE_NAME));
  if (!weapons) return;
  StaticData::Data& db = StaticDb::Instance();
  for (const WeaponsDb::WeaponInfoAsset& entry : weapons->db) {
    // Entries with a negative id or without a weapon row in the static database are skipped, which
    // also makes the lookup on the next line certain to succeed.
    if (entry.id < 0 || !db.weapon->ContainsKey(entry.id)) continue;
    const auto& weapon = db.weapon->at(entry.id);
    // These defaults hold when the weapon's bullet row is missing: it then counts as an ordinary
    // projectile weapon and not as a mine.
    EWeaponShootType shoot = EWeaponShootType::BULLET;
    bool mine = false;
    if (const auto* bullet = db.bullet->find(weapon->bullet_id->Value())) {
      // Bullet type 3 marks a ray weapon and type 2 a mine. A mine therefore keeps the BULLET
      // shoot type and differs by its targeting module.
      if ((*bullet)->bullet_type_id->Value() == 3) shoot = EWeaponShootType::RAY;
      mine = (*bullet)->bullet_type_id->Value() == 2;
    }
    const int32_t animationId = weapon->weapon_slot_type_id->Value();
    const EWeaponFilterType filter = entry.filterType;
    // The values are copied into locals so that the factory below owns them; it runs later and
    // must not depend on references to the catalogue entry or the database row.
    const engine::Ref<engine::Sprite> icon = entry.icon;
    const engine::Ref<engine::Sprite> iconHd = entry.iconHd;
    const int32_t id = entry.id;
    const bool fps = entry.haveFpsView;
    const bool ray = shoot == EWeaponShootType::RAY;
    RegisterWeaponParts(id, filter, fps, ray);
    // The path comes from the catalogue entry, not from a helper, so the controller is found under
    // the very name that the entry gives.
    Resources::Register(entry.controller, [=] {
      return Template::Make("Weapon" + Id(id), [=](GameObject& root) {
        auto controller = root.AddComponent<WeaponController>();
        controller->m_shootType = shoot;
        controller->m_animationItemId = animationId;
        controller->m_weaponFilterType = filter;
        controller->m_icon = icon;
        controller->m_iconHD = iconHd;
        // Grenades are the one filter type that is marked as single shot.
        controller->m_oneShoot = filter == EWeaponFilterType::GRENADE;
        controller->m_viewPref = LoadTemplate(WeaponPartPath("View", id));
        // Loaded under the same flag that decided whether RegisterWeaponParts registered the view;
        // without the flag the reference stays unset.
        if (fps) controller->m_viewFPSPref = LoadTemplate(WeaponPartPath("FpsView", id));
        if (ray) controller->m_fireEffect = LoadTemplate(WeaponPartPath("FireEffect", id));
        // The sniper test comes first, so a sniper weapon gets the sniper module whatever its
        // bullet type.
        if (filter == EWeaponFilterType::SNIPER)
          controller->m_targetingPref = LoadTemplate(kSniperTargeting);
        else if (mine)
          controller->m_targetingPref = LoadTemplate(kMineTargeting);
        // Only these four types get a ScatterController. For the rest, snipers, melee weapons and
        // grenades among them, m_scatter is not set here.
        switch (filter) {
          case EWeaponFilterType::PISTOL:
          case EWeaponFilterType::UMP:
          case EWeaponFilterType::RIFLE:
          case EWeaponFilterType::SHOTGUN:
            AddRecoil(root, *controller, filter);
            break;
          default:
            break;
        }
      });
    });
  }
}

// ---- The factory and the battle context ----

void RegisterFactory() {
  // The icons and sounds are registered before the asset that loads them by the same paths.
  for (const char* sprite : {"Icons/Price/Soft", "Icons/Price/Hard"}) RegisterSprite(sprite, 64);
  for (const auto& [id, row] : *StaticDb::Instance().levelup)
    RegisterSprite("Icons/Levels/" + Id(id), 64);
  for (int i = 0; i < 3; ++i)
    Resources::Register("Sounds/MissingHit" + Id(i),
                        [i] { return engine::AudioClip::Create("MissingHit" + Id(i), 0.4f); });

  // Gathers the templates registered by the functions above by loading their paths, so an object
  // that was not registered there cannot be reached through these tables.
  Resources::RegisterAsset<LevelObjects::Factory>("ObjectsFactory", [](LevelObjects::Factory& f) {
    StaticData::Data& db = StaticDb::Instance();
    f.m_myTeamColor = engine::Color(0.2f, 0.6f, 1.0f, 1.0f);
    f.m_enemyTeamColor = engine::Color(1.0f, 0.25f, 0.2f, 1.0f);
    f.m_hitEffectBody = LoadTemplate(kHitBody);
    f.m_hitEffectHead = LoadTemplate(kHitHead);
    for (const char* name : kAvatarViews)
      f.m_arObjects.push_back({name, LoadTemplate(AvatarViewPath(name))});

    // The table is sized by the highest id and not by the row count, so that an id is also an
    // index. With ids 1, 2 and 5 it has 6 places, of which 0, 3 and 4 stay empty. An empty table
    // in the database still gives one empty place.
    int64_t lastBullet = 0;
    for (const auto& [id, row] : *db.bullet) lastBullet = std::max(lastBullet, id);
    f.m_bullets.resize(static_cast<size_t>(lastBullet) + 1);
    for (const auto& [id, row] : *db.bullet)
      f.m_bullets[static_cast<size_t>(id)] = LoadTemplate(BulletPath(id));

    int64_t lastInteractor = 0;
    for (const auto& [id, row] : *db.interactor) lastInteractor = std::max(lastInteractor, id);
    f.m_interactors.resize(static_cast<size_t>(lastInteractor) + 1);
    for (const auto& [id, row] : *db.interactor)
      f.m_interactors[static_cast<size_t>(id)] = LoadTemplate(InteractorPath(id));

    // Pushed in order from 0, so the index equals the vehicle id and m_tanks[0] is the mech.
    for (int id = 0; id <= 3; ++id) f.m_tanks.push_back(LoadTemplate(TankPath(id)));
    f.m_weaponInLevelView = LoadTemplate(kWeaponInLevel);

    // The highest id is taken among hats alone, and the filling loop below uses the same test. Ids
    // of other custom items within the range leave empty places, so a reader has to expect null.
    int64_t lastHat = 0;
    for (const auto& [id, row] : *db.custom_item)
      if (row->type->Value() == kHatType) lastHat = std::max(lastHat, id);
    f.m_hats.resize(static_cast<size_t>(lastHat) + 1);
    for (const auto& [id, row] : *db.custom_item)
      if (row->type->Value() == kHatType)
        f.m_hats[static_cast<size_t>(id)] = LoadTemplate(HatPath(id));

    f.m_grades = {{"Common", engine::Color(0.8f, 0.8f, 0.8f, 1.0f)},
                  {"Rare", engine::Color(0.25f, 0.55f, 1.0f, 1.0f)},
                  {"Epic", engine::Color(0.7f, 0.3f, 1.0f, 1.0f)}};
    int64_t lastLevel = 0;
    for (const auto& [id, row] : *db.levelup) lastLevel = std::max(lastLevel, id);
    f.m_levelIcons.resize(static_cast<size_t>(lastLevel) + 1);
    for (const auto& [id, row] : *db.levelup)
      f.m_levelIcons[static_cast<size_t>(id)] =
          Resources::Load<engine::Sprite>("Icons/Levels/" + Id(id));
    // The order is fixed by position: soft currency at index 0, hard currency at index 1.
    f.m_priceSprites = {Resources::Load<engine::Sprite>("Icons/Price/Soft"),
                        Resources::Load<engine::Sprite>("Icons/Price/Hard")};
    for (int i = 0; i < 3; ++i)
      f.m_missingHitsSound.push_back(
          Resources::Load<engine::AudioClip>("Sounds/MissingHit" + Id(i)));
    f.m_squadColors = {
        engine::Color(0.2f, 1.0f, 0.3f, 1.0f), engine::Color(1.0f, 0.85f, 0.2f, 1.0f),
        engine::Color(0.3f, 0.9f, 1.0f, 1.0f), engine::Color(1.0f, 0.5f, 0.9f, 1.0f)};
  });

  Resources::RegisterAsset<Core::Game>("Game", [](Core::Game& game) {
    game.m_destructablePoolPerf = LoadTemplate(kDestructiblePool);
  });
}

}  // namespace

// Hats come before vehicles because the mech's builder loads two of them, and the factory comes
// last because it refers to everything before it. Call this after RegisterAssetCatalogues, since
// the weapon step reads the catalogue at once, and before RegisterAvatarViews, which replaces some
// of these entries.
void RegisterBattleAssets() {
  RegisterItemViews();
  RegisterHats();
  RegisterVehicleModels();
  RegisterInteractors();
  RegisterWeaponControllers();
  RegisterFactory();
}

}  // namespace content
