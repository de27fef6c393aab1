#pragma once
// Match-making: asks the account server for the battle servers, measures each one's HTTP round
// trip over a few passes, reports the best times, sends the match request and, two seconds after
// the join notice, hands the named battle server to the battle context. A found-listener (the
// hangar's battle button) is told when the battle server was reached; without one the lobby
// loads the battle scene itself.

#include <functional>
#include <memory>
#include <string>

#include "base/Event.h"
#include "base/NullableString.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "protocol/OperationData.h"
#include "protocol/OperationInterfaces.h"
#include "protocol/SharedTypes.h"
#include "protocol/ops/OpCodes.h"

class Lobby : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(Lobby, engine::MonoBehaviour)

  // The level name; raised when the battle server was reached.
  base::Event<const std::string&> onSuccessFound;
  std::string m_strLevelName;

  bool FromCustomGame() const { return m_fromCustomGame; }
  void SetFromCustomGame(bool value) { m_fromCustomGame = value; }
  // The game mode of every match request; nothing assigns it.
  static MMO::Common::EGameRules SelectedRules() { return s_selectedRules; }
  static void SetSelectedRules(MMO::Common::EGameRules rules) { s_selectedRules = rules; }
  static int32_t SelectedVehicle();

  void CancelRequest() { SendCancelRequest(); }
  static void SendCancelRequest();
  static void RestartLobby(const std::string& type, const std::string& err);

  void OnRequestJoinGame(const base::NullableString& host, const base::NullableString& level,
                         MMO::Common::EGameRules rules);
  void Game_OnConnectingResult(bool connected);
  void Responce_GetGameServersList(const base::Ptr<MMO::Common::IOperationHandler>& handler,
                                   MMO::Common::EOpRet ret);
  void Responce_UpdateGameServersInfo(const base::Ptr<MMO::Common::IOperationHandler>& handler,
                                      MMO::Common::EOpRet ret);

  // Measures every server of the account's list over the remote "PingIterations" passes (one
  // server: ping 0, no request), logs each result and then runs `success` in a guard.
  static engine::Routine CollectServersPing(engine::Ref<engine::MonoBehaviour> pingObj,
                                            std::function<void()> success);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine PingServers();
  void OnPingSuccess();

  bool m_fromCustomGame = false;
  uint64_t m_joinToken = 0;
  uint64_t m_connectToken = 0;
  bool m_subscribed = false;
  static MMO::Common::EGameRules s_selectedRules;
};
