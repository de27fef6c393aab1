/*
 * Carries what a client needs to mirror items it does not simulate itself. ItemSubscribed gives
 * the broad starting picture of an item, with position, snapshot and equipment, and many of the
 * other records then report one narrower change, matched to the item by m_itemId. That id starts
 * at -1 in some records and at 0 in others, so there is no single test for an unset one. Some
 * pointer members get an object of their own at construction while others are left without one.
 * The records apply nothing themselves; order and lookup are up to the receiver.
 */
#pragma once
// Events of the battle server about replicated items: appearance, movement, state, properties
// and weapons.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/EventDataReader.h"
#include "protocol/Inventory.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/Mathv.h"
#include "protocol/events/EventEnums.h"

namespace MMO::Common {

// The replicated state of an item, sent when it comes into view.
struct ItemReplicationSnapshot {
  uint8_t m_state = 0;
  int32_t m_id = 0;
  int32_t m_casterId = 0;
  int32_t m_weaponId = 0;
  int32_t m_slotId = 0;
  int32_t m_targetId = 0;
  // Has no initialiser, unlike ItemMoved::m_position, so test it before reading the vector.
  base::Ptr<Mathv::Vec3> m_forward;
  uint8_t m_aiType = 0;  // EAiType
  BASE_MEMBERS(ItemReplicationSnapshot, m_state, m_id, m_casterId, m_weaponId, m_slotId, m_targetId,
               m_forward, m_aiType)
};

class NewObjectInVisibleArea : public Data {
 public:
  int32_t m_iGuid = 0;
  int32_t m_iDbId = 0;
  float m_fPositionX = 0;
  float m_fPositionY = 0;
  float m_fPositionZ = 0;
  float m_fRotation = 0;
  EDataType Type() const override { return EDataType::NewObjectInVisibleArea; }
  BASE_DERIVED_MEMBERS(NewObjectInVisibleArea, Data, m_iGuid, m_iDbId, m_fPositionX, m_fPositionY,
                       m_fPositionZ, m_fRotation)
};

class ItemDestroyed : public Data {
 public:
  // With -1 an unfilled record does not name item 0; ItemSubscribed and ItemUnsubscribed start at
  // 0 and give no such hint.
  int32_t m_itemId = -1;
  // 0 is EItemType::Avatar, so a type that was never set reads as an avatar, not as unknown.
  uint8_t m_itemType = 0;
  EDataType Type() const override { return EDataType::ItemDestroyed; }
  BASE_DERIVED_MEMBERS(ItemDestroyed, Data, m_itemId, m_itemType)
};

class ItemSubscribed : public Data {
 public:
  int32_t m_itemId = 0;
  uint8_t m_itemType = 0;
  float m_positionX = 0;
  float m_positionY = 0;
  float m_positionZ = 0;
  float m_rotation = 0;
  int32_t m_propertiesRevision = 0;
  int32_t m_avatarsItemId = 0;
  // No snapshot is created by default. The position and rotation above are plain floats and can be
  // read without it, but anything taken from the snapshot needs a check first.
  base::Ptr<ItemReplicationSnapshot> m_replication;
  // Slot id to slot record, as an inventory's replication.
  NetMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>> m_equipment;
  EDataType Type() const override { return EDataType::ItemSubscribed; }
  BASE_DERIVED_MEMBERS(ItemSubscribed, Data, m_itemId, m_itemType, m_positionX, m_positionY,
                       m_positionZ, m_rotation, m_propertiesRevision, m_avatarsItemId,
                       m_replication, m_equipment)
};

class ItemUnsubscribed : public Data {
 public:
  int32_t m_interestAreaId = 0;
  int32_t m_itemId = 0;
  uint8_t m_itemType = 0;
  EDataType Type() const override { return EDataType::ItemUnsubscribed; }
  BASE_DERIVED_MEMBERS(ItemUnsubscribed, Data, m_interestAreaId, m_itemId, m_itemType)
};

class WorldExited : public Data {
 public:
  base::NullableString m_strWorldName = "";
  EDataType Type() const override { return EDataType::WorldExited; }
  BASE_DERIVED_MEMBERS(WorldExited, Data, m_strWorldName)
};

class ItemMoved : public Data {
 public:
  int32_t m_itemId = -1;
  // Each event allocates its own vector, so writing to it cannot alter another event.
  // Sv2Cl_AiChangeState::svPos differs: it starts as the shared zero vector and must stay
  // read-only.
  base::Ptr<Mathv::Vec3> m_position = base::New<Mathv::Vec3>();
  float m_dt = 0;
  EDataType Type() const override { return EDataType::ItemMoved; }
  BASE_DERIVED_MEMBERS(ItemMoved, Data, m_itemId, m_position, m_dt)
};

class ItemLookToPoint : public Data {
 public:
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  float m_fTargetX = 0;
  float m_fTargetY = 0;
  float m_fTargetZ = 0;
  EDataType Type() const override { return EDataType::ItemLookToPoint; }
  BASE_DERIVED_MEMBERS(ItemLookToPoint, Data, m_itemId, m_itemType, m_fTargetX, m_fTargetY,
                       m_fTargetZ)
};

class ItemChangeState : public Data {
 public:
  int32_t m_itemId = 0;
  uint8_t m_itemType = 0;
  // Both states travel, so a receiver can see the transition without remembering the previous one:
  // old 0 and new 1 is Idle to Death. An unfilled record has 0 in both and reads as Idle to Idle.
  int32_t m_iNewState = 0;  // EItemStates
  int32_t m_iOldState = 0;  // EItemStates
  EDataType Type() const override { return EDataType::ItemChangeState; }
  BASE_DERIVED_MEMBERS(ItemChangeState, Data, m_itemId, m_itemType, m_iNewState, m_iOldState)
};

class ItemTeleport : public Data {
 public:
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  float m_fTargetX = 0;
  float m_fTargetY = 0;
  float m_fTargetZ = 0;
  float m_fRotation = 0;
  EDataType Type() const override { return EDataType::ItemTeleport; }
  BASE_DERIVED_MEMBERS(ItemTeleport, Data, m_itemId, m_itemType, m_fTargetX, m_fTargetY, m_fTargetZ,
                       m_fRotation)
};

// The whole property set of an item.
class ItemProperties : public Data {
 public:
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  int32_t m_revisionId = 0;
  base::Ptr<ItemCustomProperties> m_properties = base::New<ItemCustomProperties>();
  EDataType Type() const override { return EDataType::ItemProperties; }
  BASE_DERIVED_MEMBERS(ItemProperties, Data, m_itemId, m_itemType, m_revisionId, m_properties)
};

// Changed properties of an item.
class ItemPropertiesChanged : public Data {
 public:
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  int32_t m_revisionId = 0;
  // Uses the same container type as ItemProperties::m_properties, so only the event code tells a
  // partial set from a whole one. A property absent here has not changed and must not be dropped
  // from the item.
  base::Ptr<ItemCustomProperties> m_newValues = base::New<ItemCustomProperties>();
  EDataType Type() const override { return EDataType::ItemPropertiesChanged; }
  BASE_DERIVED_MEMBERS(ItemPropertiesChanged, Data, m_itemId, m_itemType, m_revisionId, m_newValues)
};

// Holds no item id, so the record alone does not say which item the position belongs to.
class ItemSynchPos : public Data {
 public:
  float m_x = 0;
  float m_y = 0;
  float m_z = 0;
  float m_r = 0;
  EDataType Type() const override { return EDataType::ItemSynchPos; }
  BASE_DERIVED_MEMBERS(ItemSynchPos, Data, m_x, m_y, m_z, m_r)
};

class ItemJump : public Data {
 public:
  int32_t m_itemId = -1;
  uint8_t m_itemType = 0;
  EDataType Type() const override { return EDataType::ItemJump; }
  BASE_DERIVED_MEMBERS(ItemJump, Data, m_itemId, m_itemType)
};

// One slot of an avatar's equipment changed.
class ItemChangeWeaponInSlot : public Data {
 public:
  int32_t m_itemId = 0;
  int32_t m_slot = 0;
  // Starts without a slot record, so check it before use; m_slot is still readable in that case.
  base::Ptr<ItemEquipmentSlotInfo> m_value;
  EDataType Type() const override { return EDataType::ItemChangeWeaponInSlot; }
  BASE_DERIVED_MEMBERS(ItemChangeWeaponInSlot, Data, m_itemId, m_slot, m_value)
};

class ItemWeaponChangeState : public Data {
 public:
  int32_t m_itemId = 0;
  // A byte here but an int32_t in ItemChangeWeaponInSlot. Slots 0 to 255 fit both; 256 would
  // become 0 in this record and point at the wrong slot.
  uint8_t m_slot = 0;
  uint8_t m_state = 0;
  int32_t m_bullets = 0;
  int32_t m_bulletsInStorage = 0;
  EDataType Type() const override { return EDataType::ItemWeaponChangeState; }
  BASE_DERIVED_MEMBERS(ItemWeaponChangeState, Data, m_itemId, m_slot, m_state, m_bullets,
                       m_bulletsInStorage)
};

}  // namespace MMO::Common
