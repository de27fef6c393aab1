#pragma once
// The ad-network client with mediation: initialisation with a completion, mediated networks
// (one initialised directly, consent settings of others), and full-screen ad objects of two
// kinds, interstitials and rewarded videos: load with a request, loaded test, show, destroy.
// An ad object reports a failed load (with the network's message), its closing and, for a
// rewarded video, the reward earned. Completions and ad events are delivered from the client's
// main-thread poll (engine/PlatformServices.h), never inside the call that started them; a
// destroyed ad object raises nothing more.
//
// The headless default completes its initialisation at the next poll and never loads an ad (a
// load stays pending, so nothing fails and nothing is logged).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/Event.h"
#include "engine/PlatformServices.h"

namespace platform::ads {

BASE_ENUM(AdKind, int32_t, Interstitial = 0, RewardedVideo = 1)

// What a load asks for; an empty request asks for any ad.
struct AdRequest {};

class AdObject {
 public:
  AdObject(AdKind kind, std::string adUnitId) : m_kind(kind), m_adUnitId(std::move(adUnitId)) {}
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdKind kind() const { return m_kind; }
  const std::string& adUnitId() const { return m_adUnitId; }

  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() = 0;
  virtual void Show() = 0;
  // Releases the ad; its events lose their subscribers and nothing else is raised. Once only.
  void Destroy();
  bool destroyed() const { return m_destroyed; }

  base::Event<const std::string&> OnAdFailedToLoad;  // the network's message
  base::Event<> OnAdClosed;
  base::Event<> OnUserEarnedReward;  // rewarded videos only

 protected:
  virtual void OnDestroy() {}

 private:
  AdKind m_kind;
  std::string m_adUnitId;
  bool m_destroyed = false;
};

class AdsClient {
 public:
  virtual ~AdsClient() = default;
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // Initialises one mediated network through its own adapter.
  virtual void InitializeMediation(const std::string& network) = 0;
  virtual void SetMediationConsent(const std::string& network, bool consent) = 0;
  virtual void SetMediationGdpr(const std::string& network, bool gdprApplies,
                                const std::string& consentString) = 0;
  virtual std::shared_ptr<AdObject> CreateInterstitial(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<AdObject> CreateRewardedVideo(const std::string& adUnitId) = 0;
};

class HeadlessAds : public AdsClient {
 public:
  HeadlessAds();
  ~HeadlessAds() override;
  HeadlessAds(const HeadlessAds&) = delete;
  HeadlessAds& operator=(const HeadlessAds&) = delete;

  void Initialize(std::function<void()> onComplete) override;
  void InitializeMediation(const std::string&) override {}
  void SetMediationConsent(const std::string&, bool) override {}
  void SetMediationGdpr(const std::string&, bool, const std::string&) override {}
  std::shared_ptr<AdObject> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<AdObject> CreateRewardedVideo(const std::string& adUnitId) override;

 private:
  void Poll();

  engine::DueCalls m_completions;
  engine::PlatformServices::Token m_poll;
};

class Ads {
 public:
  static void Install(std::shared_ptr<AdsClient> client);  // null: the default
  static AdsClient& Current();
};

}  // namespace platform::ads
