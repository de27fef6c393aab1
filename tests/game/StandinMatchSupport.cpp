/*
 * Runs a real client battle context against a battle server inside the same process, over
 * loopback. The constructor prepares the network layer, StartStandin brings up the server and
 * issues the ticket, and ConnectAndEnter uses that address and ticket to connect, build the scene
 * and report the world as loaded, so they must be called in that order. Afterwards Pump moves the
 * connection along while a test waits. The connection key is shared by both sides, and each side
 * logs into its own capture, which Answered and the secrets check read.
 */
#include "tests/game/StandinMatchSupport.h"

#include "client/Rc.h"
#include "content/AvatarViews.h"
#include "engine/Find.h"
#include "engine/SceneManager.h"
#include "foundation/Joystick.h"
#include "foundation/UpdateQueue.h"
#include "game/GameSettings.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetKey.h"
#include "tests/game/ArenaSupport.h"
#include "tests/support/Loopback.h"

namespace game_test {

StandinMatchTest::StandinMatchTest()
    : key(MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath())),
      netLog(std::make_shared<MMO::Network::testing::CapturingLogger>()),
      standinLog(std::make_shared<MMO::Network::testing::CapturingLogger>()) {
  content::RegisterAvatarViews();
  Utils::Joystick::Joystick::ClearAll();
  config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
}

// The client quits while the server is still running, then the server stops and the global
// connection objects are cleared. The battle is null when a test never started it.
StandinMatchTest::~StandinMatchTest() {
  Core::Game::Instance()->OnQuit();
  if (battle) battle->Stop();
  Reseption::Rc::SetInstance(nullptr);
  MMO::Network::NetCore::InitLibriry(nullptr);
  Utils::Joystick::Joystick::ClearAll();
}

bool StandinMatchTest::Pump(const std::function<bool()>& done) {
  // Each try updates the client before asking `done`, so the condition sees fresh state. No engine
  // frame runs here; a test that needs one has to drive the loop itself.
  return platform::net::testing::WaitUntil([&] {
    Core::Game::Instance()->OnUpdate();
    ServiceMore();
    return done();
  });
}

size_t StandinMatchTest::Answered(MMO::Common::EType code) const {
  // Counts captured log lines, so the result depends on the server writing the operation's name
  // followed by " id:".
  return standinLog->LinesWith(std::string(base::EnumName(code)) + " id:").size();
}

void StandinMatchTest::StartStandin(const std::function<void(standin::BattleSettings&)>& tune,
                                    const std::vector<std::pair<uint8_t, int32_t>>* weapons) {
  standin::BattleSettings b;
  b.connectionKey = key;
  b.logger = standinLog;
  b.dummies = 1;
  b.rulesObjectId = World::testing::FixtureMap::kRulesIds[0];
  b.data = standin::MakeStandinData();
  // Runs after the defaults, so it can replace any of them, the data included. The address is the
  // exception, as it is set for each attempt below.
  if (tune) tune(b);
  // Each attempt builds a new server for the offered address and replaces the one that failed to
  // start. `address` receives the one that worked.
  address = support::BindFirstFreeLoopback([&](const std::string& at) {
    b.address = at;
    battle = std::make_unique<standin::BattleStandin>(b);
    return battle->Start();
  });
  // Chosen from the settings' data after tuning, so the kit matches what the server really uses.
  kit = standin::ChooseStarterKit(*b.data);
  standin::Loadout loadout;
  loadout.userName = "Me";
  loadout.vehicleId = kit.vehicleId;
  loadout.weapons = weapons ? *weapons : kit.weapons;
  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  rc->AccountId = 9000;
  // The ticket book belongs to the running battle, so this has to follow a successful start. The
  // account must equal the one set on the client's Rc.
  token = battle->TicketBook()->Issue(9000, loadout);
  rc->Token = base::NullableString(token);
}

void StandinMatchTest::ConnectAndEnter() {
  auto settings = base::New<Core::GameSettings>();
  settings->SetServerAddress(base::NullableString(address));
  // A failed ASSERT leaves only this function, not the calling test, so a caller that must not go
  // on has to check for a fatal failure.
  ASSERT_TRUE(Core::Game::Instance()->Init(settings));
  ASSERT_TRUE(Pump([] { return Core::Game::Instance()->State() == GameState::Connected; }));

  // The map has to be known before its scene is loaded by name.
  map.Register();
  engine::SceneManager::LoadScene("Map_5");
  loop.Frame(kStep);
  loop.Frame(kStep);
  ground = Box("Ground", engine::Vector3(130, 33.1f, 245), engine::Vector3(600, 1, 600));
  engine::GameObject::Create("UpdateQueue")->AddComponent<UpdateQueue>();
  auto cameraObject = engine::GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  camera = cameraObject->AddComponent<engine::Camera>();
  rules = engine::GameObject::Create("Rules")->AddComponent<KeepingRules>();
  rules->calls = &ruleCalls;
  loop.Frame(kStep);
  // Comes last, so the ground, camera, update queue and rule view already exist when the server's
  // world starts to arrive.
  Core::Game::Instance()->OnLoadingWorldComplite();
}

engine::Ref<LevelObjects::ForeignPlayer> StandinMatchTest::DummyView() const {
  for (const auto& view : engine::FindObjectsOfType<LevelObjects::ForeignPlayer>())
    if (view->Item() && view->Item()->Name().ValueOrEmpty().rfind("Dummy ", 0) == 0) return view;
  return {};
}

// Call it after StartStandin: until then the token is empty, and an empty string is found in any
// line.
void StandinMatchTest::ExpectSecretsInNoLogLine() {
  std::vector<std::string> lines;
  for (const auto& l : netLog->Lines()) lines.push_back(l.text);
  for (const auto& l : standinLog->Lines()) lines.push_back(l.text);
  for (const auto& e : log.Entries()) lines.push_back(e.message);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

}  // namespace game_test
