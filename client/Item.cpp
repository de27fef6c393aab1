/*
 * Keeps the client's copy of replicated items in step with the server and sends the local avatar's
 * requests. Server-driven changes enter through methods such as Move, OnSetPropertiesFromSv and
 * ChangeWeaponInSlot, which store new data before raising the matching event, so a subscriber
 * reading the item sees the new value. AvatarItem subscribes to its own property events to turn
 * one property into a weapon-slot event, and its inventory must be built by InitEquip or
 * SetInventory before weapon changes arrive. MyItem passes requests to the Operations classes,
 * while foreign items settle their ownership during construction from the client's avatar and
 * registry.
 */
#include "client/Item.h"

#include "base/Failure.h"
#include "client/BattleOperations.h"
#include "client/ClientInventory.h"
#include "client/NetGame.h"
#include "protocol/WorldRules.h"

using MMO::Common::ItemPropertiesName;
using World::Rules::Base;

namespace {

// The argument must not be none, because its coordinates are read without a test.
engine::Vector3 ToVector(const base::Ptr<Mathv::Vec3>& v) {
  return engine::Vector3(v->x, v->y, v->z);
}

}  // namespace

// ---- Item ----

Item::Item(int32_t id, EItemType type, const base::Ptr<NetGame>& game, EAiType aiType)
    : m_game(game), m_id(id), m_type(type), m_aiType(aiType) {}

base::Ptr<NetGame> Item::Game() const {
  // The weak reference is resolved once and that same result is tested and returned, so the client
  // cannot vanish between the check and the caller's use.
  auto game = m_game.Obj();
  if (!game) throw base::NullReference("The item's battle client has gone");
  return game;
}

std::optional<int32_t> Item::IntProperty(std::string_view name) const {
  const PropertyValue* value = m_properties.find(std::string(name));
  if (!value) return std::nullopt;
  // A value of another type counts as missing: a float 3.0 gives nothing here, though
  // NumberProperty would return it.
  if (const auto* i = std::get_if<int32_t>(value)) return *i;
  return std::nullopt;
}

std::optional<float> Item::NumberProperty(std::string_view name) const {
  const PropertyValue* value = m_properties.find(std::string(name));
  if (!value) return std::nullopt;
  // Large integers are rounded by the conversion: 16777217 becomes 16777216.
  if (const auto* i = std::get_if<int32_t>(value)) return static_cast<float>(*i);
  if (const auto* f = std::get_if<float>(value)) return *f;
  return std::nullopt;
}

std::optional<base::NullableString> Item::TextProperty(std::string_view name) const {
  const PropertyValue* value = m_properties.find(std::string(name));
  if (!value) return std::nullopt;
  if (const auto* s = std::get_if<base::NullableString>(value)) return *s;
  return std::nullopt;
}

int32_t Item::Team() const {
  return IntProperty(Base::Property_ItemTeam).value_or(-1);
}

base::NullableString Item::Name() const {
  auto name = TextProperty(ItemPropertiesName::Name);
  // A text that is present but null also becomes the empty string, so callers never receive a null
  // name.
  if (!name || name->IsNull()) return base::NullableString("");
  return *name;
}

int32_t Item::Xp() const {
  return IntProperty(ItemPropertiesName::Xp).value_or(0);
}

bool Item::IsAiUser() const {
  // Only the presence of an integer counts, not its value: a stored 0 still answers true, and a
  // text answers false.
  return IntProperty(ItemPropertiesName::Ai).has_value();
}

bool Item::IsServerAiUser() const {
  return IntProperty(ItemPropertiesName::ServerAi).has_value();
}

bool Item::IsStaticPos() const {
  return IntProperty(ItemPropertiesName::StaticPos).has_value();
}

int32_t Item::AttackSpeed() const {
  return IntProperty("attack_cd").value_or(1000);
}

// Plain items ignore weapon and AI records; AvatarItem overrides all three.
void Item::ChangeWeaponInSlot(const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>&) {}
void Item::ChangeWeaponState(const base::Ptr<MMO::Common::ItemWeaponChangeState>&) {}
void Item::OnAiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>&) {}

bool Item::RequestMove(float, const engine::Vector3&, uint8_t) {
  return false;
}

bool Item::RequestLookToPoint(const engine::Vector3&) {
  return false;
}

bool Item::RequestJump() {
  return false;
}

void Item::OnChangeState(EItemStates newState, EItemStates oldState) {
  // The old state passed to subscribers is the caller's argument, not the value overwritten here.
  m_state = newState;
  StateChanged(newState, oldState);
}

void Item::SetText(base::NullableString text) {
  m_text = std::move(text);
}

void Item::Teleport(const engine::Vector3& position, float rotation) {
  m_position = position;
  m_rotation = rotation;
  Teleported(*this);
}

void Item::Move(const base::Ptr<MMO::Common::ItemMoved>& record) {
  // Must precede the assignment below, or both positions would be equal. Moving from x = 1 to x =
  // 3 leaves 1 as previous and 3 as current.
  m_previousPosition = m_position;
  m_position = ToVector(record->m_position);
  Moved(*this, record);
}

void Item::LookTo(const engine::Vector3& point) {
  LookingTo(*this, point);
}

void Item::OnSetPropertiesFromSv(const PropertyTable& table, int32_t iRevision) {
  // With revision 5 stored, the player's own item drops a table marked 5 and takes one marked 6. A
  // foreign item takes even revision 4 and then stores 4. The initial -1 lets revision 0 through.
  if (IsMine() && m_propertyRevision >= iRevision) return;
  m_properties = table;
  m_propertyRevision = iRevision;
  SetProperty(*this);
}

void Item::OnChangePropertiesFromSv(const PropertyTable& table, int32_t iRevision) {
  // Since the stored revision stays put, an own item at 5 accepts several changes marked 6, one
  // after another.
  if (IsMine() && m_propertyRevision >= iRevision) return;
  for (const auto& [key, value] : table) {
    m_properties.Set(key, value);
    // Raised inside the loop, so a subscriber sees this key and the earlier ones updated while
    // later keys still hold their old values.
    PropertyChanged(*this, key, value);
  }
}

void Item::Destroy() {
  OnDestroyed(*this);
}

void Item::GetProperties() {
  Operations::GetProperties::SendRequest(*Game(), *this);
}

void Item::GetInitialProperties() {
  Operations::GetProperties::SendRequest(*Game(), *this);
}

void Item::ResetPreviousPosition() {
  m_previousPosition = engine::Vector3();
}

void Item::OnMoved(const base::Ptr<MMO::Common::ItemMoved>&) {}

void Item::OnItemSynchPos(const base::Ptr<MMO::Common::ItemSynchPos>& record) {
  onItemSynchPos(record);
}

// ---- AvatarItem ----

AvatarItem::AvatarItem(int32_t id, EItemType type, EAiType aiType, const base::Ptr<NetGame>& game)
    : Item(id, type, game, aiType) {
  // The item owns both events, so the handlers cannot outlive it.
  PropertyChanged.Add([this](Item& item, const std::string& name, const PropertyValue& value) {
    OnPropChanged(item, name, value);
  });
  // Subscribing during construction puts this handler ahead of those added later, so the active
  // slot is announced before they see the property set.
  SetProperty.Add([this](Item& item) { OnSetProperty(item); });
}

int32_t AvatarItem::KillsStats() const {
  return IntProperty(Base::Property_ItemKills).value_or(0);
}

int32_t AvatarItem::DeathStats() const {
  return IntProperty(Base::Property_ItemDeads).value_or(0);
}

void AvatarItem::OnSetProperty(Item& item) {
  // A snapshot: a subscriber may not change the table, but the order must be the table's.
  const PropertyTable properties = Property();
  for (const auto& [key, value] : properties) OnPropChanged(item, key, value);
}

void AvatarItem::OnPropChanged(Item&, const std::string& name, const PropertyValue& value) {
  // Matches the text anywhere in the name, not just a name equal to it.
  if (name.find("$wpn_atv") == std::string::npos) return;
  if (const auto* slot = std::get_if<int32_t>(&value)) onChangeActiveWeaponSlot(*slot);
}

void AvatarItem::InitEquip(NetGame& game, const EquipMap& equip) {
  m_inventory = game.GameListener()->CreateInventory(*this);
  // The previous inventory has already been replaced at this point, so a throw leaves the avatar
  // with none.
  if (!m_inventory) throw base::NullReference("The listener made no inventory");
  if (equip) {
    for (const auto& [slotId, value] : *equip) {
      m_inventory->TryAddSlot(slotId);
      m_inventory->GetSlot(slotId)->SetValue(value);
    }
  }
  // Raised after the slots are filled, so subscribers can read the complete equipment.
  onEquipInited();
}

void AvatarItem::ChangeWeaponInSlot(const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>& record) {
  if (!m_inventory) throw base::NullReference("The avatar has no inventory");
  if (auto slot = m_inventory->GetSlot(record->m_slot)) slot->SetValue(record->m_value);
  // Raised even when the inventory has no such slot; only the value update is skipped.
  onChangeWeapon(record);
}

void AvatarItem::ChangeWeaponState(const base::Ptr<MMO::Common::ItemWeaponChangeState>& record) {
  if (!m_inventory) throw base::NullReference("The avatar has no inventory");
  auto slot = base::As<Items::InventorySlot>(m_inventory->GetSlot(record->m_slot));
  // A slot of another kind or without a weapon ignores the record quietly, unlike a missing
  // inventory, which throws.
  if (!slot || !slot->Weapon()) return;
  slot->Weapon()->ChangeState(static_cast<MMO::Common::EWeaponState>(record->m_state),
                              record->m_bullets, record->m_bulletsInStorage);
}

void AvatarItem::OnAiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& record) {
  onAiChangeState(record);
}

// ---- MyItem ----

MyItem::MyItem(int32_t id, EItemType type, const base::Ptr<NetGame>& game)
    : AvatarItem(id, type, EAiType::None, game) {}

bool MyItem::RequestMove(float dt, const engine::Vector3& pos, uint8_t flags) {
  // Game() throws if the client has gone, so true is returned only after SendRequest has returned.
  Operations::Move::SendRequest(*Game(), dt, pos, flags);
  return true;
}

bool MyItem::RequestLookToPoint(const engine::Vector3& point) {
  Operations::LookToPoint::SendRequest(*Game(), *this, point);
  return true;
}

bool MyItem::RequestJump() {
  Operations::Cl2Sv_Jump::SendRequest(*Game());
  return true;
}

bool MyItem::TryAttack(int32_t iSlotId, const engine::Vector3& vSpawnPos,
                       const engine::Vector3& vDir) {
  // Before the equipment is built there is nothing to attack with, which is an ordinary refusal
  // here rather than an error.
  if (!Inventory()) return false;
  auto slot = base::As<Items::InventorySlot>(Inventory()->GetSlot(iSlotId));
  if (!slot || !slot->Weapon()) return false;
  return slot->Weapon()->TryAttack(vSpawnPos, vDir, iSlotId, true, nullptr, 1);
}

bool MyItem::TryCreateExplosion(const engine::Vector3& vPos, int32_t bulletId, int32_t targetItemId,
                                int32_t weaponId) {
  Operations::CreateExplosion::SendRequest(*Game(), *this, vPos, bulletId, targetItemId, weaponId);
  return true;
}

// ---- ForeignItem ----

ForeignItem::ForeignItem(int32_t id, EItemType type, EAiType aiType, const base::Ptr<NetGame>& game,
                         int32_t avatarItemId,
                         base::Ptr<MMO::Common::ItemReplicationSnapshot> replication)
    : AvatarItem(id, type, aiType, game), Replication(std::move(replication)) {
  const auto& avatar = game->Avatar();
  // Decided once, here: if the client has no avatar yet, the item starts as not mine, whatever its
  // avatar id.
  m_bIsMine = avatar && avatarItemId == avatar->Id();
}

namespace Items {

namespace {

const MMO::Common::ItemReplicationSnapshot& Snapshot(
    const base::Ptr<MMO::Common::ItemReplicationSnapshot>& replication) {
  if (!replication) throw base::NullReference("The subscription carries no replication snapshot");
  return *replication;
}

}  // namespace

// The type argument is ignored; the item is always registered as a Bullet.
Bullet::Bullet(int32_t id, EItemType, const base::Ptr<NetGame>& game, int32_t avatarItemId,
               const base::Ptr<MMO::Common::ItemReplicationSnapshot>& replication)
    : ForeignItem(id, EItemType::Bullet, EAiType::None, game, avatarItemId, replication) {
  const auto& snapshot = Snapshot(replication);
  TargetItemId = -1;
  m_record = game->Db().bullet->at(snapshot.m_id);
  m_casterId = snapshot.m_casterId;
  WeaponDbId = snapshot.m_weaponId;
  SlotId = snapshot.m_slotId;
  StartForward = ToVector(snapshot.m_forward);
  base::Ptr<::Item> caster;
  // When the caster is known, its ownership replaces the one ForeignItem derived from the avatar
  // id; otherwise that earlier answer stands.
  if (game->TryGetItem(EItemType::Avatar, m_casterId, caster)) SetIsMine(caster->IsMine());
  // A negative id means no target. An id such as 7 is kept even if that avatar is not in the
  // registry, and then Target stays none.
  if (snapshot.m_targetId >= 0) {
    TargetItemId = snapshot.m_targetId;
    base::Ptr<::Item> target;
    if (game->TryGetItem(EItemType::Avatar, TargetItemId, target)) Target = target;
  }
}

base::Ptr<::Item> Bullet::Caster() const {
  base::Ptr<::Item> caster;
  auto game = Game();
  game->TryGetItem(EItemType::Avatar, m_casterId, caster);
  return caster;
}

int32_t Bullet::Team() const {
  // The team comes from the caster at the time of the call, not from the bullet's own properties,
  // so the answer can change during flight.
  auto caster = Caster();
  return caster ? caster->Team() : -1;
}

Weapon::Weapon(int32_t id, EItemType type, const base::Ptr<NetGame>& game, int32_t avatarItemId,
               const base::Ptr<MMO::Common::ItemReplicationSnapshot>& replication)
    : ForeignItem(id, type, EAiType::None, game, avatarItemId, replication) {
  // The record is looked up by the snapshot's weapon id, whereas Bullet uses the snapshot's m_id
  // and keeps the weapon id only as WeaponDbId.
  m_record = game->Db().weapon->at(Snapshot(replication).m_weaponId);
}

}  // namespace Items
