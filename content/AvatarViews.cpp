/*
 * Registers builders for the avatars that stand in a battle and for a spawn capsule. Registration
 * stores factories under resource paths; child objects, colliders and sound sources appear when a
 * template is built, and the clips are then loaded by the names registered here. The mech model is
 * different: it is loaded at once, its builder is wrapped, and the wrapped version takes its
 * place, so the battle assets have to be registered beforehand. The local and remote avatar
 * builders share the capsule and sound helpers, and their layers and ray masks must be kept in
 * step.
 */
#include "content/AvatarViews.h"

#include "content/BotAssets.h"

#include <string>

#include "content/BattleHudParts.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Audio.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Rigidbody.h"
#include "engine/Template.h"
#include "foundation/SoundLooper.h"
#include "game/ForeignPlayer.h"
#include "game/Player.h"
#include "game/RoboAnimationEffects.h"
#include "game/SpawnCell.h"
#include "game/TankView.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Resources;
using engine::Template;

constexpr const char* kLegLandingEffect = "Effects/LegLanding";
constexpr const char* kSpawnCapsule = "Battle/SpawnCapsule";
constexpr const char* kSpawnCapsuleAnimator = "Battle/Animators/SpawnCapsule";
// Must equal the path that TankPath(0) gives in BattleAssets.cpp, because WrapMechModel loads and
// replaces the model under this key.
constexpr const char* kMechModel = "Vehicles/Models/0";

// The capsule's layers: the local player's ignores rays, the others' is "other player".
constexpr int kLocalAvatarLayer = 2;
// Left out of the weapon ray masks below, which name the hit volume layers 18 and 19 instead, so a
// shot passes the movement capsule and lands on the head or the body.
constexpr int kOtherAvatarLayer = 20;

// Passing false keeps the child's local pose instead of its world pose, so a new child sits at the
// parent's origin until it is moved.
Ref<GameObject> Child(GameObject& parent, const std::string& name) {
  Ref<GameObject> child = GameObject::Create(name);
  child->transform().SetParent(&parent.transform(), false);
  return child;
}

Ref<engine::AudioClip> Clip(const std::string& name) {
  return Resources::Load<engine::AudioClip>("Sounds/Avatars/" + name);
}

void RegisterClip(const std::string& name, float length) {
  Resources::Register("Sounds/Avatars/" + name,
                      [name, length] { return engine::AudioClip::Create(name, length); });
}

// The source sits on a child object of its own and does not play on awake, so it stays silent
// until code starts it.
Ref<engine::AudioSource> Source(GameObject& parent, const std::string& name,
                                const std::string& clip, bool loop) {
  auto source = Child(parent, name)->AddComponent<engine::AudioSource>();
  source->SetClip(Clip(clip));
  source->SetLoop(loop);
  source->SetPlayOnAwake(false);
  return source;
}

// Looping is off here; a caller that needs a continuous sound switches it on afterwards, as
// BuildForeign does for movement.
Ref<Utils::SoundLooper> Looper(GameObject& parent, const std::string& name,
                               std::initializer_list<const char*> clips) {
  Ref<GameObject> object = Child(parent, name);
  auto source = object->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  auto looper = object->AddComponent<Utils::SoundLooper>();
  looper->m_source = source;
  looper->m_loop = false;
  looper->m_forceStop = true;
  for (const char* clip : clips) looper->m_randomClips.push_back(Clip(clip));
  return looper;
}

// An upright capsule 2 high with its foot at the object's origin.
void AddCapsule(GameObject& root) {
  // Half the height is 1, so a centre at y = 1 puts the foot at 0 and the top at 2. Change height
  // and centre together, or the avatar sinks or floats.
  auto capsule = root.AddComponent<engine::CharacterController>();
  capsule->SetCenter(engine::Vector3(0, 1, 0));
  capsule->SetHeight(2.0f);
  capsule->SetRadius(0.5f);
}

// The hit volumes of a remote avatar: the head (chunk 1) on layer 18 above the body (chunk 2) on
// layer 19, both inside the capsule and clear of the ground. They hang under a kinematic body on
// the root, so a ray's collider leads through its attached body to the avatar's item view.
constexpr int kHeadLayer = 18;
constexpr int kBodyLayer = 19;

void AddHitVolumes(GameObject& root) {
  // Kinematic and without gravity, so the physics step neither drops the avatar nor pushes it
  // about.
  auto body = root.AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  Ref<GameObject> head = Child(root, "HitHead");
  head->SetLayer(kHeadLayer);
  auto sphere = head->AddComponent<engine::SphereCollider>();
  // The sphere spans heights 1.5 to 2.0 (1.75 ± 0.25) and the box below spans 0.1 to 1.5 (0.8 ±
  // 0.7), so the two meet without overlapping in height.
  sphere->SetCenter(engine::Vector3(0, 1.75f, 0));
  sphere->SetRadius(0.25f);
  Ref<GameObject> torso = Child(root, "HitBody");
  torso->SetLayer(kBodyLayer);
  auto box = torso->AddComponent<engine::BoxCollider>();
  box->SetCenter(engine::Vector3(0, 0.8f, 0));
  box->SetSize(engine::Vector3(0.9f, 1.4f, 0.9f));
}

// Sets one bit per layer number: Layers({0, 8, 10}) gives 1 + 256 + 1024 = 1281. An empty list
// gives 0, which matches no layer.
int32_t Layers(std::initializer_list<int> layers) {
  int32_t mask = 0;
  for (int layer : layers) mask |= 1 << layer;
  return mask;
}

void BuildPlayer(GameObject& root) {
  root.SetLayer(kLocalAvatarLayer);
  // Scenery breaks when the local player drives into it.
  root.SetTag("Player");
  AddCapsule(root);
  auto player = root.AddComponent<LevelObjects::Player>();
  player->SetMoveSpeed(10.0f);
  // Everything but the hidden body parts.
  player->m_cameraCullMode = engine::LayerMask(~Layers({9}));
  // Ground (default, stairs, static, the lowest layer) and the avatars' hit volumes.
  player->m_weaponsRayMode = engine::LayerMask(Layers({0, 8, 10, 18, 19, 31}));
  // The ground layers without the hit volumes, so unlike the weapon rays this mask does not react
  // to other avatars' heads and bodies.
  player->mask = engine::LayerMask(Layers({0, 8, 10}));
  Ref<GameObject> pivot = Child(root, "CameraPivot");
  pivot->transform().SetLocalPosition(engine::Vector3(0, 1.6f, 0));
  player->m_cameraPivot = Ref<engine::Transform>(pivot->transform());
  // The joint hangs under the camera pivot, not the root, so the held weapon follows wherever the
  // pivot turns.
  player->m_activeWeaponJoint = Ref<engine::Transform>(Child(*pivot, "WeaponJoint")->transform());
  player->m_painSounds = Looper(root, "PainSounds", {"Pain0", "Pain1", "Pain2"});
  player->m_jumpSounds = Looper(root, "JumpSounds", {"Jump0", "Jump1"});
  player->m_soundWalk = Source(root, "WalkSound", "Walk", true);
  player->m_soundRun = Source(root, "RunSound", "Run", true);
  player->m_soundFromAnimation = Source(root, "AnimationSound", "Step", false);
}

void BuildForeign(GameObject& root) {
  root.SetLayer(kOtherAvatarLayer);
  AddCapsule(root);
  AddHitVolumes(root);
  auto view = root.AddComponent<LevelObjects::ForeignPlayer>();
  view->SetMoveSpeed(10.0f);
  view->m_weaponsRayMode = engine::LayerMask(Layers({0, 8, 10, 18, 19, 31}));
  view->m_lightMapMask = engine::LayerMask(Layers({0, 8, 10}));
  Ref<GameObject> anchor = Child(root, "LableAnchore");
  // The capsule ends at height 2, which leaves 1.2 between the top of the avatar and its label
  // anchor.
  anchor->transform().SetLocalPosition(engine::Vector3(0, 3.2f, 0));
  view->m_lableAnchore = Ref<engine::Transform>(anchor->transform());
  view->m_lablePref = NamePlateTemplate();
  Ref<Utils::SoundLooper> move = Looper(root, "MoveSounds", {"Move"});
  move->m_loop = true;
  view->m_moveSounds = move;
}

// These names must match the ones the avatar builders pass to Source and Looper, since clips are
// found by path.
void RegisterSounds() {
  for (const char* pain : {"Pain0", "Pain1", "Pain2"}) RegisterClip(pain, 0.6f);
  for (const char* jump : {"Jump0", "Jump1"}) RegisterClip(jump, 0.4f);
  RegisterClip("Walk", 0.8f);
  RegisterClip("Run", 0.5f);
  RegisterClip("Step", 0.2f);
  RegisterClip("Move", 1.2f);
}

// Uses the same three paths as the base views in BattleAssets.cpp, which is how these builders
// take their place. Players and bots share BuildForeign and differ in template name alone.
void RegisterViews() {
  Resources::Register("Battle/Views/Player_Module",
                      [] { return Template::Make("Player_Module", BuildPlayer); });
  for (const char* name : {"ForeignPlayer", "AiForeignPlayer"})
    Resources::Register("Battle/Views/" + std::string(name),
                        [name] { return Template::Make(name, BuildForeign); });
}

// The dust of a landing leg.
void RegisterLegLanding() {
  Resources::Register(kLegLandingEffect, [] {
    return Template::Make("LegLanding",
                          [](GameObject& root) { root.AddComponent<engine::ParticleSystem>(); });
  });
}

// The walk cycle's leg landings: the left foot a quarter into the cycle, the right three quarters.
void AddLegLandingEvents(engine::AnimatorController& controller) {
  // Nothing is added when the state is missing or already has events, so building the model again
  // on the same controller does not make every step land twice.
  const int walk = controller.FindState(0, "Walk");
  if (walk < 0 || !controller.layers()[0].states[static_cast<size_t>(walk)].events.empty()) return;
  // Times are fractions of the cycle: with the Walk length of 0.8 set in RegisterMechAnimator, the
  // feet land at 0.2 and 0.6.
  controller.AddEvent(0, "Walk", {0.25f, "Walk_OnLegLandingL", "", 0.0f, 0});
  controller.AddEvent(0, "Walk", {0.75f, "Walk_OnLegLandingR", "", 0.0f, 0});
}

// The mech model as the battle assets build it, with the leg-landing effects on its body (the
// object of its animator, which delivers the walk cycle's events).
void WrapMechModel() {
  Ref<Template> original = Resources::Load<Template>(kMechModel);
  if (!original) return;
  // The builder and the name are copied out before the template is unloaded, because the new
  // factory still needs both. Each run wraps whatever is registered at that moment, so register
  // the battle assets afresh before running it again.
  Template::Builder build = original->builder();
  const std::string name = original->name();
  Resources::UnloadAsset(original);
  Resources::Register(kMechModel, [build, name] {
    return Template::Make(name, [build](GameObject& root) {
      // The original builder has to run first: it creates the TankView, body, animator and feet
      // that the lines below look up.
      build(root);
      Ref<LevelObjects::TankView> view = root.GetComponent<LevelObjects::TankView>();
      if (!view || !view->m_body) return;
      if (view->m_animator) {
        if (engine::AnimatorController* controller =
                view->m_animator->runtimeAnimatorController().get())
          AddLegLandingEvents(*controller);
      }
      auto effects =
          view->m_body->gameObject().AddComponent<LevelObjects::Visual::RoboAnimationEffects>();
      effects->m_legLandingEffectPref = Resources::Load<Template>(kLegLandingEffect);
      for (const Ref<engine::Transform>& foot : view->m_footBones) {
        if (!foot) continue;
        // Matches the bone names that BuildModel gives the feet; renaming them there would leave
        // these two references unset.
        if (foot->name() == "Foot_L") effects->m_Leg_L = foot;
        if (foot->name() == "Foot_R") effects->m_Leg_R = foot;
      }
    });
  });
}

// A capsule that opens 5 s after it appears.
void RegisterSpawnCapsule() {
  Resources::RegisterAsset<
      engine::AnimatorController>(kSpawnCapsuleAnimator, [](engine::AnimatorController& c) {
    c.AddParameter("open", engine::AnimatorControllerParameterType::Bool);
    const int layer = c.AddLayer("Base", 1);
    c.AddState(layer, "Closed", 1, true);
    c.AddState(layer, "Open", 1);
    // There is no transition back to Closed, so a capsule that has opened stays open even if the
    // parameter is cleared.
    c.AddTransition(layer, "Closed", {"Open", {{engine::AnimatorConditionMode::If, "open", 0}}});
  });
  Resources::Register(kSpawnCapsule, [] {
    return Template::Make("SpawnCapsule", [](GameObject& root) {
      auto cell = root.AddComponent<LevelObjects::SpawnCell>();
      Ref<GameObject> model = Child(root, "Capsule");
      model->AddComponent<engine::MeshRenderer>();
      cell->m_animator = model->AddComponent<engine::Animator>();
      cell->m_animator->SetRuntimeAnimatorController(
          Resources::Load<engine::AnimatorController>(kSpawnCapsuleAnimator));
    });
  });
}

}  // namespace

// Must follow RegisterBattleAssets: WrapMechModel does nothing if the mech model is not yet
// registered, and a later RegisterBattleAssets would put the base views back.
void RegisterAvatarViews() {
  RegisterSounds();
  RegisterViews();
  RegisterLegLanding();
  WrapMechModel();
  RegisterSpawnCapsule();
  RegisterBotAssets();
}

}  // namespace content
