#pragma once
// The configured ids of the game's achievements and advertising account: a JSON document
//   {"Achievements": {"FirstBlood", "Survivor", "OpenChests1", "OpenChests2"},
//    "Ads": {"AppId", "RewardedId", "FullscreenId"}}
// of texts (content/data/services.json in the source tree). The app reads it and hands the ids
// to the achievement manager and the ad network.

#include <filesystem>

#include "foundation/Achievements.h"
#include "foundation/AdsManager.h"

struct ServiceIds {
  Achievements::AchievementIds achievements;
  AdIds ads;

  // Reads the document; throws base::FormatError when the file cannot be read, is not JSON, or
  // lacks one of the texts.
  static ServiceIds Load(const std::filesystem::path& file);
  // Hands the ids to Achievements::Manager and NetworkAdmob.
  void Apply() const;
};
