/*
 * Drives one search for a battle as a chain of callbacks. The start subscribes to the join notice
 * and the connection result, then asks for the server list; the answer starts the ping routine,
 * whose success reports the times, and the answer to that report sends the match request. The join
 * notice later stores the level name and starts the battle connection, and its result either
 * announces the battle or returns to the start screen. With the custom-game flag set, the list,
 * ping and request steps are skipped and the two subscriptions alone do the work.
 */
#include "screens/Lobby.h"

#include <vector>

#include "base/Enum.h"
#include "client/Rc.h"
#include "client/ops/MatchOperations.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/RemoteSettings.h"
#include "engine/SceneManager.h"
#include "foundation/AnalyticsManager.h"
#include "foundation/WWWPing.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/RcClient.h"

// Static, so the mode outlasts a single lobby object and the static cancel request can read it.
MMO::Common::EGameRules Lobby::s_selectedRules = MMO::Common::EGameRules::TEAM_DEATHMATCH;

namespace {

base::Ptr<Reseption::Rc> Account() {
  return Reseption::RcClient::Instance()->m_rc;
}

}  // namespace

int32_t Lobby::SelectedVehicle() {
  return Account()->SelectedVechicleId;
}

void Lobby::SendCancelRequest() {
  // The same operation as the search request, with the same vehicle and rules; the flag is true
  // here and false when the search is sent.
  Reseption::Operations::GameRequest::SendRequest(*Account(), SelectedVehicle(), SelectedRules(),
                                                  true, nullptr);
}

void Lobby::RestartLobby(const std::string& type, const std::string& err) {
  AnalyticsManager::Instance().OnLobbyRestart(type, err);
  engine::SceneManager::LoadScene("Lobby");
}

void Lobby::Start() {
  engine::Ref<Lobby> self(this);
  // Both subscriptions are in place before any request is sent, so an early notice finds its
  // listener. The tokens are kept for the removal in OnDestroy.
  m_joinToken = Account()->OnRequestJoinGame.Add(
      Life(), [self](const base::NullableString& host, const base::NullableString& level,
                     MMO::Common::EGameRules rules) {
        if (self) self->OnRequestJoinGame(host, level, rules);
      });
  m_connectToken = Core::Game::Instance()->OnConnectingResult.Add(Life(), [self](bool connected) {
    if (self) self->Game_OnConnectingResult(connected);
  });
  m_subscribed = true;
  if (!m_fromCustomGame)
    Reseption::Operations::Cl2Rc_GetGameServersList::SendRequest(
        *Account(),
        [self](const base::Ptr<MMO::Common::IOperationHandler>& handler, MMO::Common::EOpRet ret) {
          if (self) self->Responce_GetGameServersList(handler, ret);
        });
  AnalyticsManager::Instance().OnCustomEvent("LobbyStart");
}

void Lobby::OnDestroy() {
  // A lobby destroyed before its start holds no tokens and has nothing to remove.
  if (!m_subscribed) return;
  m_subscribed = false;
  if (auto rc = Account()) rc->OnRequestJoinGame.Remove(m_joinToken);
  if (Core::Game::Exists()) Core::Game::Instance()->OnConnectingResult.Remove(m_connectToken);
}

void Lobby::Responce_GetGameServersList(const base::Ptr<MMO::Common::IOperationHandler>&,
                                        MMO::Common::EOpRet ret) {
  if (ret != MMO::Common::EOpRet::SUCCESS) {
    RestartLobby("GetGameServersList", std::string(base::EnumName(ret)));
    return;
  }
  // The flag is tested again because it can be set while the answer is on its way.
  if (!m_fromCustomGame) StartCoroutine(PingServers());
}

engine::Routine Lobby::PingServers() {
  AnalyticsManager::Instance().OnCustomEvent("lobby_sv_ping");
  // Named, not temporaries of the awaited call: the routine's arguments must outlive it whole.
  engine::Ref<Lobby> self(this);
  engine::Ref<engine::MonoBehaviour> host(this);
  std::function<void()> success = [self] {
    if (self) self->OnPingSuccess();
  };
  co_await CollectServersPing(host, std::move(success));
}

engine::Routine Lobby::CollectServersPing(engine::Ref<engine::MonoBehaviour> pingObj,
                                          std::function<void()> success) {
  // The entries are shared with the account model: a refilled list leaves these alone.
  const std::vector<base::Ptr<Reseption::GameServerInfo>> servers = Account()->GameServers();
  // A lone server needs no comparison, so it gets 0 without a request. An empty list takes the
  // other branch, where each pass finds nothing to wait for and ends at once.
  if (servers.size() == 1) {
    servers[0]->ping = 0;
  } else {
    const int passes = engine::RemoteSettings::GetInt("PingIterations", 2);
    for (int pass = 0; pass < passes; ++pass) {
      // The pings of a pass run side by side, one routine each, so a pass waits for the slowest
      // server and not for the sum of them all.
      std::vector<std::shared_ptr<WWWPing>> pings;
      for (const auto& server : servers) {
        auto ping = std::make_shared<WWWPing>();
        ping->UserData = server;
        pings.push_back(ping);
        if (pingObj)
          pingObj->StartCoroutine(ping->StartPing(server->connectionString.ValueOrEmpty(), 2.0f));
      }
      // The loop looks at every ping again each frame; this marks the results already taken over,
      // so each counts once per pass.
      std::vector<bool> applied(pings.size(), false);
      for (;;) {
        bool allDone = true;
        for (size_t i = 0; i < pings.size(); ++i) {
          if (!pings[i]->IsDone()) {
            allDone = false;
            continue;
          }
          if (applied[i]) continue;
          applied[i] = true;
          auto& entry = *servers[i];
          // Keeps the lowest time, with a negative entry counting as not yet measured. Starting
          // from -1, passes of 80 and 65 leave 65; a further 90 would change nothing.
          if (pings[i]->Ping() < entry.ping || entry.ping < 0) entry.ping = pings[i]->Ping();
        }
        if (allDone) break;
        co_await engine::NextFrame();
      }
    }
  }
  for (const auto& server : servers)
    engine::Debug::Log("SV:" + server->name.ValueOrEmpty() + " : " + std::to_string(server->ping));
  // An exception from the success action ends here and becomes a lobby restart with its text, so
  // it does not leave the routine.
  try {
    if (success) success();
  } catch (const std::exception& e) {
    RestartLobby("PingSuccess", e.what());
  }
}

void Lobby::OnPingSuccess() {
  AnalyticsManager::Instance().OnCustomEvent("lobby_sv_ping_success");
  if (m_fromCustomGame) return;
  auto serversInfo = MMO::Common::NewMap<std::string, int32_t>();
  // Reads the account's present list, not the routine's copy, so a list refilled during the pings
  // is reported with the values its own entries hold.
  for (const auto& server : Account()->GameServers())
    serversInfo->Set(server->name.ValueOrEmpty(), server->ping);
  engine::Ref<Lobby> self(this);
  Reseption::Operations::Cl2Rc_UpdateGameServersInfo::SendRequest(
      *Account(), serversInfo,
      [self](const base::Ptr<MMO::Common::IOperationHandler>& handler, MMO::Common::EOpRet ret) {
        if (self) self->Responce_UpdateGameServersInfo(handler, ret);
      });
}

// The result code is not looked at: the match request follows a failed report as well as a
// successful one.
void Lobby::Responce_UpdateGameServersInfo(const base::Ptr<MMO::Common::IOperationHandler>&,
                                           MMO::Common::EOpRet) {
  if (m_fromCustomGame) return;
  Reseption::Operations::GameRequest::SendRequest(*Account(), SelectedVehicle(), SelectedRules(),
                                                  false, nullptr);
  AnalyticsManager::Instance().OnCustomEvent("lobby_game_request");
}

void Lobby::OnRequestJoinGame(const base::NullableString& host, const base::NullableString& level,
                              MMO::Common::EGameRules rules) {
  engine::Debug::Log("OnRequestJoinGame LEVEL:" + level.ValueOrEmpty() + " RULES:" +
                     std::string(base::EnumName(rules)) + "  HOST:" + host.ValueOrEmpty());
  // Kept in the object because the connection result, which arrives later, carries no level name.
  m_strLevelName = level.ValueOrEmpty();
  // The parameters are references that may be gone when the delayed call runs two seconds later,
  // so the address is copied for the capture.
  const base::NullableString address = host;
  Invoke(
      "JoinGame",
      [address, rules] {
        auto settings = base::New<Core::GameSettings>();
        settings->SetServerAddress(address);
        settings->SetApplicationName(base::NullableString("MMO"));
        settings->SetGameRules(rules);
        Core::Game::Instance()->Init(settings);
      },
      2.0f);
}

void Lobby::Game_OnConnectingResult(bool connected) {
  engine::Debug::Log("Game_OnConnectingResult LOAD_LEVEL:" + m_strLevelName +
                     " - Connected:" + (connected ? "True" : "False"));
  if (connected) {
    AnalyticsManager::Instance().OnCustomEvent("lobby_connet_success");
    // With a listener present, loading the scene is left to it; raising the event and loading here
    // are alternatives, never both.
    if (onSuccessFound.Count() > 0) {
      onSuccessFound.Raise(m_strLevelName);
    } else {
      engine::SceneManager::LoadScene("Map_5");
      AnalyticsManager::Instance().OnStartBattle(m_strLevelName,
                                                 std::string(base::EnumName(SelectedRules())));
    }
    return;
  }
  // A failed connection ends the whole search: the start screen is loaded and the account
  // connection is dropped too.
  AnalyticsManager::Instance().OnCustomEvent("lobby_connet_fail");
  engine::SceneManager::LoadScene("Start");
  Reseption::RcClient::Instance()->Disconnect();
}
