/*
 * Checks the services that tie the game to its device: sharing a screenshot, the capture tool, the
 * permission dialog and the ids of local notifications. A fixture installs a headless device, a
 * manual clock, a red screen and a fake share service, and the tests then trigger an action, run
 * frames and look at the files, logs and recorded calls. Much of the work happens at the end of a
 * frame or in a later one, so the checks before and after loop.Frame() matter as much as the
 * results. The installed services are shared by the whole process, so the tests put most of them
 * back when they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "engine/Analytics.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/RenderTexture.h"
#include "engine/SceneManager.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/InputScope.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/ActiveCamera.h"
#include "foundation/AnalyticsManager.h"
#include "foundation/GameLinks.h"
#include "foundation/Local.h"
#include "foundation/NativeScreenshotShare.h"
#include "foundation/PermissionDlg.h"
#include "foundation/ScreenShotMaker.h"
#include "platform/permissions/testing/FakePermissions.h"
#include "platform/share/testing/FakeShare.h"
#include "tests/support/Png.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace fs = std::filesystem;

// A small screen of one colour, the persistent and application data folders in a temporary
// folder, and a local time of 2026-03-04 07:06:05 (UTC+2).
class DeviceServicesTest : public ::testing::Test {
 protected:
  DeviceServicesTest() {
    engine::DeviceProfile profile;
    profile.screenWidth = 40;
    profile.screenHeight = 24;
    // Neither folder is created here. Tests rely on that when they check that nothing was written,
    // or when they put a plain file in a folder's place.
    profile.persistentDataPath = (dir / "persistent").string();
    profile.dataPath = (dir / "app").string();
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
    // The clock is given 05:06:05 in UTC and an offset of two hours, so local time reads 07:06:05.
    // File names use the local time.
    clock = std::make_shared<engine::ManualClock>(base::DateTime(2026, 3, 4, 5, 6, 5),
                                                  base::TimeSpan::FromHours(2));
    engine::Clock::Install(clock);
    // Opaque red gives known pixel bytes, 255 for red and 0 for green, which the sharing test
    // reads back from the PNG.
    engine::RenderTexture::ScreenBuffer().Fill(engine::Rect(0, 0, 40, 24), Color(1, 0, 0, 1));
    platform::share::Share::Install(share);
    GameLinks::Set({"https://store.example/ferrowind", "https://store.example/maker",
                    "Ferrowind rolls on! #Ferrowind #FerrowindArena #indiegames #mobilegames"});
  }
  // The hook is emptied because tests install lambdas that capture the fixture, and those must not
  // be called once it is gone.
  ~DeviceServicesTest() override {
    platform::share::Share::Install(nullptr);
    GameLinks::Set({});
    ActiveCameraHook::Install({});
  }

  // The share call's fixed arguments, its image `file`, and that file a PNG of the whole screen;
  // gives the PNG for further checks.
  support::PngImage ExpectSharedScreen(const platform::share::ShareItem& item,
                                       const fs::path& file) {
    EXPECT_EQ(fs::path(item.imagePath), file);
    EXPECT_EQ(item.subject, "Ferrowind");
    EXPECT_EQ(item.mimeType, "image/png");
    EXPECT_TRUE(item.chooser);
    EXPECT_EQ(item.chooserTitle, "Select sharing app");
    support::PngImage png;
    // The ASSERT macros need a function that returns void, so a failed read does not stop here.
    // The image then stays as it was constructed, and callers must check the size of its data
    // before indexing it.
    EXPECT_TRUE(support::ReadPng(file, png)) << file;
    EXPECT_EQ(png.width, 40);
    EXPECT_EQ(png.height, 24);
    return png;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  support::TempDir dir;
  engine::testing::ManualLoop loop;
  std::shared_ptr<engine::ManualClock> clock;
  std::shared_ptr<platform::share::testing::FakeShare> share =
      std::make_shared<platform::share::testing::FakeShare>();
};

// ---- Sharing -----------------------------------------------------------------------------------

TEST_F(DeviceServicesTest, TheShareButtonSharesAPngOfTheScreenAtTheEndOfItsFrame) {
  Ref<NativeScreenshotShare> sharer =
      GameObject::Create("Share")->AddComponent<NativeScreenshotShare>();
  // The click fills in the subject, message and name at once, but leaves the capture and the share
  // call to the end of the frame.
  sharer->OnShareButtonClick();
  EXPECT_EQ(sharer->shareSubject, "Ferrowind");
  EXPECT_EQ(sharer->shareMessage,
            "Ferrowind rolls on! #Ferrowind #FerrowindArena #indiegames #mobilegames\n"
            "https://store.example/ferrowind");
  // The name is 36 fresh characters plus the 4 of ".png". The written file does not use it; that
  // one is named after the local time.
  ASSERT_EQ(sharer->screenshotName.size(), 36u + 4u);
  EXPECT_EQ(sharer->screenshotName.substr(36), ".png");
  const std::string first = sharer->screenshotName;
  EXPECT_TRUE(share->items().empty()) << "the frame is not drawn yet";

  loop.Frame();
  const fs::path file = dir / "persistent" / "2026-03-04-070605.png";
  ASSERT_EQ(share->items().size(), 1u);
  const platform::share::ShareItem& item = share->items()[0];
  EXPECT_EQ(item.text, sharer->shareMessage);
  // The link stays empty because the store address is already the last line of the text.
  EXPECT_EQ(item.link, "");
  const support::PngImage png = ExpectSharedScreen(item, file);
  // Stops the test before the two byte reads below if the PNG could not be loaded.
  ASSERT_GE(png.rgba.size(), 2u);
  EXPECT_EQ(png.rgba[0], 255);
  EXPECT_EQ(png.rgba[1], 0);

  // 61 seconds take 07:06:05 to 07:07:06, so both the minute and the second of the file name
  // change.
  clock->Advance(base::TimeSpan::FromSeconds(61));
  sharer->OnShareButtonClick();
  EXPECT_NE(sharer->screenshotName, first);
  loop.Frame();
  ASSERT_EQ(share->items().size(), 2u);
  EXPECT_EQ(fs::path(share->items()[1].imagePath), dir / "persistent" / "2026-03-04-070706.png");
}

TEST_F(DeviceServicesTest, AShareFileThatCannotBeWrittenIsALoggedFailure) {
  // A plain file now sits where the persistent folder belongs, so no file can be created below
  // that path.
  support::WriteFile(dir / "persistent", "a file where the folder should be");
  Ref<NativeScreenshotShare> sharer =
      GameObject::Create("Share")->AddComponent<NativeScreenshotShare>();
  engine::testing::LogCapture log;
  sharer->OnShareButtonClick();
  loop.Frame();
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
  EXPECT_TRUE(share->items().empty());
}

TEST_F(DeviceServicesTest, FocusIsFollowed) {
  Ref<NativeScreenshotShare> sharer =
      GameObject::Create("Share")->AddComponent<NativeScreenshotShare>();
  // True comes first so that the second check sees a real change back to false.
  engine::Application::RaiseFocus(true);
  EXPECT_TRUE(sharer->isFocus);
  engine::Application::RaiseFocus(false);
  EXPECT_FALSE(sharer->isFocus);
}

TEST_F(DeviceServicesTest, PostScreenshotWaitsForTheCaptureThenSharesItWithTheStoreLink) {
  Ref<NativeScreenshotShare> sharer =
      GameObject::Create("Share")->AddComponent<NativeScreenshotShare>();
  sharer->shareMessage = "look";
  const fs::path file = dir / "persistent" / "GPScreen.png";
  // The routine asks for the capture at once and then looks for the file. No frame has ended yet,
  // so the file cannot be there.
  sharer->StartCoroutine(sharer->PostScreenshot());
  EXPECT_FALSE(fs::exists(file));
  loop.Frame(0.05f);
  EXPECT_TRUE(fs::exists(file)) << "the engine writes the capture at the end of the frame";
  EXPECT_TRUE(share->items().empty()) << "tested again 0.1 s after the start";
  // The second 0.05 s brings the time to 0.1 s, when the routine looks again and now finds the
  // file.
  loop.Frame(0.05f);
  ASSERT_EQ(share->items().size(), 1u);
  const platform::share::ShareItem& item = share->items()[0];
  EXPECT_EQ(item.text, "look");
  // Here text and link travel separately, while the button puts the link into the text.
  EXPECT_EQ(item.link, "https://store.example/ferrowind");
  ExpectSharedScreen(item, file);
}

TEST_F(DeviceServicesTest, PostScreenshotTakesAFileLeftFromBeforeAtOnce) {
  fs::create_directories(dir / "persistent");
  support::WriteFile(dir / "persistent" / "GPScreen.png", "an earlier capture");
  Ref<NativeScreenshotShare> sharer =
      GameObject::Create("Share")->AddComponent<NativeScreenshotShare>();
  sharer->StartCoroutine(sharer->PostScreenshot());
  // Shared without a single frame: the file already exists at the first look, so the routine never
  // waits.
  ASSERT_EQ(share->items().size(), 1u);
  // The old content is still there because the new capture would be written at the end of a frame,
  // and none has run.
  EXPECT_EQ(support::ReadFile(share->items()[0].imagePath), "an earlier capture");
}

// ---- Capture tool ------------------------------------------------------------------------------

class CaptureTest : public DeviceServicesTest {
 protected:
  CaptureTest() {
    camera = GameObject::Create("Battle camera")->AddComponent<engine::Camera>();
    // Blue marks what the camera drew, so the blue byte of a pixel tells whether it lies inside
    // the viewport.
    camera->SetBackgroundColor(Color(0, 0, 1, 1));
    camera->SetRect(engine::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    maker = GameObject::Create("Capture")->AddComponent<ScreenShotMaker>();
  }

  // The frame has to run between press and release, since that is the frame in which the tool sees
  // the key go down.
  void PressQ() {
    input.input().Press(engine::KeyCode::Q);
    loop.Frame();
    input.input().Release(engine::KeyCode::Q);
  }

  engine::testing::InputScope input;
  Ref<engine::Camera> camera;
  Ref<ScreenShotMaker> maker;
};

TEST_F(CaptureTest, QWritesTheThreeSizesInOrderAndLeavesTheCameraAsItWas) {
  // Builds the path and writes nothing; the check below that the folder does not exist relies on
  // this. The last argument goes between the time and ".png".
  EXPECT_EQ(maker->ScreenShotName(10, 20, "x"),
            (dir / "app").string() + "/screen_10x20_2026-03-04_07-06-05x.png");
  ActiveCameraHook::Install([this] { return camera; });
  // Covers the middle half of the width, from 0.25 to 0.75, so the image centre is inside and the
  // left edge outside.
  const engine::Rect viewport(0.25f, 0.0f, 0.5f, 1.0f);
  camera->SetRect(viewport);
  engine::testing::LogCapture log;
  loop.Frame();
  EXPECT_FALSE(fs::exists(dir / "app")) << "nothing without the key";
  // Taken before the key press, so the later comparison counts just the render textures made by
  // the captures, one per size.
  const int created = engine::RenderTexture::createdCount();
  PressQ();

  const std::vector<std::pair<int, int>> sizes = {{2208, 1242}, {2732, 2048}, {2436, 1125}};
  std::vector<std::string> expected;
  for (auto [w, h] : sizes) {
    const std::string path = (dir / "app").string() + "/screen_" + std::to_string(w) + "x" +
                             std::to_string(h) + "_2026-03-04_07-06-05.png";
    expected.push_back("Took screenshot to: " + path);
    SCOPED_TRACE(path);
    support::PngImage png;
    ASSERT_TRUE(support::ReadPng(path, png));
    EXPECT_EQ(png.width, w);
    EXPECT_EQ(png.height, h);
    // Row times width plus column, times 4 bytes per pixel. For 2208x1242 that is (621 * 2208 +
    // 1104) * 4 = 5489088, and the blue byte lies 2 further on.
    const size_t middle = (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + w / 2) * 4;
    EXPECT_EQ(png.rgba[middle + 2], 255) << "the camera's picture in its viewport";
    // Pixel 0 is at the left edge, before the viewport starts at a quarter of the width.
    EXPECT_EQ(png.rgba[2], 0) << "outside its viewport";
  }
  std::vector<std::string> taken;
  // Keeps just the capture lines, so other log output does not disturb the comparison of their
  // order.
  for (const std::string& m : log.Messages(engine::LogType::Log))
    if (m.rfind("Took screenshot to: ", 0) == 0) taken.push_back(m);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(engine::RenderTexture::createdCount(), created + 3);
  EXPECT_FALSE(camera->targetTexture());
  EXPECT_FALSE(engine::RenderTexture::active());
  EXPECT_EQ(camera->rect(), viewport);

  // Held, not pressed again: nothing more.
  loop.Frame();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "app"), fs::directory_iterator()), 3);
}

TEST_F(CaptureTest, ACameraRenderingIntoItsOwnTargetGetsItBack) {
  // With a target and an active texture set beforehand, putting the old ones back can be told
  // apart from merely clearing them.
  std::shared_ptr<engine::RenderTexture> own = engine::RenderTexture::Create("Own", 8, 8, 16);
  camera->SetTargetTexture(Ref<engine::RenderTexture>(own.get()));
  std::shared_ptr<engine::RenderTexture> active = engine::RenderTexture::Create("Active", 4, 4, 0);
  engine::RenderTexture::SetActive(Ref<engine::RenderTexture>(active.get()));
  ActiveCameraHook::Install([this] { return camera; });
  maker->ScreenTake(64, 32);
  EXPECT_EQ(camera->targetTexture(), Ref<engine::RenderTexture>(own.get()));
  EXPECT_EQ(engine::RenderTexture::active(), Ref<engine::RenderTexture>(active.get()));
  support::PngImage png;
  // The clock stands still, so asking for the name again gives the path that ScreenTake just
  // wrote.
  ASSERT_TRUE(support::ReadPng(ScreenShotMaker::ScreenShotName(64, 32, ""), png));
  EXPECT_EQ(png.width, 64);
  EXPECT_EQ(png.height, 32);
}

TEST_F(CaptureTest, WithoutACameraTheKeyFailsAndWritesNothing) {
  engine::testing::LogCapture log;
  // No hook is installed at this point, so there is no camera to be had. The error is logged and
  // the frame still returns normally.
  PressQ();
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
  EXPECT_TRUE(log.Contains("NullReference"));
  EXPECT_FALSE(fs::exists(dir / "app"));

  ActiveCameraHook::Install([] { return Ref<engine::Camera>(); });  // the view has none yet
  log.Clear();
  PressQ();
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
  EXPECT_FALSE(fs::exists(dir / "app"));
}

TEST_F(CaptureTest, ACaptureFileThatCannotBeWrittenIsALoggedFailure) {
  support::WriteFile(dir / "app", "a file where the folder should be");
  ActiveCameraHook::Install([this] { return camera; });
  engine::testing::LogCapture log;
  PressQ();
  // One exception for three sizes: the first failed write ends the whole series.
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
  EXPECT_FALSE(log.Contains("Took screenshot to"));
}

// ---- Permission dialog and local notifications -------------------------------------------------

TEST(PermissionDialog, AsksOnContinueAndRestartsOnceGranted) {
  engine::testing::ManualLoop loop;
  auto analytics = std::make_shared<engine::testing::FakeAnalytics>();
  engine::Analytics::Install(analytics);
  auto permissions = std::make_shared<platform::permissions::testing::FakePermissions>();
  platform::permissions::Permissions::Install(permissions);
  int firstSceneLoads = 0;
  Ref<PermissionDlg> dialog;
  // The loader captures these locals by reference. Each load counts itself and makes a new dialog,
  // so the counter shows restarts and the reference points to the latest dialog.
  engine::SceneManager::Register("First", 0, [&] {
    ++firstSceneLoads;
    dialog = GameObject::Create("Dialog")->AddComponent<PermissionDlg>();
  });
  engine::SceneManager::LoadScene(0);
  loop.Frame();
  ASSERT_EQ(firstSceneLoads, 1);

  engine::testing::LogCapture log;
  // Frames alone must not ask for the permission; the request waits for the button.
  loop.RunFrames(3);
  EXPECT_TRUE(permissions->requests().empty());
  dialog->OnPressContinue();
  EXPECT_TRUE(log.Contains("Permission continue pressed"));
  EXPECT_EQ(permissions->requests(),
            std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE"});
  loop.RunFrames(3);
  EXPECT_EQ(firstSceneLoads, 1) << "not granted yet";
  EXPECT_EQ(analytics->Last("permission_success"), nullptr);

  permissions->Grant("android.permission.WRITE_EXTERNAL_STORAGE");
  // One frame is enough for the dialog to notice the grant, report it to analytics and load the
  // first scene again.
  loop.Frame();
  EXPECT_NE(analytics->Last("permission_success"), nullptr);
  EXPECT_EQ(firstSceneLoads, 2);

  platform::permissions::Permissions::Install(nullptr);
  // Drops the shared manager so that it does not carry over into another test.
  AnalyticsManager::DropInstance();
}

TEST(PermissionDialog, TheHeadlessDefaultGrantsAtTheFrameAfterTheRequest) {
  engine::testing::ManualLoop loop;
  // Installing null brings back the headless default, which Current then returns.
  platform::permissions::Permissions::Install(nullptr);
  auto& permissions = platform::permissions::Permissions::Current();
  permissions.RequestPermission("android.permission.CAMERA");
  EXPECT_FALSE(permissions.HasPermission("android.permission.CAMERA"));
  loop.Frame();
  EXPECT_TRUE(permissions.HasPermission("android.permission.CAMERA"));
  // The grant covers the permission that was requested and no other.
  EXPECT_FALSE(permissions.HasPermission("android.permission.WRITE_EXTERNAL_STORAGE"));
  platform::permissions::Permissions::Install(nullptr);
}

TEST(LocalNotifications, SendSchedulesNothingAndIdsCountOnAcrossRestarts) {
  engine::testing::ManualLoop loop;
  support::TempDir dir;
  const fs::path file = dir / "prefs.json";
  // Returns 0 although a delay and texts are given, and the two removals after it have nothing to
  // undo.
  EXPECT_EQ(Local::Send(3600, "Box ready", "Open it", 172800), 0);
  Local::Remove(0);
  Local::RemoveAll();
  // The first id is 2, so a missing counter is treated as 1 and raised before it is returned.
  EXPECT_EQ(Local::GenUnicId(), 2) << "on the in-memory store";

  // The new store has its own file with no counter in it, so counting starts at 2 again.
  engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(file));
  EXPECT_EQ(Local::GenUnicId(), 2);
  EXPECT_EQ(Local::GenUnicId(), 3);
  // The app started again over the same file.
  engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(file));
  EXPECT_EQ(Local::GenUnicId(), 4);
  // Read through a third store straight from the file: the saved number is the last id given out,
  // not the next one.
  EXPECT_EQ(engine::JsonPreferenceStore(file).GetInt("local_pop_id", 0), 4);
}

}  // namespace
