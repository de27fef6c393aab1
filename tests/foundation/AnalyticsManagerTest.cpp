/*
 * Runs AnalyticsManager against a recording analytics service and compares the events it sends,
 * written as text, with literal expectations. Every test starts with a fresh engine, store,
 * recorder and manager, and may call Start() again to play a restart. The preference file lasts as
 * long as the test, so what passes from one start to the next goes through that file, and
 * StoredInt() reads it back from there. Time moves when a test runs the manual loop, which makes
 * session times exact. Tests that need an account client or a captured log set up their own.
 */
#include "foundation/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "base/Failure.h"
#include "client/NetSettings.h"
#include "client/PlayerInfo.h"
#include "client/Rc.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "platform/gameanalytics/testing/FakeGameAnalytics.h"
#include "staticdb/StaticDb.h"
#include "staticdb/rules/PlayerUtils.h"
#include "tests/foundation/AnalyticsTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using engine::LogType;
using foundation_tests::Common;
using foundation_tests::Describe;
using StaticData::Player::PlayerUtils;

// The largest experience of the level table, whose level differs from that of no experience.
int32_t HighXp() {
  // Starting at 0 gives 0 for an empty table, which the ASSERT_NE in the Init test then reports as
  // a table without two levels.
  int32_t xp = 0;
  for (const auto& [key, row] : *StaticDb::Instance().levelup) xp = std::max(xp, row->xp->Value());
  return xp;
}

// Members are initialised in the order declared: `dir` must come before `file`, which is built
// from it, and all of them exist before the constructor body calls Start().
class Analytics : public ::testing::Test {
 protected:
  engine::testing::ManualLoop loop;
  support::TempDir dir;
  std::filesystem::path file = dir / "prefs.json";
  // The recorder of the latest Start(). Each Start() replaces it, so Events() shows nothing from
  // before a restart.
  std::shared_ptr<engine::testing::FakeAnalytics> fake;

  Analytics() { Start(); }
  // The manager and the account client are process-wide, so they are dropped here to keep one
  // test's state out of the next. This body runs before the members are destroyed, while the
  // directory and the recorder still exist.
  ~Analytics() override {
    AnalyticsManager::DropInstance();
    Reseption::Rc::SetInstance(nullptr);
  }

  // A start of the application over the same preference file: a fresh engine, store, recorder
  // and manager, on a device that speaks Russian.
  void Start() {
    // The reset precedes the installs below, which then put the store, recorder and device on the
    // fresh engine.
    engine::testing::ResetEngine();
    // Nothing here makes the next manager: that is left to the first am() call, by which time the
    // store, recorder and device are all in place.
    AnalyticsManager::DropInstance();
    Reseption::Rc::SetInstance(nullptr);
    // A new store object over the old path, so values known after a restart must have been written
    // to disk and not merely held in memory.
    engine::PlayerPrefs::Install(std::make_shared<engine::JsonPreferenceStore>(file));
    fake = std::make_shared<engine::testing::FakeAnalytics>();
    engine::Analytics::Install(fake);
    engine::DeviceProfile profile;
    // Source of the "language:s=Russian" parameter in the expected events; the operating system
    // text below likewise reappears as "os" in the database update errors.
    profile.systemLanguage = engine::SystemLanguage::Russian;
    profile.operatingSystem = "Android OS 9 / API-28";
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
  }

  // Asks for the instance at each use, because a reference kept across Start() would belong to the
  // dropped manager.
  AnalyticsManager& am() { return AnalyticsManager::Instance(); }
  std::vector<std::string> Events() { return Describe(*fake); }
  // Opens a second store on the file, so it sees what has been saved, not what the installed store
  // may still hold. A missing key reads as 0, so an expected 0 does not tell "stored as 0" from
  // "not stored".
  int StoredInt(const std::string& key) { return engine::JsonPreferenceStore(file).GetInt(key, 0); }

  // Four ints in a row, so a swapped pair compiles silently. The order is that of the battle
  // events: xp, gold, kills, deads.
  static World::PlayerInfo Info(int xp, int golds, int kills, int deads) {
    World::PlayerInfo info;
    info.SetXp(xp);
    info.SetGolds(golds);
    info.SetKills(kills);
    info.SetDeads(deads);
    return info;
  }
};

// Every event operation on a fresh device: its events, parameters in order, with kinds.
TEST_F(Analytics, EachOperationSendsItsEventsWithOrderedTypedParameters) {
  // Ends every expected event below: no running time, no battles and level "0", that is
  // "__ingame_time:i=0,__battle_counts:i=0,__level:s=0".
  const std::string c = Common(0, 0, "0");
  // One operation, the exact list of events it must send and, where it counts its calls, the key
  // of that counter. A null key skips the check of the stored value.
  struct Case {
    const char* what;
    std::function<void(AnalyticsManager&)> call;
    std::vector<std::string> events;
    const char* counterKey = nullptr;  // the stored counter the operation advanced to 1
  };
  // The order within `events` matters: "first_iap_complite" goes before its plain event, while the
  // gold pack, spending, hard box and upgrade operations send their "first_" event after it. Ids
  // are expected as strings, counts and prices as int32. Some arguments leave no trace: the price
  // and currency of OnTransactionComplite and the number given to OnBuyWeapon. In OnEndUpgrade the
  // third argument becomes "type" and the last one "level", so (3, 150, 2) gives level 2, type 3,
  // cost 150. Hats and parachutes put the price in "money" or "golds" by the first flag, with 0 in
  // the other.
  const std::vector<Case> cases = {
      {"OnRequestShowAds",
       [](auto& m) { m.OnRequestShowAds("AdMob"); },
       {"request_show_ads{count:i=1,networkId:s=AdMob,language:s=Russian," + c + "}"},
       "anl_OnRequestShowAds_count"},
      {"OnIAPCompleteError",
       [](auto& m) { m.OnIAPCompleteError("gold_pack_1", base::ArgumentError("bad receipt")); },
       {"iap_complete_error{source:s=base::ArgumentError,msg:s=bad receipt,iap:s=gold_pack_1," + c +
        "}"}},
      {"OnTransactionComplite",
       [](auto& m) { m.OnTransactionComplite("gold_pack_1", 0.99, "USD", "$0.99"); },
       {"first_iap_complite{packId:s=gold_pack_1," + c + "}",
        "iap_complite{packId:s=gold_pack_1,count:i=1," + c + "}"},
       "anl_OnTransactionComplite_count"},
      {"OnLike", [](auto& m) { m.OnLike("facebook"); }, {"on_likeus{social:s=facebook," + c + "}"}},
      {"OnFirstStart",
       [](auto& m) { m.OnFirstStart(); },
       {"first_start_1{language:s=Russian," + c + "}"}},
      {"OnFirstConnect",
       [](auto& m) { m.OnFirstConnect(); },
       {"first_connect{language:s=Russian," + c + "}"}},
      {"OnFirstLogin",
       [](auto& m) { m.OnFirstLogin(); },
       {"first_login{language:s=Russian," + c + "}"}},
      {"OnLogin true",
       [](auto& m) { m.OnLogin(true, "ReachableViaLocalAreaNetwork", "SUCCESS"); },
       {"login{success:s=True,internet:s=ReachableViaLocalAreaNetwork,err:s=SUCCESS," + c + "}"}},
      {"OnLogin false",
       [](auto& m) { m.OnLogin(false, "NotReachable", "FAULED"); },
       {"login{success:s=False,internet:s=NotReachable,err:s=FAULED," + c + "}"}},
      {"OnProtocolError",
       [](auto& m) { m.OnProtocolError("Response", "7"); },
       {"protocol_error{type:s=Response,protocol:s=7," + c + "}"}},
      {"OnTutorialStep",
       [](auto& m) { m.OnTutorialStep("intro", 3); },
       {"tutorial_step{tutorial:s=intro,step:s=3," + c + "}"}},
      {"OnTutorialComplite",
       [](auto& m) { m.OnTutorialComplite("intro"); },
       {"tutorial_complite{tutorial:s=intro," + c + "}"}},
      {"OnPlayerLevelUp",
       [](auto& m) { m.OnPlayerLevelUp(); },
       {"player_level_up{gold_full:i=0,gold_lvl:i=0,box_full:i=0,box_lvl:i=0,language:s=Russian," +
        c + "}"}},
      {"OnBuyBox",
       [](auto& m) { m.OnBuyBox(5); },
       {"buy_box{box_id:s=5,count:i=1," + c + "}"},
       "anl_OnBuyBox_count"},
      {"OnBuyGoldPack",
       [](auto& m) { m.OnBuyGoldPack(2); },
       {"buy_gold_pack{pack_id:s=2,count:i=1," + c + "}",
        "first_gold_pack{pack_id:s=2,count:i=1," + c + "}"},
       "anl_OnBuyGoldPack_count"},
      {"OnSpendMoney",
       [](auto& m) { m.OnSpendMoney("weapon_Gatling", 50); },
       {"spend_money{product:s=weapon_Gatling,price:i=50,count:i=1," + c + "}",
        "first_spend_money{product:s=weapon_Gatling,price:i=50,count:i=1," + c + "}"},
       "anl_OnSpendMoney_count"},
      {"OnOpenBoxBuyHard",
       [](auto& m) { m.OnOpenBoxBuyHard(3, 20); },
       {"open_box_hard{box_id:s=3,cost:i=20,count:i=1," + c + "}",
        "first_open_box_hard{box_id:s=3,cost:i=20," + c + "}"},
       "anl_OnOpenBoxBuyHard_count"},
      {"OnDailyBoxOpenFree",
       [](auto& m) { m.OnDailyBoxOpenFree(1, 77); },
       {"dailybox_open_free{box:s=1,itemId:s=77,language:s=Russian," + c + "}"}},
      {"OnDailyBoxOpenPrem",
       [](auto& m) { m.OnDailyBoxOpenPrem(2, -4); },
       {"dailybox_open_prem{box:s=2,itemId:s=-4,language:s=Russian," + c + "}"}},
      {"OnBuyHat hard",
       [](auto& m) { m.OnBuyHat("cap", 30, true, true); },
       {"buy_hat_prem{name:s=cap,money:i=30,golds:i=0,vip:b=True," + c + "}"}},
      {"OnBuyHat soft",
       [](auto& m) { m.OnBuyHat("cap", 30, false, false); },
       {"buy_hat{name:s=cap,money:i=0,golds:i=30,vip:b=False," + c + "}"}},
      {"OnBuyParachute hard",
       [](auto& m) { m.OnBuyParachute("silk", 12, true, false); },
       {"buyParachute_Prem{name:s=silk,money:i=12,golds:i=0,vip:b=False," + c + "}"}},
      {"OnBuyParachute soft",
       [](auto& m) { m.OnBuyParachute("silk", 12, false, true); },
       {"buyParachute{name:s=silk,money:i=0,golds:i=12,vip:b=True," + c + "}"}},
      {"OnBuyWeapon",
       [](auto& m) { m.OnBuyWeapon("Gatling", 4); },
       {"buy_weapon{name:s=Gatling," + c + "}"}},
      {"OnBuyConsumable",
       [](auto& m) { m.OnBuyConsumable("medkit"); },
       {"buy_consumable{name:s=medkit," + c + "}"}},
      {"OnStartUpgrade",
       [](auto& m) { m.OnStartUpgrade("weapon", "Gatling", 2, "damage", 100); },
       {"upgrade_start_weapon{item:s=Gatling,level:s=2,type:s=damage,cost:i=100,count:i=1," + c +
            "}",
        "first_upgrade_start{item:s=Gatling,level:s=2,type:s=damage,cost:i=100," + c + "}"},
       "anl_OnStartUpgrade_count"},
      {"OnEndUpgrade",
       [](auto& m) { m.OnEndUpgrade("weapon", "Gatling", 3, 150, 2); },
       {"upgrade_end_weapon{item:s=Gatling,level:s=2,type:i=3,cost:i=150," + c + "}"}},
      {"OnStartBattle",
       [](auto& m) { m.OnStartBattle("Desert", "TEAM_DEATHMATCH"); },
       {"start_battle{map:s=Desert,rules:s=TEAM_DEATHMATCH," + c + "}"}},
      {"OnNetworkProblems",
       [](auto& m) { m.OnNetworkProblems("CTF", 12); },
       {"net_problem{rules:s=CTF,lost:i=12," + c + "}"}},
      {"OnDisconnectFromBattle",
       [](auto& m) { m.OnDisconnectFromBattle("eu-1", "NotReachable", 1000); },
       {"disconnect_battle{server:s=eu-1,network:s=NotReachable,ping:i=1000,language:s=Russian," +
        c + "}"}},
      {"OnLobbyRestart",
       [](auto& m) { m.OnLobbyRestart("lobby", "timeout"); },
       {"lobby_restart{name:s=lobby,error:s=timeout,language:s=Russian," + c + "}"}},
      {"OnUiTrigger",
       [](auto& m) { m.OnUiTrigger("shop"); },
       {"ui_trigger{name:s=shop," + c + "}"}},
      {"TooLongLevelLoad",
       [](auto& m) { m.TooLongLevelLoad("Desert"); },
       {"too_long_map_load{map_name:s=Desert," + c + "}"}},
      {"OnUpdateDb_Start",
       [](auto& m) { m.OnUpdateDb_Start(); },
       {"update_db_start{language:s=Russian," + c + "}"}},
      {"OnUpdateDb_Error",
       [](auto& m) { m.OnUpdateDb_Error("timeout", "db.example"); },
       {"update_db_error{language:s=Russian,error:s=timeout,host:s=db.example,os:s=Android OS 9 / "
        "API-28," +
        c + "}"}},
      {"OnUpdateDb_ErrorLoad",
       [](auto& m) { m.OnUpdateDb_ErrorLoad("parse"); },
       {"update_db_errorload{language:s=Russian,error:s=parse,os:s=Android OS 9 / API-28," + c +
        "}"}},
      {"OnShowOurBanner",
       [](auto& m) { m.OnShowOurBanner(); },
       {"show_our_banner{language:s=Russian," + c + "}"}},
      {"OnCustomEvent",
       [](auto& m) { m.OnCustomEvent("app_entry_begin"); },
       {"app_entry_begin{" + c + "}"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Gives the case its own manager and recorder but keeps the preference file, so counters of
    // earlier cases are still there. It works because each counting operation appears once in the
    // table: a second OnBuyBox case would have to expect count 2.
    Start();
    k.call(am());
    // Compares the whole list, so an extra, missing or reordered event fails as well as a wrong
    // parameter.
    EXPECT_EQ(Events(), k.events);
    if (k.counterKey) {
      EXPECT_EQ(StoredInt(k.counterKey), 1);
    }
  }
}

// Follows one player through two runs of the application. Both halves compare the complete event
// list, so they also show which first-time events stay away the second time.
TEST_F(Analytics, FirstStartLevelUpsBattlesAndPurchasesContinueAfterARestart) {
  am().OnFirstStart();

  // Rewards, then two level-ups: the first reports them, the second only the totals.
  am().AddRewardGold(100, true);
  // The flag decides whether a box is counted along with the gold: three calls give 100 + 100 + 7
  // = 207 gold but 2 boxes.
  am().AddRewardGold(100, true);
  am().AddRewardGold(7, false);
  EXPECT_EQ(StoredInt("Analytics_goldsPerLvl"), 207);  // saved at every write
  EXPECT_EQ(StoredInt("Analytics_boxFull"), 2);
  // Sends the sums first and clears the per-level ones afterwards: this call reports 207 and 2 in
  // both pairs, the next one 207 and 2 in full but 0 and 0 for the level.
  am().OnPlayerLevelUp();
  am().OnPlayerLevelUp();
  // The cleared sums are saved too; otherwise a restart would bring back gold already reported for
  // the previous level.
  EXPECT_EQ(StoredInt("Analytics_goldsPerLvl"), 0);
  EXPECT_EQ(StoredInt("Analytics_boxPerLvl"), 0);

  // A battle ending after 65.5 s of running time, then another at 100 s: the counters move
  // before the events, and only the first battle sends "first_battle_end".
  loop.RunFor(65.5f, 0.25f);
  // The 65.5 s are cut to whole seconds, 65. The last two arguments are the maximum and then the
  // average ping, while the events list "awping" before "maxping".
  am().OnBattleEnd(Info(120, 30, 3, 1), 180, 60);
  loop.RunFor(34.5f, 0.25f);
  // Running time is now 65.5 + 34.5 = 100 s, and the total becomes 100, not 65 + 100 = 165: time
  // already added at the first battle's end is not added again.
  am().OnBattleEnd(Info(40, 5, 0, 2), 90, 45);

  // Repeated purchases: the first-time events only once.
  am().OnBuyGoldPack(9);
  am().OnBuyGoldPack(9);
  am().OnTransactionComplite("pack", 1.99, "EUR", "1,99 €");
  am().OnTransactionComplite("pack", 1.99, "EUR", "1,99 €");

  const std::string b1 = "xp:i=120,gold:i=30,kills:i=3,deads:i=1";
  const std::string b2 = "xp:i=40,gold:i=5,kills:i=0,deads:i=2";
  // A battle end sends "first_battle_end" once, then "battle_end", then an event with the player
  // level in its name, here "battle_end_lvl_0", which carries no pings. All of them show the
  // battle count after the increase, so the first battle reports 1.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{
                "first_start_1{language:s=Russian," + Common(0, 0, "0") + "}",
                "player_level_up{gold_full:i=207,gold_lvl:i=207,box_full:i=2,box_lvl:i=2,"
                "language:s=Russian," +
                    Common(0, 0, "0") + "}",
                "player_level_up{gold_full:i=207,gold_lvl:i=0,box_full:i=2,box_lvl:i=0,"
                "language:s=Russian," +
                    Common(0, 0, "0") + "}",
                "first_battle_end{" + b1 + ",awping:i=60,maxping:i=180,session_time:i=65," +
                    Common(65, 1, "0") + "}",
                "battle_end{" + b1 + ",awping:i=60,maxping:i=180,session_time:i=65," +
                    Common(65, 1, "0") + "}",
                "battle_end_lvl_0{" + b1 + ",session_time:i=65," + Common(65, 1, "0") + "}",
                "battle_end{" + b2 + ",awping:i=45,maxping:i=90,session_time:i=100," +
                    Common(100, 2, "0") + "}",
                "battle_end_lvl_0{" + b2 + ",session_time:i=100," + Common(100, 2, "0") + "}",
                "buy_gold_pack{pack_id:s=9,count:i=1," + Common(100, 2, "0") + "}",
                "first_gold_pack{pack_id:s=9,count:i=1," + Common(100, 2, "0") + "}",
                "buy_gold_pack{pack_id:s=9,count:i=2," + Common(100, 2, "0") + "}",
                "first_iap_complite{packId:s=pack," + Common(100, 2, "0") + "}",
                "iap_complite{packId:s=pack,count:i=1," + Common(100, 2, "0") + "}",
                "iap_complite{packId:s=pack,count:i=2," + Common(100, 2, "0") + "}",
            }));

  // Read before the restart, these are the values the second run continues from.
  EXPECT_EQ(StoredInt("Analytics_battleCounts"), 2);
  EXPECT_EQ(StoredInt("Analytics_inGameTime"), 100);
  EXPECT_EQ(StoredInt("Analytics_goldsFull"), 207);

  // A restart over the same file: running time starts again from 0 and adds to the total.
  Start();
  // Adds to what the file holds: full gold 207 + 10 = 217 and boxes 2 + 1 = 3, while the per-level
  // sums, cleared by the last level-up, give 10 and 1.
  am().AddRewardGold(10, true);
  loop.RunFor(10.0f, 0.25f);
  // The session time is 10 because the new run counts from 0, the total is 100 + 10 = 110, and
  // this is battle 2 + 1 = 3. No "first_battle_end" is due any more.
  am().OnBattleEnd(Info(1, 2, 3, 4), 5, 6);
  // Two gold packs were bought before the restart, so this one has count 3 and no
  // "first_gold_pack"; the transaction below behaves the same way.
  am().OnBuyGoldPack(9);
  am().OnTransactionComplite("pack", 1.99, "EUR", "1,99 €");
  am().OnPlayerLevelUp();
  const std::string b3 = "xp:i=1,gold:i=2,kills:i=3,deads:i=4";
  // Holds the second run's events alone, since Start() installed a new recorder.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{
                "battle_end{" + b3 + ",awping:i=6,maxping:i=5,session_time:i=10," +
                    Common(110, 3, "0") + "}",
                "battle_end_lvl_0{" + b3 + ",session_time:i=10," + Common(110, 3, "0") + "}",
                "buy_gold_pack{pack_id:s=9,count:i=3," + Common(110, 3, "0") + "}",
                "iap_complite{packId:s=pack,count:i=3," + Common(110, 3, "0") + "}",
                "player_level_up{gold_full:i=217,gold_lvl:i=10,box_full:i=3,box_lvl:i=1,"
                "language:s=Russian," +
                    Common(110, 3, "0") + "}",
            }));
}

// The counter returns its value after the increase and saves it under "anl_" plus the given name.
// OnBuyBox stores its count under the same key as the first name here, so both would advance one
// counter.
TEST_F(Analytics, CounterStartsAtOneAndIsStoredUnderItsKey) {
  EXPECT_EQ(am().GetIncrimentCounter("OnBuyBox_count"), 1);
  EXPECT_EQ(am().GetIncrimentCounter("OnBuyBox_count"), 2);
  // Another name has its own count, untouched by the two calls above.
  EXPECT_EQ(am().GetIncrimentCounter("other"), 1);
  EXPECT_EQ(StoredInt("anl_OnBuyBox_count"), 2);
  EXPECT_EQ(StoredInt("anl_other"), 1);
}

// These three names are the ones the manager adds to every event. A clash drops the whole event
// rather than sending it with one of the two values, and the caller sees no exception.
TEST_F(Analytics, ACommonParameterGivenByTheCallerSendsNothingAndLogsOneException) {
  for (const char* name : {"__ingame_time", "__battle_counts", "__level"}) {
    SCOPED_TRACE(name);
    // Made anew for each name, so that the counts below start from nothing.
    engine::testing::LogCapture log;
    fake->Clear();
    AnalyticsManager::Params params;
    params.Add("mine", int32_t{1});
    // Added after a harmless parameter and as a string, though two of the three names normally
    // carry an int32: the name alone makes the clash.
    params.Add(name, std::string("5"));
    EXPECT_NO_THROW(am().CustomEvent("custom", params));
    EXPECT_TRUE(fake->events().empty());
    EXPECT_EQ(log.Count(LogType::Exception), 1);
    // Together with the line above this means the exception is the sole entry, with no extra
    // warning or error beside it.
    EXPECT_EQ(log.Entries().size(), 1u);
  }
  // Without the clash the same set is sent.
  AnalyticsManager::Params params;
  params.Add("mine", int32_t{1});
  // Goes through the same manager as the three refused calls, so it also shows that they left
  // nothing behind that blocks or alters a later event.
  am().CustomEvent("custom", params);
  EXPECT_EQ(Events(), std::vector<std::string>{"custom{mine:i=1," + Common(0, 0, "0") + "}"});
}

// Setup() is run twice with one fake: once succeeding in silence, once with the client throwing,
// where the exception must end in the log and not reach the caller.
TEST_F(Analytics, SetupInitialisesTheSecondClientAndSwallowsItsFailure) {
  platform::gameanalytics::testing::FakeGameAnalyticsScope scope;
  {
    // The inner block ends this capture before the next one begins, so the failure is counted in a
    // log of its own.
    engine::testing::LogCapture log;
    am().Setup();
    EXPECT_EQ(scope.fake().initializations(), 1);
    EXPECT_TRUE(log.Entries().empty());
  }
  engine::testing::LogCapture log;
  scope.fake().onInitialize = [] { throw base::InvalidOperation("no key"); };
  EXPECT_NO_THROW(am().Setup());
  // The count goes from 1 to 2, so the second Setup() did reach the client: an earlier success
  // does not make it skip the call.
  EXPECT_EQ(scope.fake().initializations(), 2);
  ASSERT_EQ(log.Messages(LogType::Exception), std::vector<std::string>{"no key"});
}

// An analytics service whose user id cannot be set.
class RefusingAnalytics : public engine::MemoryAnalytics {
 public:
  // Throws instead of returning a result, so the failure leaves the service as an exception that
  // Init must catch. The rest is inherited unchanged.
  engine::AnalyticsResult SetUserId(const std::string&) override {
    throw base::InvalidOperation("user id refused");
  }
};

TEST_F(Analytics, InitSetsTheUserIdAndLevelAndSwallowsFailures) {
  const int32_t xp = HighXp();
  const int32_t level = PlayerUtils::Xp2Level(xp);
  // If both levels were equal, the checks below would pass even when Init stored the level of no
  // experience.
  ASSERT_NE(level, PlayerUtils::Xp2Level(0)) << "the level table needs two levels";

  // Creating the client also makes it the current one, which is how Init finds the experience set
  // on the next line without being given the client.
  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  rc->SetXp(xp);
  am().Init("4242");
  EXPECT_EQ(fake->userId(), "4242");
  // The stored level stays when the account client goes.
  Reseption::Rc::SetInstance(nullptr);
  // With no client to ask, this can come only from what Init stored.
  EXPECT_EQ(am().PlayerLevel(), std::to_string(level));

  engine::testing::LogCapture log;
  engine::Analytics::Install(std::make_shared<RefusingAnalytics>());
  // The client is gone, so an Init that got as far as the level would replace it with that of no
  // experience, which differs from `level`. Finding the level unchanged therefore shows that the
  // user id is set first.
  EXPECT_NO_THROW(am().Init("7"));
  EXPECT_EQ(log.Messages(LogType::Exception), std::vector<std::string>{"user id refused"});
  EXPECT_EQ(am().PlayerLevel(), std::to_string(level));  // the failure came first
}

TEST_F(Analytics, PlayerLevelReadsTheCurrentAccountClientWithoutMakingOne) {
  // No client: the stored level, 0 before any Init.
  EXPECT_EQ(am().PlayerLevel(), "0");
  // Asking for the level must not bring an account client into being as a side effect.
  EXPECT_FALSE(Reseption::Rc::Instance());

  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  // A client without experience: still the stored level.
  EXPECT_EQ(am().PlayerLevel(), "0");
  // No Init is called in this test, so from here the level is worked out from the client's
  // experience at the time of asking.
  rc->SetXp(HighXp());
  const std::string level = std::to_string(PlayerUtils::Xp2Level(HighXp()));
  EXPECT_EQ(am().PlayerLevel(), level);
  // The "__level" parameter follows the client in the same way, without a stored level.
  am().OnCustomEvent("angar_enter_begin");
  EXPECT_EQ(Events(), std::vector<std::string>{"angar_enter_begin{" + Common(0, 0, level) + "}"});

  // Init without a client stores the level of no experience.
  Reseption::Rc::SetInstance(nullptr);
  // The argument does not become the level: PlayerLevel() gives the number for zero experience,
  // not "unknown".
  am().SetPlayerLevel("unknown");
  EXPECT_EQ(am().PlayerLevel(), std::to_string(PlayerUtils::Xp2Level(0)));
}

// Each bound is exclusive: 49 falls in "< 50" and 50 already in "< 100".
TEST_F(Analytics, MoneySigmentationAroundEachBound) {
  // Must stay in ascending order, because the loop takes the label for an amount equal to a bound
  // from the following entry. Labels change to the "k" form from 10000 on.
  const std::vector<std::pair<int32_t, std::string>> bounds = {
      {10, "< 10"},     {50, "< 50"},     {100, "< 100"},   {250, "< 250"},    {500, "< 500"},
      {800, "< 800"},   {1000, "< 1000"}, {1500, "< 1500"}, {2000, "< 2000"},  {4000, "< 4000"},
      {8000, "< 8000"}, {10000, "< 10k"}, {50000, "< 50k"}, {100000, "< 100k"}};
  for (size_t i = 0; i < bounds.size(); ++i) {
    SCOPED_TRACE(bounds[i].first);
    EXPECT_EQ(AnalyticsManager::MoneySigmentation(bounds[i].first - 1), bounds[i].second);
    // The last bound has no following entry: 100000 itself already counts as "> 100k", although it
    // is not greater.
    EXPECT_EQ(AnalyticsManager::MoneySigmentation(bounds[i].first),
              i + 1 < bounds.size() ? bounds[i + 1].second : "> 100k");
  }
  // Negative amounts have no group of their own and share the lowest one.
  EXPECT_EQ(AnalyticsManager::MoneySigmentation(INT32_MIN), "< 10");
  EXPECT_EQ(AnalyticsManager::MoneySigmentation(INT32_MAX), "> 100k");
}

}  // namespace
