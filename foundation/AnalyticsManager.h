#pragma once
// The client's gateway to the engine's analytics service. One operation per kind of happening
// builds the event's parameters (in a fixed order) and sends it through CustomEvent, which adds
// the common parameters "__ingame_time", "__battle_counts" and "__level". Counters that events
// report are kept in the preference store (each write is followed by a save), so they survive
// restarts. Setup initialises the second analytics client. Main thread only.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "engine/Analytics.h"

namespace World {
class PlayerInfo;
}

class AnalyticsManager {
 public:
  using Params = engine::AnalyticsParams;

  // The single instance, made on first use.
  static AnalyticsManager& Instance();
  // Drops the instance, so that the next Instance() makes a fresh one (tests).
  static void DropInstance();

  // Initialises the second analytics client; a failure is logged and swallowed.
  void Setup();
  // Sets the analytics user id, then the stored level as SetPlayerLevel does; a failure is
  // logged and swallowed.
  void Init(const std::string& clientId);
  void SetUserProperty(const std::string& name, const std::string& value);
  void SetCurrentScreen(const std::string& screenName, const std::string& className);

  // The level id of the current account client's experience, as decimal text, when there is a
  // client with experience; otherwise the stored level.
  std::string PlayerLevel() const;
  // Ignores `value`: stores the level id of the current account's experience (0 without one).
  void SetPlayerLevel(const std::string& value);

  int32_t BattlesCount() const;
  int32_t TimeInGame() const;
  int32_t CurrGoldsPerLvl() const;
  // Adds `value` to the golds of this level and of all time, then saves.
  void SetCurrGoldsPerLvl(int32_t value);
  int32_t FullCollectedGold() const;
  int32_t FullCollectedBoxes() const;
  int32_t CurrBoxPerLvl() const;
  // Adds `value` to the boxes of this level and of all time, then saves.
  void SetCurrBoxPerLvl(int32_t value);

  // Adds the golds and, when `box`, one box; sends nothing.
  void AddRewardGold(int32_t golds, bool box);
  // Advances the stored counter "anl_" + name, saves and gives its new value (1 the first time).
  int32_t GetIncrimentCounter(const std::string& name);
  // The bucket label of an amount ("< 10" ... "< 100k", "> 100k").
  static std::string MoneySigmentation(int32_t count);

  // Adds the common parameters and sends the event; a failure (such as `params` already holding
  // a common parameter) is logged as an exception and nothing is sent.
  void CustomEvent(const std::string& name, Params params);

  void OnRequestShowAds(const std::string& adsName);
  // "source" is the exception's type name, "msg" its message.
  void OnIAPCompleteError(const std::string& name, const std::exception& e);
  void OnTransactionComplite(const std::string& packId, double price, const std::string& isoCode,
                             const std::string& localizedPrice);
  void OnLike(const std::string& name);
  void OnFirstStart();
  void OnFirstConnect();
  void OnFirstLogin();
  void OnLogin(bool success, const std::string& internet, const std::string& err);
  void OnProtocolError(const std::string& type, const std::string& protocol);
  void OnTutorialStep(const std::string& name, int32_t step);
  void OnTutorialComplite(const std::string& name);
  // Reports the collection counters, then zeroes the two per-level ones and saves.
  void OnPlayerLevelUp();
  void OnBuyBox(int32_t boxId);
  void OnBuyGoldPack(int32_t packId);
  void OnSpendMoney(const std::string& product, int32_t price);
  void OnOpenBoxBuyHard(int32_t boxId, int32_t cost);
  void OnDailyBoxOpenFree(int32_t boxId, int32_t itemId);
  void OnDailyBoxOpenPrem(int32_t boxId, int32_t itemId);
  void OnBuyHat(const std::string& name, int32_t price, bool isHardPrice, bool isVip);
  void OnBuyParachute(const std::string& name, int32_t price, bool isHardPrice, bool isVip);
  void OnBuyWeapon(const std::string& name, int32_t level);
  void OnBuyConsumable(const std::string& name);
  void OnStartUpgrade(const std::string& itemType, const std::string& item, int32_t level,
                      const std::string& type, int32_t cost);
  void OnEndUpgrade(const std::string& itemType, const std::string& item, uint8_t upgrateType,
                    int32_t money, int32_t level);
  void OnStartBattle(const std::string& map, const std::string& rules);
  // Advances the battle count and the play time, then sends "first_battle_end" (the first
  // battle only), "battle_end" and "battle_end_lvl_" + level.
  void OnBattleEnd(const World::PlayerInfo& info, int32_t maxPing, int32_t awPing);
  void OnNetworkProblems(const std::string& rules, int32_t packlost);
  void OnDisconnectFromBattle(const std::string& serverName, const std::string& networkName,
                              int32_t ping);
  void OnLobbyRestart(const std::string& name, const std::string& err);
  void OnUiTrigger(const std::string& name);
  void TooLongLevelLoad(const std::string& name);
  void OnUpdateDb_Start();
  void OnUpdateDb_Error(const std::string& name, const std::string& host);
  void OnUpdateDb_ErrorLoad(const std::string& name);
  void OnShowOurBanner();
  void OnCustomEvent(const std::string& name);

 private:
  void OnBuyCustom(const std::string& hardName, const std::string& softName,
                   const std::string& name, int32_t price, bool isHardPrice, bool isVip);
  void OnDailyBoxOpen(const std::string& eventName, int32_t boxId, int32_t itemId);

  static std::unique_ptr<AnalyticsManager> s_manager;

  int32_t m_oldSynchTimeInGame = 0;
  int32_t m_level = 0;
};
