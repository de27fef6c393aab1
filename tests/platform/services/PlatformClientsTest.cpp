// The headless defaults of the ad-network client, the game services and the second analytics
// client, and the install scopes of their fakes.

#include <gtest/gtest.h>

#include <memory>

#include "base/Failure.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "platform/ads/Ads.h"
#include "platform/ads/testing/FakeAds.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "platform/gameanalytics/testing/FakeGameAnalytics.h"
#include "platform/gameservices/GameServices.h"
#include "platform/gameservices/testing/FakeGameServices.h"

namespace {

using platform::gameservices::RequestStatus;

// Requests wait in the services until a loop frame runs, and are then answered with a failure in
// the order they were made. A caller can thus finish its own setup after the call without its
// completion running in the middle of it.
TEST(HeadlessGameServices, EveryRequestFailsAtTheNextPollNeverInsideTheCall) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  auto services = std::make_shared<platform::gameservices::HeadlessGameServices>();
  // The install comes before Current is asked, so that the reference below is this object. The
  // shared pointer is kept to read pending() at the end.
  platform::gameservices::GameServices::Install(services);
  auto& gs = platform::gameservices::GameServices::Current();
  gs.Activate();
  EXPECT_FALSE(gs.IsAuthenticated());
  EXPECT_EQ(gs.UserId(), "");
  EXPECT_FALSE(gs.IsVideoCaptureSupported());

  std::vector<std::string> answers;
  gs.Authenticate(
      [&](bool ok) { answers.push_back(std::string("sign-in ") + (ok ? "ok" : "no")); });
  gs.UnlockAchievement("a", [&](bool ok) {
    answers.push_back(std::string("unlock ") + (ok ? "ok" : "no"));
    // A request made by a completion waits for the next poll.
    gs.IncrementAchievement("b", 1, [&](bool ok2) {
      answers.push_back(std::string("increment ") + (ok2 ? "ok" : "no"));
    });
  });
  gs.IsFileCaptureAvailable([&](RequestStatus status, bool available) {
    answers.push_back("capture " + base::EnumName(status) + (available ? " yes" : " no"));
  });
  gs.ShowAchievementsUI();
  gs.ShowCaptureOverlay();
  // Three requests and two UI calls have been made, and no completion has run yet.
  EXPECT_TRUE(answers.empty());
  loop.Frame();
  // The unlock completion has already asked for the increment in this frame, yet its answer is
  // missing here. A poll answers what was waiting when it began, so a completion that keeps asking
  // cannot hold a frame forever.
  EXPECT_EQ(answers,
            (std::vector<std::string>{"sign-in no", "unlock no", "capture NotSignedIn no"}));
  loop.Frame();
  EXPECT_EQ(answers.back(), "increment no");
  // The two UI calls have no completion and leave nothing waiting either.
  EXPECT_EQ(services->pending(), 0u);
  EXPECT_TRUE(log.Entries().empty());
  // The installed services are shared through static functions, so the test takes its own object
  // out again before the next test runs.
  platform::gameservices::GameServices::Install(nullptr);
}

TEST(HeadlessAds, InitialisationCompletesAtTheNextPollAndNoAdEverLoads) {
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  platform::ads::Ads::Install(std::make_shared<platform::ads::HeadlessAds>());
  auto& client = platform::ads::Ads::Current();
  int completed = 0;
  client.Initialize([&] { ++completed; });
  // The mediation calls take no completion. They must not be mistaken for the initialisation, so
  // the counter is still 0 after them and 1 after the frame.
  client.InitializeMediation("direct");
  client.SetMediationConsent("one", true);
  client.SetMediationGdpr("two", true, "1");
  EXPECT_EQ(completed, 0);
  loop.Frame();
  EXPECT_EQ(completed, 1);

  auto interstitial = client.CreateInterstitial("i");
  auto video = client.CreateRewardedVideo("r");
  EXPECT_EQ(interstitial->kind(), platform::ads::AdKind::Interstitial);
  EXPECT_EQ(video->adUnitId(), "r");
  int events = 0;
  // The loop borrows raw pointers. The two owners above live to the end of the test, so the ads
  // outlast the frames run below.
  for (auto* ad : {interstitial.get(), video.get()}) {
    ad->OnAdFailedToLoad.Add([&](const std::string&) { ++events; });
    ad->OnAdClosed.Add([&] { ++events; });
    ad->Load({});
  }
  // After 300 frames neither a failure nor a closing has been reported. Code that shows ads must
  // therefore not wait for an event before it goes on. The initialisation completion has not run a
  // second time either.
  loop.RunFrames(300);
  EXPECT_FALSE(interstitial->IsLoaded());
  EXPECT_FALSE(video->IsLoaded());
  EXPECT_EQ(events, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(log.Entries().empty());
  platform::ads::Ads::Install(nullptr);
}

TEST(HeadlessGameAnalytics, RecordsItsInitialisation) {
  auto client = std::make_shared<platform::gameanalytics::HeadlessGameAnalytics>();
  platform::gameanalytics::GameAnalytics::Install(client);
  platform::gameanalytics::GameAnalytics::Initialize();
  EXPECT_EQ(client->initializations(), 1);
  platform::gameanalytics::GameAnalytics::Install(nullptr);
}

// The scopes install their fakes when built and take them out when destroyed, so the inner block
// has to end before the defaults can be checked.
TEST(FakeScopes, PutTheHeadlessDefaultsBack) {
  {
    platform::ads::testing::FakeAdsScope ads;
    platform::gameservices::testing::FakeGameServicesScope services;
    platform::gameanalytics::testing::FakeGameAnalyticsScope analytics;
    EXPECT_EQ(&platform::ads::Ads::Current(), &ads.fake());
    EXPECT_EQ(&platform::gameservices::GameServices::Current(), &services.fake());
    EXPECT_EQ(&platform::gameanalytics::GameAnalytics::Current(), &analytics.fake());
  }
  // The check is by type and not by address, since the default may be another object than before.
  // The cast gives null for an object of another class.
  EXPECT_TRUE(dynamic_cast<platform::ads::HeadlessAds*>(&platform::ads::Ads::Current()));
  EXPECT_TRUE(dynamic_cast<platform::gameservices::HeadlessGameServices*>(
      &platform::gameservices::GameServices::Current()));
  EXPECT_TRUE(dynamic_cast<platform::gameanalytics::HeadlessGameAnalytics*>(
      &platform::gameanalytics::GameAnalytics::Current()));
}

TEST(FakeGameServices, CompletesRequestsOneByOneInOrder) {
  platform::gameservices::testing::FakeGameServicesScope scope;
  auto& fake = scope.fake();
  std::vector<std::string> answers;
  auto& gs = platform::gameservices::GameServices::Current();
  gs.UnlockAchievement("a", [&](bool ok) { answers.push_back(ok ? "a ok" : "a no"); });
  gs.IncrementAchievement("b", 3, [&](bool ok) { answers.push_back(ok ? "b ok" : "b no"); });
  gs.IsFileCaptureAvailable([&](RequestStatus s, bool v) {
    answers.push_back("c " + base::EnumName(s) + (v ? " yes" : " no"));
  });
  ASSERT_EQ(fake.pending(), 3u);
  // Requests are recorded in call order, so index 1 is the increment with its 3 steps.
  EXPECT_EQ(fake.requests()[1].steps, 3);
  fake.CompleteNext(false);
  fake.CompleteNext(true);
  // This completion takes a status as well as a flag, so it is answered through its own method.
  fake.CompleteNextStatus(RequestStatus::Timeout, false);
  EXPECT_EQ(answers, (std::vector<std::string>{"a no", "b ok", "c Timeout no"}));
  // All three requests are answered by now, and completing with nothing pending is an error.
  EXPECT_THROW(fake.CompleteNext(true), base::InvalidOperation);
  fake.throwOnRequest = true;
  EXPECT_THROW(gs.UnlockAchievement("x", nullptr), base::InvalidOperation);
  // The request that threw was not recorded. The three completed ones stay in the record, which is
  // separate from the pending count.
  EXPECT_EQ(fake.requests().size(), 3u);
}

}  // namespace
