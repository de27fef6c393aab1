/*
 * Keeps the process-wide ads client and supplies the headless default. Ads::Current returns the
 * installed client, which is a headless one until Install replaces it. The headless client queues
 * initialisation callbacks and runs them from the poll it registers for its own lifetime.
 */
#include "platform/ads/Ads.h"

#include <exception>
#include <utility>
#include <vector>

#include "engine/Debug.h"

namespace platform::ads {

namespace {

std::shared_ptr<AdsClient>& Installed() {
  static std::shared_ptr<AdsClient> client = std::make_shared<HeadlessAds>();
  return client;
}

// An ad that never loads.
class HeadlessAd : public AdObject {
 public:
  using AdObject::AdObject;
  void Load(const AdRequest&) override {}
  bool IsLoaded() override { return false; }
  void Show() override {}
};

}  // namespace

void AdObject::Destroy() {
  if (m_destroyed) return;
  // Set before the clearing and the OnDestroy hook, so a nested or repeated Destroy returns at
  // once.
  m_destroyed = true;
  OnAdFailedToLoad.Clear();
  OnAdClosed.Clear();
  OnUserEarnedReward.Clear();
  OnDestroy();
}

HeadlessAds::HeadlessAds() : m_poll(engine::PlatformServices::Register([this] { Poll(); })) {}

HeadlessAds::~HeadlessAds() {
  // The registered callback captures this, so it must not outlive the object.
  engine::PlatformServices::Unregister(m_poll);
}

void HeadlessAds::Initialize(std::function<void()> onComplete) {
  m_completions.Later(std::move(onComplete));
}

std::shared_ptr<AdObject> HeadlessAds::CreateInterstitial(const std::string& adUnitId) {
  return std::make_shared<HeadlessAd>(AdKind::Interstitial, adUnitId);
}

std::shared_ptr<AdObject> HeadlessAds::CreateRewardedVideo(const std::string& adUnitId) {
  return std::make_shared<HeadlessAd>(AdKind::RewardedVideo, adUnitId);
}

void HeadlessAds::Poll() {
  m_completions.RunDue();
}

void Ads::Install(std::shared_ptr<AdsClient> client) {
  // The previous client loses this owner, so a reference obtained earlier from Current is valid
  // only while something else holds that client.
  Installed() = client ? std::move(client) : std::make_shared<HeadlessAds>();
}

AdsClient& Ads::Current() {
  return *Installed();
}

}  // namespace platform::ads
