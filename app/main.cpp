// ferrowind: the game client, headless. Registers the content, installs the services' headless
// implementations for this machine, loads the first scene and runs the frame loop in real time
// until the application quits (or for the frames or seconds asked on the command line).

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Options.h"
#include "content/Content.h"
#include "content/RoadActions.h"
#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/InputScript.h"
#include "engine/Loop.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RemoteSettings.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "foundation/GameLinks.h"
#include "foundation/ServiceIds.h"
#include "platform/ads/Ads.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "platform/gameservices/GameServices.h"
#include "platform/http/CurlHttp.h"
#include "platform/permissions/Permissions.h"
#include "platform/share/Share.h"
#include "platform/store/HeadlessStore.h"

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int) {
  g_stopSignal = 1;
}

void InstallServices(const app::Options& options, const std::filesystem::path& dataDir) {
  engine::Clock::Install(std::make_shared<engine::SystemClock>());
  engine::Random::Install(std::make_shared<engine::SystemRandom>());

  engine::DeviceProfile profile;
  profile.dataPath = dataDir.string();
  profile.persistentDataPath = dataDir.string();
  engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));

  engine::PlayerPrefs::Install(
      std::make_shared<engine::JsonPreferenceStore>(dataDir / "prefs.json"));
  engine::Analytics::Install(
      std::make_shared<engine::JsonLinesAnalytics>(dataDir / "analytics.jsonl"));
  if (options.remoteSettingsFile)
    engine::RemoteSettings::Install(
        std::make_shared<engine::FileRemoteSettings>(*options.remoteSettingsFile));

  // The platform services of this machine: headless ads, game services, second analytics
  // client and in-app store (its unconfirmed purchases in the data folder), with the game's
  // configured achievement and ad ids.
  platform::ads::Ads::Install(std::make_shared<platform::ads::HeadlessAds>());
  platform::gameservices::GameServices::Install(
      std::make_shared<platform::gameservices::HeadlessGameServices>());
  platform::gameanalytics::GameAnalytics::Install(
      std::make_shared<platform::gameanalytics::HeadlessGameAnalytics>());
  platform::store::Store::Install(
      std::make_shared<platform::store::HeadlessStore>(dataDir / "store_purchases.json"));
  // HTTP over libcurl; the share sheet and the runtime permissions of this machine.
  platform::http::Http::Install(std::make_shared<platform::http::CurlHttpClient>());
  platform::share::Share::Install(std::make_shared<platform::share::HeadlessShare>());
  platform::permissions::Permissions::Install(
      std::make_shared<platform::permissions::HeadlessPermissions>());
  try {
    ServiceIds::Load(std::filesystem::path(FERRO_CONTENT_DATA_DIR) / "services.json").Apply();
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
  }
  try {
    GameLinks::Set(GameLinks::Load(std::filesystem::path(FERRO_CONTENT_DATA_DIR) / "links.json"));
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
  }
}

// Frames at 60 per second of real time, each advancing by the real time since the previous one.
// The input script, when one is played, steps before every frame.
void RunRealTime(const app::Options& options, engine::InputScript* script) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(16'667);
  auto last = Clock::now();
  long long frames = 0;
  while (true) {
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (script) {
      script->Step();
      if (script->failed()) break;
    }
    engine::Loop::Frame(dt);
    ++frames;
    if (engine::Application::IsQuitRequested() || g_stopSignal) break;
    if (options.frames && frames >= *options.frames) break;
    if (options.seconds && engine::Time::realtimeSinceStartup() >= *options.seconds) break;
    std::this_thread::sleep_until(now + period);
  }
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "ferrowind: %s\n\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::Usage().c_str(), stdout);
    return 0;
  }
  std::string dataDir = options.dataDir.empty() ? app::DefaultDataDir() : options.dataDir;
  if (dataDir.empty()) {
    std::fprintf(stderr, "ferrowind: no data folder: set HOME or give --data-dir\n");
    return 2;
  }
  std::unique_ptr<engine::InputScript> script;
  if (options.inputScript) {
    script = std::make_unique<engine::InputScript>();
    content::RegisterRoadActions(*script);
    if (!script->LoadFile(*options.inputScript, error)) {
      std::fprintf(stderr, "ferrowind: input script %s: %s\n", options.inputScript->c_str(),
                   error.c_str());
      return 2;
    }
  }
  engine::Debug::SetSinkLevel(options.logLevel);
  engine::Debug::SetMainThread();
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  InstallServices(options, dataDir);
  content::Register();
  engine::SceneManager::LoadScene(0);
  if (!options.frames || *options.frames > 0) RunRealTime(options, script.get());

  engine::Loop::Shutdown();
  // Requests still running are dropped, not waited for.
  platform::http::Http::Install(nullptr);
  engine::PlayerPrefs::Save();
  if (script && script->failed()) {
    std::fprintf(stderr, "ferrowind: the script failed at step: %s\n",
                 content::CurrentRoadStep().c_str());
    return 1;
  }
  return 0;
}
