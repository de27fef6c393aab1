#include "tests/screens/ScreensTestSupport.h"

#include <chrono>
#include <thread>

#include "content/StartScene.h"
#include "engine/Application.h"
#include "engine/RemoteSettings.h"
#include "engine/SceneManager.h"
#include "foundation/IAP.h"
#include "game/Game.h"
#include "game/LocalStorage.h"
#include "game/RcClient.h"
#include "screens/AngarRoot.h"
#include "screens/StartScreen.h"
#include "tests/support/Loopback.h"

namespace screens_test {

ScreensFixture::ScreensFixture() {
  engine::RemoteSettings::Install(remote);
  engine::Application::InstallDevice(device);
  // The purchase instance is process-wide, so one left by an earlier test goes before this test's
  // store is installed.
  IAP::DropInstance();
  platform::store::Store::Install(store);
  RegisterScene("ZareDevid");
  content::RegisterStartScenes();
  // A fresh installation: no access token kept from an earlier test of this process.
  Core::LocalStorage::Instance().m_accessToken.clear();
}

ScreensFixture::~ScreensFixture() {
  if (Core::Game::Exists()) Core::Game::Instance()->EndGame();
  battle.reset();
  IAP::DropInstance();
  platform::store::Store::Install(nullptr);
}

void ScreensFixture::StartBattle(bool wrongKey) {
  standin::BattleSettings b;
  b.connectionKey = wrongKey ? "not the key" : key;
  b.logger = standinLog;
  b.tickets = tickets;
  b.matchSeconds = battleMatchSeconds;
  b.clockAtFirstEntry = battleClockAtEntry;
  battleAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
    b.address = address;
    battle = std::make_unique<standin::BattleStandin>(b);
    return battle->Start();
  });
}

void ScreensFixture::UseStandin(MMO::Common::ELoginType type, bool failLogins) {
  standin::AccountSettings settings;
  settings.connectionKey = key;
  settings.logger = standinLog;
  settings.loginType = type;
  settings.failLogins = failLogins;
  settings.tickets = tickets;
  if (!battleAddress.empty()) settings.battleHost = battleAddress;
  standin = std::make_unique<standin::AccountStandin>(settings);
}

void ScreensFixture::StartStandinRemote() {
  ASSERT_TRUE(standin->Start());
  const std::string version = engine::Application::version();
  remote->Set("Server_v" + version, "127.0.0.1");
  remote->Set("ServerPort_v" + version, standin->Port());
}

void ScreensFixture::EnterHangar() {
  UseStandin(MMO::Common::ELoginType::eNORMAL);
  StartStandinRemote();
  remote->Set(UI::StartScreen::GateKey(), true);
  engine::SceneManager::LoadScene("Start");
  ASSERT_TRUE(StepUntil([] {
    return UI2::Angar::AngarRoot::Instance() &&
           !UI2::Angar::AngarRoot::Instance()->m_navigationHistory.empty();
  }));
}

void ScreensFixture::Step(float dt) {
  loop.Frame(dt);
  Reseption::RcClient::Instance()->OnUpdate();
  if (Core::Game::Exists()) Core::Game::Instance()->OnUpdate();
  const std::string active = ActiveScene();
  // Only changes are recorded, so reloading the active scene adds no entry: Start, Start,
  // ZareDevid gives two.
  if (!active.empty() && (scenes.empty() || scenes.back() != active)) scenes.push_back(active);
}

bool ScreensFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
  // Real time is bounded as well as frames, because 2000 frames are 100 s of game time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Step();
    // Gives the network thread a moment between frames.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The loop tests before it steps, so the result of the last frame is checked here.
  return done();
}

void ScreensFixture::StepFor(float seconds) {
  // Adding 0.5 rounds to the nearest frame, so 0.2 s gives 4 even if the division falls just
  // below.
  const int frames = static_cast<int>(seconds / 0.05f + 0.5f);
  for (int i = 0; i < frames; ++i) Step();
}

std::string ScreensFixture::ActiveScene() const {
  return engine::SceneManager::GetActiveScene().name;
}

std::vector<std::string> ScreensFixture::EventNames() const {
  std::vector<std::string> names;
  for (const auto& e : analytics->events()) names.push_back(e.name);
  return names;
}

std::string ScreensFixture::LastParam(const std::string& name, const std::string& param) const {
  std::string value;
  for (const auto& e : analytics->events()) {
    if (e.name != name) continue;
    const auto* v = e.params.find(param);
    // A later event overwrites the value even when it lacks the parameter or holds another type,
    // giving "".
    value = v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
  }
  return value;
}

void ScreensFixture::ExpectNoSecretLogged(const std::string& token) {
  // An empty token would be found in every line.
  ASSERT_FALSE(token.empty());
  for (const auto& e : log.Entries()) {
    EXPECT_EQ(e.message.find(token), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find(key), std::string::npos) << e.message;
  }
  for (const auto& l : netLog->Lines()) EXPECT_EQ(l.text.find(token), std::string::npos);
  for (const auto& l : standinLog->Lines()) EXPECT_EQ(l.text.find(token), std::string::npos);
}

}  // namespace screens_test
