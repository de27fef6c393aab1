#pragma once
// The replicated items of a match: every object the battle server replicates to the client (the
// avatars of players and bots, the projectiles in flight, the weapons lying on the ground) is one
// Item in the battle client's registry. An item holds what the server said about it and raises
// events whenever the server changes it; the views that show it subscribe to them.
//
// Items are made through base::New and held by the registry; views, rule objects and bullets keep
// references and check IsDestroyed or listen to OnDestroyed. An item refers to its battle client
// weakly: Game() throws base::NullReference once the client has gone.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/Event.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "base/WPtr.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/events/EventEnums.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/ops/BattleOps.h"
#include "staticdb/Records.h"

class NetGame;

namespace Items {
class Inventory;
}

class Item : public std::enable_shared_from_this<Item> {
 public:
  using EItemType = MMO::Common::EItemType;
  using EAiType = MMO::Common::EAiType;
  using EItemStates = MMO::Common::EItemStates;
  using PropertyTable = MMO::Common::PropertyTable;
  using PropertyValue = MMO::Common::PropertyValue;

  Item(int32_t id, EItemType type, const base::Ptr<NetGame>& game, EAiType aiType);
  virtual ~Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  // The battle client; throws base::NullReference once it has gone.
  base::Ptr<NetGame> Game() const;
  int32_t Id() const { return m_id; }
  EItemType Type() const { return m_type; }
  EAiType AiType() const { return m_aiType; }

  // The game's own data about the item (the battle context keeps the view record there).
  const std::any& UserData() const { return m_userData; }
  void SetUserData(std::any value) { m_userData = std::move(value); }

  // The property table, replaced wholesale by a property set.
  const PropertyTable& Property() const { return m_properties; }

  // ---- Events; each raises its subscribers in subscription order ----
  base::Event<Item&, const base::Ptr<MMO::Common::ItemMoved>&> Moved;
  base::Event<Item&> Teleported;
  base::Event<Item&, const engine::Vector3&> LookingTo;
  base::Event<EItemStates, EItemStates> StateChanged;  // new, old
  base::Event<Item&> SetProperty;
  // Declared for the views; nothing in the client raises it.
  base::Event<Item&, bool> VisibilityChanged;
  base::Event<Item&, const std::string&, const PropertyValue&> PropertyChanged;
  base::Event<Item&, int32_t, int32_t> AddInteractor;  // item, interactor id, instance id
  base::Event<Item&, int32_t> RemoveInteractor;        // item, instance id
  base::Event<Item&> OnDestroyed;
  base::Event<const base::NullableString&> OnShowEmoji;
  // Declared for the views; raised only by OnItemSynchPos.
  base::Event<const base::Ptr<MMO::Common::ItemSynchPos>&> onItemSynchPos;
  base::Event<> onJump;

  bool IsDestroyed() const { return m_isDestroyed; }
  void SetIsDestroyed(bool v) { m_isDestroyed = v; }
  const engine::Vector3& Position() const { return m_position; }
  void SetPosition(const engine::Vector3& v) { m_position = v; }
  // Degrees about the vertical axis.
  float Rotation() const { return m_rotation; }
  void SetRotation(float v) { m_rotation = v; }
  const engine::Vector3& PreviousPosition() const { return m_previousPosition; }
  void SetPreviousPosition(const engine::Vector3& v) { m_previousPosition = v; }
  float PreviousRotation() const { return m_previousRotation; }
  void SetPreviousRotation(float v) { m_previousRotation = v; }
  int32_t PropertyRevision() const { return m_propertyRevision; }
  void SetPropertyRevision(int32_t v) { m_propertyRevision = v; }
  const base::NullableString& Text() const { return m_text; }
  EItemStates State() const { return m_state; }
  void SetState(EItemStates v) { m_state = v; }

  // ---- Virtual operations ----
  virtual bool IsMine() const = 0;
  virtual void SetIsMine(bool value) = 0;
  // The property "team" as an integer; -1 when absent.
  virtual int32_t Team() const;
  virtual void ChangeWeaponInSlot(const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>& record);
  virtual void ChangeWeaponState(const base::Ptr<MMO::Common::ItemWeaponChangeState>& record);
  virtual void OnAiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& record);
  // The requests of the local avatar; the base sends nothing and answers false.
  virtual bool RequestMove(float dt, const engine::Vector3& pos, uint8_t flags);
  virtual bool RequestLookToPoint(const engine::Vector3& point);
  virtual bool RequestJump();
  // State := new, then StateChanged(new, old).
  virtual void OnChangeState(EItemStates newState, EItemStates oldState);
  virtual void SetText(base::NullableString text);

  // ---- Server-driven changes ----
  // Position and rotation, then Teleported; PreviousPosition is not touched.
  void Teleport(const engine::Vector3& position, float rotation);
  // The old position becomes PreviousPosition, the position the record's, then Moved.
  void Move(const base::Ptr<MMO::Common::ItemMoved>& record);
  // Raises LookingTo; nothing is stored.
  void LookTo(const engine::Vector3& point);
  // The local player's items ignore a revision not newer than their own; otherwise the table
  // replaces the properties, the revision is stored and SetProperty is raised.
  void OnSetPropertiesFromSv(const PropertyTable& table, int32_t iRevision);
  // The same test; otherwise each key is stored and PropertyChanged raised per key. The revision
  // does not change.
  void OnChangePropertiesFromSv(const PropertyTable& table, int32_t iRevision);
  // Raises OnDestroyed; the registry removal and IsDestroyed are the battle client's.
  void Destroy();

  // ---- Derived values (never fail: missing or mistyped properties give the defaults) ----
  base::NullableString Name() const;
  int32_t Xp() const;
  bool IsAiUser() const;
  bool IsServerAiUser() const;
  bool IsStaticPos() const;
  int32_t AttackSpeed() const;

  // The property's value when it holds a 32-bit integer.
  std::optional<int32_t> IntProperty(std::string_view name) const;
  // The property's value as a float when it holds a 32-bit integer or a float.
  std::optional<float> NumberProperty(std::string_view name) const;
  // The property's value when it holds a text.
  std::optional<base::NullableString> TextProperty(std::string_view name) const;

  // ---- Operations without callers in the game ----
  void GetProperties();
  void GetInitialProperties();
  void ResetPreviousPosition();
  virtual void OnMoved(const base::Ptr<MMO::Common::ItemMoved>& record);
  void OnItemSynchPos(const base::Ptr<MMO::Common::ItemSynchPos>& record);

 private:
  base::WPtr<NetGame> m_game;
  int32_t m_id;
  EItemType m_type;
  EAiType m_aiType;
  std::any m_userData;
  PropertyTable m_properties;
  bool m_isDestroyed = false;
  engine::Vector3 m_position;
  float m_rotation = 0;
  engine::Vector3 m_previousPosition;
  float m_previousRotation = 0;
  int32_t m_propertyRevision = -1;
  base::NullableString m_text;
  EItemStates m_state = EItemStates::Idle;
};

class AvatarItem : public Item {
 public:
  using EquipMap = MMO::Common::NetMap<int32_t, base::Ptr<MMO::Common::ItemEquipmentSlotInfo>>;

  AvatarItem(int32_t id, EItemType type, EAiType aiType, const base::Ptr<NetGame>& game);

  base::Event<const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>&> onChangeWeapon;
  base::Event<int32_t> onChangeActiveWeaponSlot;
  base::Event<> onEquipInited;
  base::Event<const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>&> onAiChangeState;

  // None until the equipment is first built.
  const base::Ptr<::Items::Inventory>& Inventory() const { return m_inventory; }
  void SetInventory(base::Ptr<::Items::Inventory> v) { m_inventory = std::move(v); }

  bool IsMine() const override { return m_isMine; }
  void SetIsMine(bool value) override { m_isMine = value; }
  int32_t KillsStats() const;
  int32_t DeathStats() const;

  // Builds a new inventory through the listener's CreateInventory, sets each slot of `equip` in
  // the map's order, then raises onEquipInited. An absent map builds an empty inventory.
  void InitEquip(NetGame& game, const EquipMap& equip);
  void ChangeWeaponInSlot(const base::Ptr<MMO::Common::ItemChangeWeaponInSlot>& record) override;
  void ChangeWeaponState(const base::Ptr<MMO::Common::ItemWeaponChangeState>& record) override;
  void OnAiChangeState(const base::Ptr<MMO::Common::Sv2Cl_AiChangeState>& record) override;

 private:
  void OnSetProperty(Item& item);
  void OnPropChanged(Item& item, const std::string& name, const PropertyValue& value);

  base::Ptr<::Items::Inventory> m_inventory;
  bool m_isMine = false;
};

// The local player's avatar.
class MyItem : public AvatarItem {
 public:
  MyItem(int32_t id, EItemType type, const base::Ptr<NetGame>& game);

  bool IsMine() const override { return true; }

  // Each request is sent at once and answered true, whether or not the client accepted it.
  bool RequestMove(float dt, const engine::Vector3& pos, uint8_t flags) override;
  bool RequestLookToPoint(const engine::Vector3& point) override;
  bool RequestJump() override;
  // The weapon of slot `iSlotId` attacks (sending, no hit list, 1 bullet); false without one.
  bool TryAttack(int32_t iSlotId, const engine::Vector3& vSpawnPos, const engine::Vector3& vDir);
  bool TryCreateExplosion(const engine::Vector3& vPos, int32_t bulletId, int32_t targetItemId,
                          int32_t weaponId);
};

// An item made from a server subscription.
class ForeignItem : public AvatarItem {
 public:
  ForeignItem(int32_t id, EItemType type, EAiType aiType, const base::Ptr<NetGame>& game,
              int32_t avatarItemId, base::Ptr<MMO::Common::ItemReplicationSnapshot> replication);

  bool IsMine() const override { return m_bIsMine; }
  void SetIsMine(bool value) override { m_bIsMine = value; }

  // The snapshot the item was made from.
  base::Ptr<MMO::Common::ItemReplicationSnapshot> Replication;

 protected:
  bool m_bIsMine = false;
};

namespace Items {

// A projectile in flight.
class Bullet : public ForeignItem {
 public:
  // Throws base::NullReference without a snapshot and base::KeyNotFound for a bullet id that the
  // static database lacks.
  Bullet(int32_t id, EItemType type, const base::Ptr<NetGame>& game, int32_t avatarItemId,
         const base::Ptr<MMO::Common::ItemReplicationSnapshot>& replication);

  const base::Ptr<StaticData::bullet>& DbRecord() const { return m_record; }
  // The caster's team, or -1 when the caster is not in the registry.
  int32_t Team() const override;
  // The avatar of the caster, looked up on every call; none when absent.
  base::Ptr<Item> Caster() const;
  int32_t CasterId() const { return m_casterId; }

  int32_t WeaponDbId = 0;
  int32_t SlotId = 0;
  int32_t TargetItemId = -1;
  base::Ptr<::Item> Target;
  engine::Vector3 StartForward;

 private:
  base::Ptr<StaticData::bullet> m_record;
  int32_t m_casterId = 0;
};

// A weapon lying in the world, to be picked up.
class Weapon : public ForeignItem {
 public:
  // Throws base::NullReference without a snapshot and base::KeyNotFound for a weapon id that the
  // static database lacks.
  Weapon(int32_t id, EItemType type, const base::Ptr<NetGame>& game, int32_t avatarItemId,
         const base::Ptr<MMO::Common::ItemReplicationSnapshot>& replication);

  const base::Ptr<StaticData::weapon>& DbRecord() const { return m_record; }
  int32_t Team() const override { return -1; }

 private:
  base::Ptr<StaticData::weapon> m_record;
};

// The base of the scene component that shows an item.
class ItemView : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ItemView, engine::MonoBehaviour)

  const base::Ptr<::Item>& Item() const { return m_item; }
  void SetItem(base::Ptr<::Item> item) { m_item = std::move(item); }
  // Called when the view is moved to the end-of-match display; nothing in the base.
  virtual void OnEndGame() {}

 private:
  base::Ptr<::Item> m_item;
};

}  // namespace Items
