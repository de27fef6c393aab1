/*
 * Defines passive message records: each derives from Data, gives its fields starting values and
 * reports its own code through Type(). Code that holds a record as a Data can call Type() to learn
 * the concrete class before casting. BASE_DERIVED_MEMBERS names the fields again in declaration
 * order, so a field added to a class has two places to appear. The records check nothing, which
 * leaves ranges and enum numbers to their readers.
 */
#pragma once
// Events of the account server to the client: match joins, sales, chat, friends, the group,
// item upgrades, database updates, questions and the clan.

#include <cstdint>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/EventDataReader.h"
#include "protocol/ops/OpCodes.h"
#include "staticdb/Data.h"

namespace MMO::Common {

// The battle server and match the account was placed in.
class Rc2Cl_JoinGame : public Data {
 public:
  base::NullableString m_host = "";
  base::NullableString m_token = "";
  base::NullableString m_levelName = "";
  // Starts as UNDEFINED so that a record not yet filled does not pass for a real mode.
  EGameRules m_gameRules = EGameRules::UNDEFINED;
  EDataType Type() const override { return EDataType::Rc2Cl_JoinGame; }
  BASE_DERIVED_MEMBERS(Rc2Cl_JoinGame, Data, m_host, m_token, m_levelName, m_gameRules)
};

class Rc2Cl_StartSale : public Data {
 public:
  base::NullableString m_saleToken = "";
  int32_t m_vehicleId = 0;
  EDataType Type() const override { return EDataType::Rc2Cl_StartSale; }
  BASE_DERIVED_MEMBERS(Rc2Cl_StartSale, Data, m_saleToken, m_vehicleId)
};

class Rc2Cl_ChatMessage : public Data {
 public:
  // Kept as a raw byte, while m_accountType is a raw int32_t: a reader has to convert both and
  // allow for numbers that the enums do not name.
  uint8_t m_messageType = 0;  // EChatMessageType
  int32_t m_channelId = 0;
  base::NullableString m_name = "";
  base::NullableString m_message = "";
  int32_t m_messageId = 0;
  int32_t m_time = 0;
  int32_t m_accountType = 0;  // EAccountType
  int32_t m_messagerAccId = 0;
  uint8_t m_isVip = 0;
  int32_t m_level = 0;
  EDataType Type() const override { return EDataType::Rc2Cl_ChatMessage; }
  BASE_DERIVED_MEMBERS(Rc2Cl_ChatMessage, Data, m_messageType, m_channelId, m_name, m_message,
                       m_messageId, m_time, m_accountType, m_messagerAccId, m_isVip, m_level)
};

class Rc2Cl_AddFriendRequest : public Data {
 public:
  int32_t m_senderAccId = 0;
  base::NullableString m_senderName = "";
  EDataType Type() const override { return EDataType::Rc2Cl_AddFriendRequest; }
  BASE_DERIVED_MEMBERS(Rc2Cl_AddFriendRequest, Data, m_senderAccId, m_senderName)
};

class Rc2Cl_ChangeFriendState : public Data {
 public:
  int32_t m_friendId = 0;
  // Both flags start false, so an unfilled record reads as an offline non-friend.
  bool m_online = false;
  bool m_friend = false;
  base::NullableString m_name = "";
  int32_t m_exp = 0;
  EDataType Type() const override { return EDataType::Rc2Cl_ChangeFriendState; }
  BASE_DERIVED_MEMBERS(Rc2Cl_ChangeFriendState, Data, m_friendId, m_online, m_friend, m_name, m_exp)
};

class Rc2Cl_ChangeGroupState : public Data {
 public:
  int32_t m_accId = 0;
  // Zero would not be neutral here: 0 is eCREATE_GROUP, so a zeroed record would read as a command
  // to create a group.
  uint8_t m_state = 5;  // EGroupStateCommand, eNOT_READY until a body sets it
  base::NullableString m_name = "";
  EDataType Type() const override { return EDataType::Rc2Cl_ChangeGroupState; }
  BASE_DERIVED_MEMBERS(Rc2Cl_ChangeGroupState, Data, m_accId, m_state, m_name)
};

// Carries an id and a name just as Rc2Cl_AddFriendRequest does, so only Type() tells the two
// requests apart.
class Rc2Cl_GroupRequest : public Data {
 public:
  int32_t m_accId = 0;
  base::NullableString m_name = "";
  EDataType Type() const override { return EDataType::Rc2Cl_GroupRequest; }
  BASE_DERIVED_MEMBERS(Rc2Cl_GroupRequest, Data, m_accId, m_name)
};

class Rc2Cl_ChangeItemUpgrade : public Data {
 public:
  int32_t m_itemId = 0;
  // The five upgrade values are bytes and hold 0 to 255; storing 256 would wrap to 0.
  uint8_t m_upgradeTower = 0;
  uint8_t m_upgradeGun = 0;
  uint8_t m_upgradeArmor = 0;
  uint8_t m_upgradeEngine = 0;
  uint8_t m_upgradeTrack = 0;
  EDataType Type() const override { return EDataType::Rc2Cl_ChangeItemUpgrade; }
  BASE_DERIVED_MEMBERS(Rc2Cl_ChangeItemUpgrade, Data, m_itemId, m_upgradeTower, m_upgradeGun,
                       m_upgradeArmor, m_upgradeEngine, m_upgradeTrack)
};

// Replacement rows for the static database. The default tables are new and empty, never the
// live database's: only the account client's handler copies rows into the live tables.
class Rc2Cl_UpdateStaticDb : public Data {
 public:
  base::NullableString m_version = "";
  // The leading :: starts the lookup at the global namespace. Inside this class plain Data means
  // the event base class, not StaticData::Data.
  base::Ptr<::StaticData::Data::ReplicateTables> m_replication =
      base::New<::StaticData::Data::ReplicateTables>();
  EDataType Type() const override { return EDataType::Rc2Cl_UpdateStaticDb; }
  BASE_DERIVED_MEMBERS(Rc2Cl_UpdateStaticDb, Data, m_version, m_replication)
};

// A question the player answers with the question-result operation.
class Rc2Cl_QuestionTask : public Data {
 public:
  base::NullableString m_guid = "";
  base::NullableString m_text = "";
  EDataType Type() const override { return EDataType::Rc2Cl_QuestionTask; }
  BASE_DERIVED_MEMBERS(Rc2Cl_QuestionTask, Data, m_guid, m_text)
};

// Only the id travels, so the clan's details have to come from elsewhere.
class Rc2Cl_UpdateClanInfo : public Data {
 public:
  int32_t m_clanId = -1;
  EDataType Type() const override { return EDataType::Rc2Cl_UpdateClanInfo; }
  BASE_DERIVED_MEMBERS(Rc2Cl_UpdateClanInfo, Data, m_clanId)
};

}  // namespace MMO::Common
