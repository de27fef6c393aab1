/*
 * Builds the visible form of a weapon item and reports to the local player when it comes into or
 * goes out of reach. Attaching an item looks up its record, hangs the matching model under the
 * pivot and tints the glow. The trigger callbacks take the player from the collider that touched
 * them, whereas detaching and destruction find the player through the game's rules, since no
 * collider is involved there.
 */
#include "world/Weapon.h"

#include <string>

#include "client/Item.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Template.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/IGameRules.h"
#include "game/Player.h"
#include "game/WeaponController.h"
#include "staticdb/WeaponEnums.h"

namespace LevelObjects {

namespace {

using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

// The local player's view when a rule view with one is registered.
engine::Ref<Player> LocalPlayer() {
  // Existence is checked before Instance is called, so a view destroyed when there is no game gets
  // an empty Ref and skips the report.
  if (!Core::Game::Exists()) return {};
  engine::Ref<Core::Game> game = Core::Game::Instance();
  if (!game->Rules) return {};
  return game->Rules->LocalPlayer;
}

// The local player's view when the collider's object carries it.
engine::Ref<Player> LocalPlayerOf(engine::Collider& other) {
  return other.GetComponent<Player>();
}

}  // namespace

base::Ptr<StaticData::weapon> Weapon::Record() const {
  // An item of another type fails the cast and gives no record, just as a missing item does.
  auto item = base::As<Items::Weapon>(Item());
  return item ? item->DbRecord() : nullptr;
}

engine::Color Weapon::GlowColor(int32_t slotType) {
  // Several slots share a colour: both AUTO slots and PISTOL are red, and both armour slots are
  // blue.
  switch (static_cast<SlotType>(slotType)) {
    case SlotType::AUTO1:
    case SlotType::PISTOL:
    case SlotType::AUTO2:
      return engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    case SlotType::MELEE:
      return engine::Color(1.0f, 0.0f, 1.0f, 1.0f);
    case SlotType::GRENADE:
      return engine::Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);
    case SlotType::ARMOR_HEAD:
    case SlotType::ARMOR_BODY:
      return engine::Color(0.0f, 0.0f, 1.0f, 1.0f);
    default:
      return engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
  }
}

void Weapon::OnAttachItem() {
  const base::Ptr<StaticData::weapon> record = Record();
  if (!record) return;
  const int32_t id = record->id->Value();
  engine::Ref<engine::Template> controllerPref = Factory::Instance()->GetWeapon(id);
  // The controller is read from the template itself, without making a copy; only its view template
  // is instantiated.
  engine::Ref<WeaponController> controller = controllerPref
                                                 ? controllerPref->GetComponent<WeaponController>()
                                                 : engine::Ref<WeaponController>();
  // An unknown weapon leaves before the tint, so it gets neither a model nor a slot colour.
  if (!controller || !controller->m_viewPref) {
    engine::Debug::LogWarning("Unknown weapon ID:" + std::to_string(id));
    return;
  }
  engine::Ref<engine::GameObject> model = engine::Instantiate(controller->m_viewPref, m_pivot);
  engine::Transform& placed = model->transform();
  placed.SetLocalPosition(engine::Vector3::zero());
  placed.SetLocalRotation(engine::Quaternion::identity());
  placed.SetLocalScale(engine::Vector3::one());
  if (m_effect)
    m_effect->material()->SetColor("_TintColor", GlowColor(record->weapon_slot_type_id->Value()));
}

void Weapon::OnDetachItem() {
  if (m_effect) m_effect->SetEnabled(false);
  // Sent without checking whether the player was in reach, so OnExitFromPickUpArea must cope with
  // a weapon that isn't in its list. OnDestroy may report the same weapon again.
  if (engine::Ref<Player> player = LocalPlayer())
    player->OnExitFromPickUpArea(engine::Ref<ItemView>(this));
}

void Weapon::OnDestroy() {
  ItemView::OnDestroy();
  if (engine::Ref<Player> player = LocalPlayer())
    player->OnExitFromPickUpArea(engine::Ref<ItemView>(this));
}

void Weapon::OnTriggerEnter(engine::Collider& other) {
  // Colliders whose object carries no Player give an empty Ref and are ignored.
  if (engine::Ref<Player> player = LocalPlayerOf(other))
    player->OnEnterToPickUpArea(engine::Ref<ItemView>(this));
}

void Weapon::OnTriggerExit(engine::Collider& other) {
  if (engine::Ref<Player> player = LocalPlayerOf(other))
    player->OnExitFromPickUpArea(engine::Ref<ItemView>(this));
}

}  // namespace LevelObjects
