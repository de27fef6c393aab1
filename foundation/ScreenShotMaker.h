#pragma once
// The store-screenshot tool: when "q" goes down, the battle's active camera renders at each of
// three sizes into its own target, and each picture is written as a PNG to the application's
// data folder, named after its size and the local time. The camera's target, viewport and the
// active render target are as they were afterwards.

#include <string>

#include "engine/MonoBehaviour.h"

class ScreenShotMaker : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ScreenShotMaker, engine::MonoBehaviour)

  int32_t resWidth1 = 2208;
  int32_t resHeight1 = 1242;
  int32_t resWidth2 = 2732;
  int32_t resHeight2 = 2048;
  int32_t resWidth3 = 2436;
  int32_t resHeight3 = 1125;

  // Throws base::NullReference without an active camera, before anything is made or written.
  void ScreenTake(int resWidth, int resHeight);
  // "<data folder>/screen_<width>x<height>_<yyyy-MM-dd_HH-mm-ss><lable>.png".
  static std::string ScreenShotName(int width, int height, const std::string& lable);

 protected:
  void LateUpdate() override;
};
