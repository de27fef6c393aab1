/*
 * Renders the active camera off screen and saves the pictures, all within the frame of the key
 * press. Each capture borrows the camera, copies the pixels into a texture, gives the camera back
 * and only then writes the file. A failed write therefore finds the camera already restored, but
 * its exception skips the sizes still to come.
 */
#include "foundation/ScreenShotMaker.h"

#include <memory>

#include "base/Format.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"
#include "foundation/ActiveCamera.h"
#include "foundation/ScreenshotFiles.h"

void ScreenShotMaker::LateUpdate() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Q)) return;
  ScreenTake(resWidth1, resHeight1);
  ScreenTake(resWidth2, resHeight2);
  ScreenTake(resWidth3, resHeight3);
}

std::string ScreenShotMaker::ScreenShotName(int width, int height, const std::string& lable) {
  // The time is exact to the second, so two captures of one size within the same second get the
  // same path.
  return base::Format("{0}/screen_{1}x{2}_{3}{4}.png", engine::Application::dataPath(), width,
                      height, engine::Clock::LocalNow().Format("yyyy-MM-dd_HH-mm-ss"), lable);
}

void ScreenShotMaker::ScreenTake(int resWidth, int resHeight) {
  engine::Camera& camera = *ActiveCameraHook::Get();
  // Saved before anything changes, because the code below redirects both the camera and the active
  // target.
  const engine::Ref<engine::RenderTexture> cameraTarget = camera.targetTexture();
  const engine::Ref<engine::RenderTexture> activeTarget = engine::RenderTexture::active();
  const engine::Rect viewport = camera.rect();

  std::shared_ptr<engine::RenderTexture> target =
      engine::RenderTexture::Create("ScreenShot", resWidth, resHeight, 24);
  camera.SetTargetTexture(engine::Ref<engine::RenderTexture>(target.get()));
  auto shot =
      std::make_shared<engine::Texture2D>(resWidth, resHeight, engine::TextureFormat::RGB24, false);
  camera.Render();
  // ReadPixels copies from the active render target, so this must come before the read.
  engine::RenderTexture::SetActive(engine::Ref<engine::RenderTexture>(target.get()));
  shot->ReadPixels(
      engine::Rect(0.0f, 0.0f, static_cast<float>(resWidth), static_cast<float>(resHeight)), 0, 0);
  // The camera gets its own target and viewport back (the battle view stays as it was).
  camera.SetTargetTexture(cameraTarget);
  engine::RenderTexture::SetActive(activeTarget);
  // Destroyed only now that neither the camera nor the active slot refers to it.
  engine::Object::DestroyImmediate(target.get());
  target.reset();
  camera.SetRect(viewport);

  const std::string path = ScreenShotName(resWidth, resHeight, "");
  ScreenshotFiles::WritePng(*shot, path);
  engine::Debug::Log(base::Format("Took screenshot to: {0}", path));
}
