/*
 * Builds and tears down the surroundings in which the application entry is tested. Process-wide
 * state is reset before and after each fixture, so no test sees what another left behind.
 * EntryFixture installs its own preferences and analytics after the reset, and its scene factories
 * count how often they are built. AccountStandinFixture adds a network configuration and a server
 * sharing its connection key; StartStandin has to be called before the client settings point at
 * that server.
 */
#include "tests/support/EntryTestSupport.h"

#include "base/Failure.h"
#include "client/ClientEnv.h"
#include "client/Rc.h"
#include "content/LoaderScene.h"
#include "engine/Analytics.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "foundation/Achievements.h"
#include "foundation/AdsManager.h"
#include "foundation/AnalyticsManager.h"
#include "game/RcClient.h"
#include "platform/net/NetDebug.h"
#include "protocol/NetKey.h"

namespace support {

void CountingPrefs::Save() {
  // Counted before anything can fail, so a refused save still shows in `saves`. A throw here or
  // from `onSave` leaves the underlying store unsaved.
  ++saves;
  if (onSave) onSave();
  if (failSave) throw base::InvalidOperation("The preference store refuses to save");
  JsonPreferenceStore::Save();
}

void DropProcessWide() {
  Reseption::RcClient::SetInstance(nullptr);
  Reseption::Rc::SetInstance(nullptr);
  AnalyticsManager::DropInstance();
  AdsManager::DropInstance();
  Achievements::Manager::DropInstance();
  AppEntry::ClearLog();
  platform::net::NetDebug::SetLogger(nullptr);
  MMO::Network::NetCore::InitLibriry(nullptr);
  ClientEnv::RegisterProfileCallbacks({}, {});
  // Address and port are put back explicitly because StartStandin overwrites them.
  Reseption::RcClient::Settings()->SetServerAddress("23:5040");
  Reseption::RcClient::Settings()->SetServerPort(NetSettings::kDefaultServerPort);
}

EntryFixture::EntryFixture() {
  DropProcessWide();
  engine::PlayerPrefs::Install(prefs);
  engine::Analytics::Install(analytics);
  engine::Resources::Register("Sounds/Music",
                              [] { return engine::AudioClip::Create("Music", 60.0f); });
  engine::Resources::Register("Sounds/Click",
                              [] { return engine::AudioClip::Create("Click", 0.1f); });
}

EntryFixture::~EntryFixture() {
  // The destructor body runs before the members are destroyed, so the managers go while the loop,
  // the log and the preferences still exist.
  DropProcessWide();
}

void EntryFixture::RegisterFirstScene(std::function<void(AppEntry&)> configure,
                                      std::function<void()> others) {
  // The callbacks are captured by value because the scene may be built after this call returns,
  // and more than once. `this` is captured too, so the scene must not be built after the fixture
  // is gone.
  engine::SceneManager::Register("First", 0, [this, configure, others] {
    ++firstSceneBuilds;
    if (others) others();
    auto object = engine::GameObject::Create("AppEntry");
    entry = object->AddComponent<AppEntry>();
    entry->m_music = content::MakeSource(*object, "Music", "Sounds/Music", true);
    entry->m_click = content::MakeSource(*object, "Click", "Sounds/Click", false);
    // Runs after the sources are set, so a test can replace or clear them.
    if (configure) configure(*entry);
  });
}

void EntryFixture::RegisterScene(const std::string& name) {
  // The counter is shared by the scene's factory and m_scenes, so it keeps its address when the
  // vector grows.
  auto builds = std::make_shared<int>(0);
  m_scenes.emplace_back(name, builds);
  // The size is taken after the insertion, so the first scene gets index 1, leaving 0 to "First".
  engine::SceneManager::Register(name, static_cast<int>(m_scenes.size()), [builds] { ++*builds; });
}

int EntryFixture::Builds(const std::string& name) const {
  for (const auto& [scene, builds] : m_scenes)
    if (scene == name) return *builds;
  // Tells an unregistered name from a registered scene that was never built, which gives 0.
  return -1;
}

bool EntryFixture::RunUntil(const std::function<bool()>& done, int maxFrames) {
  return loop.RunUntil(done, maxFrames, 0.05f);
}

AccountStandinFixture::AccountStandinFixture()
    : key(MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath())) {
  // This has to follow the base constructor, whose reset clears the network configuration.
  auto config = base::New<MMO::Network::NetConfig>();
  config->m_isClient = true;
  config->m_logger = netLog;
  config->m_connectionKey = key;
  MMO::Network::NetCore::InitLibriry(config);
  standin::AccountSettings settings;
  settings.connectionKey = key;
  settings.logger = standinLog;
  standin = std::make_unique<standin::AccountStandin>(settings);
}

AccountStandinFixture::~AccountStandinFixture() {
  // The client's peer goes before the stand-in, so that neither waits on the other.
  Reseption::RcClient::SetInstance(nullptr);
  Reseption::Rc::SetInstance(nullptr);
  standin.reset();
}

void AccountStandinFixture::StartStandin() {
  // A failed ASSERT leaves only this function; the calling test goes on unless it checks for a
  // fatal failure.
  ASSERT_TRUE(standin->Start());
  Reseption::RcClient::Settings()->SetServerAddress("127.0.0.1");
  Reseption::RcClient::Settings()->SetServerPort(standin->Port());
}

}  // namespace support
