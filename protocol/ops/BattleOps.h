/*
 * Pairs a client request with the battle server's answer for the actions of a match. An operation
 * class here holds no data of its own: OpType gives the code, and the nested Request and Response,
 * both derived from OperationData, hold the fields. The catalogue in Operations.cpp reaches both
 * records by those two names, so a class keeps an empty record even where there is nothing to say.
 * The member macro under the fields repeats them in declaration order, and a new field has to go
 * into both places.
 */
#pragma once
// Operations of the battle server: entering and leaving the world, movement, aim, attacks,
// pick-ups, bots, weapons, vehicles, spawning, emojis, jumps and rule events. Move and
// LookToPoint travel sequenced, the others reliable ordered.

#include <cstdint>
#include <string>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/Inventory.h"
#include "protocol/Mathv.h"
#include "protocol/OperationData.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

class EnterToWorld : public BaseOperation {
 public:
  EType OpType() const override { return EType::EnterToWorld; }
  struct Request : OperationData {
    int32_t m_iAccountId = 0;
    base::NullableString m_strToken;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_iAccountId, m_strToken)
  };
  // There is no success flag here: a default-built record reads as item 0 at the origin with a
  // zero-sized world, which the fields alone do not mark as a failure.
  struct Response : OperationData {
    int32_t m_itemId = 0;
    float m_fPositionX = 0;
    float m_fPositionY = 0;
    float m_fPositionZ = 0;
    float m_rotate = 0;
    base::NullableString m_strWorldName;
    float m_fBottomRightX = 0;
    float m_fBottomRightY = 0;
    float m_fBottomRightZ = 0;
    float m_fTopLeftX = 0;
    float m_fTopLeftY = 0;
    float m_fTopLeftZ = 0;
    float m_fTileDimensionsX = 0;
    float m_fTileDimensionsY = 0;
    float m_fTileDimensionsZ = 0;
    // Holds whole slot records by pointer, unlike the m_equip of the Login response, which maps a
    // slot type to a bare item id.
    NetMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>> m_equip;  // the avatar's replication
    BASE_DERIVED_MEMBERS(Response, OperationData, m_itemId, m_fPositionX, m_fPositionY,
                         m_fPositionZ, m_rotate, m_strWorldName, m_fBottomRightX, m_fBottomRightY,
                         m_fBottomRightZ, m_fTopLeftX, m_fTopLeftY, m_fTopLeftZ, m_fTileDimensionsX,
                         m_fTileDimensionsY, m_fTileDimensionsZ, m_equip)
  };
};

class ExitWorld : public BaseOperation {
 public:
  EType OpType() const override { return EType::ExitWorld; }
  struct Request : OperationData {
    // The list macro without field names is the form for a record that adds nothing to
    // OperationData; giving it a first field means changing to BASE_DERIVED_MEMBERS.
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Sequenced delivery can lose a request without a resend, and the empty Response has no field to
// report a correction, so a sender cannot learn from the answer whether a position was accepted.
class Move : public BaseOperation {
 public:
  EType OpType() const override { return EType::Move; }
  struct Request : OperationData {
    base::Ptr<Mathv::Vec3> m_pos;
    float m_dt = 0;
    uint8_t m_flags = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_pos, m_dt, m_flags)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Carries the full target point instead of a change from the previous one, so a lost request is
// made good by the next that arrives.
class LookToPoint : public BaseOperation {
 public:
  EType OpType() const override { return EType::LookToPoint; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_itemType = 0;  // EItemType
    float m_fTargetPosX = 0;
    float m_fTargetPosY = 0;
    float m_fTargetPosZ = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_itemType, m_fTargetPosX, m_fTargetPosY,
                         m_fTargetPosZ)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class TryAttack : public BaseOperation {
 public:
  // An item the attack struck, and the hit volume (chunk).
  struct HitInfo {
    // HitInfo is declared ahead of Request because m_hits names it. It does not derive from
    // OperationData, hence BASE_MEMBERS and not the derived form. The chunk id is a byte, so it
    // ranges from 0 to 255.
    int32_t m_itemId = 0;
    uint8_t m_chunkId = 0;
    BASE_MEMBERS(HitInfo, m_itemId, m_chunkId)
  };

  EType OpType() const override { return EType::TryAttack; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_itemType = 0;  // EItemType
    float m_fSpawnPosX = 0;
    float m_fSpawnPosY = 0;
    float m_fSpawnPosZ = 0;
    float m_fSpawnDirX = 0;
    float m_fSpawnDirY = 0;
    float m_fSpawnDirZ = 0;
    // Weapon and slot ids are 16 bits wide here but 32 bits in Cl2Sv_EquipWeapon, so an id above
    // 65535 does not fit: 70000 would arrive as 4464.
    uint16_t m_iWeaponId = 0;
    uint16_t m_iSlotId = 0;
    uint8_t m_spendingBullets = 0;
    // A list, so one attack can report several struck items, or none for a miss.
    NetList<base::Ptr<HitInfo>> m_hits;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_itemType, m_fSpawnPosX, m_fSpawnPosY,
                         m_fSpawnPosZ, m_fSpawnDirX, m_fSpawnDirY, m_fSpawnDirZ, m_iWeaponId,
                         m_iSlotId, m_spendingBullets, m_hits)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    // Both counts are signed 16-bit values, with 32767 as the largest, while the request reports
    // spent bullets in an unsigned byte, at most 255 per request.
    int16_t m_bulletsCount = 0;
    int16_t m_storateBulletsCount = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess, m_bulletsCount, m_storateBulletsCount)
  };
};

class CreateExplosion : public BaseOperation {
 public:
  EType OpType() const override { return EType::CreateExplosion; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    int32_t m_bulletItemId = 0;
    int32_t m_targetItemId = 0;
    int32_t m_weaponDbId = 0;
    // The position is three plain floats, not a Vec3 pointer as in Move, so the record has no way
    // to say that it is absent; unset coordinates read as the origin.
    float m_fPosX = 0;
    float m_fPosY = 0;
    float m_fPosZ = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_bulletItemId, m_targetItemId,
                         m_weaponDbId, m_fPosX, m_fPosY, m_fPosZ)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class GetProperties : public BaseOperation {
 public:
  EType OpType() const override { return EType::GetProperties; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_itemType = 0;  // EItemType
    int32_t m_revision = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_itemType, m_revision)
  };
  // Tells only whether the request succeeded; the properties themselves are not part of this
  // record.
  struct Response : OperationData {
    bool m_bSuccess = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess)
  };
};

class TryPickUp : public BaseOperation {
 public:
  EType OpType() const override { return EType::TryPickUp; }
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_itemType = 0;  // EItemType
    // The weapon item and its slot travel beside the picked item's own id and type, and the slot
    // is again 16 bits wide, as in TryAttack.
    int32_t m_weaponItemId = 0;
    uint16_t m_weaponSlotId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_itemType, m_weaponItemId,
                         m_weaponSlotId)
  };
  struct Response : OperationData {
    bool m_bSuccess = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_bSuccess)
  };
};

class Cl2Sv_AiRequest : public BaseOperation {
 public:
  // The byte-sized underlying type matches m_type in the request, so the six values convert
  // without loss.
  BASE_NESTED_ENUM(EAiReqType, uint8_t, eNEED_NEXT_NAV_POINT = 0, eLOOK_AT = 1, eNEW_TARGET = 2,
                   eATTACK_TARGET_BEGIN = 3, eATTACK_TARGET_END = 4, eSET_PATH = 5)

  EType OpType() const override { return EType::Cl2Sv_AiRequest; }
  // One record serves the six request kinds, with m_type telling them apart. The fields do not
  // change with the kind, so a reader must check m_type before giving meaning to the target, the
  // item id or the path.
  struct Request : OperationData {
    int32_t m_itemId = 0;
    uint8_t m_type = 0;  // EAiReqType
    int32_t m_messageId = 0;
    base::Ptr<Mathv::Vec3> m_target;
    int32_t m_targetItemId = 0;
    base::Ptr<Mathv::Vec3> m_clPos;
    NetList<base::Ptr<Mathv::Vec3>> m_path;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_itemId, m_type, m_messageId, m_target,
                         m_targetItemId, m_clPos, m_path)
  };
  struct Response : OperationData {
    base::Ptr<Mathv::Vec3> m_pos;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_pos)
  };
};

// Has the same two fields as Cl2Sv_DropWeapon; the operation code alone tells equipping from
// dropping.
class Cl2Sv_EquipWeapon : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_EquipWeapon; }
  struct Request : OperationData {
    int32_t m_weaponId = 0;
    int32_t m_slotId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_weaponId, m_slotId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Sv_ChangeWeaponState : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_ChangeWeaponState; }
  struct Request : OperationData {
    int32_t m_weaponId = 0;
    // A single byte here, though the equip, drop and active-weapon requests use 32 bits for the
    // slot: 255 is the highest slot this record can name, and 256 would turn into 0.
    uint8_t m_slotId = 0;
    // EWeaponState is a 32-bit enum, but its values 0 to 2 fit the byte; a new state must stay at
    // 255 or below.
    uint8_t m_state = 0;  // EWeaponState
    BASE_DERIVED_MEMBERS(Request, OperationData, m_weaponId, m_slotId, m_state)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Sv_TryChangeVehicle : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_TryChangeVehicle; }
  struct Request : OperationData {
    int32_t m_vehicleId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_vehicleId)
  };
  struct Response : OperationData {
    bool m_success = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success)
  };
};

// Neither record has fields, so the code is the whole message; a spawn point is named separately
// through Cl2Sv_TrySelectSpawnPoint.
class Cl2Sv_TrySpawn : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_TrySpawn; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Sv_SendEmojiMessage : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_SendEmojiMessage; }
  struct Request : OperationData {
    base::NullableString m_emoji;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_emoji)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Like Cl2Sv_TrySpawn, it sends no fields: no direction or position comes with the jump.
class Cl2Sv_Jump : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_Jump; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Names the slot alone, without a weapon id, unlike the equip and drop requests.
class Cl2Sv_ChangeActiveWeapon : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_ChangeActiveWeapon; }
  struct Request : OperationData {
    int32_t m_slotId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_slotId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Sv_SendGameRulesEvent : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_SendGameRulesEvent; }
  struct Request : OperationData {
    int32_t m_eventId = 0;
    // Parameter values are text whatever the event, so a number has to be written as a string,
    // such as 25 as "25". A value may be null, but a key, being a std::string, may not.
    NetMap<std::string, base::NullableString> m_params;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_eventId, m_params)
  };
  struct Response : OperationData {
    bool m_success = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success)
  };
};

class Cl2Sv_DropWeapon : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_DropWeapon; }
  struct Request : OperationData {
    int32_t m_weaponId = 0;
    int32_t m_slotId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_weaponId, m_slotId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Sv_TrySelectSpawnPoint : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Sv_TrySelectSpawnPoint; }
  struct Request : OperationData {
    int32_t m_spawnId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_spawnId)
  };
  // The answer is empty, so a refused spawn point cannot be told from an accepted one by this
  // record.
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

}  // namespace MMO::Common
