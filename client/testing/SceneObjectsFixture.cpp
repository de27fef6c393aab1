#include "client/testing/SceneObjectsFixture.h"

#include "client/Item.h"
#include "client/NetGame.h"
#include "client/UniqueId.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace World::testing {

// The registry is given a WPtr, not a Ptr, so the caller should keep the returned pointer for as
// long as the services are needed.
base::Ptr<FakeSceneObjectServices> FakeSceneObjectServices::Install() {
  auto services = base::New<FakeSceneObjectServices>();
  ISceneObjectServices::SetInstance(
      base::WPtr<ISceneObjectServices>(base::Ptr<ISceneObjectServices>(services)));
  return services;
}

// The item is built with an empty NetGame pointer and is not added to avatars; a test that wants
// TryGetAvatar to find it must insert it there under its id.
base::Ptr<Item> FakeSceneObjectServices::Avatar(int32_t id) {
  return base::New<MyItem>(id, MMO::Common::EItemType::Avatar, base::Ptr<NetGame>());
}

// The map's find gives a pointer to the stored value, or null for an unknown id, which becomes an
// empty Ptr here.
base::Ptr<Item> FakeSceneObjectServices::TryGetAvatar(int32_t itemId) const {
  const base::Ptr<Item>* found = avatars.find(itemId);
  return found ? *found : base::Ptr<Item>();
}

// Nothing is instantiated: the call is only noted, with the template reduced to its name.
// Templates that a test must tell apart therefore need different names, and effect must be set
// because its name is read at once.
void FakeSceneObjectServices::SpawnEffect(const engine::Ref<engine::Template>& effect,
                                          const engine::Vector3& position,
                                          const engine::Quaternion& rotation, float seconds) {
  effects.push_back({effect->name(), position, rotation, seconds});
}

// Returns copies in the order of spawning, so the result stays valid when more effects are
// recorded; it is empty if the name was never spawned.
std::vector<FakeSceneObjectServices::Effect> FakeSceneObjectServices::EffectsNamed(
    const std::string& name) const {
  std::vector<Effect> out;
  for (const Effect& e : effects)
    if (e.name == name) out.push_back(e);
  return out;
}

namespace {

// A null parent makes a root node. The position is local and is set after the parent, so a child
// left at the default sits exactly on its parent: "FlagModel" ends up at the flag's (-10, 0, 10).
engine::Ref<engine::GameObject> Node(const std::string& name, engine::GameObject* parent,
                                     const engine::Vector3& position = engine::Vector3()) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
  if (parent) go->transform().SetParent(&parent->transform(), false);
  go->transform().SetLocalPosition(position);
  return go;
}

// The id fields are filled in after both components have been added, so code that runs while T is
// being added can't see the id yet.
template <class T>
engine::Ref<T> Kind(engine::GameObject& go, int32_t id, MMO::Common::EGameRules rulesId) {
  engine::Ref<T> so = go.AddComponent<T>();
  engine::Ref<UniqueId> uid = go.AddComponent<UniqueId>();
  uid->id = id;
  uid->rulesId = rulesId;
  return so;
}

engine::Ref<engine::Template> Effect(const std::string& name) {
  return engine::Template::Create(name, [](engine::GameObject&) {});
}

}  // namespace

void ObjectsMap::Register(const std::string& name, int buildIndex) {
  crate = engine::Template::Create(
      "Crate", [](engine::GameObject& root) { root.AddComponent<engine::Animator>(); });
  // The builder adds the root of each copy to explosions, which lets a test reach copies made by
  // the code under test. It captures this, so the struct must still exist when a copy is made.
  explosion = engine::Template::Create(
      "Explosion", [this](engine::GameObject& root) { explosions.emplace_back(&root); });
  sparks = Effect("Sparks");
  blast = Effect("Blast");
  wreck = Effect("Wreck");
  dust = Effect("Dust");
  ground = engine::Material::Create("Ground", "Map/Ground");

  // Runs on a load of the scene, not during Register. It writes through this and uses the
  // templates and the material made above, so those have to exist first.
  engine::SceneManager::Register(name, buildIndex, [this] {
    using MMO::Common::EGameRules;
    using engine::Vector3;
    namespace Sv = MMO::Server::World::Objects;
    const EGameRules none = EGameRules::UNDEFINED;
    engine::Ref<engine::GameObject> root = Node("ObjectsMap", nullptr);
    scene = root->AddComponent<Scene>();

    engine::Ref<engine::GameObject> rulesGo = Node("Rules", root.get());
    rules = Kind<RuleObjects::TeamDeathmatch>(*rulesGo, kRules, EGameRules::TEAM_DEATHMATCH);
    scene->m_rules.push_back(rules);
    // The spawn point hangs below the rules node and carries the same rules id, whereas the
    // objects placed directly below the root get UNDEFINED.
    spawn = Kind<Objects::PlayerSpawnPoint>(*Node("Spawn", rulesGo.get()), kSpawn,
                                            EGameRules::TEAM_DEATHMATCH);
    spawn->teamId = 1;
    spawn->pointId = 2;

    trigger = Kind<Objects::ActivationTrigger>(*Node("Trigger", root.get()), kTrigger, none);
    trigger->activationRule = Objects::EActivationRule::PLAYERS;
    trigger->bound = base::New<Mathv::Vec3>(2.0f, 3.0f, 4.0f);
    // The trigger names its objects by id (31 and 33), not by reference, so they can be built
    // after it.
    trigger->objects = {kAirDrop, kBarrel};

    airDrop =
        Kind<Objects::AirDropSpawn>(*Node("AirDrop", root.get(), Vector3(7, 0, 7)), kAirDrop, none);
    airDrop->animationTime = 2.5f;
    airDrop->m_dropViewPref = crate;

    engine::Ref<engine::GameObject> targetGo = Node("Target", root.get(), Vector3(50, 0, -20));
    target = Kind<Objects::NpcTarget>(*targetGo, kTarget, none);
    target->type = "base";
    target->priority = 0.5f;
    target->radius = 12.0f;

    rocket = Kind<Objects::BigRoket>(*Node("Rocket", root.get(), Vector3(0, 10, 0)), kRocket, none);
    // The rocket holds a reference to its target, so the target has to be built before this line.
    rocket->targetObject = target;
    rocket->explosionEffect = explosion;

    engine::Ref<engine::GameObject> barrelGo = Node("Barrel", root.get(), Vector3(5, 2, 5));
    barrelGo->transform().SetLocalEulerAngles(Vector3(0, 90, 0));
    barrel = Kind<Objects::Destroyable>(*barrelGo, kBarrel, none);
    barrel->hp = 2;
    barrel->hpMax = 2;
    barrel->bound = base::New<Mathv::Vec3>(1.0f, 1.0f, 1.0f);
    barrel->m_eDamageAnimMode = Objects::EDamageAnimMode::FRAMES;
    barrel->m_damageEffect = sparks;
    barrel->m_destroyEffect = blast;
    barrel->m_replaceObject = wreck;
    // With hpMax 2, hp can be 0, 1 or 2, and there are three frames to match. Only "Frame2", whose
    // index equals the starting hp, begins active.
    for (int i = 0; i < 3; ++i) {
      frames.push_back(Node("Frame" + std::to_string(i), barrelGo.get()));
      frames.back()->SetActive(i == 2);
    }
    barrel->m_hpFrames = frames;

    bunker =
        Kind<Objects::Destroyable>(*Node("Bunker", root.get(), Vector3(-5, 4, 0)), kBunker, none);
    // Unlike the barrel, the bunker is given no hp, hpMax, bound or destroy effect, so these keep
    // the component's defaults.
    bunker->m_eDamageAnimMode = Objects::EDamageAnimMode::UNDERGROUND;
    bunker->m_damageEffect = dust;

    cannon = Kind<Objects::StaticCannon>(*Node("Cannon", root.get()), kCannon, none);
    cannon->weaponId = 57;
    cannon->bulletSpawnOffsetY = 1.5f;

    engine::Ref<engine::GameObject> flagGo = Node("Flag", root.get(), Vector3(-10, 0, 10));
    flag = Kind<Objects::TeamFlag>(*flagGo, kFlag, none);
    flag->teamId = 2;
    flagModel = engine::Ref<engine::Transform>(&Node("FlagModel", flagGo.get())->transform());
    flag->m_view = flagModel;
    flag->m_uiAnchore =
        engine::Ref<engine::Transform>(&Node("FlagAnchor", flagGo.get())->transform());

    engine::Ref<engine::GameObject> bonusGo = Node("Bonus", root.get());
    bonus = Kind<Sv::BonusGenerator>(*bonusGo, kBonus, none);
    bonus->bonusType = static_cast<int32_t>(Sv::EBonusType::LOW);
    bonusView = Node("BonusView", bonusGo.get());
    // The view begins inactive, and the struct keeps its own reference so that a test can see
    // whether it has been switched on.
    bonusView->SetActive(false);
    bonus->m_view = bonusView;

    buff = Kind<Sv::BuffArea>(*Node("Buff", root.get()), kBuff, none);
    buff->interactorId = 4;

    engine::Ref<engine::GameObject> pointGo = Node("Point", root.get(), Vector3(20, 0, 20));
    point = Kind<Sv::DominationPoint>(*pointGo, kPoint, none);
    point->m_name = "A";
    pointRenderer = pointGo->AddComponent<engine::MeshRenderer>();
    // "Init", "Frend" and "Enamy" are all left active and only "Capture" starts inactive, so any
    // choice among the three is made after the build.
    initPoint = Node("Init", pointGo.get());
    initPoint->AddComponent<engine::MeshRenderer>();
    initSparks = Node("InitSparks", initPoint.get())->AddComponent<engine::ParticleSystem>();
    frendPoint = Node("Frend", pointGo.get());
    frendRenderer = frendPoint->AddComponent<engine::MeshRenderer>();
    frendSparks = Node("FrendSparks", frendPoint.get())->AddComponent<engine::ParticleSystem>();
    enamyPoint = Node("Enamy", pointGo.get());
    enamyPoint->AddComponent<engine::MeshRenderer>();
    enamySparks = Node("EnamySparks", enamyPoint.get())->AddComponent<engine::ParticleSystem>();
    captureState = Node("Capture", pointGo.get());
    captureState->SetActive(false);
    point->m_initPoint = initPoint;
    point->m_frendPoint = frendPoint;
    point->m_enamyPoint = enamyPoint;
    point->m_captureState = captureState;

    engine::Ref<engine::GameObject> zoneGo = Node("Zone", root.get());
    zone = Kind<Sv::GameZone>(*zoneGo, kZone, none);
    engine::Ref<engine::GameObject> borderGo = Node("Border", zoneGo.get());
    border = borderGo->AddComponent<engine::ParticleSystem>();
    // The zone's view is the particle system, but it is the object carrying it that is switched
    // off, so a test should look at that object's active state.
    borderGo->SetActive(false);
    zone->m_view = border;
    // The struct's shared_ptr holds the material while the zone gets a Ref made from the raw
    // pointer, one more reason to keep the struct alive while the scene is in use.
    zone->m_sceneMaterial = engine::Ref<engine::Material>(ground.get());
  });
}

}  // namespace World::testing
