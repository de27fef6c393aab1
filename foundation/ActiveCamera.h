#pragma once
// The battle's active camera, as the game code hands it over: the game installs a source that
// reads its local player view's current camera; the capture tool asks it at each capture.
// Without a source (or while the source has none) the camera is an empty Ref.

#include <functional>

#include "engine/Camera.h"

class ActiveCameraHook {
 public:
  using Source = std::function<engine::Ref<engine::Camera>()>;

  // An empty source removes the installed one.
  static void Install(Source source);
  static engine::Ref<engine::Camera> Get();
};
