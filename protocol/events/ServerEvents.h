/*
 * Holds setup data for matches and console messages in records without behaviour, told apart by
 * the code from Type(). Most numbers are plain integers, so a reader has to validate them before
 * using them as ids or enum values.
 */
#pragma once
// Events of the account server to a battle server and to the administration console; this
// client handles none of them.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/EventDataReader.h"
#include "protocol/Inventory.h"

namespace MMO::Common {

// A player the battle server is to admit to a match.
class Rc2Sv_AddPlayer : public Data {
 public:
  int32_t m_accountId = 0;
  base::NullableString m_token = "";
  int32_t m_vehicleId = 0;
  int32_t m_customHatId = 0;
  base::NullableString m_name = "";
  base::NullableString m_gameToken = "";
  int32_t m_xp = 0;
  int32_t m_teamId = 0;
  int32_t m_vehicleHardness = 0;
  int32_t m_vehicleAttackSpeed = 0;
  int32_t m_vehicleSpeed = 0;
  int32_t m_vehicleDamage = 0;
  // An int32_t here, while Rc2Cl_ChatMessage carries its m_isVip in a byte.
  int32_t m_isVip = 0;
  // Starts at -1, as in Rc2Cl_UpdateClanInfo, so an unset clan is not mistaken for id 0.
  int32_t m_clanId = -1;
  // The values are pointers, so finding a key does not by itself prove that there is a slot record
  // behind it.
  NetMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>> m_equip;
  NetMap<int32_t, int32_t> m_weaponSkins;
  EDataType Type() const override { return EDataType::Rc2Sv_AddPlayer; }
  BASE_DERIVED_MEMBERS(Rc2Sv_AddPlayer, Data, m_accountId, m_token, m_vehicleId, m_customHatId,
                       m_name, m_gameToken, m_xp, m_teamId, m_vehicleHardness, m_vehicleAttackSpeed,
                       m_vehicleSpeed, m_vehicleDamage, m_isVip, m_clanId, m_equip, m_weaponSkins)
};

class Rc2Sv_CreateWorld : public Data {
 public:
  base::NullableString m_levelName = "";
  base::NullableString m_token = "";
  // Any int32_t fits, so the record does not limit it to known rules.
  int32_t m_rulesId = 0;
  base::NullableString m_params = "";
  EDataType Type() const override { return EDataType::Rc2Sv_CreateWorld; }
  BASE_DERIVED_MEMBERS(Rc2Sv_CreateWorld, Data, m_levelName, m_token, m_rulesId, m_params)
};

class Rc2Cmd_Message : public Data {
 public:
  base::NullableString m_message = "";
  uint8_t m_type = 0;
  EDataType Type() const override { return EDataType::Rc2Cmd_Message; }
  BASE_DERIVED_MEMBERS(Rc2Cmd_Message, Data, m_message, m_type)
};

}  // namespace MMO::Common
