/*
 * Sets up a headless game in which the battle HUD can be built and driven frame by frame. The
 * constructor installs the device, clock and share services, registers the content and the HUD
 * scene, and starts the network layer; the destructor takes the process-wide parts out again. A
 * test then calls Build(), which loads the scene and attaches a local player, advances time with
 * Seconds(), and reads the result through Find(), Shown() and Reported().
 */
#include "tests/hud/HudFixture.h"

#include <algorithm>

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "engine/Application.h"
#include "engine/SceneManager.h"
#include "engine/UiQuery.h"
#include "foundation/GameLinks.h"
#include "foundation/Joystick.h"
#include "game/Factory.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "protocol/NetCore.h"

namespace hud_test {

HudFixture::HudFixture() {
  engine::DeviceProfile profile;
  profile.screenWidth = 32;
  profile.screenHeight = 16;
  profile.persistentDataPath = (dir / "persistent").string();
  engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
  clock = std::make_shared<engine::ManualClock>(base::DateTime(2026, 3, 4, 5, 6, 5),
                                                base::TimeSpan::FromHours(2));
  engine::Clock::Install(clock);
  platform::share::Share::Install(share);
  GameLinks::Set({"https://store.example/ferrowind", "https://store.example/maker", "Share"});
  Achievements::Manager::Instance().SetTasks({std::make_shared<SignalLog>(&signals)});
  Utils::Joystick::Joystick::ClearAll();
  RegisterScene("Start");
  RegisterScene("ZareDevid");
  content::RegisterAssetCatalogues();
  content::RegisterBattleAssets();
  content::RegisterAvatarViews();
  content::RegisterBattleHudTemplates();
  // Runs on each load of the scene, so `rules` and `hud` point to the objects of the latest
  // Build().
  engine::SceneManager::Register(kHudScene, kHudSceneIndex, [this] {
    rules = engine::GameObject::Create("Rules")->AddComponent<GameRules>();
    hud = content::AddBattleHud(*rules);
  });
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  // The network library is set up before the client that is created on it.
  MMO::Network::NetCore::InitLibriry(config);
  net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
}

// These installs are global and would otherwise reach into the next test, along with any joystick
// value still held.
HudFixture::~HudFixture() {
  Utils::Joystick::Joystick::ClearAll();
  engine::Clock::Install(nullptr);
  platform::share::Share::Install(nullptr);
  engine::Application::InstallDevice(nullptr);
}

void HudFixture::Build(bool withPlayer) {
  // A scene of its own, as "Map_5" builds it; a new build replaces the last.
  engine::SceneManager::LoadScene(kHudScene);
  loop.Frame(kStep);
  loop.Frame(kStep);  // the rule view and the HUD start
  if (!withPlayer) return;
  item = base::New<MyItem>(5, MMO::Common::EItemType::Avatar, net);
  auto copy =
      LevelObjects::Factory::Instance()->InstanceObject("Player_Module", engine::Vector3(0, 0, 0));
  player = copy->GetComponent<LevelObjects::Player>();
  player->AttachTo(item);
  player->HpProgress = 1.0f;
  // Lets the HUD see the full health first, so a later drop is measured from 1.0.
  loop.Frame(kStep);
}

void HudFixture::StartBattleClient() {
  auto settings = base::New<Core::GameSettings>();
  settings->SetServerAddress(base::NullableString("127.0.0.1"));
  settings->SetApplicationName(base::NullableString("MMO"));
  Core::Game::Instance()->Init(settings);
}

void HudFixture::Seconds(float seconds) {
  // Rounds to the nearest whole frame: a quotient of 7.9999 gives 8 frames, where plain truncation
  // would give 7.
  const int frames = static_cast<int>(seconds / kStep + 0.5f);
  Frames(frames);
}

engine::Ref<engine::GameObject> HudFixture::Find(const std::string& path) const {
  return engine::ui::FindPath(std::string(content::kBattleCanvas) + "/" + path);
}

// An object that does not exist counts as not shown, so a mistyped path also gives false.
bool HudFixture::Shown(const std::string& path) const {
  auto go = Find(path);
  return go && go->activeInHierarchy();
}

int HudFixture::Reported(const std::string& name) const {
  const auto names = analytics->EventNames();
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

}  // namespace hud_test
