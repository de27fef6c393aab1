#pragma once
// An ad-network client for tests. It records every call; the test completes the initialisation
// and drives each ad object (load done, load failed, closed, reward earned), one step at a time.
// A destroyed ad object ignores the test's steps, as its events have no subscribers left.
// `throwOnInitialize` makes Initialize throw base::InvalidOperation. FakeAdsScope installs a
// fresh fake and puts the headless default back at its end.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"

namespace platform::ads::testing {

class FakeAd : public AdObject {
 public:
  using AdObject::AdObject;
  void Load(const AdRequest&) override { ++m_loads; }
  bool IsLoaded() override { return m_loaded; }
  void Show() override { ++m_shows; }

  // The load asked last succeeds.
  void CompleteLoad() { m_loaded = true; }
  void FailLoad(const std::string& message) { OnAdFailedToLoad.Raise(message); }
  // The viewer closes the shown ad (it is no longer loaded).
  void Close();
  void EarnReward() { OnUserEarnedReward.Raise(); }

  int loads() const { return m_loads; }
  int shows() const { return m_shows; }

 private:
  int m_loads = 0;
  int m_shows = 0;
  bool m_loaded = false;
};

class FakeAds : public AdsClient {
 public:
  bool throwOnInitialize = false;

  void Initialize(std::function<void()> onComplete) override;
  void InitializeMediation(const std::string& network) override;
  void SetMediationConsent(const std::string& network, bool consent) override;
  void SetMediationGdpr(const std::string& network, bool gdprApplies,
                        const std::string& consentString) override;
  std::shared_ptr<AdObject> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<AdObject> CreateRewardedVideo(const std::string& adUnitId) override;

  // Runs the completions of every waiting initialisation; the number run.
  int CompleteInitialize();
  int initializeCalls() const { return m_initializeCalls; }
  // The calls in order: "Initialize", "InitializeMediation:<network>",
  // "SetMediationConsent:<network>:<True|False>",
  // "SetMediationGdpr:<network>:<True|False>:<consent string>",
  // "CreateInterstitial:<ad unit id>", "CreateRewardedVideo:<ad unit id>".
  const std::vector<std::string>& calls() const { return m_calls; }

  // Every ad object made, in order, and the last one of each kind (null before the first).
  const std::vector<std::shared_ptr<FakeAd>>& ads() const { return m_ads; }
  std::shared_ptr<FakeAd> LastInterstitial() const { return Last(AdKind::Interstitial); }
  std::shared_ptr<FakeAd> LastRewardedVideo() const { return Last(AdKind::RewardedVideo); }
  int Count(AdKind kind) const;

 private:
  std::shared_ptr<FakeAd> Make(AdKind kind, const std::string& adUnitId);
  std::shared_ptr<FakeAd> Last(AdKind kind) const;

  std::vector<std::function<void()>> m_completions;
  std::vector<std::string> m_calls;
  std::vector<std::shared_ptr<FakeAd>> m_ads;
  int m_initializeCalls = 0;
};

class FakeAdsScope {
 public:
  FakeAdsScope();
  ~FakeAdsScope();
  FakeAdsScope(const FakeAdsScope&) = delete;
  FakeAdsScope& operator=(const FakeAdsScope&) = delete;

  FakeAds& fake() { return *m_fake; }

 private:
  std::shared_ptr<FakeAds> m_fake;
};

}  // namespace platform::ads::testing
