// The player options under "Op2." keys with their defaults from the remote settings and the
// screen, the engine settings they are applied to, and the local storage of the access token.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/RemoteSettings.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/GameSettings.h"
#include "game/LocalStorage.h"

namespace game_test {
namespace {

using Core::GameSettings;
using Core::LocalStorage;
using engine::PlayerPrefs;

// Swaps in remote settings that a test can fill key by key. They start without values, so an
// untouched key exercises the built-in default.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    engine::RemoteSettings::Install(remote);
    // Five names give the quality levels 0 to 4, so the levels applied below exist.
    engine::QualitySettings::SetNames({"Fastest", "Fast", "Simple", "Good", "Beautiful"});
  }
  // The remote settings are installed globally, so they are taken out again before the next test.
  ~SettingsTest() override { engine::RemoteSettings::Install(nullptr); }

  // Installs a new device that differs from the default profile only in its width, so a quality
  // result can be traced to the width alone.
  void ScreenWidth(int width) {
    engine::DeviceProfile profile;
    profile.screenWidth = width;
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<engine::testing::ScriptedRemoteSettings> remote =
      std::make_shared<engine::testing::ScriptedRemoteSettings>();
};

TEST_F(SettingsTest, ConnectionSettingsStartWithTheAccountServerDefaults) {
  GameSettings settings;
  EXPECT_EQ(settings.ApplicationName(), "MMO");
  EXPECT_EQ(settings.ServerAddress(), "23:5040");
  EXPECT_EQ(settings.DeterminatedServerAddress(), "23:5040");
  EXPECT_EQ(settings.WorldName(), "Start");
  EXPECT_EQ(settings.ServerPort(), 5141);
}

TEST_F(SettingsTest, ViewDistanceFollowsTheStoredChoice) {
  EXPECT_EQ(GameSettings::GetMaxFar(), 150.0f);  // absent
  const std::pair<int, float> cases[] = {
      {1, 130.0f}, {2, 100.0f}, {3, 150.0f}, {0, 150.0f}, {-1, 150.0f}};
  // Only 1 and 2 shorten the distance. Other stored numbers, including a negative one, fall back
  // to the same 150 as an absent key.
  for (const auto& [choice, far] : cases) {
    PlayerPrefs::SetInt("Op2.MaxDist", choice);
    EXPECT_EQ(GameSettings::GetMaxFar(), far) << choice;
  }
}

TEST_F(SettingsTest, CameraSensitivityDefaultsToTheRemoteValueCutToAWholeNumber) {
  EXPECT_EQ(GameSettings::GetCameraSens(), 50.0f);
  // 49.9 becomes 49, which shows cutting rather than rounding. The remote value still counts only
  // while the player has stored nothing, as the 73 below shows.
  remote->Set("DefaultCameraSens", 49.9);
  EXPECT_EQ(GameSettings::GetCameraSens(), 49.0f);
  PlayerPrefs::SetInt("Op2.Sens", 73);
  EXPECT_EQ(GameSettings::GetCameraSens(), 73.0f);
}

TEST_F(SettingsTest, DefaultQualityDependsOnTheScreenWidth) {
  struct Case {
    int width;
    int lowWidth;  // 0: the remote setting is absent
    int quality;
  };
  // The limit belongs to the low side: with the built-in 1280, a width of 1280 gets level 2 and
  // 1281 gets level 1. A remote limit of 1920 moves the same edge to between 1920 and 1921.
  const Case cases[] = {{1281, 0, 1}, {1280, 0, 2}, {800, 0, 2}, {1920, 1920, 2}, {1921, 1920, 1}};
  for (const auto& c : cases) {
    ScreenWidth(c.width);
    // The remote object lives through the whole loop, so a case without a limit has to remove the
    // key explicitly.
    if (c.lowWidth)
      remote->Set("LowDevices_Width", c.lowWidth);
    else
      remote->Remove("LowDevices_Width");
    EXPECT_EQ(GameSettings::GetDefaultRenderQuality(), c.quality) << c.width << "/" << c.lowWidth;
  }
  // The limit of 1920 from the last case is still set, so 2000 counts as a wide screen and 1000 as
  // a narrow one.
  remote->Set("DefaultQuality", 4);
  remote->Set("DefaultQuality_LowDevices", 0);
  ScreenWidth(2000);
  EXPECT_EQ(GameSettings::GetDefaultRenderQuality(), 4);
  ScreenWidth(1000);
  EXPECT_EQ(GameSettings::GetDefaultRenderQuality(), 0);
}

TEST_F(SettingsTest, RenderQualityIsAppliedAndLogged) {
  ScreenWidth(1000);
  // Nothing is stored yet, so the level comes from the width: 1000 is narrow and gives 2. The
  // stored 3 then takes precedence over that default.
  GameSettings::ApplyRenderQuality();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  PlayerPrefs::SetInt("Op2.RenderQuality", 3);
  GameSettings::ApplyRenderQuality();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
  EXPECT_EQ(log.Messages(engine::LogType::Log),
            (std::vector<std::string>{"ApplyRenderQuality:2", "ApplyRenderQuality:3"}));
}

TEST_F(SettingsTest, SoundOptionMutesAndPausesTheListener) {
  // The option works as a mute switch: 1 and -5 both silence the listener. A 0 follows each of
  // them to show that volume and pause are restored.
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {-5, true}, {0, false}};
  for (const auto& [value, muted] : cases) {
    PlayerPrefs::SetInt("Op2.Sound", value);
    GameSettings::ApplySound();
    EXPECT_EQ(engine::AudioListener::volume(), muted ? 0.0f : 1.0f) << value;
    EXPECT_EQ(engine::AudioListener::pause(), muted) << value;
  }
}

// The sense is inverted: a stored 0 turns automatic fire on, while an absent key leaves it off.
// Reading the key with a default of 0 would switch it on for new players.
TEST_F(SettingsTest, AutomaticFireIsOnOnlyForZero) {
  EXPECT_FALSE(GameSettings::AutoAttackEnable());  // absent
  PlayerPrefs::SetInt("Op2.AutoAttack", 0);
  EXPECT_TRUE(GameSettings::AutoAttackEnable());
  PlayerPrefs::SetInt("Op2.AutoAttack", 2);
  EXPECT_FALSE(GameSettings::AutoAttackEnable());
}

TEST_F(SettingsTest, EachApplyRaisesItsOwnNotification) {
  std::vector<std::string> seen;
  auto a = GameSettings::onChangeMaxDist.Add([&] { seen.push_back("dist"); });
  auto b = GameSettings::onChangeAutoAttack.Add([&] { seen.push_back("auto"); });
  auto c = GameSettings::onChangeCameraSens.Add([&] { seen.push_back("sens"); });
  GameSettings::ApplyCameraSens();
  GameSettings::ApplyMaxDist();
  GameSettings::ApplyAutoAttack();
  // The events are static and the handlers refer to the local list, so they must be removed before
  // the test returns. The apply that follows would add a second "dist" if the removal had failed.
  GameSettings::onChangeMaxDist.Remove(a);
  GameSettings::onChangeAutoAttack.Remove(b);
  GameSettings::onChangeCameraSens.Remove(c);
  GameSettings::ApplyMaxDist();
  EXPECT_EQ(seen, (std::vector<std::string>{"sens", "dist", "auto"}));
}

TEST_F(SettingsTest, LocalStorageKeepsItsFieldsUnderTheirNames) {
  // The vehicle is a static field shared by every storage object, so the old value is kept here
  // and put back at the end for later tests.
  const int defVehicle = LocalStorage::DEF_VEHICLE;
  LocalStorage storage;
  EXPECT_EQ(storage.m_accessToken, "");
  storage.Load();  // nothing stored: unchanged
  EXPECT_EQ(storage.m_accessToken, "");
  EXPECT_EQ(LocalStorage::DEF_VEHICLE, defVehicle);

  storage.m_accessToken = "0f8e2d1c-3b4a-5968-7a6b-5c4d3e2f1a0b";
  storage.Save();
  EXPECT_EQ(PlayerPrefs::GetString("m_accessToken"), storage.m_accessToken);
  // The fallback of -1 tells a missing key apart from a saved value.
  EXPECT_EQ(PlayerPrefs::GetInt("DEF_VEHICLE", -1), defVehicle);

  PlayerPrefs::SetInt("DEF_VEHICLE", 17);
  // A fresh object has an empty token, so what it holds after Load can only come from the stored
  // preferences.
  LocalStorage other;
  other.Load();
  EXPECT_EQ(other.m_accessToken, storage.m_accessToken);
  EXPECT_EQ(LocalStorage::DEF_VEHICLE, 17);
  PlayerPrefs::DeleteKey("m_accessToken");
  // Load overwrites a field only when its key exists; with the key deleted, the value set in
  // memory stays.
  other.m_accessToken = "kept";
  other.Load();
  EXPECT_EQ(other.m_accessToken, "kept");
  LocalStorage::DEF_VEHICLE = defVehicle;
  // Searching for the first group is enough: a log line with the whole token would contain it too.
  EXPECT_FALSE(log.Contains("0f8e2d1c"));
}

}  // namespace
}  // namespace game_test
