/*
 * Gives the data of the social operations: a class supplies the code through OpType, and its
 * nested Request and Response hold what is asked and answered. Chat, invitations, group actions
 * and question results get a response without fields of its own, while lookups return names, lists
 * or maps. Failure is shown in different ways, by a flag, by an error byte or not in the data at
 * all, so look at the particular Response before handling it. Enumerated values travel as uint8_t
 * and must be converted on both sides. Records in lists are held by pointer and can be null.
 */
#pragma once
// Account operations of the player's name, chat, friends, group, leader board, account
// synchronisation, clans, server questions and other accounts.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "base/Enum.h"
#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/OperationData.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

class Cl2Rc_TryChangeName : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryChangeName; }
  struct Request : OperationData {
    base::NullableString m_name;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_name)
  };
  struct Response : OperationData {
    // 0 unless set. The accepted name is not sent back, so the caller has to keep the name it
    // asked for until this answer arrives.
    uint8_t m_iErrorCode = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_iErrorCode)
  };
};

// Ties a state to one channel and one message. The channel field is m_iChatChannelId here but
// m_iChannelId in Cl2Rc_ChatMessage and Cl2Rc_ChatBan.
class Cl2Rc_ChatState : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ChatState; }
  struct Request : OperationData {
    int32_t m_iChatChannelId = 0;
    uint8_t m_state = 0;  // EChatSatet
    int32_t m_iMessageId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_iChatChannelId, m_state, m_iMessageId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// The response does not return the message or its id, so a sender that wants to show the text must
// keep its own copy.
class Cl2Rc_ChatMessage : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ChatMessage; }
  struct Request : OperationData {
    uint8_t m_type = 0;  // EChatMessageType
    int32_t m_iChannelId = 0;
    base::NullableString m_message;
    int32_t m_iMessageId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_type, m_iChannelId, m_message, m_iMessageId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Names the user twice, by m_userName and by m_iAccId, and also carries a message; fill in both so
// that they mean the same account.
class Cl2Rc_ChatBan : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ChatBan; }
  struct Request : OperationData {
    int32_t m_iChannelId = 0;
    base::NullableString m_userName;
    base::NullableString m_message;
    // Counts whole hours, so a ban of 3 days is written as 72.
    int32_t m_iHours = 0;
    int32_t m_iAccId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_iChannelId, m_userName, m_message, m_iHours,
                         m_iAccId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Rc_FindFriend : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_FindFriend; }
  struct Request : OperationData {
    base::NullableString m_name;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_name)
  };
  struct Response : OperationData {
    // A map from number to name, despite the prefix, so a search can return no entries, one or
    // many. The names are nullable and need a check before they are shown.
    NetMap<int32_t, base::NullableString> m_arNames;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_arNames)
  };
};

// The shorter of the two lookups by account id: it gives name, experience and online state, while
// Cl2Rc_GetAccountInfo adds clan, vehicle and equipment. This one repeats the id in its response;
// the other does not.
class Cl2Rc_GetUserInfo : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetUserInfo; }
  struct Request : OperationData {
    int32_t m_accId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_accId)
  };
  struct Response : OperationData {
    int32_t m_id = 0;
    base::NullableString m_name;
    int32_t m_xp = 0;
    bool m_online = false;
    int32_t m_onlineDateH = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_id, m_name, m_xp, m_online, m_onlineDateH)
  };
};

class Cl2Rc_TryAddFriend : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryAddFriend; }
  struct Request : OperationData {
    int32_t m_id = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_id)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Has the same shape as Cl2Rc_TryAddFriend, a single m_id. Only the operation code tells the two
// steps apart, so a mix-up of the classes would still compile.
class Cl2Rc_AddFriendSuccess : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_AddFriendSuccess; }
  struct Request : OperationData {
    int32_t m_id = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_id)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Rc_TryAddToGroup : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TryAddToGroup; }
  struct Request : OperationData {
    int32_t m_id = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_id)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Same data as Cl2Rc_TryAddToGroup; again the code from OpType is what separates the success from
// the attempt.
class Cl2Rc_AddToGroupSuccess : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_AddToGroupSuccess; }
  struct Request : OperationData {
    int32_t m_id = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_id)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Carries the invited player but no clan id, unlike Cl2Rc_KickFromClan, so the request itself does
// not say which clan is meant.
class Cl2Rc_InviteToClan : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_InviteToClan; }
  struct Request : OperationData {
    int32_t m_playerId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_playerId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// Sends the action alone, with no group or player id. The default 0 is sent like any other value,
// so set m_action on purpose.
class Cl2Rc_GroupAction : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GroupAction; }
  struct Request : OperationData {
    uint8_t m_action = 0;  // EGroupAction
    BASE_DERIVED_MEMBERS(Request, OperationData, m_action)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Rc_GetTopInfo : public BaseOperation {
 public:
  // One line of the leader board.
  struct PlayerPositionInfo {
    int32_t accId = 0;
    int32_t position = 0;
    base::NullableString name;
    base::NullableString clanName;
    int32_t clanId = 0;
    int32_t exp = 0;
    // The plain form of the macro, because this record has no base type to name; the Request and
    // Response structs derive from OperationData and use the derived form.
    BASE_MEMBERS(PlayerPositionInfo, accId, position, name, clanName, clanId, exp)
  };

  EType OpType() const override { return EType::Cl2Rc_GetTopInfo; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    bool m_success = false;
    NetList<base::Ptr<PlayerPositionInfo>> m_players;
    // The asking player's own position and experience stand outside m_players, so they can be
    // given even when the player is not listed: with 100 lines in the list, m_myPos could be 250.
    int32_t m_myPos = 0;
    int32_t m_myXp = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_players, m_myPos, m_myXp)
  };
};

// m_type chooses what is done with the account, so one operation code serves more than one action,
// and the handler has to branch on that byte.
class Cl2Rc_TrySaveLoadAcc : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_TrySaveLoadAcc; }
  struct Request : OperationData {
    uint8_t m_type = 0;              // EAccSynchType
    base::NullableString m_account;  // the player's id on the platform's game services
    BASE_DERIVED_MEMBERS(Request, OperationData, m_type, m_account)
  };
  struct Response : OperationData {
    uint8_t m_error = 0;
    // The key is a plain std::string and can never be null, while the value is nullable and has to
    // be checked.
    NetMap<std::string, base::NullableString> m_otherAccounts;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_error, m_otherAccounts)
  };
};

class Cl2Rc_TryCreateClan : public BaseOperation {
 public:
  // The numbers are written out because they travel as the byte m_retCode: a name already in use
  // comes back as 4, a short name in use as 5. Renumbering would change what the other side reads.
  // OK is 0, also the default of m_retCode, so a failure has to be set explicitly.
  BASE_NESTED_ENUM(ErrCode, uint8_t, OK = 0, UNKNOWN_ERR = 1, INVALID_NAME = 2,
                   INVALID_SHORT_NAME = 3, DUBLICATE_NAME = 4, DUBLICATE_SHORT_NAME = 5,
                   USER_NOT_VIP = 6)

  EType OpType() const override { return EType::Cl2Rc_TryCreateClan; }
  struct Request : OperationData {
    base::NullableString m_name;
    base::NullableString m_shortName;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_name, m_shortName)
  };
  struct Response : OperationData {
    uint8_t m_retCode = 0;  // ErrCode
    int32_t m_clanId = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_retCode, m_clanId)
  };
};

class Cl2Rc_GetTopClans : public BaseOperation {
 public:
  // One clan of the clan leader board.
  struct CashItem {
    int32_t m_id = 0;
    base::NullableString m_name;
    // A number of members here, whereas m_members in the response of Cl2Rc_GetClanInfo is a list
    // of the members themselves.
    int32_t m_members = 0;
    int32_t m_score = 0;
    BASE_MEMBERS(CashItem, m_id, m_name, m_members, m_score)
  };

  EType OpType() const override { return EType::Cl2Rc_GetTopClans; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    NetList<base::Ptr<CashItem>> m_clans;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_clans)
  };
};

class Cl2Rc_GetClanInfo : public BaseOperation {
 public:
  struct MemberInfo {
    int32_t m_id = 0;
    base::NullableString m_name;
    // A date and time, not an online flag like m_online in Cl2Rc_GetUserInfo.
    base::DateTime m_onlineUtf;
    BASE_MEMBERS(MemberInfo, m_id, m_name, m_onlineUtf)
  };

  EType OpType() const override { return EType::Cl2Rc_GetClanInfo; }
  struct Request : OperationData {
    int32_t m_clanId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_clanId)
  };
  struct Response : OperationData {
    base::NullableString m_name;
    base::NullableString m_shortName;
    base::NullableString m_clanInfo;
    int32_t m_score = 0;
    // The leader is given by id; MemberInfo has no mark for it, so a member list that shows the
    // leader has to compare ids.
    int32_t m_leaderId = 0;
    int32_t m_clanChatChannelId = 0;
    NetList<base::Ptr<MemberInfo>> m_members;
    bool m_vipClan = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_name, m_shortName, m_clanInfo, m_score,
                         m_leaderId, m_clanChatChannelId, m_members, m_vipClan)
  };
};

// Needs the player and the clan. Both are int32_t, so swapped values would compile without
// complaint.
class Cl2Rc_KickFromClan : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_KickFromClan; }
  struct Request : OperationData {
    int32_t m_playerId = 0;
    int32_t m_clanId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_playerId, m_clanId)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Rc_ServerQuestionResult : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_ServerQuestionResult; }
  struct Request : OperationData {
    base::NullableString m_guid;  // the question event's m_guid
    // False by default, so a result that is never set goes out as a refusal.
    bool m_result = false;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_guid, m_result)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

// The response repeats the friend's id, so the entry to remove can be found from the answer alone
// once m_success is true.
class Cl2Rc_DeleteFriend : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_DeleteFriend; }
  struct Request : OperationData {
    int32_t m_friendId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_friendId)
  };
  struct Response : OperationData {
    bool m_success = false;
    int32_t m_friendId = 0;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_friendId)
  };
};

// The response has neither a success flag nor the account id, so the caller has to remember whose
// data it requested.
class Cl2Rc_GetAccountInfo : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetAccountInfo; }
  struct Request : OperationData {
    int32_t m_accId = 0;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_accId)
  };
  struct Response : OperationData {
    base::NullableString m_name;
    base::NullableString m_clanName;
    int32_t m_clanId = 0;
    int32_t m_exp = 0;
    int32_t m_vehicleId = 0;
    int32_t m_hatId = 0;
    bool m_online = false;
    // Leads from item id to weapon id. Several items may share one weapon id, so the reverse
    // lookup need not give a single item.
    NetMap<int32_t, int32_t> m_itemId2WeaponId;
    NetMap<uint8_t, int32_t> m_equip;  // equipment slot type to item instance id
    BASE_DERIVED_MEMBERS(Response, OperationData, m_name, m_clanName, m_clanId, m_exp, m_vehicleId,
                         m_hatId, m_online, m_itemId2WeaponId, m_equip)
  };
};

}  // namespace MMO::Common
