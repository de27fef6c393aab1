#pragma once
// The controller of the scene "Start", where every road of the client comes back to: it waits
// for a network, refreshes the remote settings and applies their protocol gate, connects a fresh
// account client to the address the remote settings give, logs in with the device's access token
// and loads the hangar on success. It also shows the server's broadcast message and the version
// dialog. The access token is never logged.

#include <string>

#include "base/Event.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "game/RcClient.h"
#include "protocol/OperationData.h"
#include "protocol/OperationInterfaces.h"
#include "screens/DownloadDb.h"

namespace UI {

class StartScreen : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(StartScreen, engine::MonoBehaviour)

  // The account server used when the remote settings name none (the stand-in's address).
  static constexpr const char* kDefaultServerAddress = "127.0.0.1";
  static constexpr int kDefaultServerPort = 5141;

  engine::Ref<engine::GameObject> m_wifiErrorDlg;
  engine::Ref<engine::GameObject> m_versionErrorDlg;
  engine::Ref<engine::GameObject> m_serverWorksDlg;
  engine::Ref<engine::Text> m_serverWorksText;
  engine::Ref<DownloadDb> m_downloadDb;
  engine::Ref<engine::Text> m_progress;
  engine::Ref<engine::Text> m_version;

  // The device's access token; a new GUID is stored and saved when none is stored yet.
  static std::string AccessToken();
  // The remote key of the protocol gate: "Protocol_" and the login's protocol id.
  static std::string GateKey();

  // Connects, or logs in at once on a connection that is already up.
  void Login();
  // Reads the account server's address and port from the remote settings, then logs in.
  void CheckRouter();
  // Shows the server message when it is longer than two characters.
  void CheckMessage();
  void RcClient_OnChangeConnectState(Reseption::ERcConnectState state);
  void Login_Response(MMO::Common::IOperationHandler& handler, MMO::Common::EOpRet result);
  void LoadAngar();
  void RestartScene();
  // Reloads "Start" after 3 s.
  void OnPressRefrash();
  // Opens the update link and reloads the current scene.
  void OnPressUpdate();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine Run();
  void Show(const engine::Ref<engine::GameObject>& panel, bool on);

  float m_remoteWaitStart = 0.0f;
  base::Event<Reseption::ERcConnectState>::Token m_connectToken{};
  bool m_subscribed = false;
};

}  // namespace UI
