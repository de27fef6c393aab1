// The application entry in a manual loop: the start-up's effects in order, a second instance,
// the order of its start among the scene's components, the first timer tick, the failure road
// with its restart, the long-pause rule, the quit, the sounds and the delayed destroy; the
// transport's log sink and the first scene's loader.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/ClientEnv.h"
#include "client/Rc.h"
#include "engine/Application.h"
#include "engine/Loop.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "foundation/Achievements.h"
#include "foundation/AdsManager.h"
#include "foundation/NetworkLogger.h"
#include "game/AppEntry.h"
#include "game/Game.h"
#include "game/NetLoger.h"
#include "game/ObbCheckAndDownload.h"
#include "game/RcClient.h"
#include "platform/net/NetDebug.h"
#include "platform/net/NetTypes.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "tests/support/EntryTestSupport.h"

namespace game_test {
namespace {

using engine::LogType;
using engine::SceneManager;

// What the start-up does, in one order: log lines, analytics events and preference saves.
class AppEntryTest : public support::EntryFixture {
 protected:
  // The three sources write into one vector, so the tests can compare the order of steps across
  // them and not only within each. The callbacks capture this fixture, and a log line gets its
  // type's name as a prefix, which later lets Without and the failure test pick lines out by it.
  AppEntryTest() {
    m_traceListener = engine::Debug::AddListener(
        [this](const std::string& message, const std::string&, LogType type) {
          trace.push_back(base::EnumName(type) + ":" + message);
        });
    analytics->beforeEvent = [this](const std::string& name) { trace.push_back("event:" + name); };
    prefs->onSave = [this] { trace.push_back("save"); };
  }
  // The listener captures this, so it has to go before trace does; otherwise a line logged during
  // teardown would be pushed into a destroyed vector.
  ~AppEntryTest() override { engine::Debug::RemoveListener(m_traceListener); }

  // Loads the first scene and runs the frame that builds it and the one that starts it.
  void StartUp(float dt = 0.05f) {
    // LoadScene only leaves the load pending. The first frame builds scene 0 and the second runs
    // the Start methods, so start-up happens at 2 x dt: 0.1 s by default, 0.5 s with a dt of 0.25.
    // The times in the tests below count from there.
    SceneManager::LoadScene(0);
    loop.Frame(dt);
    loop.Frame(dt);
  }

  std::vector<std::string> trace;

 private:
  engine::Debug::ListenerToken m_traceListener;
};

// Takes the lines by value, so the caller's trace stays as it was. rfind with position 0 can match
// only at the start, which makes it a prefix test.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& prefix) {
  std::erase_if(lines, [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  return lines;
}

TEST_F(AppEntryTest, StartUpRunsItsStepsInOrder) {
  engine::DeviceProfile profile;
  profile.identifier = "org.example.arena";
  profile.version = "2.3.4";
  // Has to be installed before StartUp, because the first line the start-up logs is built from
  // this identifier and version.
  engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
  RegisterFirstScene();
  StartUp();

  // The whole trace is compared, so an extra, missing or moved step fails the test. In particular
  // the first-start event comes before the save, and the success event comes last, after its log
  // line.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "Log:org.example.arena V:2.3.4",  // the engine's values, not m_version
                       "event:app_entry_begin",
                       "Log:AdsManager - init",
                       "Log:AdsManager - inited:AdMob",
                       "event:first_start_1",
                       "save",
                       "Log:AppEntry init success...",
                       "event:app_entry_success",
                   }));
  // The save in the trace is the one that stores this mark; the next test starts with it already
  // set.
  EXPECT_EQ(prefs->GetInt("first_start", 0), 1);

  ASSERT_TRUE(entry);
  EXPECT_EQ(AppEntry::Instance(), entry);
  EXPECT_EQ(entry->Version(), "1.0.0");
  EXPECT_TRUE(entry->IsInvoking("RcNetUpdate"));
  EXPECT_TRUE(entry->IsInvoking("NetUpdate"));
  EXPECT_TRUE(Core::Game::Exists());
  EXPECT_EQ(Achievements::Manager::Instance().Tasks().size(), 3u);
  EXPECT_EQ(AdsManager::Instance().Networks().size(), 1u);
  EXPECT_TRUE(ClientEnv::Instance().m_beginProfile);
  EXPECT_TRUE(ClientEnv::Instance().m_endProfile);

  // The network layer: the client flag, the engine-log adapter, the operating system's IPv6
  // support and the key of the network settings; the transport logs through NetLoger.
  const auto config = MMO::Network::NetCore::Config();
  // An assertion rather than an expectation, since the lines below dereference the pointer.
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->m_isClient);
  EXPECT_TRUE(base::As<NetworkLogger>(config->m_logger));
  EXPECT_EQ(config->m_supportIpV6, platform::net::OSSupportsIPv6());
  EXPECT_EQ(config->m_connectionKey,
            MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath()));
  // The cast yields null for a sink of another type, so this checks which logger is installed and
  // not only that there is one.
  EXPECT_TRUE(std::dynamic_pointer_cast<NetLoger>(platform::net::NetDebug::Logger()));

  // The in-memory log has every line since its listener came, stamped with the running time.
  EXPECT_EQ(AppEntry::Log().rfind("\n0.1: Log: org.example.arena V:2.3.4", 0), 0u)
      << AppEntry::Log();
  // Searched anywhere in the text, since other lines stand before it. The same 0.1 stamp shows
  // that the whole start-up ran within one frame.
  EXPECT_NE(AppEntry::Log().find("\n0.1: Log: AppEntry init success..."), std::string::npos);

  // It survives scene loads.
  RegisterScene("Next");
  SceneManager::LoadScene("Next");
  loop.Frame(0.05f);
  EXPECT_EQ(Builds("Next"), 1);
  EXPECT_TRUE(entry);
  EXPECT_TRUE(entry->IsInvoking("RcNetUpdate"));
}

TEST_F(AppEntryTest, AFirstStartAlreadyStoredSendsNoEventAndSavesNothing) {
  // Stored before StartUp, since the start-up reads the mark to decide on both the event and the
  // save. Without a first start neither happens, which leaves just the two events that frame the
  // start-up.
  prefs->SetInt("first_start", 1);
  RegisterFirstScene();
  StartUp();
  EXPECT_EQ(analytics->EventNames(),
            (std::vector<std::string>{"app_entry_begin", "app_entry_success"}));
  EXPECT_EQ(prefs->saves, 0);
  EXPECT_EQ(AppEntry::Instance(), entry);
}

TEST_F(AppEntryTest, ASecondInstanceDestroysItselfAndTheFirstRunsOn) {
  RegisterFirstScene();
  StartUp();
  // The scene's builder points entry at the component it made last, so the first one is held here
  // before the scene is built again.
  const engine::Ref<AppEntry> first = entry;
  SceneManager::LoadScene(0);
  loop.Frame(0.05f);
  // One frame has only built the second instance, so it still exists beside the first. It removes
  // itself in the next frame, when it would start, and the Ref then turns false.
  const engine::Ref<AppEntry> second = entry;
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  loop.Frame(0.05f);
  EXPECT_EQ(firstSceneBuilds, 2);
  EXPECT_FALSE(second);
  EXPECT_TRUE(first);
  EXPECT_EQ(AppEntry::Instance(), first);
  EXPECT_TRUE(first->IsInvoking("RcNetUpdate"));
  EXPECT_EQ(log.Count(LogType::Exception), 0);
  // Each event still stands here once: the second instance leaves before any step of the start-up,
  // and so it neither reports nor sets up anything twice.
  EXPECT_EQ(analytics->EventNames(),
            (std::vector<std::string>{"app_entry_begin", "first_start_1", "app_entry_success"}));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Log:AppEntry init success..."), 1);
}

// Made before the entry in its scene; records whether the entry had started before it.
class StartProbe : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(StartProbe, engine::MonoBehaviour)
  bool started = false;
  bool entryFirst = false;

 protected:
  // A registered instance is taken as the sign that the entry has started. started is kept apart,
  // so that a probe which never ran is not mistaken for one that ran too early.
  void Start() override {
    started = true;
    entryFirst = static_cast<bool>(AppEntry::Instance());
  }
};

TEST_F(AppEntryTest, StartsBeforeTheComponentsMadeBeforeItInItsScene) {
  engine::Ref<StartProbe> probe;
  RegisterFirstScene(
      {}, [&] { probe = engine::GameObject::Create("Probe")->AddComponent<StartProbe>(); });
  // The negative order is what moves the entry ahead of the probe, which declares none; by
  // creation order alone the probe would start first.
  EXPECT_EQ(AppEntry::kScriptOrder.order, -1);
  StartUp();
  ASSERT_TRUE(probe);
  EXPECT_TRUE(probe->started);
  EXPECT_TRUE(probe->entryFirst);
}

TEST_F(AppEntryTest, TheFirstAccountTickMakesTheHolderAQuarterSecondAfterStartUp) {
  RegisterFirstScene();
  StartUp();  // started at 0.1 s
  EXPECT_EQ(Reseption::Rc::Instance(), nullptr);
  // The timer counts from the start at 0.1 s, so its first tick is due at 0.1 + 0.25 = 0.35 s.
  // Four frames reach 0.3 s, where the holder must still be missing, and the fifth reaches the
  // tick.
  loop.RunFrames(4, 0.05f);  // 0.3 s
  EXPECT_EQ(Reseption::Rc::Instance(), nullptr);
  loop.Frame(0.05f);  // 0.35 s
  ASSERT_NE(Reseption::Rc::Instance(), nullptr);
  EXPECT_EQ(Reseption::RcClient::Instance()->Rc(), Reseption::Rc::Instance());
  // The tick makes the holder but does not connect it.
  EXPECT_EQ(Reseption::RcClient::Instance()->ConnectState(),
            Reseption::ERcConnectState::DISCONNECT);
}

// ---- Failure road ----

struct FailureCase {
  const char* name;
  bool badNetworkSettings;  // step 9 throws: before the timers
  bool refusedSave;         // step 13 throws: after the timers
  // The events expected up to and including the failure, in order.
  std::vector<std::string> events;
  // Whether both timers had been set when the step threw. The failure road does not cancel them,
  // so they are expected to stay set until the restart.
  bool timersRun;
};

class AppEntryFailureTest : public AppEntryTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AppEntryFailureTest, LogsReportsAndRestartsTheFirstSceneThreeSecondsLater) {
  const FailureCase& c = GetParam();
  // Captured by reference and read each time the scene is built, so clearing it later mends the
  // next entry without registering the scene again.
  bool broken = true;
  RegisterFirstScene([&](AppEntry& e) {
    if (broken && c.badNetworkSettings) e.m_networkSettingsFile = "/nonexistent/network.json";
  });
  prefs->failSave = c.refusedSave;
  StartUp(0.25f);  // started at 0.5 s
  const engine::Ref<AppEntry> failed = entry;
  ASSERT_TRUE(failed);

  EXPECT_EQ(analytics->EventNames(), c.events);
  // A failed entry is not registered, although its object lives on to carry out the restart.
  EXPECT_FALSE(AppEntry::Instance());
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  // With the advertising lines taken out, the last three lines are those of the failure road: the
  // exception, the event, the restart notice. The size is asserted first because size() - 3 is
  // unsigned and would wrap on a shorter trace.
  const auto lines = Without(trace, "Log:AdsManager");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3].rfind("Exception:", 0), 0u) << lines[lines.size() - 3];
  EXPECT_EQ(lines[lines.size() - 2], "event:app_entry_failed");
  EXPECT_EQ(lines.back(), "Log:Restart scene...");
  // The restart notice still reaches the in-memory log, so the handler is removed only after that
  // line is written.
  EXPECT_NE(AppEntry::Log().find("Restart scene..."), std::string::npos);
  EXPECT_EQ(failed->IsInvoking("RcNetUpdate"), c.timersRun);
  EXPECT_EQ(failed->IsInvoking("NetUpdate"), c.timersRun);

  // The log handler is gone.
  engine::Debug::Log("after the failure");
  EXPECT_EQ(AppEntry::Log().find("after the failure"), std::string::npos);

  // Not before 3 s: up to 3.25 s nothing reloads.
  loop.RunFrames(11, 0.25f);
  EXPECT_EQ(firstSceneBuilds, 1);
  EXPECT_TRUE(failed);
  EXPECT_EQ(failed->IsInvoking("RcNetUpdate"), c.timersRun);

  // At 3.5 s the first scene loads again; the failed entry goes with the old scene and the new
  // one, with the fault mended, starts up.
  broken = false;
  // Both faults are cleared before the next frame, because that frame fires the restart and builds
  // the scene as well. The frame after it starts the new entry.
  prefs->failSave = false;
  loop.Frame(0.25f);
  EXPECT_EQ(firstSceneBuilds, 2);
  EXPECT_FALSE(failed);
  loop.Frame(0.25f);
  ASSERT_TRUE(AppEntry::Instance());
  EXPECT_EQ(AppEntry::Instance(), entry);
  EXPECT_EQ(analytics->EventNames().back(), "app_entry_success");
}

// The rejected save comes after the first-start event, so that event is still in its list; the
// missing settings file stops the start-up before it. The names become part of the test names,
// where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Steps, AppEntryFailureTest,
    ::testing::Values(
        FailureCase{
            "NetworkSettingsMissing", true, false, {"app_entry_begin", "app_entry_failed"}, false},
        FailureCase{"PreferencesNotSaved",
                    false,
                    true,
                    {"app_entry_begin", "first_start_1", "app_entry_failed"},
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppEntryTest, AFailedEntryIsKeptForItsRestartWhenItsSceneLoadsAnotherAtOnce) {
  RegisterScene("Next");
  bool broken = true;
  RegisterFirstScene(
      [&](AppEntry& e) {
        if (broken) e.m_networkSettingsFile = "/nonexistent/network.json";
      },
      [] {
        // The loader is made before the entry, yet the entry starts, and fails, ahead of it
        // through its script order.
        engine::GameObject::Create("Loader")->AddComponent<ObbCheckAndDownload>()->nextScene =
            "Next";
      });
  StartUp(0.25f);  // started at 0.5 s; the loader goes on to "Next" in the same frame
  const engine::Ref<AppEntry> failed = entry;
  // The scene that held the failed entry is already gone here. The entry has to outlive it, or the
  // pending restart would be lost with it.
  EXPECT_EQ(Builds("Next"), 1);
  EXPECT_TRUE(failed);
  broken = false;
  loop.RunFrames(12, 0.25f);  // 3.5 s
  EXPECT_EQ(firstSceneBuilds, 2);
  EXPECT_FALSE(failed);
  // The reloaded scene starts in this frame: the mended entry registers, and the new loader goes
  // on to "Next" a second time.
  loop.Frame(0.25f);
  EXPECT_TRUE(AppEntry::Instance());
  EXPECT_EQ(Builds("Next"), 2);
}

// ---- Long pause ----

struct PauseCase {
  const char* name;
  bool paused;  // a pause is recorded before the resume
  float seconds;
  // The limit itself does not count as long: exactly 35 seconds must not reload.
  bool reloads;
};

class AppEntryPauseTest : public AppEntryTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(AppEntryPauseTest, OnlyAPauseOfMoreThan35SecondsReloadsTheFirstScene) {
  const PauseCase& c = GetParam();
  RegisterFirstScene();
  StartUp();
  // Ten frames of 0.05 s in all. With a start of 0.5 the resume falls at 35.5, and the difference
  // is exactly 35, so rounding cannot push the boundary case over the limit.
  loop.RunFrames(8, 0.05f);  // real time 0.5 s, exactly representable
  ASSERT_EQ(engine::Time::realtimeSinceStartup(), 0.5f);
  // Held because a reload points entry at the newly built instance, while the registered one must
  // stay the same.
  const engine::Ref<AppEntry> registered = entry;
  if (c.paused) engine::Application::RaisePause(true);
  loop.AdvanceRealtime(c.seconds);
  engine::Application::RaisePause(false);
  if (c.paused) {
    EXPECT_EQ(entry->m_pauseStartTime, 0.5f);
  }
  EXPECT_EQ(entry->m_pauseEndTime, engine::Time::realtimeSinceStartup());
  // The resume only asks for the load; the scene is built in the frame below.
  EXPECT_EQ(SceneManager::IsLoadPending(), c.reloads);
  loop.Frame(0.05f);
  EXPECT_EQ(firstSceneBuilds, c.reloads ? 2 : 1);
  EXPECT_EQ(AppEntry::Instance(), registered);
}

INSTANTIATE_TEST_SUITE_P(Pauses, AppEntryPauseTest,
                         ::testing::Values(PauseCase{"Exactly35Seconds", true, 35.0f, false},
                                           PauseCase{"Over35Seconds", true, 35.01f, true},
                                           PauseCase{"Short", true, 2.0f, false},
                                           PauseCase{"NoRecordedPause", false, 40.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppEntryTest, AResumeMeasuresOnlyFromItsOwnPause) {
  RegisterFirstScene();
  StartUp();
  engine::Application::RaisePause(true);
  loop.AdvanceRealtime(36.0f);
  engine::Application::RaisePause(false);
  loop.Frame(0.05f);
  EXPECT_EQ(firstSceneBuilds, 2);
  // A further resume without a pause does not measure from the old pause start again.
  engine::Application::RaisePause(false);
  EXPECT_FALSE(SceneManager::IsLoadPending());
  // Check(focus) is the pause handler with the opposite sense.
  entry->Check(false);
  loop.AdvanceRealtime(35.5f);
  entry->Check(true);
  EXPECT_TRUE(SceneManager::IsLoadPending());
}

// ---- Sounds, delayed destroy ----

TEST_F(AppEntryTest, TheMusicSwitchAndTheClick) {
  EXPECT_FALSE(AppEntry::EnableSound());
  AppEntry::SetEnableSound(true);  // no entry registered: nothing happens
  RegisterFirstScene();
  StartUp();
  const auto music = entry->m_music;
  // The start-up leaves the music off until it is switched on.
  EXPECT_FALSE(AppEntry::EnableSound());
  AppEntry::SetEnableSound(true);
  EXPECT_TRUE(AppEntry::EnableSound());
  EXPECT_EQ(music->playCount(), 1);
  // playCount would rise if the music were started anew, so the unchanged 1 shows that a repeated
  // switch lets it play on.
  AppEntry::SetEnableSound(true);  // already playing: not restarted
  EXPECT_EQ(music->playCount(), 1);
  AppEntry::SetEnableSound(false);
  EXPECT_FALSE(AppEntry::EnableSound());
  EXPECT_FALSE(music->isPlaying());

  EXPECT_EQ(entry->m_click->playCount(), 0);
  entry->PlayClickSound();
  EXPECT_EQ(entry->m_click->playCount(), 1);
  EXPECT_TRUE(entry->m_click->isPlaying());
}

TEST_F(AppEntryTest, DelayedDestroyWaitsItsSeconds) {
  auto dialog = engine::GameObject::Create("Dialog");
  AppEntry::DestroyDelayed(dialog, 1.0f);
  // A null object is accepted and leaves the other delayed destroy as it was.
  AppEntry::DestroyDelayed(nullptr, 1.0f);
  // Three frames make 0.75 s, still within the delay; two more make 1.25 s, past it.
  loop.RunFrames(3, 0.25f);
  EXPECT_TRUE(dialog);
  loop.RunFrames(2, 0.25f);
  EXPECT_FALSE(dialog);
}

// ---- Transport log sink, loader ----

TEST(NetLogerTest, WritesTheLevelNameAndTextAsAnOrdinaryLine) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  NetLoger logger;
  logger.WriteNet(platform::net::NetLogLevel::Warning, "Peer 1.2.3.4:5 timed out");
  logger.WriteNet(platform::net::NetLogLevel::Error, "bind failed");
  logger.WriteNet(platform::net::NetLogLevel::Trace, "dropped");
  logger.WriteNet(platform::net::NetLogLevel::Info, "Connecting to 1.2.3.4:5");
  // Even warnings and errors of the transport arrive as LogType::Log, with the level only in the
  // text. The total of four below shows that no line came under another type as well.
  EXPECT_EQ(
      log.Messages(LogType::Log),
      (std::vector<std::string>{"NET:Warning:Peer 1.2.3.4:5 timed out", "NET:Error:bind failed",
                                "NET:Trace:dropped", "NET:Info:Connecting to 1.2.3.4:5"}));
  EXPECT_EQ(log.Entries().size(), 4u);
}

TEST(NetLogerTest, LinesOfANetworkThreadReachTheListenersOnTheMainThread) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  platform::net::NetDebug::SetLogger(std::make_shared<NetLoger>());
  std::thread worker([] { platform::net::NetDebug::Write(platform::net::NetLogLevel::Info, "x"); });
  // Joined first, so the line has been written before the main thread runs the frame that hands it
  // to the listeners.
  worker.join();
  loop.Frame();
  // The sink is shared by the whole process, so it is taken out again before other tests run.
  platform::net::NetDebug::SetLogger(nullptr);
  EXPECT_EQ(log.Messages(LogType::Log), std::vector<std::string>{"NET:Info:x"});
}

TEST_F(AppEntryTest, TheLoaderReportsAndLoadsItsNextScene) {
  RegisterScene("ConnectToServer");
  RegisterScene("Other");
  engine::Ref<ObbCheckAndDownload> byDefault;
  SceneManager::Register("Loader", 0, [&] {
    byDefault = engine::GameObject::Create("Loader")->AddComponent<ObbCheckAndDownload>();
  });
  SceneManager::LoadScene(0);
  // Enough frames to build the loader's scene, start the loader and build the scene it asks for.
  // nextScene is left alone here, so the default name decides.
  loop.RunFrames(3);
  EXPECT_EQ(Builds("ConnectToServer"), 1);
  EXPECT_EQ(analytics->EventNames(), std::vector<std::string>{"load_scene_connect"});

  // Registering index 0 again replaces the builder, so the next load makes a loader with a name of
  // its own.
  SceneManager::Register("Loader", 0, [] {
    engine::GameObject::Create("Loader")->AddComponent<ObbCheckAndDownload>()->nextScene = "Other";
  });
  SceneManager::LoadScene(0);
  loop.RunFrames(3);
  EXPECT_EQ(Builds("Other"), 1);
  EXPECT_EQ(Builds("ConnectToServer"), 1);
  // The event's name does not depend on the scene that is loaded, so it appears twice although the
  // second load went to "Other".
  EXPECT_EQ(analytics->EventNames(),
            (std::vector<std::string>{"load_scene_connect", "load_scene_connect"}));
}

}  // namespace
}  // namespace game_test
