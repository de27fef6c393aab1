#pragma once
// Shares a screenshot through the system's share sheet. The share button captures the screen at
// the end of its frame into a PNG named after the local time in the persistent data folder and
// hands it over with the game's share text; `PostScreenshot` has the engine capture
// "GPScreen.png" there and shares it, with the store page as the link, once the file exists.

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

class NativeScreenshotShare : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(NativeScreenshotShare, engine::MonoBehaviour)

  static constexpr const char* kTitle = "Ferrowind";
  static constexpr const char* kMimeType = "image/png";
  static constexpr const char* kChooserTitle = "Select sharing app";
  static constexpr const char* kPostFile = "GPScreen.png";

  bool isFocus = false;
  std::string shareSubject;
  std::string shareMessage;
  bool isProcessing = false;
  std::string screenshotName;

  void OnShareButtonClick();
  engine::Routine ShareScreenshot();
  engine::Routine PostScreenshot();

 protected:
  void OnApplicationFocus(bool focus) override;
};
