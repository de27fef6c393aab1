/*
 * Checks that service ids load from JSON and reach the static holders used for achievements and
 * ads. One case loads the file beside the default network settings and applies it; the other
 * writes texts to a temporary file and expects one error type for each refusal.
 */
#include "foundation/ServiceIds.h"

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "protocol/NetKey.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ServiceIds, TheShippedFileNamesEveryIdAndTheAppHandsThemOn) {
  const auto file = MMO::Network::DefaultNetworkSettingsPath().parent_path() / "services.json";
  const ServiceIds ids = ServiceIds::Load(file);
  for (const std::string* id :
       {&ids.achievements.FirstBlood, &ids.achievements.Survivor, &ids.achievements.OpenChests1,
        &ids.achievements.OpenChests2, &ids.ads.AppId, &ids.ads.RewardedId, &ids.ads.FullscreenId})
    EXPECT_FALSE(id->empty());
  // Catches one id pasted under both names, which the check for empty values lets through.
  EXPECT_NE(ids.achievements.OpenChests1, ids.achievements.OpenChests2);

  ids.Apply();
  EXPECT_EQ(Achievements::Manager::Ids().Survivor, ids.achievements.Survivor);
  EXPECT_EQ(NetworkAdmob().FULLSCREEN_ID, ids.ads.FullscreenId);
  // Apply writes static state that outlives this test, so both holders are reset for whatever runs
  // next in the process.
  Achievements::Manager::SetIds({});
  NetworkAdmob::SetIds({});
}

TEST(ServiceIds, AMissingOrMalformedFileIsRefused) {
  support::TempDir dir;
  const auto file = dir / "services.json";
  EXPECT_THROW(ServiceIds::Load(file), base::FormatError);
  const std::string full =
      R"({"Achievements": {"FirstBlood": "a", "Survivor": "b", "OpenChests1": "c",
          "OpenChests2": "d"}, "Ads": {"AppId": "e", "RewardedId": "f", "FullscreenId": "g"}})";
  support::WriteFile(file, full);
  // The complete text loads, so each JSON object below is refused for its one change: a number as
  // id, or a missing FullscreenId.
  EXPECT_EQ(ServiceIds::Load(file).ads.FullscreenId, "g");
  for (const std::string& bad : std::vector<std::string>{
           "not json", "[]",
           R"({"Achievements": {"FirstBlood": "a", "Survivor": "b", "OpenChests1": "c",
            "OpenChests2": 4}, "Ads": {"AppId": "e", "RewardedId": "f", "FullscreenId": "g"}})",
           R"({"Achievements": {"FirstBlood": "a", "Survivor": "b", "OpenChests1": "c",
            "OpenChests2": "d"}, "Ads": {"AppId": "e", "RewardedId": "f"}})"}) {
    SCOPED_TRACE(bad);
    support::WriteFile(file, bad);
    EXPECT_THROW(ServiceIds::Load(file), base::FormatError);
  }
}

}  // namespace
