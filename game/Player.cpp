/*
 * Runs the local player's avatar: it mirrors the replicated item's properties and state into the
 * scene and turns input into movement and fire each frame. Item events arrive through the
 * subscriptions made in OnAttachItem and end in methods such as ChangeView, ApplyState and
 * UpdateHealth. Update is gated by the item's state, then settles the active weapon, moves, and
 * fires; the sprint and animation steps come after the movement step because they read the speed
 * it leaves. ActiveWeaponSlot links the weapon methods, and its controller can be absent, so they
 * test it before use.
 */
#include "game/Player.h"

#include <cmath>
#include <memory>
#include <variant>

#include "base/Format.h"
#include "client/BattleOperations.h"
#include "client/Rc.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/Vector4.h"
#include "foundation/Achievements.h"
#include "foundation/Joystick.h"
#include "game/Camera3d.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/LightmapProbe.h"
#include "game/TankView.h"
#include "game/TargeringModule.h"
#include "game/WeaponController.h"
#include "game/WeaponView.h"
#include "protocol/WorldRules.h"
#include "staticdb/StaticDb.h"

namespace LevelObjects {

using engine::Vector3;
using engine::Vector4;
using Utils::Joystick::Joystick;

// Both statics are set by ChangeView when the first model is made. Update and UpdateFire skip
// their camera work while ActiveCamera is empty.
engine::Ref<engine::Camera> Player::ActiveCamera;
engine::Ref<::Camera3d> Player::ActiveCamera3D;

namespace {

// The local player's vehicle model and its hidden body parts.
constexpr int kLocalModelLayer = 11;
constexpr int kHiddenPartsLayer = 9;
// Seconds between two pain sounds at least.
constexpr float kPainSoundGap = 1.5f;

}  // namespace

Player::Player() : m_movement(base::New<Core::PlayerMovement>()) {}

Player::~Player() = default;

// Without an item the answer is Idle, so callers such as ChangeView need no separate null case.
Player::EItemStates Player::State() const {
  return Item() ? Item()->State() : EItemStates::Idle;
}

// A true answer lets callers dereference ActiveController() directly. A weapon that reports itself
// empty counts as invalid, which is what makes UpdateWeaponFallback look for another.
bool Player::IsValidActiveWeapon() const {
  if (!ActiveWeaponSlot) return false;
  WeaponController* controller = ActiveWeaponSlot->Controller().get();
  return controller && controller->View() && !controller->IsEmpty();
}

// ---- Item binding ----

void Player::OnStart() {
  m_autoAttackEnable = Core::GameSettings::AutoAttackEnable();
  ActivePickUpBonuses.clear();
  AnimController()->Init(engine::Ref<ItemView>(this));
}

// Puts the removal of each handler it adds into m_unsubscribe, so OnDetachItem can undo them
// without knowing what they were. The removers hold the item weakly: they do not keep it alive and
// do nothing once it is gone.
void Player::OnAttachItem() {
  base::Ptr<::Item> item = Item();
  std::weak_ptr<::Item> weak = item.shared();
  engine::Ref<Player> self(this);
  const base::LifeToken life = Life();

  // An empty handler: a move report changes nothing in this view. The emoji and position-sync
  // events below are treated the same way.
  auto moved = item->Moved.Add(life, [](::Item&, const base::Ptr<MMO::Common::ItemMoved>&) {});
  auto state = item->StateChanged.Add(life, [self](EItemStates n, EItemStates o) {
    if (Player* p = self.get()) p->Item_StateChanged(n, o);
  });
  auto teleported = item->Teleported.Add(life, [self](::Item& it) {
    if (Player* p = self.get()) p->Item_Teleported(it);
  });
  auto changed = item->PropertyChanged.Add(
      life, [self](::Item& it, const std::string& name, const MMO::Common::PropertyValue& v) {
        if (Player* p = self.get()) p->Item_PropertyChanged(it, name, v);
      });
  auto set = item->SetProperty.Add(life, [self](::Item& it) {
    if (Player* p = self.get()) p->Item_SetProperty(it);
  });
  auto emoji = item->OnShowEmoji.Add(life, [](const base::NullableString&) {});
  auto synch = item->onItemSynchPos.Add(life, [](const base::Ptr<MMO::Common::ItemSynchPos>&) {});
  m_unsubscribe.push_back([weak, moved, state, teleported, changed, set, emoji, synch] {
    if (auto it = weak.lock()) {
      it->Moved.Remove(moved);
      it->StateChanged.Remove(state);
      it->Teleported.Remove(teleported);
      it->PropertyChanged.Remove(changed);
      it->SetProperty.Remove(set);
      it->OnShowEmoji.Remove(emoji);
      it->onItemSynchPos.Remove(synch);
    }
  });
  if (auto avatar = std::dynamic_pointer_cast<AvatarItem>(item.shared())) {
    std::weak_ptr<AvatarItem> weakAvatar = avatar;
    auto equip = avatar->onEquipInited.Add(life, [self] {
      if (Player* p = self.get()) p->OnEquipInited();
    });
    m_unsubscribe.push_back([weakAvatar, equip] {
      if (auto a = weakAvatar.lock()) a->onEquipInited.Remove(equip);
    });
  }
  // The option is cached and refreshed on its change event, so UpdateFire need not read the
  // preference store each frame.
  auto autoAttack = Core::GameSettings::onChangeAutoAttack.Add(life, [self] {
    if (Player* p = self.get()) p->m_autoAttackEnable = Core::GameSettings::AutoAttackEnable();
  });
  m_unsubscribe.push_back(
      [autoAttack] { Core::GameSettings::onChangeAutoAttack.Remove(autoAttack); });

  // The rules hear of the player only after its item handlers are in place.
  if (Core::IGameRules* rules = Core::Game::Instance()->Rules.get()) rules->OnCreatePlayer(self);
  // Drops attack input left from before this binding, so the avatar does not start out firing.
  Joystick::SetValue("attack", Vector4::zero());
}

// The followed inventory is kept apart from m_unsubscribe because OnEquipInited can replace it
// during one binding.
void Player::OnDetachItem() {
  for (const auto& unsubscribe : m_unsubscribe) unsubscribe();
  m_unsubscribe.clear();
  if (auto inventory = m_followedInventory.Obj())
    inventory->onInstantiateController.Remove(m_instantiateToken);
  m_followedInventory = {};
  m_instantiateToken = 0;
}

// Moves the subscription to the current inventory. The old handler is dropped first, so repeated
// equipment events still leave one handler and one notification per new controller.
void Player::OnEquipInited() {
  base::Ptr<Core::Inventory::GsInventory> inventory = Inventory();
  if (!inventory) return;
  if (auto old = m_followedInventory.Obj()) old->onInstantiateController.Remove(m_instantiateToken);
  engine::Ref<Player> self(this);
  m_instantiateToken = inventory->onInstantiateController.Add(Life(), [self](int32_t slotId) {
    if (Player* p = self.get()) p->OnInstantiateController(slotId);
  });
  m_followedInventory = inventory;
}

// A rebuilt controller in the active slot counts as a weapon change although the slot is the same;
// rebuilds in other slots are ignored.
void Player::OnInstantiateController(int32_t slotId) {
  if (ActiveWeaponSlot && ActiveWeaponSlot->SlotId() == slotId) onChangeActiveWeapon.Raise();
}

// ---- Properties ----

void Player::Item_SetProperty(::Item& item) {
  // The vehicle goes first because ApplyVehicle sets a speed from the vehicle record, which an
  // explicit "move_speed" below must override.
  if (std::optional<int32_t> vehicleId = item.IntProperty("vehicleId")) ApplyVehicle(*vehicleId);
  if (const MMO::Common::PropertyValue* team =
          item.Property().find(std::string(World::Rules::Base::Property_ItemTeam)))
    ApplyTeam(*team);
  if (std::optional<int32_t> speed = item.IntProperty("move_speed"))
    SetMoveSpeed(static_cast<float>(*speed));
  // The multiplier arrives in hundredths: 150 becomes 1.5.
  if (std::optional<int32_t> mult = item.IntProperty("damage_mult"))
    SetDamageMult(static_cast<float>(*mult) / 100.0f);
  UpdateHealth();
}

// Applies one change with the same conversions as the full set, but in order of arrival: a
// "vehicleId" that comes after "move_speed" replaces the speed with the one from the vehicle
// record.
void Player::Item_PropertyChanged(::Item& item, const std::string& name,
                                  const MMO::Common::PropertyValue& value) {
  if (name == "vehicleId") {
    if (const auto* id = std::get_if<int32_t>(&value)) ApplyVehicle(*id);
  } else if (name == World::Rules::Base::Property_ItemTeam) {
    ApplyTeam(value);
  } else if (name == "hp") {
    UpdateHealth();
  } else if (name == World::Rules::Base::Property_ItemKills) {
    std::optional<int32_t> kills = item.IntProperty(World::Rules::Base::Property_ItemKills);
    // A counter set back to 0 gives no achievement signal.
    if (kills && *kills > 0)
      Achievements::Manager::Instance().OnSignal(Achievements::ESignal::KILL);
  } else if (name == "move_speed") {
    if (const auto* speed = std::get_if<int32_t>(&value)) SetMoveSpeed(static_cast<float>(*speed));
  } else if (name == "damage_mult") {
    if (const auto* mult = std::get_if<int32_t>(&value))
      SetDamageMult(static_cast<float>(*mult) / 100.0f);
  }
}

// Rebuilds the model, then derives the move speed from the vehicle record: 100 gives 9 + 1 = 10,
// and 50 gives 4.5 + 1 = 5.5, cut to 5.
void Player::ApplyVehicle(int32_t vehicleId) {
  ChangeView(vehicleId);
  const float speed =
      static_cast<float>(StaticDb::Instance().vehicle->at(vehicleId)->speed->Value());
  const float quotient = speed / 100.0f;
  const float scaled = quotient * 9.0f;
  SetMoveSpeed(std::trunc(scaled + 1.0f));
}

void Player::ApplyTeam(const MMO::Common::PropertyValue& value) {
  const auto* team = std::get_if<int32_t>(&value);
  // A team that is not a 32-bit integer is logged and does not reach the rules.
  if (!team) {
    engine::Debug::LogError("Invalid type");
    return;
  }
  if (Core::IGameRules* rules = Core::Game::Instance()->Rules.get())
    rules->OnCangePlayerTeam(engine::Ref<Player>(this), *team);
}

// Until both "hp" and "hp.max" are present the last progress stays. A drop plays a pain sound,
// limited by the gap: after a sound at 10.0 seconds, a hit at 11.0 is silent and one at 11.6 is
// heard.
void Player::UpdateHealth() {
  if (!Item()) return;
  std::optional<float> hpMax = Item()->NumberProperty("hp.max");
  std::optional<float> hp = Item()->NumberProperty("hp");
  if (!hpMax || !hp) return;
  const float old = HpProgress;
  HpProgress = *hp / *hpMax;
  const float now = engine::Time::time();
  if (HpProgress < old && now - m_oldPainSountTime > kPainSoundGap) {
    if (m_painSounds) m_painSounds->PlayOnce(true, 0.0f);
    m_oldPainSountTime = now;
  }
}

// Replaces the vehicle model, then re-seats what depends on it. Weapon controllers hang on the
// model's weapon slots, so they are remade only once the new model is in m_view; state and
// movement follow.
void Player::ChangeView(int32_t vehicleId) {
  // Read before m_view is reassigned. It decides whether the camera is set up, which later model
  // changes leave alone.
  const bool first = !m_view;
  if (m_view) {
    onReleaseModel.Raise();
    // Tested again because a handler of onReleaseModel may have let go of the model.
    if (m_view) engine::Object::DestroyImmediate(&m_view->gameObject());
  }
  m_view =
      Factory::Instance()->InstanceTankView(vehicleId, engine::Ref<engine::Transform>(transform()));
  if (m_view) {
    m_view->SetVehicleId(vehicleId);
    m_view->gameObject().SetLayer(kLocalModelLayer);
    // Set after the model's layer, so layer 9 wins if the body renderer sits on the model's root
    // object.
    if (m_view->m_bodyRenderer) m_view->m_bodyRenderer->gameObject().SetLayer(kHiddenPartsLayer);
    // The model's own colliders are switched off, inactive children included, which leaves
    // collision to the components on the player's object.
    for (const engine::Ref<engine::Collider>& collider :
         m_view->GetComponentsInChildren<engine::Collider>(true))
      collider->SetEnabled(false);
  }
  if (base::Ptr<Core::Inventory::GsInventory> inventory = Inventory())
    inventory->OnChangeItemView();
  // Applies the current state to the new model, so one made while the item is hidden starts
  // inactive.
  ApplyState(State());
  m_movement->Init(engine::Ref<ItemView>(this), GetComponent<engine::CharacterController>());
  if (first) {
    m_camera = GetComponent<::Camera3d>();
    // A camera component already on the object is used as it is; only one added here is given its
    // player and initialised.
    if (!m_camera) {
      m_camera = gameObject().AddComponent<::Camera3d>();
      m_camera->Player = engine::Ref<Player>(this);
      m_camera->Init();
    }
    ActiveCamera3D = m_camera;
    ActiveCamera = m_camera->Camera();
    if (engine::Camera* camera = ActiveCamera.get()) {
      camera->transform().SetParent(m_cameraPivot, false);
      camera->transform().SetLocalPosition(m_camera->Offset());
      camera->transform().SetLocalRotation(engine::Quaternion::Euler(m_camera->m_rotate, 0, 0));
      // The weapon joint hangs on the camera, so the held weapon follows the view.
      if (engine::Transform* joint = m_activeWeaponJoint.get()) {
        joint->SetParent(&camera->transform(), false);
        joint->SetLocalPosition(m_defaultActiveWeaponOffset);
        joint->SetLocalRotation(engine::Quaternion::identity());
      }
    }
  }
  engine::Debug::Log("Player - ChangeView success:" + base::ToText(vehicleId));
}

// ---- States ----

void Player::Item_StateChanged(EItemStates newState, EItemStates) {
  ApplyState(newState);
}

// Runs on state events and after each model change, so a case can repeat without a real
// transition.
void Player::ApplyState(EItemStates state) {
  switch (state) {
    case EItemStates::Idle:
      Joystick::SetValue("attack", Vector4::zero());
      if (Core::IGameRules* rules = Core::Game::Instance()->Rules.get())
        rules->OnRespawnItemView(*this);
      m_movement->OnSpawn();
      AnimController()->SetDead(false);
      if (m_view) m_view->gameObject().SetActive(true);
      // Idle is also the state of a respawn, so the item's position decides where the avatar
      // stands. Colliders are enabled only after this move, not at the old place.
      if (Item()) transform().SetPosition(Item()->Position());
      SetColliders(true);
      break;
    case EItemStates::Death:
      // Unlike Hide, death leaves the model and colliders as they are and only puts the held
      // weapon away.
      AnimController()->SetDead(true);
      Core::Game::Instance()->OnDeathLocalPlayer();
      StopMoveSounds();
      if (WeaponController* controller = ActiveController()) controller->UnEquipped();
      break;
    case EItemStates::Hide:
      AnimController()->SetDead(false);
      if (m_view) m_view->gameObject().SetActive(false);
      SetColliders(false);
      StopMoveSounds();
      break;
  }
}

// Covers the components on the player's own object, not those of the model below it, which
// ChangeView keeps disabled.
void Player::SetColliders(bool enabled) {
  for (const engine::Ref<engine::Collider>& collider : GetComponents<engine::Collider>())
    collider->SetEnabled(enabled);
}

void Player::StopMoveSounds() {
  PlayWalkSound(false, false);
}

void Player::Item_Teleported(::Item& item) {
  engine::Debug::Log(base::ToText(item.Rotation()));
  transform().SetPositionAndRotation(item.Position(),
                                     engine::Quaternion::Euler(0.0f, item.Rotation(), 0.0f));
  // Requested after the turn, so the movement's look direction agrees with the new heading.
  m_movement->RequestLoock(transform().forward());
}

// ---- Other operations ----

bool Player::OnChangeViewMode() {
  // This is only a request: UpdateFire clears it in a frame where aiming is not allowed.
  InAim = !InAim;
  return true;
}

void Player::OnEnterToPickUpArea(const engine::Ref<ItemView>& weapon) {
  ActivePickUpBonuses.push_back(weapon);
}

// Removes one entry per exit, so a weapon that entered twice needs two exits. Returning right
// after the erase avoids using the invalidated iterator.
void Player::OnExitFromPickUpArea(const engine::Ref<ItemView>& weapon) {
  for (auto it = ActivePickUpBonuses.begin(); it != ActivePickUpBonuses.end(); ++it) {
    if (*it == weapon) {
      ActivePickUpBonuses.erase(it);
      return;
    }
  }
}

// Each source follows its own flag. One that is already playing is left alone, so calls in every
// frame do not restart it, and a pause keeps its position for the next start.
void Player::PlayWalkSound(bool walk, bool run) {
  for (auto [source, asked] :
       {std::pair{m_soundWalk.get(), walk}, std::pair{m_soundRun.get(), run}}) {
    if (!source) continue;
    if (asked) {
      if (!source->isPlaying()) source->Play();
    } else {
      source->Pause();
    }
  }
}

void Player::OnEndGame() {
  StopMoveSounds();
}

void Player::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  m_movement->OnControllerColliderHit(hit);
}

void Player::LateUpdate() {
  const EItemStates state = State();
  if (state == EItemStates::Death || state == EItemStates::Hide) return;
  m_movement->OnLateUpdate();
}

// ---- The frame ----

void Player::Update() {
  // No frame work happens before the first model exists or after the match has ended.
  if (!m_view || Core::Game::Instance()->IsEnd) return;
  const EItemStates state = State();
  if (state == EItemStates::Death) return;
  if (state == EItemStates::Hide) {
    // The reads further down are not reached while hidden, so the input is dropped here; a jump
    // pressed now would otherwise take effect on return.
    Joystick::SetValue("sprint", Vector4::zero());
    Joystick::SetValue("jump", Vector4::zero());
    return;
  }

  // The weapon is settled first because later steps test IsValidActiveWeapon() in this same frame.
  UpdateWeaponFallback();
  UpdateMaterial();

  // The on-screen controls count only in the frames their control writes them.
  const Vector4 move = Joystick::GetValue("move");
  const Vector4 attack = Joystick::GetValue("attack");
  const Vector4 sprint = Joystick::GetValue("sprint");
  const Vector4 jump = Joystick::GetValue("jump");
  // Sprint and jump are used up once read. Attack keeps its last written value, except with
  // automatic fire on, when UpdateFire clears it.
  Joystick::SetValue("sprint", Vector4::zero());
  Joystick::SetValue("jump", Vector4::zero());

  m_movement->SetInSprint(false);
  // The on-screen stick and the input axes add up, so opposite pushes cancel.
  const Vector3 raw(move.x + engine::Input::GetAxis("Horizontal"), 0.0f,
                    move.y + engine::Input::GetAxis("Vertical"));
  Vector3 d = raw;
  const bool sprinting = sprint.x > 0.0f;
  if (sprinting) {
    // A sprint ignores sideways and backward input and goes straight ahead.
    d = Vector3(0.0f, 0.0f, 1.0f);
    m_movement->SetInSprint(true);
  }
  // Any deflection asks for the same speed; only a sprint on the ground asks for full speed.
  float s = d.normalized().magnitude();
  // Walking, or sprinting in the air, asks for 0.6 of full speed; no input has length 0 and stays
  // 0.
  if (!(sprinting && m_movement->IsGrounded())) s = s * 0.6f;

  if (IsValidActiveWeapon())
    if (WeaponView* view = ActiveController()->View().get()) {
      const float current = m_movement->CurrSpeed().magnitude();
      // The weapon view gets 0 in the air, the actual speed while that is below 1, and the
      // requested factor otherwise: 0.3 passes as 0.3, while a walk at speed 5 passes 0.6.
      const float m = !m_movement->IsGrounded() ? 0.0f : current < 1.0f ? current : s;
      view->OnMove(d, m);
    }

  // Turns the input into world space and measures its heading from +z: on an unrotated avatar,
  // input (1, 0, 0) gives atan2(1, 0), about 1.57 radians.
  const Vector3 w = transform().rotation() * d;
  const float r = std::atan2(w.x, w.z);
  // Zeroed only after the weapon view's OnMove, which therefore still receives the player's
  // intended move.
  if (IsValidActiveWeapon() && !ActiveController()->CanMove()) s = 0.0f;

  if (engine::Camera* camera = ActiveCamera.get())
    m_movement->RequestLoock(camera->transform().forward());
  m_movement->RequestMove(s);
  m_movement->RequestRotate(r);

  // The sound and the weapon's reaction follow only a jump the movement accepts. The request
  // precedes OnUpdate, so this frame's step can act on it.
  if (jump.x > 0.0f && m_movement->RequestJump()) {
    if (m_jumpSounds) m_jumpSounds->PlayOnce(true, 0.0f);
    if (IsValidActiveWeapon())
      if (WeaponView* view = ActiveController()->View().get()) view->OnJump();
  }

  m_movement->OnUpdate();

  const Vector3 velocity = m_movement->CurrSpeed();
  // This choice stands when there is no usable weapon; otherwise UpdateSprint decides the sounds
  // again by its own rule.
  PlayWalkSound(m_movement->IsGrounded() && velocity.magnitude() > 1.0f, false);
  // The animator gets the raw input, not the direction forced by a sprint.
  AnimController()->UpdateSpeed(velocity.magnitude(), raw.x, raw.z);
  UpdateSprint(sprinting);
  UpdateFire(attack.z, sprinting);
  ApplyRecoil();
}

// ---- The active weapon ----

WeaponController* Player::ActiveController() const {
  return ActiveWeaponSlot ? ActiveWeaponSlot->Controller().get() : nullptr;
}

// Called each frame but acts only while the active weapon is unusable. Guns are tried in the order
// AUTO1, AUTO2, PISTOL and need ammunition; melee comes last, without an ammunition test.
void Player::UpdateWeaponFallback() {
  if (IsValidActiveWeapon()) return;
  using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;
  for (SlotType type : {SlotType::AUTO1, SlotType::AUTO2, SlotType::PISTOL})
    if (TryActivateSlot(static_cast<int32_t>(type))) return;
  if (base::Ptr<Core::Inventory::GsInventory> inventory = Inventory())
    SetActiveWeapon(base::As<Core::Inventory::GsInventorySlot>(
        inventory->GetSlot(static_cast<int32_t>(SlotType::MELEE))));
}

bool Player::TryActivateSlot(int32_t slotId) {
  base::Ptr<Core::Inventory::GsInventory> inventory = Inventory();
  if (!inventory) return false;
  auto slot = base::As<Core::Inventory::GsInventorySlot>(inventory->GetSlot(slotId));
  if (!slot || !slot->Value() || !slot->Weapon()) return false;
  const auto& weapon = slot->Weapon();
  // Current and stored rounds count together: 0 current and 30 stored still qualifies.
  if (weapon->CurrBulletsCount() + weapon->StorageBulletsCount() == 0) return false;
  return SetActiveWeapon(slot);
}

// Puts the old weapon away, equips the new slot's controller and reports the change. A slot with a
// weapon but no controller yet is accepted: it becomes active and stays invalid for
// IsValidActiveWeapon() until a controller with a view appears.
bool Player::SetActiveWeapon(const base::Ptr<Core::Inventory::GsInventorySlot>& target) {
  // A copy: `target` may be `PrewActiveWeaponSlot` itself, which is overwritten below.
  const base::Ptr<Core::Inventory::GsInventorySlot> slot = target;
  if (!slot || !slot->Weapon()) return false;
  const bool changed = ActiveWeaponSlot != slot;
  if (ActiveWeaponSlot) {
    if (WeaponController* old = ActiveController()) old->UnEquipped();
    PrewActiveWeaponSlot = ActiveWeaponSlot;
  }
  ActiveWeaponSlot = slot;
  if (WeaponController* controller = ActiveController()) {
    controller->Equipped(m_activeWeaponJoint, m_weaponsRayMode.value());
    if (WeaponView* view = controller->View().get()) {
      if (m_view) view->SetHandsSkinId(m_view->VehicleId());
      if (auto rc = Reseption::Rc::Instance(); rc && rc->Items)
        for (const auto& row : *rc->Items)
          if (row && row->weapon_id && row->weapon_id->Value() == controller->Id()) {
            // The first row for this weapon id decides. Without a skin id the view's skin is left
            // alone and later rows are not searched.
            if (row->skin_id && !row->skin_id->IsNull())
              view->SetWeaponSkinId(row->skin_id->Value());
            break;
          }
    }
  }
  // A view-less melee weapon stays invalid and is set again every frame: the server hears of
  // the slot only when it changes.
  if (changed && Item())
    if (auto game = Item()->Game())
      Operations::Cl2Sv_ChangeActiveWeapon::SendRequest(*game, slot->SlotId());
  // Raised even when the slot is unchanged, because its weapon has just been equipped again.
  onChangeActiveWeapon.Raise();
  return true;
}

void Player::UpdateMaterial() {
  WeaponController* controller = ActiveController();
  // Checked before Due, so a frame without a weapon view does not use up the interval.
  if (!controller || !controller->View()) return;
  if (!LightmapProbe::Due(m_oldLightmapsUpdateTime)) return;
  const std::optional<LightmapProbe::Sample> sample =
      LightmapProbe::Probe(transform().position(), mask.value());
  // Off the lightmapped ground, in a jump for example, the materials keep the last sample.
  if (!sample) return;
  if (m_view) LightmapProbe::Apply(*sample, m_view->m_bodyRenderer.get());
  for (const engine::Ref<engine::Renderer>& renderer :
       controller->View()->GetComponentsInChildren<engine::Renderer>(true))
    LightmapProbe::Apply(*sample, renderer.get());
}

void Player::UpdateSprint(bool sprint) {
  if (!IsValidActiveWeapon()) return;
  WeaponController* controller = ActiveController();
  WeaponView* view = controller->View().get();
  if (sprint) {
    // Item id 0 replaces the weapon's animation id while sprinting; the other branch restores it
    // in the first frame without a sprint.
    AnimController()->SetItemId(0);
    if (view) view->OnRun(10.0f);
    PlayWalkSound(false, true);
  } else {
    PlayWalkSound(m_movement->CurrSpeed().magnitude() > 0.05f, false);
    if (view) view->OnRun(0.0f);
    AnimController()->SetItemId(controller->AnimationItemId());
  }
}

// Casts a ray along the camera's view, gives the controller the aim point and target flag, then
// settles aiming and fire. The flag is set first, so the automatic-fire question goes to a
// controller that already has this frame's target.
void Player::UpdateFire(float attack, bool sprint) {
  if (!IsValidActiveWeapon()) return;
  WeaponController* controller = ActiveController();
  engine::Camera* camera = ActiveCamera.get();
  if (!camera) return;
  const Vector3 from = camera->transform().position();
  const Vector3 forward = camera->transform().forward();
  const float range = controller->Range() + 10.0f;
  // Without a hit the aim point is the far end of the ray: a weapon range of 50 puts it 60 units
  // ahead.
  Vector3 aim = from + forward * range;
  bool target = false;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(from, forward, hit, range, m_weaponsRayMode.value())) {
    aim = hit.point;
    const int layer = hit.collider->gameObject().layer();
    // Other layers set the aim point but never a target. On these two, the hit item must be Idle
    // and of another team, so a dead enemy or a teammate is no target.
    if (layer == 18 || layer == 19)
      if (auto body = hit.collider->attachedRigidbody())
        if (auto view = body->GetComponentInParent<ItemView>())
          if (const auto& item = view->Item())
            target = item->State() == EItemStates::Idle && Item() && item->Team() != Item()->Team();
  }
  controller->SetRayTargetPoint(aim, target);
  bool automatic = false;
  // Clearing the stored input does not affect this frame, since `attack` was read earlier in
  // Update. A targeting module, when there is one, answers in place of CheckAttack().
  if (m_autoAttackEnable) {
    Joystick::SetValue("attack", Vector4::zero());
    if (::TargeringModule* module = controller->TargeringModule().get())
      automatic = module->IsCanAutoAttack();
    else
      automatic = controller->CheckAttack();
  }
  if (WeaponView* view = controller->View().get()) {
    const engine::Ref<engine::Camera> battleCamera = m_camera ? m_camera->Camera() : ActiveCamera;
    const float fov = m_camera ? m_camera->DefaultFov() : camera->fieldOfView();
    const bool aimOn = InAim && !controller->IsInReload() && !sprint &&
                       controller->m_weaponFilterType != EWeaponFilterType::MELEE;
    view->OnAim(aimOn, battleCamera, fov);
    // The request is cleared, not suspended, so aiming does not return by itself after a reload or
    // a sprint.
    if (!aimOn) InAim = false;
  }
  // The threshold ignores slight input: 0.05 does not fire, 0.2 does. A sprint blocks manual and
  // automatic fire alike.
  if ((attack > 0.1f || automatic) && !sprint)
    controller->BeginFire();
  else
    controller->EndFire(false);
  // A reload with no stored rounds is not shown by the animator.
  AnimController()->SetReload(controller->IsInReload() &&
                              controller->BaseWeapon()->StorageBulletsCount() > 0);
  AnimController()->SetFire(controller->IsInFire());
}

// Moves the pivot above the camera, so recoil adds to the camera's own pose: a Recoil of (1, 2)
// gives the angles (-2, 1, 0), and RecoilZ shifts the pivot backwards. The camera's OnUpdate comes
// last, so the pivot uses the values from before that step.
void Player::ApplyRecoil() {
  ::Camera3d* camera = m_camera.get();
  if (!camera) return;
  if (engine::Transform* pivot = m_cameraPivot.get()) {
    pivot->SetLocalEulerAngles(Vector3(-camera->Recoil.y, camera->Recoil.x, 0.0f));
    Vector3 position = pivot->localPosition();
    position.z = -camera->RecoilZ;
    pivot->SetLocalPosition(position);
  }
  camera->OnUpdate();
}

// The bullet's own slot id picks the controller, which need not be the active one.
void Player::OnCastBullet(const base::Ptr<Items::Bullet>& bullet) {
  CastFromItsSlot(bullet);
}

}  // namespace LevelObjects
