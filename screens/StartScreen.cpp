/*
 * Runs the client's start sequence as a coroutine and then as a chain of callbacks. Run waits for
 * a network and the remote settings, stops at the protocol gate or subscribes to the connection
 * state, and goes through CheckRouter to Login. A CONNECT state sends the login request, and
 * Login_Response loads the hangar, starts the database download, shows the version dialog or sets
 * a restart. Recovery from a lost connection or a refused login is a reload of the scene, which
 * begins the sequence again.
 */
#include "screens/StartScreen.h"

#include "base/Enum.h"
#include "base/Text.h"
#include "client/Login.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RemoteSettings.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "foundation/AnalyticsManager.h"
#include "foundation/GameLinks.h"
#include "game/AppEntry.h"
#include "game/GameSettings.h"
#include "game/LocalStorage.h"

namespace UI {

namespace {

using MMO::Common::ELoginType;
using MMO::Common::EOpRet;
using Reseption::ERcConnectState;

// Goes only into the analytics reports; the gate key is built from the login's own PROTOCOL_ID.
constexpr const char* kProtocol = "OV1003";

std::string ReachabilityName() {
  return std::string(base::EnumName(engine::Application::internetReachability()));
}

bool Reachable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

}  // namespace

std::string StartScreen::AccessToken() {
  Core::LocalStorage& storage = Core::LocalStorage::Instance();
  if (storage.m_accessToken.empty()) {
    engine::Debug::Log("AccessToken: a new one is made");
    // Saved before it is returned, so the token a login sends is already stored and later starts
    // send the same one.
    storage.m_accessToken = engine::Random::NewGuid();
    storage.Save();
  }
  return storage.m_accessToken;
}

std::string StartScreen::GateKey() {
  return "Protocol_" + std::string(Reseption::Operations::Login::PROTOCOL_ID);
}

void StartScreen::Start() {
  StartCoroutine(Run());
}

void StartScreen::OnDestroy() {
  // The client holder is shared and reached again by the next scene, so this screen's handler must
  // not stay on it. When Run ended at the gate or was still waiting, there is no token to remove.
  if (m_subscribed) Reseption::RcClient::Instance()->OnChangeConnectState.Remove(m_connectToken);
  m_subscribed = false;
}

void StartScreen::Show(const engine::Ref<engine::GameObject>& panel, bool on) {
  if (panel) panel->SetActive(on);
}

engine::Routine StartScreen::Run() {
  engine::Debug::Log("StartScreen: begin");
  if (m_version)
    m_version->SetText(engine::Application::version() + "/" + engine::Application::buildGUID());
  AnalyticsManager::Instance().OnCustomEvent("connect_scene_begin");
  co_await engine::WaitForSeconds(0.3f);

  // This wait has no time limit: the network is tested again each frame, and the dialog stays up
  // until it is reachable.
  while (!Reachable()) {
    Show(m_wifiErrorDlg, true);
    co_await engine::NextFrame();
  }
  Show(m_wifiErrorDlg, false);

  AnalyticsManager::Instance().OnCustomEvent("connect_scene_rmupdate");
  engine::Debug::Log("RemoteSettings: ForceUpdate");
  engine::RemoteSettings::ForceUpdate();
  m_remoteWaitStart = engine::Time::time();
  // Looks every 0.1 s for at most about 3 s. A key that is already present ends the wait at once,
  // and running out of time is no error, because the gate below has a default.
  while (!engine::RemoteSettings::HasKey(GateKey()) &&
         engine::Time::time() - m_remoteWaitStart <= 3.0f)
    co_await engine::WaitForSeconds(0.1f);

  engine::Debug::Log("Dlgs: init");
  Show(m_wifiErrorDlg, false);
  Show(m_versionErrorDlg, false);

  // Only a stored false closes the gate; a missing key counts as true, so a client that received
  // no settings still goes on. The return comes before the subscription, so no connection is
  // attempted from here.
  if (!engine::RemoteSettings::GetBool(GateKey(), true)) {
    Show(m_versionErrorDlg, true);
    AnalyticsManager::Instance().OnProtocolError("RemoteSettings", kProtocol);
    co_return;
  }

  AnalyticsManager::Instance().OnCustomEvent("connect_scene_db");
  engine::Debug::Log("Db: TryOwerrideDb");
  if (m_downloadDb) m_downloadDb->TryOwerrideDb();

  engine::Ref<StartScreen> self(this);
  // Must come before CheckRouter, which leads to Connect: a state reported before the handler is
  // added would be missed and no login would be sent.
  m_connectToken = Reseption::RcClient::Instance()->OnChangeConnectState.Add(
      Life(), [self](ERcConnectState state) {
        if (self) self->RcClient_OnChangeConnectState(state);
      });
  m_subscribed = true;

  CheckRouter();
  CheckMessage();

  engine::Debug::Log("Width:" + std::to_string(engine::Screen::width()) +
                     " | Height:" + std::to_string(engine::Screen::height()));
  Core::GameSettings::ApplySound();
  Core::GameSettings::ApplyRenderQuality();
  AppEntry::SetEnableSound(true);
}

void StartScreen::CheckRouter() {
  const std::string version = engine::Application::version();
  engine::Debug::Log("Application.version = " + version);
  AnalyticsManager::Instance().OnCustomEvent("connect_scene_router");
  const auto& settings = Reseption::RcClient::Settings();
  // For version 1.2 the keys are Server_v1.2 and ServerPort_v1.2. Each falls back to its own
  // default, so an address can be set without a port. Both must be in the settings before Login
  // initialises and connects the client.
  const std::string address =
      engine::RemoteSettings::GetString("Server_v" + version, kDefaultServerAddress);
  const int port = engine::RemoteSettings::GetInt("ServerPort_v" + version, kDefaultServerPort);
  settings->SetServerAddress(base::NullableString(address));
  settings->SetServerPort(port);
  engine::Debug::Log("CheckRouter: Address = " + address + " Version: " + version +
                     " Point:" + std::to_string(port));
  Login();
}

void StartScreen::CheckMessage() {
  // The default is one character long, so an absent message stays under the limit and shows
  // nothing. The length is counted in UTF-16 units, not bytes, so accented or Cyrillic letters do
  // not pass the limit early. The login goes on whether or not a message is shown.
  const std::string message = engine::RemoteSettings::GetString("Message", "!");
  if (base::Utf16Length(message) <= 2) return;
  Show(m_serverWorksDlg, true);
  if (m_serverWorksText) m_serverWorksText->SetText(message);
}

void StartScreen::Login() {
  engine::Debug::Log("Login: start connect");
  AnalyticsManager::Instance().OnCustomEvent("connect_scene_net");
  auto holder = Reseption::RcClient::Instance();
  if (holder->ConnectState() == ERcConnectState::CONNECT) {
    engine::Debug::Log("Login: RcClient_OnChangeConnectState");
    // A connection that is already up will report no new change, so the handler is called directly
    // to send the login.
    RcClient_OnChangeConnectState(ERcConnectState::CONNECT);
    return;
  }
  engine::Debug::Log("Login: RcClient.Instance.Init");
  holder->Init();
  if (!holder->Connect()) OnPressRefrash();
}

void StartScreen::RcClient_OnChangeConnectState(ERcConnectState state) {
  switch (state) {
    case ERcConnectState::CONNECT: {
      // Tested before AccessToken() runs below, since that call fills an empty token and the two
      // cases could no longer be told apart.
      engine::Debug::Log(Core::LocalStorage::Instance().m_accessToken.empty()
                             ? "Login: try login with a new access token"
                             : "Login: try login with the stored access token");
      // Every platform other than Android is reported as IOS.
      const MMO::Common::Platform platform =
          engine::Application::platform() == engine::RuntimePlatform::Android
              ? MMO::Common::Platform::ANDROID
              : MMO::Common::Platform::IOS;
      engine::Ref<StartScreen> self(this);
      auto rc = Reseption::RcClient::Instance()->m_rc;
      Reseption::Operations::Login::SendRequest(
          *rc, AccessToken(), "", platform,
          [self](const base::Ptr<MMO::Common::IOperationHandler>& handler, EOpRet result) {
            if (self && handler) self->Login_Response(*handler, result);
          });
      // The stored flag limits the report to the first connection. It is set when the request goes
      // out, whatever the login's answer will be.
      if (engine::PlayerPrefs::GetInt("first_connect", 0) == 0) {
        AnalyticsManager::Instance().OnFirstConnect();
        engine::PlayerPrefs::SetInt("first_connect", 1);
        engine::PlayerPrefs::Save();
      }
      break;
    }
    case ERcConnectState::DISCONNECT:
      if (!Reachable()) {
        engine::Debug::Log("Internet: NotReachable");
        Show(m_wifiErrorDlg, true);
      }
      // The restart follows in 3 s whether or not the network is reachable; only the dialog above
      // depends on that.
      engine::RemoteSettings::ForceUpdate();
      Invoke(
          "RestartScene", [this] { RestartScene(); }, 3.0f);
      break;
    case ERcConnectState::WAITING_FOR_CONNECT:
      break;
  }
}

void StartScreen::Login_Response(MMO::Common::IOperationHandler& handler, EOpRet result) {
  // Stays eNORMAL when the answer carries no login response, so the operation result alone then
  // decides: SUCCESS loads the hangar, and another result ends in the restart below.
  ELoginType type = ELoginType::eNORMAL;
  if (auto response = base::As<Reseption::Operations::Login::Response>(handler.GetResponse()))
    type = response->m_eLoginType;

  if (result == EOpRet::SUCCESS && type == ELoginType::eNORMAL) {
    engine::Debug::Log("Login SUCCESS");
    LoadAngar();
    AnalyticsManager::Instance().OnLogin(true, ReachabilityName(), "SUCCESS");
    if (engine::PlayerPrefs::GetInt("first_login", 0) == 0) {
      AnalyticsManager::Instance().OnFirstLogin();
      engine::PlayerPrefs::SetInt("first_login", 1);
      engine::PlayerPrefs::Save();
    }
    return;
  }
  if (result == EOpRet::SUCCESS && type == ELoginType::eINVALID_DB_VERSION) {
    // No restart is set here; the screen stays as it is and the activated download object takes
    // over.
    if (m_downloadDb) m_downloadDb->gameObject().SetActive(true);
    return;
  }
  const std::string resultName(base::EnumName(result));
  engine::Debug::Log("Login FAULED, code:" + resultName);
  // Tested whatever the operation result is. No restart is set, because the same client would be
  // refused again; the dialog stays for the player to act on.
  if (type == ELoginType::ePROTOCOL_ERROR) {
    Show(m_versionErrorDlg, true);
    AnalyticsManager::Instance().OnProtocolError("Response", kProtocol);
    return;
  }
  // Set here and not left to the DISCONNECT branch, so the restart does not depend on that state
  // being reported after the Disconnect below.
  Invoke(
      "RestartScene", [this] { RestartScene(); }, 2.0f);
  // A failed result whose type is still eNORMAL is reported as Unknown.
  AnalyticsManager::Instance().OnProtocolError(
      type == ELoginType::eFAULED ? "LoginFauled" : "Unknown", kProtocol);
  AnalyticsManager::Instance().OnLogin(false, ReachabilityName(), resultName);
  Reseption::RcClient::Instance()->Disconnect();
}

void StartScreen::LoadAngar() {
  if (m_progress) m_progress->SetText("Load scene...");
  engine::SceneManager::LoadScene("ZareDevid");
}

void StartScreen::RestartScene() {
  engine::SceneManager::LoadScene("Start");
}

void StartScreen::OnPressRefrash() {
  Invoke(
      "RestartScene", [this] { RestartScene(); }, 3.0f);
}

void StartScreen::OnPressUpdate() {
  engine::Application::OpenURL(
      engine::RemoteSettings::GetString("UpdateLink", GameLinks::Current().StorePage));
  // The reload runs the start sequence again, so a player who returns without updating meets the
  // gate once more.
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

}  // namespace UI
