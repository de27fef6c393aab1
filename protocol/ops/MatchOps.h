/*
 * Covers the ways into a match: asking for one by game mode, or creating, listing and joining
 * custom games. The server list and the ping report work as a pair, the first supplying the names
 * under which the second returns the measured times. For custom games the guid is the link between
 * the operations: creation and the room list give one out, and joining takes one. The records hold
 * data only, so the order of these calls is up to the caller.
 */
#pragma once
// Account operations of match-making: the match request, the battle server list, custom games
// and the developer command.

#include <cstdint>
#include <string>

#include "base/NullableString.h"
#include "base/Ptr.h"
#include "base/Type.h"
#include "protocol/CatalogTypes.h"
#include "protocol/OperationData.h"
#include "protocol/ops/AccountRecords.h"
#include "protocol/ops/OpCodes.h"

namespace MMO::Common {

// Asks for a match of a game mode, or cancels the request.
class GameRequest : public BaseOperation {
 public:
  EType OpType() const override { return EType::GameRequest; }
  struct Request : OperationData {
    int32_t m_iVehicleId = 0;
    // Travels as the enum itself, not in a byte. The default is a real mode (TEAM_DEATHMATCH is
    // 0), not UNDEFINED (5), so a forgotten assignment asks for team deathmatch.
    EGameRules m_gameRules = EGameRules::TEAM_DEATHMATCH;
    // False by default, so a plain request asks for a match; true turns the same operation into
    // the cancellation.
    bool m_cancelRequest = false;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_iVehicleId, m_gameRules, m_cancelRequest)
  };
  // Empty for asking and cancelling alike, so it holds neither the match found nor a sign that the
  // cancellation took effect.
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Rc_GetGameServersList : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetGameServersList; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    NetMap<std::string, base::NullableString> m_servers;  // name to connection text
    BASE_DERIVED_MEMBERS(Response, OperationData, m_servers)
  };
};

class Cl2Rc_UpdateGameServersInfo : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_UpdateGameServersInfo; }
  struct Request : OperationData {
    // Reuses the server names that are the keys of m_servers in Cl2Rc_GetGameServersList, so a
    // name must go back unchanged to match its server.
    NetMap<std::string, int32_t> m_serversInfo;  // server name to its measured ping time
    BASE_DERIVED_MEMBERS(Request, OperationData, m_serversInfo)
  };
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

class Cl2Rc_CreateCustomGame : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_CreateCustomGame; }
  struct Request : OperationData {
    int32_t m_maxPlayers = 0;
    // Kept apart from m_maxPlayers, and the record does not check one against the other: a minimum
    // of 8 with a maximum of 4 can be stored.
    int32_t m_minPlayersToStart = 0;
    base::NullableString m_region;
    base::NullableString m_map;
    EGameRules m_rules = EGameRules::TEAM_DEATHMATCH;
    base::NullableString m_password;
    base::NullableString m_reservedParams;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_maxPlayers, m_minPlayersToStart, m_region, m_map,
                         m_rules, m_password, m_reservedParams)
  };
  struct Response : OperationData {
    bool m_success = false;
    // Read it together with m_success, as the guid is a nullable string and may hold no value.
    base::NullableString m_gameGuid;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success, m_gameGuid)
  };
};

class Cl2Rc_GetOpenGameRooms : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_GetOpenGameRooms; }
  struct Request : OperationData {
    BASE_DERIVED_MEMBER_LIST(Request, OperationData)
  };
  struct Response : OperationData {
    // SGameRoomInfo tells whether a room is private but has no password field, so a joining player
    // must get the password from elsewhere.
    NetList<base::Ptr<SGameRoomInfo>> m_rooms;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_rooms)
  };
};

class Cl2Rc_JoinToCustomGame : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_JoinToCustomGame; }
  struct Request : OperationData {
    base::NullableString m_guid;
    base::NullableString m_password;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_guid, m_password)
  };
  // A single flag: a wrong password, a full room and an unknown guid would look the same here.
  struct Response : OperationData {
    bool m_success = false;
    BASE_DERIVED_MEMBERS(Response, OperationData, m_success)
  };
};

// A free command text for the account server's developer tools.
class Cl2Rc_DeveloperHack : public BaseOperation {
 public:
  EType OpType() const override { return EType::Cl2Rc_DeveloperHack; }
  struct Request : OperationData {
    base::NullableString m_params;
    BASE_DERIVED_MEMBERS(Request, OperationData, m_params)
  };
  // Has no output field, so the result of a command cannot be read from this record.
  struct Response : OperationData {
    BASE_DERIVED_MEMBER_LIST(Response, OperationData)
  };
};

}  // namespace MMO::Common
