/*
 * Stands in for the ad network, logging client calls as text and leaving each outcome to the test.
 * Created ads go into a list that Count and Last search, and initialisation callbacks wait for
 * CompleteInitialize. FakeAdsScope puts the fake behind Ads for its own lifetime.
 */
#include "platform/ads/testing/FakeAds.h"

#include <utility>

#include "base/Failure.h"
#include "base/Format.h"

namespace platform::ads::testing {

void FakeAd::Close() {
  // Cleared before the event, so a handler that asks IsLoaded already gets false.
  m_loaded = false;
  OnAdClosed.Raise();
}

void FakeAds::Initialize(std::function<void()> onComplete) {
  ++m_initializeCalls;
  m_calls.push_back("Initialize");
  // Thrown after counting and logging, so a refused attempt is still recorded, but its callback is
  // not kept.
  if (throwOnInitialize) throw base::InvalidOperation("FakeAds: initialisation refused");
  if (onComplete) m_completions.push_back(std::move(onComplete));
}

void FakeAds::InitializeMediation(const std::string& network) {
  m_calls.push_back("InitializeMediation:" + network);
}

void FakeAds::SetMediationConsent(const std::string& network, bool consent) {
  m_calls.push_back("SetMediationConsent:" + network + ":" + base::ToText(consent));
}

void FakeAds::SetMediationGdpr(const std::string& network, bool gdprApplies,
                               const std::string& consentString) {
  m_calls.push_back("SetMediationGdpr:" + network + ":" + base::ToText(gdprApplies) + ":" +
                    consentString);
}

std::shared_ptr<FakeAd> FakeAds::Make(AdKind kind, const std::string& adUnitId) {
  auto ad = std::make_shared<FakeAd>(kind, adUnitId);
  // The list shares ownership, so a test can still inspect an ad its user has released.
  m_ads.push_back(ad);
  return ad;
}

std::shared_ptr<AdObject> FakeAds::CreateInterstitial(const std::string& adUnitId) {
  m_calls.push_back("CreateInterstitial:" + adUnitId);
  return Make(AdKind::Interstitial, adUnitId);
}

std::shared_ptr<AdObject> FakeAds::CreateRewardedVideo(const std::string& adUnitId) {
  m_calls.push_back("CreateRewardedVideo:" + adUnitId);
  return Make(AdKind::RewardedVideo, adUnitId);
}

int FakeAds::CompleteInitialize() {
  std::vector<std::function<void()>> due;
  // Swapping first lets a completion call Initialize again: the new callback waits for the next
  // CompleteInitialize instead of changing the vector being looped over.
  due.swap(m_completions);
  for (auto& complete : due) complete();
  return static_cast<int>(due.size());
}

int FakeAds::Count(AdKind kind) const {
  int n = 0;
  for (const auto& ad : m_ads)
    if (ad->kind() == kind) ++n;
  return n;
}

std::shared_ptr<FakeAd> FakeAds::Last(AdKind kind) const {
  // Walks from the newest: after interstitial A, rewarded B and interstitial C, asking for
  // interstitials gives C.
  for (auto it = m_ads.rbegin(); it != m_ads.rend(); ++it)
    if ((*it)->kind() == kind) return *it;
  return nullptr;
}

FakeAdsScope::FakeAdsScope() : m_fake(std::make_shared<FakeAds>()) {
  Ads::Install(m_fake);
}

FakeAdsScope::~FakeAdsScope() {
  Ads::Install(nullptr);
}

}  // namespace platform::ads::testing
