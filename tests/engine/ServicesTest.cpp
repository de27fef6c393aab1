/*
 * Checks the engine's replaceable services: clock, random source, remote settings, analytics and
 * device, plus quality, audio and application state. Most tests build an implementation or a
 * scripted fake, install it behind the static facade and read results back through that facade.
 * Time moves only when the test runs frames or advances real time, so scripted changes fall at
 * exact moments. Tests that install nothing rely on the defaults, such as a fixed clock and
 * in-memory analytics.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/RemoteSettings.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "tests/engine/Recorder.h"
#include "tests/support/TempDir.h"

namespace enginetest {
namespace {

using base::DateTime;
using base::TimeSpan;
using engine::Application;
using engine::RemoteSettings;
using Strings = std::vector<std::string>;
namespace et = engine::testing;

// ---- Clock
// ---------------------------------------------------------------------------------------

struct OffsetCase {
  // The sign lives in hours alone and minutes is a magnitude, so {-3, 30} means minus three and a
  // half hours.
  int hours, minutes;
  const char* local;
};

class ClockOffsets : public EngineTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(ClockOffsets, LocalTimeAndOffsetComeFromOneReading) {
  const OffsetCase& c = GetParam();
  // Minutes must take the sign of the hours: TimeSpan(-3, -30, 0) is -210 minutes, while (-3, 30,
  // 0) would be -150. Zero hours counts as positive, so this table cannot express an offset such
  // as minus 0:30.
  int sign = c.hours < 0 ? -1 : 1;
  TimeSpan offset(c.hours, sign * c.minutes, 0);
  // Ten minutes before midnight UTC, so the positive offsets push the local date to the 15th while
  // -3:30 stays on the 14th at 20:20.
  engine::Clock::Install(
      std::make_shared<et::ScriptedClock>(DateTime(2021, 3, 14, 23, 50, 0), offset));
  engine::ClockReading r = engine::Clock::Now();
  EXPECT_EQ(r.utcOffset, offset);
  EXPECT_EQ(r.utcNow.Kind(), base::DateTimeKind::Utc);
  EXPECT_EQ(r.LocalNow().Format("yyyy-MM-dd HH:mm"), c.local);
  EXPECT_EQ(static_cast<int>(engine::Clock::UtcOffset().TotalMinutes()),
            sign * (std::abs(c.hours) * 60 + c.minutes));
}

INSTANTIATE_TEST_SUITE_P(Zones, ClockOffsets,
                         ::testing::Values(OffsetCase{3, 0, "2021-03-15 02:50"},
                                           OffsetCase{-3, 30, "2021-03-14 20:20"},
                                           OffsetCase{5, 45, "2021-03-15 05:35"},
                                           OffsetCase{0, 0, "2021-03-14 23:50"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the sign
                           // is spelled out, as in minus3h30.
                           return (info.param.hours < 0 ? "minus" : "plus") +
                                  std::to_string(std::abs(info.param.hours)) + "h" +
                                  std::to_string(info.param.minutes);
                         });

TEST_F(EngineTest, ScriptedClockFollowsTheLoopAndChangesOffset) {
  auto clock =
      std::make_shared<et::ScriptedClock>(DateTime(2020, 1, 1, 0, 0, 0), TimeSpan(1, 0, 0));
  // The moment of change is given in UTC, 30 seconds after the start.
  clock->ChangeOffsetAt(DateTime(2020, 1, 1, 0, 0, 30), TimeSpan(2, 0, 0));
  engine::Clock::Install(clock);
  loop.RunFrames(10, 2.0f);  // 20 s of real time
  EXPECT_EQ(engine::Clock::UtcNow(), DateTime(2020, 1, 1, 0, 0, 20));
  EXPECT_EQ(engine::Clock::UtcOffset(), TimeSpan(1, 0, 0));
  // Real time moves on without a frame: 20 + 15 = 35 seconds, past the change at 30, so local time
  // is 00:00:35 plus two hours.
  loop.AdvanceRealtime(15.0f);
  EXPECT_EQ(engine::Clock::UtcOffset(), TimeSpan(2, 0, 0));
  EXPECT_EQ(engine::Clock::LocalNow(), DateTime(2020, 1, 1, 2, 0, 35));
}

TEST_F(EngineTest, DefaultAndSystemClocks) {
  EXPECT_EQ(engine::Clock::UtcNow(), DateTime(2020, 1, 1));  // fixed unless the app installs one
  loop.RunFrames(3, 1.0f);
  EXPECT_EQ(engine::Clock::UtcNow(), DateTime(2020, 1, 1));
  engine::SystemClock system;
  engine::ClockReading r = system.Read();
  // Reads the machine's real clock, so this holds only where that clock is set later than 2020.
  EXPECT_GT(r.utcNow.Year(), 2020);
  // Civil time zones reach at most 14 hours from UTC.
  EXPECT_LE(std::abs(r.utcOffset.TotalHours()), 14.0);
}

// ---- Random
// --------------------------------------------------------------------------------------

TEST(Random, SeededDrawsRepeatAndKeepTheirRanges) {
  // Two generators share a seed and must agree draw for draw; the third has another seed and must
  // diverge.
  engine::SeededRandom a(42), b(42), other(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(-3, 4);
    EXPECT_EQ(x, b.Range(-3, 4));
    EXPECT_GE(x, -3);
    // The integer range leaves out its upper bound, while the float range below may return it.
    EXPECT_LT(x, 4);
    float f = a.Range(2.0f, 5.0f);
    // The result is dropped on purpose: b has to make every draw that a makes, or the two
    // sequences fall out of step and later comparisons fail.
    b.Range(2.0f, 5.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 5.0f);
    float v = a.Value();
    b.Value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    int drawn = a.Range(0, 1000);
    EXPECT_EQ(drawn, b.Range(0, 1000));
    // Single draws may coincide by chance, so one difference in 1000 rounds is enough.
    if (other.Range(0, 1000) != drawn) differs = true;
  }
  EXPECT_TRUE(differs);
  // An empty range gives its lower bound, and so does a reversed one, instead of failing.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 1), 5);
  // The width of this range is 2^32 - 1, which overflows a 32-bit int if computed as max minus
  // min.
  EXPECT_EQ(a.Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
}

// 8-4-4-4-12 lower-case hexadecimal digits, version 4, RFC 4122 variant.
bool IsGuidText(const std::string& g) {
  if (g.size() != 36) return false;
  for (size_t i = 0; i < g.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Fails both ways: a dash in the wrong place and a missing dash at 8, 13, 18 or 23.
    if (dash != (g[i] == '-')) return false;
    if (!dash && !((g[i] >= '0' && g[i] <= '9') || (g[i] >= 'a' && g[i] <= 'f'))) return false;
  }
  // Index 14 opens the third group and holds the version digit. Index 19 opens the fourth, where
  // the variant's top bits 10 leave only 8, 9, a or b.
  return g[14] == '4' && std::string("89ab").find(g[19]) != std::string::npos;
}

TEST(Random, GuidsHaveTheStandardFormAndDiffer) {
  engine::SeededRandom seeded(7);
  engine::SystemRandom system;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    for (const std::string& g : {seeded.NewGuid(), system.NewGuid()}) {
      EXPECT_TRUE(IsGuidText(g)) << g;
      seen.insert(g);
    }
  }
  // 50 rounds with one GUID from each source; any repeat, even across the two sources, would make
  // the set smaller.
  EXPECT_EQ(seen.size(), 100u);
  uint8_t zeros[16] = {};
  // The formatter stamps version and variant itself, so even zero bytes come out with the 4 and
  // the 8 in their places.
  EXPECT_EQ(engine::FormatGuid(zeros), "00000000-0000-4000-8000-000000000000");
  EXPECT_FALSE(IsGuidText("00000000-0000-1000-8000-000000000000"));  // the checker checks
}

TEST_F(EngineTest, ScriptedRandomGivesQueuedValuesFirst) {
  auto random = std::make_shared<et::ScriptedRandom>();
  random->QueueInt(3);
  random->QueueFloat(0.25f);
  random->QueueGuid("00000000-0000-4000-8000-000000000001");
  engine::Random::Install(random);
  EXPECT_EQ(engine::Random::Range(0, 10), 3);
  EXPECT_EQ(engine::Random::value(), 0.25f);
  EXPECT_EQ(engine::Random::NewGuid(), "00000000-0000-4000-8000-000000000001");
  // The integer queue is empty now, so the fake supplies a value of its own.
  int next = engine::Random::Range(0, 10);
  EXPECT_GE(next, 0);
  random->QueueInt(11);
  // A queued value outside the requested range is an error in the test's script, so it throws
  // instead of being clamped.
  EXPECT_THROW(engine::Random::Range(0, 10), base::InvalidOperation);
  // Three queued reads, one unqueued draw and the refused one, which counts as well.
  EXPECT_EQ(random->calls(), 5);
}

// ---- Remote settings
// -----------------------------------------------------------------------------

TEST_F(EngineTest, RemoteSettingsTypedReadsTakeTheValueOnlyWhenItFits) {
  auto source = std::make_shared<engine::MemoryRemoteSettings>(nlohmann::json::parse(R"({
    "ServerPort_v1.0": 5141, "DefaultCameraSens": 49.9, "Protocol_OV1003": true,
    "Message": "Maintenance", "whole": 1280.0, "big": 3000000000, "neg": -7,
    "text5": "5", "nested": {"a": 1}})"));
  RemoteSettings::Install(source);
  // One expected result per getter. The values -1, -1.0f, false and "d" are the defaults passed in
  // below, so seeing one in a row means the stored value did not fit that type.
  struct Case {
    const char* key;
    int i;
    float f;
    bool b;
    const char* s;
  } cases[] = {
      {"ServerPort_v1.0", 5141, 5141.0f, false, "d"},
      {"DefaultCameraSens", -1, 49.9f, false, "d"},
      {"Protocol_OV1003", -1, -1.0f, true, "d"},
      {"Message", -1, -1.0f, false, "Maintenance"},
      {"whole", 1280, 1280.0f, false, "d"},
      {"big", -1, 3e9f, false, "d"},
      {"neg", -7, -7.0f, false, "d"},
      {"text5", -1, -1.0f, false, "5"},
      {"nested", -1, -1.0f, false, "d"},
      {"absent", -1, -1.0f, false, "d"},
  };
  for (const Case& c : cases) {
    // 1280.0 has no fraction and reads as an int, but 49.9 does not. 3000000000 is above the int
    // maximum of 2147483647, so it gives the default here, though GetFloat and GetLong accept it.
    // The text "5" is not parsed as a number.
    EXPECT_EQ(RemoteSettings::GetInt(c.key, -1), c.i) << c.key;
    EXPECT_EQ(RemoteSettings::GetFloat(c.key, -1.0f), c.f) << c.key;
    EXPECT_EQ(RemoteSettings::GetBool(c.key, false), c.b) << c.key;
    EXPECT_EQ(RemoteSettings::GetString(c.key, "d"), c.s) << c.key;
    // A key counts as present even when no getter can read it, as with nested.
    EXPECT_EQ(RemoteSettings::HasKey(c.key), std::string(c.key) != "absent") << c.key;
  }
  EXPECT_EQ(RemoteSettings::GetLong("big", 0), 3000000000LL);
  // The top-level keys only: nested counts once and its inner key is not included.
  EXPECT_EQ(RemoteSettings::GetCount(), 9);
}

TEST_F(EngineTest, FileRemoteSettingsRefreshAtTheFrameAfterForceUpdate) {
  support::TempDir dir;
  auto file = dir / "remote.json";
  support::WriteFile(file, R"({"Message": "one"})");
  RemoteSettings::Install(std::make_shared<engine::FileRemoteSettings>(file));
  int updated = 0;
  RemoteSettings::Updated().Add([&] { ++updated; });
  EXPECT_EQ(RemoteSettings::GetString("Message"), "one");
  support::WriteFile(file, R"({"Message": "two", "Protocol_OV1003": false})");
  RemoteSettings::ForceUpdate();
  // ForceUpdate only files the request; readers see the old value until the frame completes it.
  EXPECT_EQ(RemoteSettings::GetString("Message"), "one");
  loop.Frame();
  EXPECT_EQ(RemoteSettings::GetString("Message"), "two");
  // The default is true, so false can only have come from the file.
  EXPECT_FALSE(RemoteSettings::GetBool("Protocol_OV1003", true));
  EXPECT_EQ(updated, 1);
  loop.RunFrames(3);
  // Frames without a request neither refresh nor raise the event again.
  EXPECT_EQ(updated, 1);

  et::LogCapture log;
  // Not valid JSON. The refresh must keep the last good values and warn once, not leave the
  // settings empty.
  support::WriteFile(file, "[not an object]");
  RemoteSettings::ForceUpdate();
  loop.Frame();
  EXPECT_EQ(RemoteSettings::GetString("Message"), "two");  // kept
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
  engine::FileRemoteSettings missing(dir / "none.json");
  EXPECT_TRUE(missing.Keys().empty());
  // The running total: one warning for the bad file and one for the absent one, which otherwise
  // acts as empty settings.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2);
}

TEST_F(EngineTest, ScriptedKeysAppearAfterForceUpdatesOrTime) {
  auto remote = std::make_shared<et::ScriptedRemoteSettings>();
  remote->Set("Message", "now");
  // The last number is how many force updates must have completed before the key appears.
  remote->SetAfterForceUpdates("Protocol_OV1003", true, 1);
  // Needs two completed updates and then a further half second.
  remote->SetAfterForceUpdates("Server_v1.0", "10.0.0.1", 2, 0.5f);
  remote->SetAfterSeconds("late", 1, 3.0f);
  RemoteSettings::Install(remote);
  EXPECT_TRUE(RemoteSettings::HasKey("Message"));
  EXPECT_FALSE(RemoteSettings::HasKey("Protocol_OV1003"));
  RemoteSettings::ForceUpdate();
  EXPECT_FALSE(RemoteSettings::HasKey("Protocol_OV1003"));  // completes at the next frame
  loop.Frame(0.1f);
  EXPECT_TRUE(RemoteSettings::GetBool("Protocol_OV1003"));
  RemoteSettings::ForceUpdate();
  loop.Frame(0.1f);
  // The second update has completed, but its half-second delay has not run out; five more frames
  // of 0.1 s cover it.
  EXPECT_FALSE(RemoteSettings::HasKey("Server_v1.0"));
  loop.RunFrames(5, 0.1f);
  EXPECT_EQ(RemoteSettings::GetString("Server_v1.0"), "10.0.0.1");
  EXPECT_FALSE(RemoteSettings::HasKey("late"));
  // About 0.7 s have passed so far, so 3 more seconds bring the clock beyond the 3 s this key
  // waits for.
  loop.RunFor(3.0f, 0.1f);
  EXPECT_EQ(RemoteSettings::GetInt("late"), 1);
  EXPECT_EQ(remote->completedForceUpdates(), 2);
  EXPECT_EQ(RemoteSettings::GetKeys(),
            (Strings{"Message", "Protocol_OV1003", "Server_v1.0", "late"}));
}

// ---- Analytics
// -----------------------------------------------------------------------------------

TEST_F(EngineTest, AnalyticsKeepsEventsWithOrderedParameters) {
  engine::AnalyticsParams params;
  params.Add("language", std::string("English"));
  params.Add("count", 1);
  params.Add("vip", true);
  // Parameter names are unique: a second count is refused, and the key list checked below holds it
  // once.
  EXPECT_THROW(params.Add("count", 2), base::ArgumentError);
  engine::Analytics::CustomEvent("app_entry_begin");
  EXPECT_EQ(engine::Analytics::CustomEvent("first_start_1", params), engine::AnalyticsResult::Ok);
  engine::Analytics::Transaction("frw.pack", 0.99, "USD", "receipt", "sig");
  engine::Analytics::SetUserId("1234");
  // Nothing was installed, so this relies on the default service being the in-memory one; the
  // reference cast throws if it is not.
  auto& memory = dynamic_cast<engine::MemoryAnalytics&>(engine::Analytics::Current());
  ASSERT_EQ(memory.events().size(), 2u);
  EXPECT_EQ(memory.events()[1].params.Keys(), (Strings{"language", "count", "vip"}));
  EXPECT_EQ(memory.transactions().at(0).productId, "frw.pack");
  EXPECT_EQ(memory.userId(), "1234");
  // Holds at most two events and drops the oldest: after 0 to 4, only 3 and 4 remain.
  engine::MemoryAnalytics small(2);
  for (int i = 0; i < 5; ++i) small.CustomEvent(std::to_string(i), {});
  EXPECT_EQ(small.events().front().name, "3");
}

TEST_F(EngineTest, JsonLinesAnalyticsAppendsOneOwnerOnlyLinePerRecord) {
  support::TempDir dir;
  // The out directory does not exist yet, so the writer has to create it.
  auto file = dir / "out" / "analytics.jsonl";
  {
    // The scope ends the writer before the file is read back.
    engine::JsonLinesAnalytics out(file);
    engine::AnalyticsParams params;
    params.Add("__ingame_time", 0);
    // Widened to double, 0.1f is about 0.10000000149, yet the line must read 0.1, so the writer
    // has to keep float precision in mind.
    params.Add("price", 0.1f);
    params.Add("__level", std::string("3"));
    // The shift is done in 64 bits because 2^40 does not fit an int.
    params.Add("big", int64_t{1} << 40);
    params.Add("vip", false);
    EXPECT_EQ(out.CustomEvent("buy_box", params), engine::AnalyticsResult::Ok);
    out.Transaction({"frw.pack", 1.5, "EUR", "data", "sig"});
    out.SetUserId("77");
  }
  std::string text = support::ReadFile(file);
  // The ordered type keeps keys as written; the plain json type sorts them, and the dump below
  // could not prove the parameter order.
  std::vector<nlohmann::ordered_json> lines;
  size_t start = 0;
  // Only text that ends in a newline is taken as a record, so a missing final newline leaves two
  // lines and fails the count.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(nlohmann::ordered_json::parse(text.substr(start, nl - start)));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["time"], "2020-01-01T00:00:00.000Z");
  EXPECT_EQ(lines[0]["event"], "buy_box");
  EXPECT_EQ(lines[0]["params"].dump(),
            R"({"__ingame_time":0,"price":0.1,"__level":"3","big":1099511627776,"vip":false})");
  EXPECT_EQ(lines[1]["transaction"]["currency"], "EUR");
  EXPECT_EQ(lines[2]["userId"], "77");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(EngineTest, FakeAnalyticsCanRefuseOrThrow) {
  auto fake = std::make_shared<et::FakeAnalytics>();
  engine::Analytics::Install(fake);
  // Runs before the event is recorded, so an event that throws here never reaches the list.
  fake->beforeEvent = [](const std::string& name) {
    if (name == "bad") throw std::runtime_error("refused");
  };
  engine::Analytics::CustomEvent("good");
  EXPECT_THROW(engine::Analytics::CustomEvent("bad"), std::runtime_error);
  fake->result = engine::AnalyticsResult::TooManyRequests;
  EXPECT_EQ(engine::Analytics::CustomEvent("later"), engine::AnalyticsResult::TooManyRequests);
  // Neither the event that threw nor the one answered with TooManyRequests is kept.
  EXPECT_EQ(fake->EventNames(), (Strings{"good"}));
  EXPECT_NE(fake->Last("good"), nullptr);
}

// ---- Application and device
// ----------------------------------------------------------------------

TEST_F(EngineTest, DeviceValuesComeFromTheInstalledDevice) {
  auto device = std::make_shared<et::FakeDevice>();
  device->profile().platform = engine::RuntimePlatform::Android;
  device->profile().screenWidth = 1280;
  device->profile().systemLanguage = engine::SystemLanguage::Russian;
  device->profile().persistentDataPath = "/data";
  device->profile().dataPath = "/app/data";
  // Scripted changes at 1 s and 2 s; until the first, the fake reports a local network.
  device->SetReachabilityAt(1.0f, engine::NetworkReachability::NotReachable);
  device->SetReachabilityAt(2.0f, engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  Application::InstallDevice(device);
  EXPECT_EQ(Application::platform(), engine::RuntimePlatform::Android);
  EXPECT_EQ(engine::Screen::width(), 1280);
  EXPECT_EQ(base::EnumName(Application::systemLanguage()), "Russian");
  // Pins the numeric value as well as the name, so reordering the enumerators would fail here.
  EXPECT_EQ(static_cast<int>(Application::systemLanguage()), 30);
  EXPECT_EQ(Application::persistentDataPath(), "/data");
  EXPECT_EQ(Application::dataPath(), "/app/data");
  EXPECT_EQ(Application::internetReachability(),
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // The clock lands on 1.0 s exactly, so a change is in force from its own moment, not after it.
  loop.RunFor(1.0f);
  EXPECT_EQ(base::EnumName(Application::internetReachability()), "NotReachable");
  loop.RunFor(1.0f);
  EXPECT_EQ(Application::internetReachability(),
            engine::NetworkReachability::ReachableViaCarrierDataNetwork);

  et::LogCapture log;
  Application::OpenURL("https://example.org/store");
  EXPECT_EQ(device->OpenedUrls(), (Strings{"https://example.org/store"}));
  EXPECT_TRUE(log.Contains("https://example.org/store"));
}

TEST_F(EngineTest, QualityLevelAndAudioListener) {
  EXPECT_EQ(engine::QualitySettings::names().size(), 6u);
  engine::QualitySettings::SetQualityLevel(1);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  engine::QualitySettings::SetQualityLevel(40);
  // Six levels give indices 0 to 5; requests beyond either end are clamped, so 40 becomes 5 and -2
  // becomes 0.
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5);
  engine::QualitySettings::SetQualityLevel(-2);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
  engine::AudioListener::SetVolume(0.0f);
  engine::AudioListener::SetPause(true);
  EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
  EXPECT_TRUE(engine::AudioListener::pause());
  engine::AudioListener::SetVolume(3.0f);
  // Volume is clamped as well: 3.0 is stored as 1.0.
  EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
}

TEST_F(EngineTest, PauseFocusAndQuitReachTheLiveComponents) {
  auto live = Spawn("Live", [](Recorder& r) { r.recordFrames = false; });
  auto off = Spawn("Off", [](Recorder& r) { r.SetEnabled(false); });
  auto hidden = Spawn("Hidden", [](Recorder& r) { r.gameObject().SetActive(false); });
  // Drops the notes from spawning, so the list below holds only application messages.
  Take();
  Application::RaisePause(true);
  Application::RaiseFocus(false);
  EXPECT_TRUE(Application::isPaused());
  EXPECT_FALSE(Application::isFocused());
  loop.AdvanceRealtime(36.0f);
  Application::RaisePause(false);
  Application::RaiseFocus(true);
  // The messages arrive without any frame, in the order they were raised. The disabled component
  // and the one on an inactive object get none.
  EXPECT_EQ(Take(), (Strings{"Live.Pause", "Live.Blur", "Live.Resume", "Live.Focus"}));
  EXPECT_FALSE(Application::IsQuitRequested());
  Application::Quit();
  EXPECT_TRUE(Application::IsQuitRequested());
}

}  // namespace
}  // namespace enginetest
