/*
 * Keeps an interstitial and a rewarded video loaded ahead of need and shows them through the first
 * ready network in priority order. AdsManager makes the networks in Init and ticks them from a
 * registered poll. NetworkAdmob starts loading when its client reports initialisation, loads again
 * when an ad closes, and after a failed load leaves the retry to OnUpdate. The ids must be set
 * before Init, because a network copies them when it is made.
 */
#include "foundation/AdsManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/Failure.h"
#include "client/Rc.h"
#include "engine/Debug.h"
#include "engine/RemoteSettings.h"
#include "engine/Time.h"
#include "foundation/AnalyticsManager.h"
#include "platform/ads/Ads.h"

namespace {

AdIds& ConfiguredIds() {
  static AdIds ids;
  return ids;
}

// Without an Rc instance the answer is false, so ads are shown.
bool AccountRemovedAds() {
  auto rc = Reseption::Rc::Instance();
  return rc && rc->RemoveAds;
}

// Empties the caller's pointer as well, so calling it again, or before any load, does nothing. The
// explicit Destroy releases the ad even if something else still shares the object.
void Destroy(std::shared_ptr<platform::ads::AdObject>& ad) {
  if (ad) ad->Destroy();
  ad.reset();
}

}  // namespace

// ---- NetworkAdmob -------------------------------------------------------------------------------

void NetworkAdmob::SetIds(AdIds ids) {
  ConfiguredIds() = std::move(ids);
}

const AdIds& NetworkAdmob::Ids() {
  return ConfiguredIds();
}

NetworkAdmob::NetworkAdmob()
    : APP_ID(Ids().AppId), REWARDED_ID(Ids().RewardedId), FULLSCREEN_ID(Ids().FullscreenId) {}

NetworkAdmob::~NetworkAdmob() {
  Destroy(m_interstitial);
  Destroy(m_rewardBasedVideo);
}

void NetworkAdmob::Init() {
  // The callbacks in this class hold the network weakly, since they may arrive after it is gone.
  // weak_from_this is empty inside a constructor, so this work has to wait for Init, when a
  // shared_ptr owns the network.
  std::weak_ptr<NetworkAdmob> self = weak_from_this();
  auto& client = platform::ads::Ads::Current();
  client.Initialize([self] {
    if (auto network = self.lock()) network->OnInitialized();
  });
  client.InitializeMediation(kDirectMediation);
}

void NetworkAdmob::OnInitialized() {
  auto& client = platform::ads::Ads::Current();
  // These settings go to the client before the first ad is requested.
  client.SetMediationConsent(kConsentMediation, true);
  client.SetMediationGdpr(kGdprMediation, true, "1");
  LoadInterstitial();
  LoadRewardedVideo();
}

void NetworkAdmob::LoadInterstitial() {
  // The previous object (a failed load's) is released before the next is made.
  Destroy(m_interstitial);
  m_interstitial = platform::ads::Ads::Current().CreateInterstitial(FULLSCREEN_ID);
  std::weak_ptr<NetworkAdmob> self = weak_from_this();
  // The handlers are added before Load, so an outcome reported during that call is not missed.
  m_interstitial->OnAdFailedToLoad.Add([self](const std::string& message) {
    auto network = self.lock();
    if (!network) return;
    // Holds the time of the failure, not a duration; OnUpdate takes a value of zero or more as a
    // retry that is due.
    network->m_intReloadDelay = engine::Time::time();
    engine::Debug::LogError("HandleFailedToReceiveAd event received with message: " + message);
  });
  m_interstitial->OnAdClosed.Add([self] {
    if (auto network = self.lock()) network->LoadInterstitial();
  });
  m_interstitial->Load(platform::ads::AdRequest{});
}

void NetworkAdmob::LoadRewardedVideo() {
  // The closed video is released before the next is made.
  Destroy(m_rewardBasedVideo);
  m_rewardBasedVideo = platform::ads::Ads::Current().CreateRewardedVideo(REWARDED_ID);
  std::weak_ptr<NetworkAdmob> self = weak_from_this();
  m_rewardBasedVideo->OnUserEarnedReward.Add([self] {
    auto network = self.lock();
    if (!network) return;
    // Cleared before the call, so a callback that throws cannot run twice.
    std::function<void()> reward = std::move(network->m_onRewardedSuccess);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    network->m_onRewardedSuccess = nullptr;
    if (reward) reward();
  });
  m_rewardBasedVideo->OnAdFailedToLoad.Add([self](const std::string& message) {
    auto network = self.lock();
    if (!network) return;
    network->m_rewReloadDelay = engine::Time::time();
    engine::Debug::LogError("HandleRewardBasedVideoFailedToLoad event received with message: " +
                            message);
  });
  m_rewardBasedVideo->OnAdClosed.Add([self] {
    if (auto network = self.lock()) network->LoadRewardedVideo();
  });
  m_rewardBasedVideo->Load(platform::ads::AdRequest{});
}

bool NetworkAdmob::IsEnable() {
  return engine::RemoteSettings::GetBool("ADS_AdMob", true);
}

bool NetworkAdmob::IsEnableRewarded() {
  return engine::RemoteSettings::GetBool("ADS_AdMob_Rewarded", true);
}

int32_t NetworkAdmob::GetPriority() {
  return engine::RemoteSettings::GetInt("ADS_AdMob_Priority", 0);
}

// An ad object that does not exist yet, as before initialisation completes, counts as not ready.
bool NetworkAdmob::IsReady(EPlaceType place) {
  switch (place) {
    case EPlaceType::REWARDED_ADS:
      return m_rewardBasedVideo && m_rewardBasedVideo->IsLoaded();
    case EPlaceType::VIDEO_ADS:
      return m_interstitial && m_interstitial->IsLoaded();
  }
  return false;
}

// True means the ad was handed over for showing, not that it was watched. It does not check that
// the ad is loaded; AdsManager asks IsReady first. The callback is kept for rewarded videos and
// ignored for interstitials.
bool NetworkAdmob::Show(EPlaceType place, std::function<void()> success) {
  if (place == EPlaceType::REWARDED_ADS && m_rewardBasedVideo) {
    // Stored before Show, in case the reward arrives during the call. It replaces a callback left
    // over from a video that earned no reward.
    m_onRewardedSuccess = std::move(success);
    m_rewardBasedVideo->Show();
    return true;
  }
  if (place == EPlaceType::VIDEO_ADS && m_interstitial) {
    m_interstitial->Show();
    return true;
  }
  return false;
}

void NetworkAdmob::OnUpdate() {
  const float now = engine::Time::time();
  // Retries once more than two seconds have passed: after a failure at 10.0, an update at 12.0
  // does nothing and one at 12.1 loads again.
  if (m_intReloadDelay >= 0.0f && now - m_intReloadDelay > 2.0f) {
    // Cleared before loading, so that a failure reported during the load can set a new time
    // without it being overwritten.
    m_intReloadDelay = -1.0f;
    LoadInterstitial();
  }
  if (m_rewReloadDelay >= 0.0f && now - m_rewReloadDelay > 2.0f) {
    m_rewReloadDelay = -1.0f;
    LoadRewardedVideo();
  }
}

// ---- AdsManager ---------------------------------------------------------------------------------

std::unique_ptr<AdsManager> AdsManager::s_adsManager;

AdsManager& AdsManager::Instance() {
  if (!s_adsManager) s_adsManager = std::make_unique<AdsManager>();
  return *s_adsManager;
}

void AdsManager::DropInstance() {
  s_adsManager.reset();
}

// The poll captures this, so the destructor has to unregister it.
AdsManager::AdsManager() : m_poll(engine::PlatformServices::Register([this] { Poll(); })) {}

AdsManager::~AdsManager() {
  engine::PlatformServices::Unregister(m_poll);
}

void AdsManager::Poll() {
  // Iterates over a copy, because an update that leads to Init would clear m_networks under the
  // loop.
  std::vector<std::shared_ptr<IAdNetwork>> networks = m_networks;
  for (const auto& network : networks) {
    try {
      network->OnUpdate();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    } catch (...) {
      engine::Debug::LogException(std::current_exception());
    }
  }
}

void AdsManager::Init() {
  engine::Debug::Log("AdsManager - init");
  m_showStartedAdsDelay = engine::RemoteSettings::GetInt("ADS_StartDelay", 360);
  // A repeated Init replaces the networks instead of adding to them.
  m_networks.clear();
  m_networks.push_back(std::make_shared<NetworkAdmob>());
  std::vector<std::shared_ptr<IAdNetwork>> networks = m_networks;
  for (const auto& network : networks) {
    try {
      network->Init();
      engine::Debug::Log("AdsManager - inited:" + network->Name());
    } catch (const std::exception& e) {
      // A network that throws here stays in the list and is still polled, sorted and asked whether
      // it is ready.
      engine::Debug::LogWarning(base::ExceptionFullText(e));
    } catch (...) {
      engine::Debug::LogWarning("Unknown exception");
    }
  }
}

// Puts the lowest priority number first and keeps the order of equal ones: priorities 2, 0, 2 give
// the second network, then the first, then the third. They are read again at every call, so a
// changed remote setting counts from the next query, but just once per network, so the comparison
// works on fixed values.
void AdsManager::SortNetworks() {
  std::vector<std::pair<int32_t, std::shared_ptr<IAdNetwork>>> ranked;
  ranked.reserve(m_networks.size());
  for (const auto& network : m_networks) ranked.emplace_back(network->GetPriority(), network);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < ranked.size(); ++i) m_networks[i] = std::move(ranked[i].second);
}

bool AdsManager::IsReady() {
  SortNetworks();
  for (const auto& network : m_networks)
    if (network->IsReady(EPlaceType::VIDEO_ADS)) return true;
  return false;
}

bool AdsManager::IsReadyRewarded() {
  SortNetworks();
  for (const auto& network : m_networks)
    if (network->IsReady(EPlaceType::REWARDED_ADS)) return true;
  return false;
}

// Shows an ad only when more than the configured delay has passed since the last one. With a delay
// of 360 and an ad shown at 100, a call at 460 returns false and one at 461 goes on to Show.
bool AdsManager::ShowInStart() {
  if (engine::Time::time() - m_oldShowTime > static_cast<float>(m_showStartedAdsDelay))
    return Show();
  return false;
}

bool AdsManager::Show() {
  // Reports success without showing anything, and leaves the last show time and the analytics
  // untouched. ShowRewarded has no such check, so these accounts can still watch rewarded videos.
  if (AccountRemovedAds()) {
    engine::Debug::Log("AdsManager::Show - VIP user");
    return true;
  }
  engine::Debug::Log("AdsManager::Show");
  SortNetworks();
  std::vector<std::shared_ptr<IAdNetwork>> networks = m_networks;
  for (const auto& network : networks) {
    // A network that is ready but returns false from Show is passed over for the next one.
    if (network->IsReady(EPlaceType::VIDEO_ADS) && network->Show(EPlaceType::VIDEO_ADS, nullptr)) {
      engine::Debug::Log("AdsManager::Show - success");
      AnalyticsManager::Instance().OnRequestShowAds(network->Name());
      m_oldShowTime = engine::Time::time();
      --m_noAdsCount;
      return true;
    }
  }
  // No network could show an ad, so the request is recorded under the house name. The last show
  // time stays as it was, so ShowInStart may try again at once.
  AnalyticsManager::Instance().OnRequestShowAds(kHouseNetwork);
  ++m_noAdsCount;
  return false;
}

bool AdsManager::ShowRewarded(std::function<void()> reward) {
  SortNetworks();
  std::vector<std::shared_ptr<IAdNetwork>> networks = m_networks;
  for (const auto& network : networks) {
    // The reward is copied into each attempt, not moved, so a network that refuses leaves it
    // intact for the next.
    if (network->IsReady(EPlaceType::REWARDED_ADS) &&
        network->Show(EPlaceType::REWARDED_ADS, reward)) {
      engine::Debug::Log("AdsManager::ShowRewarded - success");
      AnalyticsManager::Instance().OnRequestShowAds(network->Name());
      // A rewarded video also restarts the delay that ShowInStart checks.
      m_oldShowTime = engine::Time::time();
      return true;
    }
  }
  return false;
}
