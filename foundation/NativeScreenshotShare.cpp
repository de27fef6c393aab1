/*
 * Captures the screen to a PNG file and passes its path to the platform's share sheet. Both routes
 * are coroutines, because the picture is ready only later: one waits for the end of the frame and
 * writes the file itself, the other polls for the file the engine writes. Both read shareMessage
 * at the moment of sharing.
 */
#include "foundation/NativeScreenshotShare.h"

#include <filesystem>
#include <memory>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/ScreenCapture.h"
#include "engine/Texture.h"
#include "foundation/GameLinks.h"
#include "foundation/ScreenshotFiles.h"
#include "platform/share/Share.h"

namespace {

std::string InDataFolder(const std::string& name) {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / name).string();
}

}  // namespace

void NativeScreenshotShare::OnApplicationFocus(bool focus) {
  isFocus = focus;
}

void NativeScreenshotShare::OnShareButtonClick() {
  screenshotName = engine::Random::NewGuid() + ".png";
  shareSubject = kTitle;
  // Set before the coroutine starts, which reads it after its wait.
  shareMessage = GameLinks::Current().ShareMessage();
  StartCoroutine(ShareScreenshot());
}

engine::Routine NativeScreenshotShare::ShareScreenshot() {
  // The pixels are read only after the frame has been drawn; earlier, the picture could be
  // incomplete.
  co_await engine::EndOfFrame();
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  auto shot =
      std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGB24, true);
  shot->ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                   0, 0);
  shot->Apply();
  // The name is exact to the second, so two shots within one second get the same path.
  const std::string path =
      InDataFolder(engine::Clock::LocalNow().Format("yyyy-MM-dd-HHmmss") + ".png");
  // The file has to be written before the call below, which passes on only its path.
  ScreenshotFiles::WritePng(*shot, path);
  platform::share::Share::Current().Share(
      {shareMessage, path, "", kTitle, kMimeType, true, kChooserTitle});
}

engine::Routine NativeScreenshotShare::PostScreenshot() {
  // The file the engine writes: "GPScreen.png" in the persistent data folder.
  const std::string path = engine::ScreenCapture::PathFor(kPostFile);
  engine::ScreenCapture::CaptureScreenshot(kPostFile);
  // Without a limit: the capture is written at the end of this frame; a file left from an
  // earlier capture is taken at once.
  while (!std::filesystem::exists(path)) co_await engine::WaitForSeconds(0.1f);
  // The text is whatever shareMessage holds now; nothing in this coroutine sets it.
  platform::share::Share::Current().Share(
      {shareMessage, path, GameLinks::Current().StorePage, kTitle, kMimeType, true, kChooserTitle});
}
