/*
 * Turns the replicated item of another participant into an avatar on screen. Attaching an item
 * subscribes to its events; the property event then builds the model, initialises the movement
 * controller and sets m_bInited, which the weapon, health and aiming paths wait for. State changes
 * go through ApplyState and moves go to the movement controller, whose speed and ground state
 * Update passes to the animator and the move sound. Enemies beyond kViewRange skip the replay and
 * are placed directly, as told by IsOutOfViewRange, which Update recomputes at its end.
 */
#include "game/ForeignPlayer.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"

#include <memory>
#include <variant>

#include "client/NetGame.h"
#include "client/Rc.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/GsInventory.h"
#include "game/LightmapProbe.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "game/WeaponSlot.h"
#include "game/WeaponView.h"

namespace LevelObjects {

using engine::Vector3;
using EAiType = MMO::Common::EAiType;

namespace {

// A bot's model: one of the small mechs a quarter of the time, else the standard bot.
constexpr int kBotSmallChance = 25;
constexpr int kBotSmallFirst = 18;
constexpr int kBotSmallLast = 24;
constexpr int kBotDefaultModel = 49;
// The avatar's hit volumes (chunks 1 and 2).
constexpr int kHeadHitLayer = 18;
constexpr int kBodyHitLayer = 19;

// May return null; callers check the result before using it.
Core::IGameRules* Rules() {
  return Core::Game::Instance()->Rules.get();
}

}  // namespace

// Starts with the controller for players so that m_movement is set before any property arrives;
// Item_SetProperty swaps it for a bot.
ForeignPlayer::ForeignPlayer() : m_movement(base::New<Core::ForeignMovement>()) {}

ForeignPlayer::~ForeignPlayer() = default;

// A view without an item counts as idle.
ForeignPlayer::EItemStates ForeignPlayer::State() const {
  return Item() ? Item()->State() : EItemStates::Idle;
}

void ForeignPlayer::OnStart() {
  AnimController()->Init(engine::Ref<ItemView>(this));
}

// ---- Item binding ----

void ForeignPlayer::OnAttachItem() {
  base::Ptr<::Item> item = Item();
  // The unsubscribe closures hold the item weakly, so a waiting closure does not keep a removed
  // item alive.
  std::weak_ptr<::Item> weak = item.shared();
  engine::Ref<ForeignPlayer> self(this);
  const base::LifeToken life = Life();
  // Wraps a method as a handler that looks the view up again at each event, so an event that
  // arrives after the view is gone does nothing.
  auto call = [self](auto method) {
    return [self, method](auto&&... args) {
      if (ForeignPlayer* p = self.get()) (p->*method)(std::forward<decltype(args)>(args)...);
    };
  };
  auto moved = item->Moved.Add(life, call(&ForeignPlayer::Item_Moved));
  auto looking = item->LookingTo.Add(life, call(&ForeignPlayer::Item_LookingTo));
  auto state = item->StateChanged.Add(life, call(&ForeignPlayer::Item_StateChanged));
  auto teleported = item->Teleported.Add(life, call(&ForeignPlayer::Item_Teleported));
  auto set = item->SetProperty.Add(life, call(&ForeignPlayer::Item_SetProperty));
  auto visibility = item->VisibilityChanged.Add(life, call(&ForeignPlayer::Item_VisibilityChanged));
  auto changed = item->PropertyChanged.Add(life, call(&ForeignPlayer::Item_PropertyChanged));
  auto emoji = item->OnShowEmoji.Add(life, call(&ForeignPlayer::Item_OnShowEmoji));
  auto jump = item->onJump.Add(life, call(&ForeignPlayer::Item_OnJump));
  // Every handler added above needs its token captured and removed here, otherwise it would go on
  // firing for the old item after a detach.
  m_unsubscribe.push_back(
      [weak, moved, looking, state, teleported, set, visibility, changed, emoji, jump] {
        if (auto it = weak.lock()) {
          it->Moved.Remove(moved);
          it->LookingTo.Remove(looking);
          it->StateChanged.Remove(state);
          it->Teleported.Remove(teleported);
          it->SetProperty.Remove(set);
          it->VisibilityChanged.Remove(visibility);
          it->PropertyChanged.Remove(changed);
          it->OnShowEmoji.Remove(emoji);
          it->onJump.Remove(jump);
        }
      });
  // The weapon slot event exists only on avatar items, so it gets its own closure.
  if (auto avatar = std::dynamic_pointer_cast<AvatarItem>(item.shared())) {
    std::weak_ptr<AvatarItem> weakAvatar = avatar;
    auto slot = avatar->onChangeActiveWeaponSlot.Add(
        life, call(&ForeignPlayer::Item_ChangeActiveWeaponSlot));
    m_unsubscribe.push_back([weakAvatar, slot] {
      if (auto a = weakAvatar.lock()) a->onChangeActiveWeaponSlot.Remove(slot);
    });
  }

  // The item may have received its state before the handlers were added, and StateChanged would
  // not repeat it. Without a model only Hide takes effect here; Item_SetProperty applies the state
  // again once the model exists.
  if (auto foreign = std::dynamic_pointer_cast<ForeignItem>(item.shared())) {
    if (foreign->Replication) ApplyState(static_cast<EItemStates>(foreign->Replication->m_state));
  }
}

void ForeignPlayer::OnDetachItem() {
  // The list is cleared after running, so a second detach finds nothing to remove.
  for (const auto& unsubscribe : m_unsubscribe) unsubscribe();
  m_unsubscribe.clear();
}

// ---- Properties ----

void ForeignPlayer::MakeSquadPlate(::Item& item) {
  base::Ptr<Reseption::Rc> rc = Reseption::Rc::Instance();
  // An existing plate ends the method here, so repeated property events do not stack up copies.
  if (!rc || !rc->Group || m_lable || !m_lablePref) return;
  const base::NullableString name = item.Name();
  for (const base::Ptr<::Reseption::Group::MemberInfo>& member : rc->Group->Members()) {
    // Squad members are matched to the item by name, not by id.
    if (!member || !(member->name == name)) continue;
    Core::IGameRules* rules = Rules();
    engine::Ref<engine::Transform> root = rules ? rules->m_lablesRoot : nullptr;
    engine::Ref<engine::GameObject> copy = engine::Instantiate(m_lablePref, root, false);
    m_lable = copy->GetComponent<IObjectLable>();
    if (!m_lable) {
      // A template without a label component leaves nothing to drive, so the copy is destroyed
      // instead of staying in the scene.
      engine::Object::Destroy(copy);
      return;
    }
    m_lable->Anchore = m_lableAnchore;
    m_lable->InitForSquad(name.ValueOrEmpty());
    return;
  }
}

// Bots draw a random model on each call, so call this once per model built; a repeated property
// event can change a bot's look. Other items need "vehicleId", and an empty result means it was
// not there.
std::optional<int32_t> ForeignPlayer::ModelId(::Item& item) const {
  if (item.AiType() == EAiType::SimplePlayer) {
    // The integer Range leaves out its upper bound: the first draw gives 0 to 99, of which 0 to 24
    // pass, and the second needs the + 1 to reach model 24.
    if (engine::Random::Range(0, 100) < kBotSmallChance)
      return engine::Random::Range(kBotSmallFirst, kBotSmallLast + 1);
    return kBotDefaultModel;
  }
  return item.IntProperty("vehicleId");
}

// Builds or rebuilds the avatar from the item's full property set. The order matters: the plate
// comes first so it can be filled, then the model, then the movement controller, and only then the
// values that need them.
void ForeignPlayer::Item_SetProperty(::Item& item) {
  MakeSquadPlate(item);
  if (m_lable) {
    const std::string name = item.IsServerAiUser()
                                 ? std::string()
                                 : Core::Game::LocalizeString(item.Name().ValueOrEmpty());
    if (m_lable->m_name) m_lable->m_name->SetText(name);
    if (m_lable->m_higthDistViewEnamyName) m_lable->m_higthDistViewEnamyName->SetText(name);
    m_lable->SetLevel(Core::Game::Xp2LevelId(item.Xp()));
  }

  std::optional<int32_t> modelId = ModelId(item);
  if (!modelId) {
    engine::Debug::LogError("ForeignPlayer - no vehicleId for item " + std::to_string(item.Id()));
    return;
  }
  if (m_view) {
    // Listeners are told while the old model still exists, so they can let go of it. m_view is
    // tested again because a listener may already have destroyed it.
    onReleaseModel.Raise();
    if (m_view) engine::Object::DestroyImmediate(&m_view->gameObject());
  }
  m_view =
      Factory::Instance()->InstanceTankView(*modelId, engine::Ref<engine::Transform>(transform()));

  // The swap must come before Init, which binds the controller to this view and its character
  // controller.
  if (item.AiType() == EAiType::SimplePlayer) m_movement = base::New<Core::AiForeignMovement>();
  m_movement->Init(engine::Ref<ItemView>(this), GetComponent<engine::CharacterController>());
  // Has to be set before the slot and health calls below, as both return early without it.
  m_bInited = true;

  if (base::Ptr<Core::Inventory::GsInventory> inventory = Inventory())
    inventory->OnChangeItemView();
  // Death and Idle events that came before the model had no effect, so the current state is
  // applied again now.
  ApplyState(item.State());

  if (std::optional<int32_t> hat = item.IntProperty("hatId"); hat && m_view) m_view->SetHat(*hat);
  if (std::optional<int32_t> speed = item.IntProperty("move_speed"))
    SetMoveSpeed(static_cast<float>(*speed));
  // The property is a percentage: 150 becomes a factor of 1.5.
  if (std::optional<int32_t> mult = item.IntProperty("damage_mult"))
    SetDamageMult(static_cast<float>(*mult) / 100.0f);
  // Runs after the model is built, since the weapon is mounted on the model's m_activeWeapon.
  if (std::optional<int32_t> slot = item.IntProperty("$wpn_atv"))
    Item_ChangeActiveWeaponSlot(*slot);

  UpdateHealth();
  if (AI::IAiControll* ai = AiControll.get()) ai->OnItemSetProperty();
}

// ---- The active weapon ----

void ForeignPlayer::Item_ChangeActiveWeaponSlot(int32_t slotId) {
  // A change that comes too early is not lost: Item_SetProperty reads "$wpn_atv" again, and Update
  // does so while no weapon is active.
  if (!m_bInited) return;
  base::Ptr<Core::Inventory::GsInventory> inventory = Inventory();
  if (!inventory) return;
  auto slot = base::As<Core::Inventory::GsInventorySlot>(inventory->GetSlot(slotId));
  if (!slot) return;
  // The old weapon is put away before ActiveWeapon is overwritten, because afterwards this method
  // has no reference to it.
  if (WeaponController* current = ActiveWeapon.get()) current->UnEquipped();
  ActiveWeapon = slot->Controller();
  EquipActiveWeapon();
}

void ForeignPlayer::EquipActiveWeapon() {
  WeaponController* weapon = ActiveWeapon.get();
  // Without a model or mount nothing is equipped; UpdateActiveWeapon tries again on later frames
  // while the weapon reports itself as not equipped.
  if (!weapon || !m_view || !m_view->m_activeWeapon) return;
  weapon->Equipped(engine::Ref<engine::Transform>(m_view->m_activeWeapon->transform()),
                   m_weaponsRayMode.value());
}

// Puts the weapon away while the avatar runs and takes it out again afterwards. It is called every
// frame, so the IsEquipped tests keep it from repeating either change.
void ForeignPlayer::UpdateActiveWeapon(bool running) {
  WeaponController* weapon = ActiveWeapon.get();
  if (running) {
    AnimController()->SetItemId(0);
    if (weapon && weapon->IsEquipped) weapon->UnEquipped();
    return;
  }
  if (!weapon) return;
  AnimController()->SetItemId(weapon->AnimationItemId());
  if (!weapon->IsEquipped) EquipActiveWeapon();
}

void ForeignPlayer::Item_PropertyChanged(::Item&, const std::string& name,
                                         const MMO::Common::PropertyValue& value) {
  if (name == "hp") {
    // The new value is not used directly; UpdateHealth reads both "hp" and "hp.max" from the item.
    UpdateHealth();
  } else if (name == "move_speed") {
    // A value that is not a 32-bit integer is ignored here, though the AI below still hears of the
    // change.
    if (const auto* speed = std::get_if<int32_t>(&value)) SetMoveSpeed(static_cast<float>(*speed));
  } else if (name == "damage_mult") {
    if (const auto* mult = std::get_if<int32_t>(&value))
      SetDamageMult(static_cast<float>(*mult) / 100.0f);
  }
  if (AI::IAiControll* ai = AiControll.get()) ai->OnItemPropertyChanged(name, value);
}

void ForeignPlayer::UpdateHealth() {
  if (!m_bInited || !m_lable || !Item()) return;
  std::optional<float> hp = Item()->NumberProperty("hp");
  std::optional<float> hpMax = Item()->NumberProperty("hp.max");
  // Both values are needed for the ratio: 50 of 200 shows as 0.25. If either is missing the plate
  // keeps its last value.
  if (!hp || !hpMax) return;
  m_lable->SetHpProgress(*hp / *hpMax);
}

// ---- States ----

void ForeignPlayer::Item_StateChanged(EItemStates newState, EItemStates) {
  ApplyState(newState);
}

// Brings the plate, model, colliders and animation in line with a state. It may run repeatedly for
// the same state, from attaching, from property events and from state changes. Hide works without
// a model, while Death and Idle wait for one.
void ForeignPlayer::ApplyState(EItemStates state) {
  switch (state) {
    case EItemStates::Hide:
      if (m_lable) {
        m_lable->gameObject().SetActive(false);
        if (Item()) m_lable->SetLevel(Core::Game::Xp2LevelId(Item()->Xp()));
      }
      if (m_view) m_view->gameObject().SetActive(false);
      SetColliders(false);
      StopMoveSound();
      break;
    case EItemStates::Death:
      // The model stays visible and the colliders stay as they are on death; only Hide turns them
      // off.
      if (!m_view) return;
      if (m_lable) m_lable->OnDeath();
      AnimController()->SetDead(true);
      for (const engine::Ref<WeaponController>& controller : WeaponControllers())
        if (WeaponController* c = controller.get()) c->OnDeath();
      break;
    case EItemStates::Idle:
      if (!m_view) return;
      if (Core::IGameRules* rules = Rules()) rules->OnRespawnItemView(*this);
      if (m_lable) {
        m_lable->gameObject().SetActive(true);
        m_lable->OnIdle();
      }
      // Drops the steps queued before the respawn, so the avatar does not glide along its old
      // path.
      m_movement->OnSpawn();
      AnimController()->SetDead(false);
      m_view->gameObject().SetActive(true);
      UpdateHealth();
      SetColliders(true);
      break;
  }
}

void ForeignPlayer::SetColliders(bool enabled) {
  // Colliders on the avatar object itself are switched whatever their layer; the child loop below
  // switches only the hit volumes.
  for (const engine::Ref<engine::Collider>& collider : GetComponents<engine::Collider>())
    collider->SetEnabled(enabled);
  // The hit volumes under the root go with the capsule, so a hidden avatar stops no ray.
  for (const engine::Ref<engine::Collider>& collider :
       GetComponentsInChildren<engine::Collider>(true)) {
    const int layer = collider->gameObject().layer();
    if (layer == kHeadHitLayer || layer == kBodyHitLayer) collider->SetEnabled(enabled);
  }
}

void ForeignPlayer::StopMoveSound() {
  if (m_moveSounds) m_moveSounds->StopLoop();
}

// ---- Movement and other events ----

void ForeignPlayer::Item_Moved(::Item&, const base::Ptr<MMO::Common::ItemMoved>& moved) {
  // Out of view range no replay runs, so the position is written at once. In range the step is
  // queued, and without a model it is dropped.
  if (IsOutOfViewRange) {
    const Mathv::Vec3& p = *moved->m_position;
    transform().SetPosition(Vector3(p.x, p.y, p.z));
  } else if (m_view) {
    m_movement->OnItemMoved(*moved);
  }
}

void ForeignPlayer::Item_Teleported(::Item& item) {
  // Lifts the avatar above the item's position by its flying height plus 0.25; at a height of 1 it
  // stands 1.25 above. The rotation is in degrees about the vertical axis.
  transform().SetPositionAndRotation(item.Position() + Vector3::up() * (FlyHeigth() + 0.25f),
                                     engine::Quaternion::Euler(0.0f, item.Rotation(), 0.0f));
}

void ForeignPlayer::Item_OnJump() {
  if (!IsOutOfViewRange) m_movement->OnItemJump();
}

void ForeignPlayer::Item_LookingTo(::Item&, const Vector3& point) {
  if (IsOutOfViewRange || !m_bInited) return;
  if (WeaponController* weapon = ActiveWeapon.get()) {
    const auto& bullet =
        StaticDb::Instance().bullet->at(weapon->WeaponRecord()->bullet_id->Value());
    // Lifetime times speed gives how far a bullet flies: 2 s at 50 units per second is 100 units.
    // The look vector is stretched by that and added to the muzzle position to get the target
    // point.
    const float range = bullet->life_time->Value() * bullet->speed->Value();
    if (const auto spawn = weapon->BulletSpawnPoint())
      weapon->SetRayTargetPoint(spawn->position() + point * range, false);
  }
  AI::IAiControll* ai = AiControll.get();
  // The AI controller is asked first; the movement controller turns the avatar only when the AI
  // does not take the request.
  if (ai && ai->RequestLoock(point)) return;
  m_movement->RequestLoock(point);
}

void ForeignPlayer::Item_VisibilityChanged(::Item&, bool visible) {
  // Switches the whole avatar object, unlike the Hide state, which deactivates the plate and the
  // model separately.
  gameObject().SetActive(visible);
}

void ForeignPlayer::Item_OnShowEmoji(const base::NullableString& emoji) {
  base::Ptr<::Item> item = Item();
  if (!item || !m_lable) return;
  base::Ptr<::NetGame> net = item->Game();
  if (!net->Avatar()) return;
  m_lable->OnShowEmoji(emoji);
}

void ForeignPlayer::OnEndGame() {
  StopMoveSound();
}

void ForeignPlayer::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  m_movement->OnControllerColliderHit(hit);
}

// ---- The frame ----

void ForeignPlayer::UpdateViewRange() {
  Core::IGameRules* rules = Rules();
  Player* local = rules ? rules->LocalPlayer.get() : nullptr;
  base::Ptr<::Item> item = Item();
  // Both items must be known to compare teams. Until then the avatar is treated as a team mate, in
  // range and not marked as an enemy.
  if (local && local->Item() && item && local->Item()->Team() != item->Team()) {
    if (m_lable) m_lable->SetIsEnemy(true);
    IsOutOfViewRange =
        Vector3::Distance(local->transform().position(), transform().position()) > kViewRange;
  } else {
    // Team mates are always in view range, also when they were far enemies before.
    if (m_lable) m_lable->SetIsEnemy(false);
    IsOutOfViewRange = false;
  }
}

void ForeignPlayer::Update() {
  // Stopping at IsEnd also protects the podium: the writes below would otherwise replace the pose
  // that FinalPos::Add gave the animator.
  if (Core::Game::Instance()->IsEnd || !m_view || State() == EItemStates::Hide || !m_bInited)
    return;
  // Catches the case where the slot was announced before its weapon was available, and repeats
  // each frame until a weapon is active.
  if (!ActiveWeapon && Item())
    if (std::optional<int32_t> slot = Item()->IntProperty("$wpn_atv"))
      Item_ChangeActiveWeaponSlot(*slot);
  if (!IsOutOfViewRange) m_movement->OnUpdate();
  if (WeaponController* weapon = ActiveWeapon.get()) {
    AnimController()->SetItemId(weapon->AnimationItemId());
    // With no bullets left in storage the reload animation stays off, even if the weapon reports a
    // reload.
    AnimController()->SetReload(weapon->IsInReload() &&
                                weapon->BaseWeapon()->StorageBulletsCount() > 0);
    AnimController()->SetFire(weapon->IsInFire());
  }

  const Vector3 velocity = m_movement->CurrSpeed();
  // Only avatars that are not AI get their speed animation from here.
  if (Item() && Item()->AiType() == EAiType::None) {
    // The direction is turned into the avatar's own axes: one facing and moving along world x gets
    // x = 0 and z = 1, which is straight ahead.
    const Vector3 dir = transform().InverseTransformDirection(velocity.normalized()).normalized();
    AnimController()->UpdateSpeed(velocity.magnitude(), dir.x, dir.z);
  }

  if (m_moveSounds) {
    // The loop needs range, ground contact and a speed above 1. The isLooping test keeps it from
    // restarting every frame.
    if (!IsOutOfViewRange && m_movement->IsGrounded() && velocity.magnitude() > 1.0f) {
      if (!m_moveSounds->isLooping()) m_moveSounds->StartLoop();
    } else {
      m_moveSounds->StopLoop();
    }
  }
  AnimController()->SetGrounded(m_movement->IsGrounded());

  const bool running = m_movement->OldRequestMove() > 0.7f;
  if (m_moveSounds && m_moveSounds->Audio()) m_moveSounds->Audio()->SetPitch(running ? 1.2f : 1.0f);
  // Comes after the SetItemId above on purpose: while running it replaces the weapon's animation
  // id with 0.
  UpdateActiveWeapon(running);

  // Done last, so the movement and sound above used the range found in the previous frame;
  // FixedUpdate and LateUpdate read the same flag.
  UpdateViewRange();
  UpdateMaterial();
}

// Tints the avatar to match the baked light where it stands. One sample is taken at its position
// and applied to body, weapons and hat, so they match each other.
void ForeignPlayer::UpdateMaterial() {
  if (IsOutOfViewRange || !m_view || !m_view->gameObject().activeInHierarchy()) return;
  WeaponController* weapon = ActiveWeapon.get();
  if (!weapon || !weapon->View()) return;
  // Limits how often the probe runs; it is asked after the other checks, so an avatar that cannot
  // be tinted does not get this far.
  if (!LightmapProbe::Due(m_oldLightmapsUpdateTime)) return;
  const std::optional<LightmapProbe::Sample> sample =
      LightmapProbe::Probe(transform().position(), m_lightMapMask.value());
  if (!sample) return;
  LightmapProbe::Apply(*sample, m_view->m_bodyRenderer.get());
  for (const engine::Ref<engine::Renderer>& renderer :
       weapon->View()->GetComponentsInChildren<engine::Renderer>(true))
    LightmapProbe::Apply(*sample, renderer.get());
  if (HatView* hat = m_view->Hat().get())
    hat->SetLightMapColor(sample->texture, sample->uv.x, sample->uv.y);
  // Weapons not in hand are tinted too, so a switch does not show one with an old shade. The
  // active weapon was handled above and is skipped.
  for (const engine::Ref<WeaponController>& controller : WeaponControllers()) {
    WeaponController* other = controller.get();
    if (!other || other == weapon || !other->View()) continue;
    for (const engine::Ref<engine::Renderer>& renderer :
         other->View()->GetComponentsInChildren<engine::Renderer>(true))
      LightmapProbe::Apply(*sample, renderer.get());
  }
}

void ForeignPlayer::FixedUpdate() {
  // Out of range the replay must rest, because Item_Moved then writes the position itself.
  if (Core::Game::Instance()->IsEnd || IsOutOfViewRange || !m_movement) return;
  m_movement->OnFixedUpdate();
}

void ForeignPlayer::LateUpdate() {
  if (!m_view || Core::Game::Instance()->IsEnd || IsOutOfViewRange) return;
  m_movement->OnLateUpdate();
}

}  // namespace LevelObjects

namespace LevelObjects {

void ForeignPlayer::OnCastBullet(const base::Ptr<Items::Bullet>& bullet) {
  // Bullets cast before the avatar is initialised are not shown.
  if (m_bInited) CastFromItsSlot(bullet);
}

}  // namespace LevelObjects
