/*
 * Turns game happenings into analytics events and keeps the running totals they report. An event
 * method fills a parameter set and hands it, directly or through a helper, to CustomEvent, which
 * adds the stored totals and the player's level and sends it with exceptions caught. The totals
 * live in the preference store; the object itself holds just a fallback level and the running time
 * at the last battle end. Totals are advanced before the event that reports them, while the
 * per-level ones are zeroed only after the level-up event has read them.
 */
#include "foundation/AnalyticsManager.h"

#include <typeinfo>

#include "base/Enum.h"
#include "base/Failure.h"
#include "client/PlayerInfo.h"
#include "client/Rc.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "staticdb/rules/PlayerUtils.h"

namespace {

// Keys of values that outlive the process: renaming one makes its total read as 0 on devices that
// already stored it. The per-level and full keys are raised in pairs, but only the per-level ones
// are reset here.
constexpr const char* kBattleCounts = "Analytics_battleCounts";
constexpr const char* kInGameTime = "Analytics_inGameTime";
constexpr const char* kGoldsPerLvl = "Analytics_goldsPerLvl";
constexpr const char* kGoldsFull = "Analytics_goldsFull";
constexpr const char* kBoxPerLvl = "Analytics_boxPerLvl";
constexpr const char* kBoxFull = "Analytics_boxFull";
constexpr const char* kCounterPrefix = "anl_";

std::string Language() {
  return base::EnumName(engine::Application::systemLanguage());
}

std::string Decimal(int32_t v) {
  return std::to_string(v);
}

// The experience of the current account client; 0 without one.
int32_t AccountXp() {
  auto rc = Reseption::Rc::Instance();
  return rc ? rc->Xp() : 0;
}

// The running time in whole seconds, truncated.
int32_t RunningSeconds() {
  return static_cast<int32_t>(engine::Time::time());
}

void Log(const std::exception& e) {
  engine::Debug::LogException(e);
}

// Runs f and logs whatever it throws, so that a failure in analytics does not reach the game code
// reporting the event. Just the work inside f is covered, not parameters built beforehand. The
// catch-all takes throws not derived from std::exception.
template <class F>
void Swallow(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log(e);
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
  }
}

}  // namespace

std::unique_ptr<AnalyticsManager> AnalyticsManager::s_manager;

AnalyticsManager& AnalyticsManager::Instance() {
  if (!s_manager) s_manager = std::make_unique<AnalyticsManager>();
  return *s_manager;
}

void AnalyticsManager::DropInstance() {
  s_manager.reset();
}

void AnalyticsManager::Setup() {
  Swallow([] { platform::gameanalytics::GameAnalytics::Initialize(); });
}

void AnalyticsManager::Init(const std::string& clientId) {
  Swallow([&] {
    engine::Analytics::SetUserId(clientId);
    // SetPlayerLevel ignores the text and works the level out from the account's experience. It
    // runs second, so a throw from SetUserId leaves m_level as it was.
    SetPlayerLevel("unknown");
  });
}

void AnalyticsManager::SetUserProperty(const std::string&, const std::string&) {}

void AnalyticsManager::SetCurrentScreen(const std::string&, const std::string&) {}

// Prefers the live experience, so the level follows the account without another SetPlayerLevel
// call. With no client or no experience m_level answers, which is 0 until SetPlayerLevel has run.
std::string AnalyticsManager::PlayerLevel() const {
  const int32_t xp = AccountXp();
  if (xp != 0) return Decimal(StaticData::Player::PlayerUtils::Xp2Level(xp));
  return Decimal(m_level);
}

void AnalyticsManager::SetPlayerLevel(const std::string&) {
  m_level = StaticData::Player::PlayerUtils::Xp2Level(AccountXp());
}

int32_t AnalyticsManager::BattlesCount() const {
  return engine::PlayerPrefs::GetInt(kBattleCounts, 0);
}

int32_t AnalyticsManager::TimeInGame() const {
  return engine::PlayerPrefs::GetInt(kInGameTime, 0);
}

int32_t AnalyticsManager::CurrGoldsPerLvl() const {
  return engine::PlayerPrefs::GetInt(kGoldsPerLvl, 0);
}

// With 30 golds on this level and 500 in all, a value of 20 stores 50 and 520; one save covers
// both writes.
void AnalyticsManager::SetCurrGoldsPerLvl(int32_t value) {
  engine::PlayerPrefs::SetInt(kGoldsPerLvl, CurrGoldsPerLvl() + value);
  engine::PlayerPrefs::SetInt(kGoldsFull, FullCollectedGold() + value);
  engine::PlayerPrefs::Save();
}

int32_t AnalyticsManager::FullCollectedGold() const {
  return engine::PlayerPrefs::GetInt(kGoldsFull, 0);
}

int32_t AnalyticsManager::FullCollectedBoxes() const {
  return engine::PlayerPrefs::GetInt(kBoxFull, 0);
}

int32_t AnalyticsManager::CurrBoxPerLvl() const {
  return engine::PlayerPrefs::GetInt(kBoxPerLvl, 0);
}

void AnalyticsManager::SetCurrBoxPerLvl(int32_t value) {
  engine::PlayerPrefs::SetInt(kBoxPerLvl, CurrBoxPerLvl() + value);
  engine::PlayerPrefs::SetInt(kBoxFull, FullCollectedBoxes() + value);
  engine::PlayerPrefs::Save();
}

void AnalyticsManager::AddRewardGold(int32_t golds, bool box) {
  SetCurrGoldsPerLvl(golds);
  if (box) SetCurrBoxPerLvl(1);
}

// The raised value is stored before the caller sends anything, so an event that fails to go out
// still uses up its number, and a first-time event tied to 1 is not tried again.
int32_t AnalyticsManager::GetIncrimentCounter(const std::string& name) {
  const std::string key = kCounterPrefix + name;
  const int32_t value = engine::PlayerPrefs::GetInt(key, 0) + 1;
  engine::PlayerPrefs::SetInt(key, value);
  engine::PlayerPrefs::Save();
  return value;
}

std::string AnalyticsManager::MoneySigmentation(int32_t count) {
  static constexpr struct {
    int32_t bound;
    const char* label;
  } kBuckets[] = {{10, "< 10"},     {50, "< 50"},      {100, "< 100"},   {250, "< 250"},
                  {500, "< 500"},   {800, "< 800"},    {1000, "< 1000"}, {1500, "< 1500"},
                  {2000, "< 2000"}, {4000, "< 4000"},  {8000, "< 8000"}, {10000, "< 10k"},
                  {50000, "< 50k"}, {100000, "< 100k"}};
  // The bounds must stay ascending, since the first one above the count wins. Each bound is
  // exclusive: 9 gives "< 10", 10 gives "< 50", and 100000 passes them all and gets the last
  // label. Zero and negative amounts land in "< 10".
  for (const auto& bucket : kBuckets)
    if (count < bucket.bound) return bucket.label;
  return "> 100k";
}

// Takes params by value, so the common entries go into this call's own copy. That lets a caller
// send one set twice, as OnBuyGoldPack does, without the second send finding "__level" already
// there and failing.
void AnalyticsManager::CustomEvent(const std::string& name, Params params) {
  Swallow([&] {
    params.Add("__ingame_time", TimeInGame());
    params.Add("__battle_counts", BattlesCount());
    params.Add("__level", PlayerLevel());
    engine::Analytics::CustomEvent(name, params);
  });
}

void AnalyticsManager::OnRequestShowAds(const std::string& adsName) {
  Params p;
  // One counter serves all networks, so the count is the total of requests, not those of this
  // networkId.
  p.Add("count", GetIncrimentCounter("OnRequestShowAds_count"));
  p.Add("networkId", adsName);
  p.Add("language", Language());
  CustomEvent("request_show_ads", std::move(p));
}

void AnalyticsManager::OnIAPCompleteError(const std::string& name, const std::exception& e) {
  Params p;
  // typeid on a reference to a polymorphic type gives the type of the actual object, so a
  // std::runtime_error is reported as such and not as std::exception.
  p.Add("source", base::DemangledName(typeid(e)));
  p.Add("msg", std::string(e.what()));
  p.Add("iap", name);
  CustomEvent("iap_complete_error", std::move(p));
}

void AnalyticsManager::OnTransactionComplite(const std::string& packId, double, const std::string&,
                                             const std::string&) {
  const int32_t count = GetIncrimentCounter("OnTransactionComplite_count");
  // The first purchase sends two events: this one with the pack alone, then the regular one with
  // count 1. Later purchases send just the second.
  if (count == 1) {
    Params first;
    first.Add("packId", packId);
    CustomEvent("first_iap_complite", std::move(first));
  }
  Params p;
  p.Add("packId", packId);
  p.Add("count", count);
  CustomEvent("iap_complite", std::move(p));
}

void AnalyticsManager::OnLike(const std::string& name) {
  Params p;
  p.Add("social", name);
  CustomEvent("on_likeus", std::move(p));
}

void AnalyticsManager::OnFirstStart() {
  Params p;
  p.Add("language", Language());
  CustomEvent("first_start_1", std::move(p));
}

void AnalyticsManager::OnFirstConnect() {
  Params p;
  p.Add("language", Language());
  CustomEvent("first_connect", std::move(p));
}

void AnalyticsManager::OnFirstLogin() {
  Params p;
  p.Add("language", Language());
  CustomEvent("first_login", std::move(p));
}

void AnalyticsManager::OnLogin(bool success, const std::string& internet, const std::string& err) {
  Params p;
  p.Add("success", std::string(success ? "True" : "False"));
  p.Add("internet", internet);
  p.Add("err", err);
  CustomEvent("login", std::move(p));
}

void AnalyticsManager::OnProtocolError(const std::string& type, const std::string& protocol) {
  Params p;
  p.Add("type", type);
  p.Add("protocol", protocol);
  CustomEvent("protocol_error", std::move(p));
}

void AnalyticsManager::OnTutorialStep(const std::string& name, int32_t step) {
  Params p;
  p.Add("tutorial", name);
  p.Add("step", Decimal(step));
  CustomEvent("tutorial_step", std::move(p));
}

void AnalyticsManager::OnTutorialComplite(const std::string& name) {
  Params p;
  p.Add("tutorial", name);
  CustomEvent("tutorial_complite", std::move(p));
}

void AnalyticsManager::OnPlayerLevelUp() {
  Params p;
  p.Add("gold_full", FullCollectedGold());
  p.Add("gold_lvl", CurrGoldsPerLvl());
  p.Add("box_full", FullCollectedBoxes());
  p.Add("box_lvl", CurrBoxPerLvl());
  p.Add("language", Language());
  CustomEvent("player_level_up", std::move(p));
  // Zeroed only after the event has taken their values; the other order would report 0 for the
  // finished level. The full totals stay: with 50 of 520 golds gathered on this level, the store
  // keeps 0 and 520.
  engine::PlayerPrefs::SetInt(kGoldsPerLvl, 0);
  engine::PlayerPrefs::SetInt(kBoxPerLvl, 0);
  engine::PlayerPrefs::Save();
}

void AnalyticsManager::OnBuyBox(int32_t boxId) {
  Params p;
  p.Add("box_id", Decimal(boxId));
  p.Add("count", GetIncrimentCounter("OnBuyBox_count"));
  CustomEvent("buy_box", std::move(p));
}

void AnalyticsManager::OnBuyGoldPack(int32_t packId) {
  const int32_t count = GetIncrimentCounter("OnBuyGoldPack_count");
  Params p;
  p.Add("pack_id", Decimal(packId));
  p.Add("count", count);
  // Passed as a copy because the first pack sends the same parameters, count included, again under
  // the other name.
  CustomEvent("buy_gold_pack", p);
  if (count == 1) CustomEvent("first_gold_pack", std::move(p));
}

void AnalyticsManager::OnSpendMoney(const std::string& product, int32_t price) {
  const int32_t count = GetIncrimentCounter("OnSpendMoney_count");
  Params p;
  p.Add("product", product);
  p.Add("price", price);
  p.Add("count", count);
  CustomEvent("spend_money", p);
  if (count == 1) CustomEvent("first_spend_money", std::move(p));
}

void AnalyticsManager::OnOpenBoxBuyHard(int32_t boxId, int32_t cost) {
  const int32_t count = GetIncrimentCounter("OnOpenBoxBuyHard_count");
  Params p;
  p.Add("box_id", Decimal(boxId));
  p.Add("cost", cost);
  // Copied before the count is added, so the first-time event carries the box and cost without it.
  Params first = p;
  p.Add("count", count);
  CustomEvent("open_box_hard", std::move(p));
  if (count == 1) CustomEvent("first_open_box_hard", std::move(first));
}

void AnalyticsManager::OnDailyBoxOpen(const std::string& eventName, int32_t boxId, int32_t itemId) {
  Params p;
  p.Add("box", Decimal(boxId));
  p.Add("itemId", Decimal(itemId));
  p.Add("language", Language());
  CustomEvent(eventName, std::move(p));
}

void AnalyticsManager::OnDailyBoxOpenFree(int32_t boxId, int32_t itemId) {
  OnDailyBoxOpen("dailybox_open_free", boxId, itemId);
}

void AnalyticsManager::OnDailyBoxOpenPrem(int32_t boxId, int32_t itemId) {
  OnDailyBoxOpen("dailybox_open_prem", boxId, itemId);
}

// Both price fields are present in either event, the unused one at 0: a price of 50 with
// isHardPrice sends hardName with money 50 and golds 0, otherwise softName with money 0 and golds
// 50.
void AnalyticsManager::OnBuyCustom(const std::string& hardName, const std::string& softName,
                                   const std::string& name, int32_t price, bool isHardPrice,
                                   bool isVip) {
  Params p;
  p.Add("name", name);
  p.Add("money", isHardPrice ? price : 0);
  p.Add("golds", isHardPrice ? 0 : price);
  p.Add("vip", isVip);
  CustomEvent(isHardPrice ? hardName : softName, std::move(p));
}

void AnalyticsManager::OnBuyHat(const std::string& name, int32_t price, bool isHardPrice,
                                bool isVip) {
  OnBuyCustom("buy_hat_prem", "buy_hat", name, price, isHardPrice, isVip);
}

void AnalyticsManager::OnBuyParachute(const std::string& name, int32_t price, bool isHardPrice,
                                      bool isVip) {
  OnBuyCustom("buyParachute_Prem", "buyParachute", name, price, isHardPrice, isVip);
}

void AnalyticsManager::OnBuyWeapon(const std::string& name, int32_t) {
  Params p;
  p.Add("name", name);
  CustomEvent("buy_weapon", std::move(p));
}

void AnalyticsManager::OnBuyConsumable(const std::string& name) {
  Params p;
  p.Add("name", name);
  CustomEvent("buy_consumable", std::move(p));
}

void AnalyticsManager::OnStartUpgrade(const std::string& itemType, const std::string& item,
                                      int32_t level, const std::string& type, int32_t cost) {
  // Counted across all item types, so first_upgrade_start belongs to the very first upgrade of any
  // type, while the regular event's name depends on itemType.
  const int32_t count = GetIncrimentCounter("OnStartUpgrade_count");
  Params p;
  p.Add("item", item);
  p.Add("level", Decimal(level));
  p.Add("type", type);
  p.Add("cost", cost);
  Params first = p;
  p.Add("count", count);
  CustomEvent("upgrade_start_" + itemType, std::move(p));
  if (count == 1) CustomEvent("first_upgrade_start", std::move(first));
}

void AnalyticsManager::OnEndUpgrade(const std::string& itemType, const std::string& item,
                                    uint8_t upgrateType, int32_t money, int32_t level) {
  Params p;
  p.Add("item", item);
  p.Add("level", Decimal(level));
  // Widened so that the byte is added as an integer; OnStartUpgrade sends its type as text.
  p.Add("type", static_cast<int32_t>(upgrateType));
  p.Add("cost", money);
  CustomEvent("upgrade_end_" + itemType, std::move(p));
}

void AnalyticsManager::OnStartBattle(const std::string& map, const std::string& rules) {
  Params p;
  p.Add("map", map);
  p.Add("rules", rules);
  CustomEvent("start_battle", std::move(p));
}

void AnalyticsManager::OnBattleEnd(const World::PlayerInfo& info, int32_t maxPing, int32_t awPing) {
  // Read before the increase, as it tells the first battle apart below. The totals are stored
  // ahead of the sends because CustomEvent reads them back, so the first battle's events already
  // carry "__battle_counts" 1.
  const int32_t before = engine::PlayerPrefs::GetInt(kBattleCounts, 0);
  engine::PlayerPrefs::SetInt(kBattleCounts, before + 1);
  engine::PlayerPrefs::Save();

  const int32_t now = RunningSeconds();
  // Adds the running time since the last battle end, time outside battles included. The mark
  // starts at 0, so from a stored 1000 with battle ends at 300 s and 500 s the total becomes 1300,
  // then 1500. Moving the mark afterwards keeps the same seconds from being counted twice.
  engine::PlayerPrefs::SetInt(kInGameTime, TimeInGame() + now - m_oldSynchTimeInGame);
  m_oldSynchTimeInGame = now;
  engine::PlayerPrefs::Save();

  Params full;
  full.Add("xp", info.Xp());
  full.Add("gold", info.Golds());
  full.Add("kills", info.Kills());
  full.Add("deads", info.Deads());
  full.Add("awping", awPing);
  full.Add("maxping", maxPing);
  // The engine's running time, not the length of the battle.
  full.Add("session_time", now);
  if (before == 0) CustomEvent("first_battle_end", full);
  CustomEvent("battle_end", std::move(full));

  // The level goes into the event name, so each level gets its own event, such as
  // battle_end_lvl_7; this set leaves out the two pings.
  Params byLevel;
  byLevel.Add("xp", info.Xp());
  byLevel.Add("gold", info.Golds());
  byLevel.Add("kills", info.Kills());
  byLevel.Add("deads", info.Deads());
  byLevel.Add("session_time", now);
  CustomEvent("battle_end_lvl_" + PlayerLevel(), std::move(byLevel));
}

void AnalyticsManager::OnNetworkProblems(const std::string& rules, int32_t packlost) {
  Params p;
  p.Add("rules", rules);
  p.Add("lost", packlost);
  CustomEvent("net_problem", std::move(p));
}

void AnalyticsManager::OnDisconnectFromBattle(const std::string& serverName,
                                              const std::string& networkName, int32_t ping) {
  Params p;
  p.Add("server", serverName);
  p.Add("network", networkName);
  p.Add("ping", ping);
  p.Add("language", Language());
  CustomEvent("disconnect_battle", std::move(p));
}

void AnalyticsManager::OnLobbyRestart(const std::string& name, const std::string& err) {
  Params p;
  p.Add("name", name);
  p.Add("error", err);
  p.Add("language", Language());
  CustomEvent("lobby_restart", std::move(p));
}

void AnalyticsManager::OnUiTrigger(const std::string& name) {
  Params p;
  p.Add("name", name);
  CustomEvent("ui_trigger", std::move(p));
}

void AnalyticsManager::TooLongLevelLoad(const std::string& name) {
  Params p;
  p.Add("map_name", name);
  CustomEvent("too_long_map_load", std::move(p));
}

void AnalyticsManager::OnUpdateDb_Start() {
  Params p;
  p.Add("language", Language());
  CustomEvent("update_db_start", std::move(p));
}

void AnalyticsManager::OnUpdateDb_Error(const std::string& name, const std::string& host) {
  Params p;
  p.Add("language", Language());
  p.Add("error", name);
  p.Add("host", host);
  p.Add("os", engine::SystemInfo::operatingSystem());
  CustomEvent("update_db_error", std::move(p));
}

void AnalyticsManager::OnUpdateDb_ErrorLoad(const std::string& name) {
  Params p;
  p.Add("language", Language());
  p.Add("error", name);
  p.Add("os", engine::SystemInfo::operatingSystem());
  CustomEvent("update_db_errorload", std::move(p));
}

void AnalyticsManager::OnShowOurBanner() {
  Params p;
  p.Add("language", Language());
  CustomEvent("show_our_banner", std::move(p));
}

void AnalyticsManager::OnCustomEvent(const std::string& name) {
  // With no parameters of its own, the event carries just the common ones.
  CustomEvent(name, Params());
}
