#pragma once
// Advertising: interstitials when the player leaves a match, rewarded videos where a screen
// offers a reward. The manager keeps a list of ad networks, asks them in ascending order of
// priority (a stable sort, the priorities read at every sort) and lets the first ready one show
// its ad; each shown ad is reported to analytics with the network's name, and an interstitial
// that no network could show is reported under the house network "OVY Ad Network". Accounts that
// bought the removal of ads get no interstitials. Every frame the manager drives its networks'
// OnUpdate from the platform-service poll, which retries failed loads. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/PlatformServices.h"

namespace platform::ads {
class AdObject;
}

BASE_ENUM(EPlaceType, int32_t, VIDEO_ADS = 0, REWARDED_ADS = 1)

class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;
  virtual std::string Name() = 0;
  virtual void Init() = 0;
  virtual bool IsEnable() = 0;
  virtual bool IsEnableRewarded() = 0;
  virtual int32_t GetPriority() = 0;
  virtual bool IsReady(EPlaceType place) = 0;
  // Shows an ad of that kind; `success` (may be empty) runs when a rewarded video's viewer
  // earned the reward.
  virtual bool Show(EPlaceType place, std::function<void()> success) = 0;
  // Called every frame.
  virtual void OnUpdate() {}
};

// The ids of the game's advertising account (configuration values).
struct AdIds {
  std::string AppId;
  std::string RewardedId;
  std::string FullscreenId;
};

// The ad-network client with mediation (platform/ads): one interstitial and one rewarded video
// loaded after start-up, a fresh one after each is closed, and a failed load retried by OnUpdate
// once more than 2 s of running time have passed.
class NetworkAdmob : public IAdNetwork, public std::enable_shared_from_this<NetworkAdmob> {
 public:
  // The mediated network initialised directly, and the two given consent settings.
  static constexpr const char* kDirectMediation = "AppLovin";
  static constexpr const char* kConsentMediation = "AdColony";
  static constexpr const char* kGdprMediation = "Vungle";

  // The configured ids (the app hands them in; empty until then).
  static void SetIds(AdIds ids);
  static const AdIds& Ids();

  // Fixes its ids from the configured ones; make it with std::make_shared.
  NetworkAdmob();
  ~NetworkAdmob() override;
  NetworkAdmob(const NetworkAdmob&) = delete;
  NetworkAdmob& operator=(const NetworkAdmob&) = delete;

  std::string Name() override { return "AdMob"; }
  void Init() override;
  bool IsEnable() override;
  bool IsEnableRewarded() override;
  int32_t GetPriority() override;
  bool IsReady(EPlaceType place) override;
  bool Show(EPlaceType place, std::function<void()> success) override;
  void OnUpdate() override;

  const std::string APP_ID;
  const std::string REWARDED_ID;
  const std::string FULLSCREEN_ID;

 private:
  void OnInitialized();
  void LoadInterstitial();
  void LoadRewardedVideo();

  std::shared_ptr<platform::ads::AdObject> m_interstitial;
  std::shared_ptr<platform::ads::AdObject> m_rewardBasedVideo;
  std::function<void()> m_onRewardedSuccess;
  float m_intReloadDelay = -1.0f;
  float m_rewReloadDelay = -1.0f;
};

class AdsManager {
 public:
  static constexpr const char* kHouseNetwork = "OVY Ad Network";

  // The single manager, made on first use.
  static AdsManager& Instance();
  // Drops the manager and its networks (tests).
  static void DropInstance();

  AdsManager();
  ~AdsManager();
  AdsManager(const AdsManager&) = delete;
  AdsManager& operator=(const AdsManager&) = delete;

  // Reads the start delay, replaces the networks with one NetworkAdmob and initialises each; a
  // network that throws is logged as a warning and stays in the list.
  void Init();
  bool IsReady();
  bool IsReadyRewarded();
  // Show() once more than the start delay has passed since the last shown ad; false otherwise,
  // without asking the networks.
  bool ShowInStart();
  // An interstitial; true when one was shown or the account needs none.
  bool Show();
  // A rewarded video; true when one was shown. `reward` runs when the reward is earned.
  bool ShowRewarded(std::function<void()> reward);

  int32_t NoAdsCount() const { return m_noAdsCount; }
  void SetNoAdsCount(int32_t v) { m_noAdsCount = v; }

  const std::vector<std::shared_ptr<IAdNetwork>>& Networks() const { return m_networks; }
  // Replaces the networks (tests).
  void SetNetworks(std::vector<std::shared_ptr<IAdNetwork>> networks) {
    m_networks = std::move(networks);
  }
  int32_t ShowStartedAdsDelay() const { return m_showStartedAdsDelay; }

 private:
  void SortNetworks();
  void Poll();

  static std::unique_ptr<AdsManager> s_adsManager;

  std::vector<std::shared_ptr<IAdNetwork>> m_networks;
  float m_oldShowTime = -10000.0f;
  int32_t m_showStartedAdsDelay = 360;
  int32_t m_noAdsCount = 0;
  engine::PlatformServices::Token m_poll;
};
