/*
 * Checks the ads manager on two levels. With the real AdMob network over a fake client, the tests
 * follow ads through loading, showing, closing, failing and being replaced. With recording
 * networks put in by SetNetworks, they check which network is picked, when it is asked and how
 * often it is updated. The manual loop supplies the time for the start delay and the retries, and
 * the fake analytics shows which network each request was reported for.
 */
#include "foundation/AdsManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/NetSettings.h"
#include "client/Rc.h"
#include "engine/PlatformServices.h"
#include "engine/RemoteSettings.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/AnalyticsManager.h"
#include "platform/ads/testing/FakeAds.h"
#include "tests/foundation/AnalyticsTestSupport.h"

namespace {

using engine::LogType;
using platform::ads::AdKind;

// A network whose readiness and priority the test sets, counting what the manager asks.
class RecordingNetwork : public IAdNetwork {
 public:
  // In the initialisers the name outside the brackets is the member and the one inside is the
  // parameter.
  RecordingNetwork(std::string name, int32_t priority)
      : name(std::move(name)), priority(priority) {}
  std::string Name() override { return name; }
  void Init() override {}
  bool IsEnable() override { return true; }
  bool IsEnableRewarded() override { return true; }
  int32_t GetPriority() override { return priority; }
  // Asks are counted so that a test can prove the manager gave up before it reached the networks.
  // A place other than VIDEO_ADS reads the rewarded flag.
  bool IsReady(EPlaceType place) override {
    ++readyAsks;
    return place == EPlaceType::VIDEO_ADS ? ready : readyRewarded;
  }
  // The callback is stored and not run, so the test decides when the reward is earned.
  bool Show(EPlaceType place, std::function<void()> success) override {
    ++shows;
    lastPlace = place;
    reward = std::move(success);
    return true;
  }
  void OnUpdate() override { ++updates; }

  std::string name;
  int32_t priority;
  bool ready = false;
  bool readyRewarded = false;
  int readyAsks = 0;
  int shows = 0;
  int updates = 0;
  EPlaceType lastPlace = EPlaceType::VIDEO_ADS;
  std::function<void()> reward;
};

class Ads : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  platform::ads::testing::FakeAdsScope adsScope;
  std::shared_ptr<engine::testing::FakeAnalytics> analytics =
      std::make_shared<engine::testing::FakeAnalytics>();
  std::shared_ptr<engine::MemoryRemoteSettings> settings =
      std::make_shared<engine::MemoryRemoteSettings>();

  // The manager singletons are dropped so that they are built anew over the fakes installed here.
  // Clearing the Rc instance means that no account from another test can turn the ads off.
  Ads() {
    engine::Analytics::Install(analytics);
    engine::RemoteSettings::Install(settings);
    AnalyticsManager::DropInstance();
    AdsManager::DropInstance();
    Reseption::Rc::SetInstance(nullptr);
  }
  ~Ads() override {
    AdsManager::DropInstance();
    AnalyticsManager::DropInstance();
    Reseption::Rc::SetInstance(nullptr);
    NetworkAdmob::SetIds({});
  }

  AdsManager& ads() { return AdsManager::Instance(); }
  platform::ads::testing::FakeAds& client() { return adsScope.fake(); }
  // Init, and the client's initialisation completes.
  void InitAndComplete() {
    ads().Init();
    // A failed ASSERT leaves this helper but not the test that called it, so the lines after the
    // call would still run.
    ASSERT_EQ(client().CompleteInitialize(), 1);
  }
  // Also checks that nothing but show requests was reported, so an unexpected event fails a test
  // that only compares the networks.
  std::vector<std::string> ShownNetworks() {
    std::vector<std::string> out;
    for (const auto& e : analytics->events()) {
      EXPECT_EQ(e.name, "request_show_ads");
      out.push_back(std::get<std::string>(e.params.at("networkId")));
    }
    return out;
  }
  // Frames of 0.25 s until the running time reaches `seconds`.
  void RunTo(float seconds) {
    while (engine::Time::time() < seconds) loop.Frame(0.25f);
  }
};

TEST_F(Ads, InitLogsAndDrivesTheAdNetworkClient) {
  NetworkAdmob::SetIds({"app-id", "rewarded-id", "fullscreen-id"});
  settings->Set("ADS_StartDelay", 30);
  engine::testing::LogCapture log;
  ads().Init();
  EXPECT_EQ(log.Messages(LogType::Log),
            (std::vector<std::string>{"AdsManager - init", "AdsManager - inited:AdMob"}));
  EXPECT_EQ(ads().ShowStartedAdsDelay(), 30);
  ASSERT_EQ(ads().Networks().size(), 1u);
  EXPECT_EQ(ads().Networks()[0]->Name(), "AdMob");
  // Nothing loads before the client's initialisation completes.
  EXPECT_EQ(client().calls(),
            (std::vector<std::string>{"Initialize", "InitializeMediation:AppLovin"}));
  EXPECT_TRUE(client().ads().empty());

  // Completing the initialisation passes on the consent settings before the first ads are created.
  // Both ads start loading by themselves, but neither counts as ready until its own load
  // completes.
  client().CompleteInitialize();
  EXPECT_EQ(client().calls(),
            (std::vector<std::string>{
                "Initialize", "InitializeMediation:AppLovin", "SetMediationConsent:AdColony:True",
                "SetMediationGdpr:Vungle:True:1", "CreateInterstitial:fullscreen-id",
                "CreateRewardedVideo:rewarded-id"}));
  EXPECT_EQ(client().LastInterstitial()->loads(), 1);
  EXPECT_EQ(client().LastRewardedVideo()->loads(), 1);
  EXPECT_FALSE(ads().IsReady());
  EXPECT_FALSE(ads().IsReadyRewarded());
  client().LastInterstitial()->CompleteLoad();
  EXPECT_TRUE(ads().IsReady());
  EXPECT_FALSE(ads().IsReadyRewarded());
  EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Warning), 0);
}

TEST_F(Ads, RemoteSettingsOfTheNetworkAndTheirDefaults) {
  ads().Init();
  auto& net = *ads().Networks()[0];
  EXPECT_EQ(ads().ShowStartedAdsDelay(), 360);
  EXPECT_EQ(net.GetPriority(), 0);
  EXPECT_TRUE(net.IsEnable());
  EXPECT_TRUE(net.IsEnableRewarded());
  // The same network object sees these values without another Init, so they are read at the time
  // of the call.
  settings->Set("ADS_AdMob_Priority", 5);
  settings->Set("ADS_AdMob", false);
  settings->Set("ADS_AdMob_Rewarded", false);
  EXPECT_EQ(net.GetPriority(), 5);
  EXPECT_FALSE(net.IsEnable());
  EXPECT_FALSE(net.IsEnableRewarded());
}

TEST_F(Ads, AnAccountWithoutAdsIsShownNoneAndNothingIsReported) {
  InitAndComplete();
  client().LastInterstitial()->CompleteLoad();
  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  rc->RemoveAds = true;
  engine::testing::LogCapture log;
  // The interstitial is loaded, so it is the account that stops it. Show still returns true, and
  // the request counts neither as a miss nor as a shown ad.
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(log.Messages(LogType::Log), std::vector<std::string>{"AdsManager::Show - VIP user"});
  EXPECT_EQ(client().LastInterstitial()->shows(), 0);
  EXPECT_TRUE(analytics->events().empty());
  EXPECT_EQ(ads().NoAdsCount(), 0);

  // Rewarded videos do not ask the account.
  client().LastRewardedVideo()->CompleteLoad();
  EXPECT_TRUE(ads().ShowRewarded(nullptr));
  EXPECT_EQ(client().LastRewardedVideo()->shows(), 1);
}

TEST_F(Ads, NoAdReportsTheHouseNetworkAndCountsTheMiss) {
  InitAndComplete();
  engine::testing::LogCapture log;
  EXPECT_FALSE(ads().Show());
  EXPECT_FALSE(ads().Show());
  EXPECT_EQ(log.Messages(LogType::Log),
            (std::vector<std::string>{"AdsManager::Show", "AdsManager::Show"}));
  EXPECT_EQ(ShownNetworks(), (std::vector<std::string>{"OVY Ad Network", "OVY Ad Network"}));
  EXPECT_EQ(foundation_tests::Describe(analytics->events()[1]),
            "request_show_ads{count:i=2,networkId:s=OVY Ad Network,language:s=English," +
                foundation_tests::Common(0, 0, "0") + "}");
  // Each miss adds one and each shown interstitial takes one away, so two misses and one show
  // leave 1.
  EXPECT_EQ(ads().NoAdsCount(), 2);

  // An ad shown takes one back; a rewarded request with none ready changes nothing.
  client().LastInterstitial()->CompleteLoad();
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(ads().NoAdsCount(), 1);
  EXPECT_FALSE(ads().ShowRewarded([] { FAIL() << "no video was shown"; }));
  EXPECT_EQ(ads().NoAdsCount(), 1);
  EXPECT_EQ(ShownNetworks(),
            (std::vector<std::string>{"OVY Ad Network", "OVY Ad Network", "AdMob"}));
}

TEST_F(Ads, TheLowestPriorityReadyNetworkShowsAndPrioritiesAreReadAtEverySort) {
  auto a = std::make_shared<RecordingNetwork>("A", 5);
  auto b = std::make_shared<RecordingNetwork>("B", 0);
  auto c = std::make_shared<RecordingNetwork>("C", 5);
  a->ready = b->ready = c->ready = true;
  ads().SetNetworks({a, b, c});
  engine::testing::LogCapture log;
  // A lower number goes first, so B with 0 beats the two networks with 5 although it stands second
  // in the list.
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(b->shows, 1);
  EXPECT_EQ(a->shows + c->shows, 0);
  EXPECT_EQ(log.Messages(LogType::Log),
            (std::vector<std::string>{"AdsManager::Show", "AdsManager::Show - success"}));

  // B moves behind: A and C keep their order (stable sort).
  b->priority = 10;
  // The order is now A, C, B. The new priority counts without setting the networks again, because
  // it is read for this request.
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(a->shows, 1);
  // A not ready: C, then B.
  a->ready = false;
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(c->shows, 1);
  c->ready = false;
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(b->shows, 2);
  EXPECT_EQ(ShownNetworks(), (std::vector<std::string>{"B", "A", "C", "B"}));
  // Four shows without a miss: the count is allowed to go below zero.
  EXPECT_EQ(ads().NoAdsCount(), -4);

  // Rewarded: the first ready in priority order gets the reward callback.
  a->readyRewarded = true;
  // A with 5 comes before B with 10. A is still not ready for plain ads, so the two kinds of
  // readiness are judged apart.
  b->readyRewarded = true;
  int rewards = 0;
  EXPECT_TRUE(ads().ShowRewarded([&] { ++rewards; }));
  EXPECT_EQ(a->lastPlace, EPlaceType::REWARDED_ADS);
  ASSERT_TRUE(a->reward);
  a->reward();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(ShownNetworks().back(), "A");
  EXPECT_TRUE(ads().IsReadyRewarded());
}

TEST_F(Ads, ShowInStartWaitsMoreThanTheDelayAfterTheLastShownAd) {
  settings->Set("ADS_StartDelay", 5);
  ads().Init();
  auto net = std::make_shared<RecordingNetwork>("N", 0);
  net->ready = true;
  // This follows Init on purpose: it replaces the network that Init created, while the delay of 5
  // stays in force.
  ads().SetNetworks({net});

  // The first of a run always tries.
  RunTo(1.0f);
  EXPECT_TRUE(ads().ShowInStart());
  EXPECT_EQ(net->shows, 1);
  const int asked = net->readyAsks;

  // Exactly the delay later: too early, and the networks are not asked.
  RunTo(6.0f);
  // Steps of 0.25 are exact in a float, so the clock reads exactly 6. The ad was shown at 1, and 5
  // elapsed seconds are not more than the delay of 5; one frame later it is 5.25.
  ASSERT_EQ(engine::Time::time(), 6.0f);
  EXPECT_FALSE(ads().ShowInStart());
  EXPECT_EQ(net->readyAsks, asked);
  EXPECT_EQ(net->shows, 1);
  // A start refused for time is not reported, so the first show is still the single event.
  EXPECT_TRUE(analytics->events().size() == 1u);

  loop.Frame(0.25f);
  EXPECT_TRUE(ads().ShowInStart());
  EXPECT_EQ(net->shows, 2);

  // A rewarded video counts as the last shown ad too.
  net->readyRewarded = true;
  RunTo(12.0f);
  EXPECT_TRUE(ads().ShowRewarded(nullptr));
  RunTo(14.0f);
  // Only 2 s have passed since the rewarded video at 12. Measured from the interstitial at 6.25 it
  // would be 7.75, and the ad would have been shown.
  EXPECT_FALSE(ads().ShowInStart());
}

TEST_F(Ads, RewardedVideoWithAndWithoutTheReward) {
  InitAndComplete();
  auto first = client().LastRewardedVideo();
  first->CompleteLoad();
  int rewards = 0;
  engine::testing::LogCapture log;
  EXPECT_TRUE(ads().ShowRewarded([&] { ++rewards; }));
  EXPECT_EQ(log.Messages(LogType::Log),
            std::vector<std::string>{"AdsManager::ShowRewarded - success"});
  EXPECT_EQ(first->shows(), 1);
  first->EarnReward();
  first->EarnReward();  // the callback runs once
  EXPECT_EQ(rewards, 1);

  // Closing destroys the video before the next one is made and loading.
  first->Close();
  EXPECT_TRUE(first->destroyed());
  auto second = client().LastRewardedVideo();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->loads(), 1);
  EXPECT_FALSE(ads().IsReadyRewarded());

  // Closed early: no reward; the old video's late events reach nothing.
  second->CompleteLoad();
  EXPECT_TRUE(ads().ShowRewarded([&] { rewards += 10; }));
  second->Close();
  // A late reward would add 10 or 1 to the total, so a total that stays at 1 rules out both
  // callbacks.
  second->EarnReward();
  first->EarnReward();
  EXPECT_EQ(rewards, 1);
  // The third video is the one created when the second was closed.
  EXPECT_EQ(client().Count(AdKind::RewardedVideo), 3);
  EXPECT_EQ(ShownNetworks(), (std::vector<std::string>{"AdMob", "AdMob"}));
}

TEST_F(Ads, AClosedInterstitialIsReplacedAndNotReadyUntilLoaded) {
  InitAndComplete();
  auto first = client().LastInterstitial();
  first->CompleteLoad();
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(first->shows(), 1);
  first->Close();
  EXPECT_TRUE(first->destroyed());
  auto second = client().LastInterstitial();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->loads(), 1);
  EXPECT_FALSE(ads().IsReady());
  // The replacement is still loading, so the request fails instead of falling back to the closed
  // ad.
  EXPECT_FALSE(ads().Show());
  second->CompleteLoad();
  EXPECT_TRUE(ads().IsReady());
  EXPECT_TRUE(ads().Show());
  EXPECT_EQ(second->shows(), 1);
}

TEST_F(Ads, AFailedLoadIsRetriedOnceMoreThanTwoSecondsHavePassed) {
  InitAndComplete();
  RunTo(1.0f);
  engine::testing::LogCapture log;
  auto interstitial = client().LastInterstitial();
  auto video = client().LastRewardedVideo();
  interstitial->FailLoad("No fill");
  RunTo(2.0f);
  video->FailLoad("Network error");
  EXPECT_EQ(log.Messages(LogType::Error),
            (std::vector<std::string>{
                "HandleFailedToReceiveAd event received with message: No fill",
                "HandleRewardBasedVideoFailedToLoad event received with message: Network error"}));

  // At exactly 2 s nothing is retried; the next frame retries the interstitial.
  RunTo(3.0f);
  // The interstitial failed at 1 s and the clock reads 3, so exactly 2 s have passed; the retry
  // comes at 3.25. The video failed at 2 s and has its own timer, so it is retried at 4.25.
  EXPECT_EQ(client().Count(AdKind::Interstitial), 1);
  loop.Frame(0.25f);
  EXPECT_EQ(client().Count(AdKind::Interstitial), 2);
  EXPECT_TRUE(interstitial->destroyed());
  EXPECT_EQ(client().LastInterstitial()->loads(), 1);
  RunTo(4.0f);
  EXPECT_EQ(client().Count(AdKind::RewardedVideo), 1);
  loop.Frame(0.25f);
  EXPECT_EQ(client().Count(AdKind::RewardedVideo), 2);
  EXPECT_TRUE(video->destroyed());

  // Each failure is retried once; the retried ads load.
  loop.RunFrames(20, 0.25f);
  // Another 5 s bring no new ads: two from the start and two retries make four. A retry that is
  // still loading does not set off another one.
  EXPECT_EQ(client().ads().size(), 4u);
  client().LastInterstitial()->CompleteLoad();
  client().LastRewardedVideo()->CompleteLoad();
  EXPECT_TRUE(ads().IsReady());
  EXPECT_TRUE(ads().IsReadyRewarded());
}

TEST_F(Ads, TheManagerDrivesItsNetworksEveryFrameUntilItIsDropped) {
  auto net = std::make_shared<RecordingNetwork>("N", 0);
  ads().SetNetworks({net});
  const size_t polls = engine::PlatformServices::Count();
  loop.RunFrames(3);
  EXPECT_EQ(net->updates, 3);
  AdsManager::DropInstance();
  // The manager is polled through PlatformServices, and dropping it takes its entry out again. The
  // test holds the network itself, so the counter can still be read afterwards.
  EXPECT_EQ(engine::PlatformServices::Count(), polls - 1);
  loop.RunFrames(3);
  EXPECT_EQ(net->updates, 3);
}

TEST_F(Ads, ANetworkWhoseInitThrowsIsLoggedAsAWarningAndStaysNotReady) {
  client().throwOnInitialize = true;
  engine::testing::LogCapture log;
  ads().Init();
  EXPECT_EQ(log.Messages(LogType::Warning),
            std::vector<std::string>{"base::InvalidOperation: FakeAds: initialisation refused"});
  // The "inited" line is missing because Init of the network threw. The network stays in the list
  // all the same, and a request simply finds nothing ready and is reported as a miss.
  EXPECT_EQ(log.Messages(LogType::Log), std::vector<std::string>{"AdsManager - init"});
  ASSERT_EQ(ads().Networks().size(), 1u);
  EXPECT_FALSE(ads().IsReady());
  EXPECT_FALSE(ads().Show());
  EXPECT_EQ(ShownNetworks(), std::vector<std::string>{"OVY Ad Network"});
}

TEST_F(Ads, ASecondInitReplacesTheNetworkAndReleasesItsAds) {
  InitAndComplete();
  auto interstitial = client().LastInterstitial();
  auto video = client().LastRewardedVideo();
  ads().Init();
  EXPECT_TRUE(interstitial->destroyed());
  EXPECT_TRUE(video->destroyed());
  // The old network's ads cannot reach it any more; the new one loads its own.
  interstitial->Close();
  // The fake keeps destroyed ads in its list, so 2 means that closing the old interstitial created
  // no replacement.
  EXPECT_EQ(client().ads().size(), 2u);
  // One initialisation is outstanding, that of the new network; completing it adds its two ads to
  // the two old ones.
  EXPECT_EQ(client().CompleteInitialize(), 1);
  EXPECT_EQ(client().ads().size(), 4u);
}

}  // namespace
