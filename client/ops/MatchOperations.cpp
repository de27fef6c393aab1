/*
 * Sends match requests, fetches the battle-server list, reports pings, and creates, lists and
 * joins custom rooms. A SendRequest builds its handler, fills the request inside it and only then
 * calls Send, because Send passes the handler straight on to the account client. The server-list
 * handler is the one that overrides OnStart here, writing its answer into the current account.
 */
#include "client/ops/MatchOperations.h"

#include <utility>

#include "client/AccountModel.h"

namespace Reseption::Operations {

using MMO::Common::EOpRet;

// ---- 9 ----

base::Ptr<GameRequest::Handler> GameRequest::SendRequest(Rc& rc, int32_t vehicleId,
                                                         MMO::Common::EGameRules gameRules,
                                                         bool cancelRequest,
                                                         FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_iVehicleId = vehicleId;
  request.m_gameRules = gameRules;
  request.m_cancelRequest = cancelRequest;
  return Send<GameRequest>(rc, handler, std::move(callback));
}

// ---- 40 ----

EOpRet Cl2Rc_GetGameServersList::Handler::OnStart() {
  // Written through the current account client, not the one that sent the request, so this throws
  // when no client exists. The list is emptied before the map is checked: an answer without
  // servers leaves it empty.
  auto& servers = CurrentRc().GameServers();
  servers.clear();
  if (m_response->m_servers) {
    for (const auto& [name, address] : *m_response->m_servers) {
      // A fresh object for each server, so ping results stored in an entry of the previous list do
      // not carry over.
      auto info = base::New<GameServerInfo>();
      info->name = name;
      info->connectionString = address;
      // Minus one cannot be mistaken for a measured ping, which is zero or more milliseconds.
      info->ping = -1;
      servers.push_back(info);
    }
  }
  return EOpRet::SUCCESS;
}

base::Ptr<Cl2Rc_GetGameServersList::Handler> Cl2Rc_GetGameServersList::SendRequest(
    Rc& rc, FinishCallback callback) {
  return Send<Cl2Rc_GetGameServersList>(rc, base::New<Handler>(rc), std::move(callback));
}

// ---- 41 ----

base::Ptr<Cl2Rc_UpdateGameServersInfo::Handler> Cl2Rc_UpdateGameServersInfo::SendRequest(
    Rc& rc, MMO::Common::NetMap<std::string, int32_t> serversInfo, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  handler->Request()->m_serversInfo = std::move(serversInfo);
  return Send<Cl2Rc_UpdateGameServersInfo>(rc, handler, std::move(callback));
}

// ---- 42 to 44 ----

base::Ptr<Cl2Rc_CreateCustomGame::Handler> Cl2Rc_CreateCustomGame::SendRequest(
    Rc& rc, int32_t maxPlayers, base::NullableString region, base::NullableString password,
    base::NullableString map, FinishCallback callback) {
  // A PlainHandler keeps no account client, hence no rc in the constructor call; here rc serves
  // only to send.
  auto handler = base::New<Handler>();
  Request& request = *handler->Request();
  request.m_maxPlayers = maxPlayers;
  request.m_region = std::move(region);
  request.m_password = std::move(password);
  request.m_map = std::move(map);
  return Send<Cl2Rc_CreateCustomGame>(rc, handler, std::move(callback));
}

base::Ptr<Cl2Rc_GetOpenGameRooms::Handler> Cl2Rc_GetOpenGameRooms::SendRequest(
    Rc& rc, FinishCallback callback) {
  return Send<Cl2Rc_GetOpenGameRooms>(rc, base::New<Handler>(rc), std::move(callback));
}

base::Ptr<Cl2Rc_JoinToCustomGame::Handler> Cl2Rc_JoinToCustomGame::SendRequest(
    Rc& rc, base::NullableString guid, base::NullableString password, FinishCallback callback) {
  auto handler = base::New<Handler>(rc);
  Request& request = *handler->Request();
  request.m_guid = std::move(guid);
  request.m_password = std::move(password);
  return Send<Cl2Rc_JoinToCustomGame>(rc, handler, std::move(callback));
}

}  // namespace Reseption::Operations
