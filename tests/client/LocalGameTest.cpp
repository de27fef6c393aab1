// The in-process local game driven through the real clients: the account client logging in over
// a local account peer, and the battle client connecting, entering the world (with the bonus
// generators of a small map) and picking up weapons over a local battle peer.

#include "client/LocalGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "base/Ptr.h"
#include "base/Text.h"
#include "client/BattleOperations.h"
#include "client/ClientInventory.h"
#include "client/IGameListener.h"
#include "client/Item.h"
#include "client/Login.h"
#include "client/NetGame.h"
#include "client/NetSettings.h"
#include "client/Rc.h"
#include "client/Scene.h"
#include "client/UniqueId.h"
#include "client/objects/ServerWorldObjects.h"
#include "client/ops/Cl2Rc_GetClanInfo.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "protocol/EDataType.h"
#include "protocol/NetCore.h"
#include "protocol/testing/CapturingLogger.h"
#include "staticdb/rules/BonusDb.h"

namespace {

using LocalGame::PeerLocalServer;
using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using MMO::Network::testing::CapturingLogger;
using Sv = MMO::Server::World::Objects::BonusGenerator;
using StaticData::Bonuses::BonusDb;
using StaticData::Bonuses::EBonusType;

// What the account client told its holder.
class AccountTrace : public Reseption::IRcListener {
 public:
  // Each call becomes one text entry, a name plus its argument where there is one, so a test can
  // compare the whole sequence with a single equality and notice extra or repeated calls as well
  // as missing ones.
  void OnConnect() override { calls.push_back("OnConnect"); }
  void OnLogining(int32_t iAccountId, const base::NullableString& strToken) override {
    calls.push_back("OnLogining:" + std::to_string(iAccountId));
    // The token is kept out of the entry, so the expected call lists need only the account id and
    // the token is compared separately.
    token = strToken;
  }
  void OnDisconnect(MMO::Network::StatusCode code) override {
    calls.push_back("OnDisconnect:" + base::EnumName(code));
  }

  std::vector<std::string> calls;
  base::NullableString token;
};

// What the battle client told the game, in order, shared with the request callbacks of a test.
class GameTrace : public IGameListener {
 public:
  // The list comes from the fixture. Request callbacks append to the same vector, and that is what
  // lets a test compare the position of an answer with the position of a game event.
  explicit GameTrace(std::shared_ptr<std::vector<std::string>> calls) : calls(std::move(calls)) {}

  // Debug logging is reported as on while LogDebug drops its text, so debug lines end up neither
  // in `calls` nor in `errors`.
  bool IsDebugLogEnabled() const override { return true; }
  void LogDebug(NetGame&, const std::string&) override {}
  // Errors stay out of `calls`, so they cannot shift the order checks, and a test can simply
  // require this list to be empty.
  void LogError(NetGame&, const std::string& message) override { errors.push_back(message); }
  void OnConnect(NetGame&) override { calls->push_back("OnConnect"); }
  void OnSpawnLocalPlayer(NetGame&, const base::Ptr<Item>& item, const std::string&,
                          const engine::Vector3& pos) override {
    calls->push_back("OnSpawnLocalPlayer:" + std::to_string(item->Id()));
    spawnPos = pos;
  }
  void OnDisconnect(NetGame&, MMO::Network::StatusCode code) override {
    calls->push_back("OnDisconnect:" + base::EnumName(code));
  }
  void OnItemAdded(NetGame&, const base::Ptr<Item>& item) override {
    calls->push_back("OnItemAdded:" + base::EnumName(item->Type()) + ":" +
                     std::to_string(item->Id()));
  }
  void OnItemRemoved(NetGame&, const base::Ptr<Item>& item) override {
    calls->push_back("OnItemRemoved:" + std::to_string(item->Id()));
  }
  void OnSceneObjectAdded(World::SceneObjectWrapper&) override {}
  void ShowKillInfo(NetGame&, const base::NullableString&, const base::NullableString&,
                    int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(NetGame&, int32_t, const MMO::Common::PropertyTable&) override {}
  void OnGameRulesPropertyChanged(NetGame&, const std::string&, const std::any&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnPlayerGameResult(NetGame&, const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  base::Ptr<Items::Inventory> CreateInventory(AvatarItem& owner) override {
    // The inventory wants a shared pointer to its owner, and shared_from_this gives one of a base
    // type, hence the cast. The avatar must already be owned by a shared pointer when this runs,
    // so it cannot be called from the avatar's own constructor.
    return base::New<Items::Inventory>(
        base::Ptr<AvatarItem>(std::static_pointer_cast<AvatarItem>(owner.shared_from_this())));
  }

  std::shared_ptr<std::vector<std::string>> calls;
  std::vector<std::string> errors;
  // Empty until the spawn is reported. An empty optional equals no position, so comparing it with
  // the avatar's position also fails when the spawn never happened.
  std::optional<engine::Vector3> spawnPos;
};

// The position of the first entry that starts with `prefix`, or the size when there is none.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& prefix) {
  // Searching backwards from position 0 can match only at the start of the entry, which makes this
  // a prefix test. A prefix without its end matches longer ids too: "OnItemAdded:Avatar:3" would
  // find the entry for avatar 31.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind(prefix, 0) == 0) return i;
  // A missing entry gets an index above every real one, so `IndexOf(...) < calls.size()` means
  // "present" and equality with the size means "absent".
  return calls.size();
}

// A fresh engine with a scripted random source, and the network layer's logger.
class LocalGameTest : public ::testing::Test {
 protected:
  LocalGameTest() {
    // `random` and `netLog` are ready here, because default member initializers run before the
    // constructor body even though the members are declared further down.
    engine::Random::Install(random);
    auto config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = netLog;
    MMO::Network::NetCore::InitLibriry(config);
  }
  // The static hooks are reset here so that the next test does not start with this one's random
  // source, logger or account client. The body runs before this class's members are destroyed, but
  // after those of the derived fixtures are gone.
  ~LocalGameTest() override {
    MMO::Network::NetCore::InitLibriry(nullptr);
    engine::Random::Install(nullptr);
    Reseption::Rc::SetInstance(nullptr);
  }

  // True when neither log holds `secret` anywhere.
  bool NoLogHolds(const std::string& secret) {
    // Both the engine log and the network log are searched. An empty `secret` is found at position
    // 0 of any text and so gives false: a token that was never made fails the check instead of
    // passing it.
    if (log.AllText().find(secret) != std::string::npos) return false;
    for (const auto& line : netLog->Lines())
      if (line.text.find(secret) != std::string::npos) return false;
    return true;
  }

  // Members are destroyed in reverse order and after those of the derived fixtures, so the loop
  // and the log capture outlive the clients and peers held there.
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<engine::testing::ScriptedRandom> random =
      std::make_shared<engine::testing::ScriptedRandom>();
  std::shared_ptr<CapturingLogger> netLog = std::make_shared<CapturingLogger>();
};

// ---- Account side ----

class LocalAccountTest : public LocalGameTest {
 protected:
  // Init only takes the peer; the connect reaches the holder during the following Update. The
  // fatal assertions need a void function, and a failing one leaves just this helper, not the test
  // that called it.
  void Connect() {
    rc = Reseption::Rc::Create(holder, base::New<NetSettings>());
    // `true` gives the account side of the local peer, the one with currencies and a login token;
    // the battle tests pass `false`.
    peer = base::New<PeerLocalServer>(rc, true);
    ASSERT_TRUE(rc->Init(peer));
    rc->Update();
    ASSERT_EQ(holder->calls, std::vector<std::string>{"OnConnect"});
  }

  base::Ptr<AccountTrace> holder = base::New<AccountTrace>();
  base::Ptr<Reseption::Rc> rc;
  base::Ptr<PeerLocalServer> peer;
};

TEST_F(LocalAccountTest, LoginHandsOutTheTokenAndTheStoredCurrencies) {
  // The amounts have to be in the preferences before Connect makes the peer, since a new peer
  // already holds the stored values when its constructor returns.
  engine::PlayerPrefs::SetInt(PeerLocalServer::kMoneyKey, 70);
  engine::PlayerPrefs::SetInt(PeerLocalServer::kGoldKey, 1100);
  Connect();
  EXPECT_TRUE(log.Contains("Instance Local Game"));
  EXPECT_TRUE(log.Contains("LG - connect"));

  std::optional<EOpRet> result;
  // The callback writes to `result` by reference, so `result` has to stay in scope until the
  // Update that delivers the answer.
  Reseption::Operations::Login::SendRequest(
      *rc, "device-guid", "", MMO::Common::Platform::ANDROID,
      [&](const base::Ptr<MMO::Common::IOperationHandler>&, EOpRet ret) { result = ret; });
  EXPECT_FALSE(result) << "answered before the peer was serviced";
  rc->Update();

  ASSERT_EQ(result, EOpRet::SUCCESS);
  // Comparing the full list also shows that the second Update did not report the connect again.
  // The local account has id 0.
  EXPECT_EQ(holder->calls, (std::vector<std::string>{"OnConnect", "OnLogining:0"}));
  EXPECT_EQ(base::Utf16Length(peer->Token()), 10u);
  // The same token is seen in three places: the peer that made it, the holder's OnLogining
  // argument and the account client's own field.
  EXPECT_EQ(holder->token, base::NullableString(peer->Token()));
  EXPECT_EQ(rc->Token, base::NullableString(peer->Token()));
  EXPECT_EQ(rc->AccountId, 0);
  EXPECT_EQ(rc->Money(), 70);
  EXPECT_EQ(rc->Golds(), 1100);
  EXPECT_EQ(rc->UserName, base::NullableString("LP"));
  EXPECT_EQ(rc->ClanId, -1);
  EXPECT_TRUE(NoLogHolds(peer->Token()));
}

TEST_F(LocalAccountTest, ACodeOutsideTheLocalTableFailsAndDisconnectChangesNothing) {
  Connect();
  std::vector<EOpRet> results;
  // One callback serves both requests, so `results` holds the answers in the order in which they
  // arrive.
  auto record = [&](const base::Ptr<MMO::Common::IOperationHandler>&, EOpRet ret) {
    results.push_back(ret);
  };
  // Registered on the account client, not on the local table; then a login after it.
  Reseption::Operations::Cl2Rc_GetClanInfo::SendRequest(*rc, 5, record);
  Reseption::Operations::Login::SendRequest(*rc, "device-guid", "", MMO::Common::Platform::ANDROID,
                                            record);
  // The disconnect comes while both requests are still waiting. They are answered by the next
  // Update all the same, and the holder gets no OnDisconnect.
  peer->Disconnect();
  EXPECT_TRUE(log.Contains("LG - disconnect"));
  rc->Update();

  // The clan request was sent first and fails first; the login behind it still succeeds, so one
  // unknown code does not hold up the queue.
  EXPECT_EQ(results, (std::vector<EOpRet>{EOpRet::FAULED, EOpRet::SUCCESS}));
  EXPECT_EQ(holder->calls, (std::vector<std::string>{"OnConnect", "OnLogining:0"}));
}

TEST_F(LocalGameTest, CurrenciesPersistOnlyThroughWriteToDb) {
  engine::PlayerPrefs::SetInt(PeerLocalServer::kMoneyKey, 3);
  engine::PlayerPrefs::SetInt(PeerLocalServer::kGoldKey, 40);
  auto holder = base::New<AccountTrace>();
  auto rc = Reseption::Rc::Create(holder, base::New<NetSettings>());
  {
    // This peer lives only inside the block and is dropped without WriteToDb. Its totals are 3 + 5
    // = 8 and 40 - 15 = 25, since a negative amount takes away.
    auto peer = base::New<PeerLocalServer>(rc, true);
    peer->AddMoney(5);
    peer->AddGold(-15);
    EXPECT_EQ(peer->m_money, 8);
    EXPECT_EQ(peer->m_gold, 25);
  }
  auto unsaved = base::New<PeerLocalServer>(rc, true);
  // Back at 3 and 40: neither the Add calls nor the end of the first peer wrote anything to the
  // preferences.
  EXPECT_EQ(unsaved->m_money, 3);
  EXPECT_EQ(unsaved->m_gold, 40);

  unsaved->AddMoney(5);
  unsaved->AddGold(-15);
  unsaved->WriteToDb();
  EXPECT_EQ(engine::PlayerPrefs::GetInt(PeerLocalServer::kMoneyKey), 8);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(PeerLocalServer::kGoldKey), 25);
  // A third peer reads the amounts back, so the check covers the load as well as the raw
  // preference values.
  auto saved = base::New<PeerLocalServer>(rc, true);
  EXPECT_EQ(saved->m_money, 8);
  EXPECT_EQ(saved->m_gold, 25);
}

TEST_F(LocalGameTest, ItemIdsGrowByOneAndAStoredIdIsNotStoredTwice) {
  auto peer = base::New<PeerLocalServer>(nullptr, false);
  // Ids come from a static function and not from a peer, so the test relies on a lower bound and
  // on the step of one instead of an exact first value, which earlier tests in the same process
  // could change.
  const int32_t first = PeerLocalServer::NextItemId();
  EXPECT_GE(first, 10000);
  EXPECT_EQ(PeerLocalServer::NextItemId(), first + 1);

  auto item = base::New<MMO::Common::ItemSubscribed>();
  item->m_itemId = first;
  peer->AddSvItem(item);
  auto twin = base::New<MMO::Common::ItemSubscribed>();
  twin->m_itemId = first;
  // A duplicate id throws instead of replacing the record. The checks below compare the pointer,
  // so they would notice if `twin` had taken the place of `item`.
  EXPECT_THROW(peer->AddSvItem(twin), base::ArgumentError);
  ASSERT_EQ(peer->Items().size(), 1u);
  EXPECT_EQ(peer->Items().at(first), item);
}

// ---- Battle side ----

// One bonus generator of the map.
struct GeneratorRow {
  const char* name;
  int32_t bonusType;
  int32_t presetBonusId;                 // the bonus id before the draw
  std::optional<int> draw;               // the random value the draw gets, when it draws
  // The rows set at most one of this and `keptBonus`. With both empty, the row expects the
  // generator to lay out no weapon at all.
  std::optional<int32_t> drawnFromTier;  // the expected bonus: this position of its tier list
  std::optional<int32_t> keptBonus;      // the expected bonus: the preset one
};

class LocalBattleTest : public LocalGameTest {
 protected:
  LocalBattleTest() {
    auto rcHolder = base::New<AccountTrace>();
    rc = Reseption::Rc::Create(rcHolder, base::New<NetSettings>());
    rc->AccountId = 4;
    game = NetGame::Create(listener, base::New<NetSettings>());
    // The peer is made with the game as its listener but is not handed over until Connect, which
    // leaves room to build the map in between.
    peer = base::New<PeerLocalServer>(game, false);
  }
  ~LocalBattleTest() override {
    // This runs while the listener, the call list and the peer still exist, since members are
    // destroyed only after the destructor body.
    if (game) game->OnQuit();
  }

  // A map whose scene registers the generators of `rows` (in that order) and one object of
  // another kind; each generator stands at its own place and turned about the vertical axis.
  void MakeMap(const std::vector<GeneratorRow>& rows) {
    engine::Ref<engine::GameObject> root = engine::GameObject::Create("LocalMap");
    // The root stays inactive until each child has its place, bonus type and id, so that
    // activating it meets a finished map.
    root->SetActive(false);
    // Ids must differ within the map: the buff area takes 100 and the generators follow in row
    // order, the first with 101.
    int32_t id = 100;
    engine::Ref<engine::GameObject> buffGo = engine::GameObject::Create("Buff");
    buffGo->transform().SetParent(&root->transform(), false);
    buffGo->AddComponent<MMO::Server::World::Objects::BuffArea>();
    buffGo->AddComponent<World::UniqueId>()->id = id++;
    for (size_t i = 0; i < rows.size(); ++i) {
      engine::Ref<engine::GameObject> go = engine::GameObject::Create(rows[i].name);
      go->transform().SetParent(&root->transform(), false);
      // Counting from 1 keeps the first generator away from the origin and unrotated state. The
      // second row gets f = 2, so it stands at (6, 0.5, -4) and is turned by 60 degrees; a weapon
      // laid out at the wrong generator is therefore noticed.
      const float f = static_cast<float>(i + 1);
      go->transform().SetLocalPosition(engine::Vector3(3.0f * f, 0.5f, -2.0f * f));
      go->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 30.0f * f, 0.0f));
      engine::Ref<Sv> generator = go->AddComponent<Sv>();
      generator->bonusType = rows[i].bonusType;
      generator->bonusId = rows[i].presetBonusId;
      go->AddComponent<World::UniqueId>()->id = id++;
      generators.push_back(generator);
    }
    scene = root->AddComponent<World::Scene>();
    root->SetActive(true);
    // Once the root is active the game must know this scene. The game therefore has to exist
    // before a map is made, which the fixture's constructor ensures.
    ASSERT_EQ(game->Scene().get(), scene.get());
  }

  // Connects and answers the connect; the battle operations are then registered.
  void Connect() {
    ASSERT_TRUE(game->Init(peer));
    EXPECT_TRUE(log.Contains("LG - connect"));
    // Init does not bring the game to Connected by itself; the status is delivered when OnUpdate
    // services the peer.
    game->OnUpdate();
    ASSERT_EQ(game->State(), GameState::Connected);
    ASSERT_EQ(*calls, std::vector<std::string>{"OnConnect"});
    // Emptied so that the tests' positions and emptiness checks start with the world entry.
    calls->clear();
  }

  base::Ptr<Item> Avatar(int32_t id) const {
    base::Ptr<Item> item;
    game->TryGetItem(EItemType::Avatar, id, item);
    return item;
  }

  // Declared before `listener`, whose initializer copies this pointer; in the other order the
  // listener would receive a pointer that is not yet built.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  base::Ptr<GameTrace> listener = base::New<GameTrace>(calls);
  base::Ptr<Reseption::Rc> rc;
  base::Ptr<NetGame> game;
  base::Ptr<PeerLocalServer> peer;
  engine::Ref<World::Scene> scene;
  std::vector<engine::Ref<Sv>> generators;
};

TEST_F(LocalBattleTest, EnteringTheWorldMakesTheLocalAvatarThenTheOtherThenSpawns) {
  MakeMap({});
  Connect();
  game->EnterToWorld();
  // A second request before the Service, for a code that the local table does not hold.
  Operations::Cl2Sv_Jump::SendRequest(
      *game, [this](const base::Ptr<MMO::Common::IOperationHandler>&, EOpRet ret) {
        // The answer goes into the same list as the game events, so its place among them can be
        // checked.
        calls->push_back("Jump:" + base::EnumName(ret));
      });
  // EnterToWorld and the jump request have only been queued so far; nothing is handled inside the
  // sending call.
  EXPECT_TRUE(calls->empty()) << "answered before the peer was serviced";
  game->OnUpdate();

  // Both answers, in request order, then the events the EnterToWorld handler queued.
  const size_t local = IndexOf(*calls, "OnItemAdded:Avatar:31");
  const size_t jump = IndexOf(*calls, "Jump:FAULED");
  const size_t other = IndexOf(*calls, "OnItemAdded:Avatar:0");
  const size_t spawn = IndexOf(*calls, "OnSpawnLocalPlayer:31");
  // Checking just the last index is enough. A missing entry has the list's size as its index, so
  // once `spawn` is below the size, the chain local < jump < other < spawn proves that the other
  // three are present too.
  ASSERT_LT(spawn, calls->size()) << ::testing::PrintToString(*calls);
  EXPECT_LT(local, jump);
  EXPECT_LT(jump, other);
  EXPECT_LT(other, spawn);

  const base::Ptr<MyItem>& avatar = game->Avatar();
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->Id(), 31);
  EXPECT_EQ(avatar->Position(), engine::Vector3(123.8056f, 33.6f, 240.2679f));
  EXPECT_EQ(listener->spawnPos, avatar->Position());
  EXPECT_EQ(game->WorldData().Name(), base::NullableString("local"));
  ASSERT_TRUE(avatar->Inventory());
  const auto weapons = avatar->Inventory()->WeaponsBySlots();
  ASSERT_EQ(weapons.size(), 1u);
  ASSERT_TRUE(weapons[0]);
  EXPECT_EQ(weapons[0]->Id(), 57);
  EXPECT_EQ(weapons[0]->CurrBulletsCount(), 30);
  EXPECT_EQ(weapons[0]->StorageBulletsCount(), 180);
  EXPECT_EQ(avatar->IntProperty("hp"), 400);
  EXPECT_EQ(avatar->IntProperty("hp.max"), 400);
  EXPECT_EQ(avatar->IntProperty("attack_cd"), 10000);
  EXPECT_EQ(avatar->IntProperty("parId"), -1);

  base::Ptr<Item> other0 = Avatar(0);
  ASSERT_TRUE(other0);
  EXPECT_FALSE(other0->IsMine());
  // Avatar 0 starts with weapon 14 in slot 0. The properties are named "$weapon_" plus the slot
  // number, and the pick-up test watches the same ones.
  EXPECT_EQ(other0->IntProperty("$weapon_0"), 14);
  // The map has no bonus generator: no weapon item was made.
  EXPECT_TRUE(peer->Items().empty());
  EXPECT_EQ(IndexOf(*calls, "OnItemAdded:Weapon"), calls->size());
  EXPECT_TRUE(listener->errors.empty()) << ::testing::PrintToString(listener->errors);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.AllText();
}

TEST_F(LocalBattleTest, BonusGeneratorsLayOutWeaponsAndSkipBonusesWithoutAWeapon) {
  const auto& tiers = BonusDb::m_type2bouse();
  const auto& bonuses = BonusDb::m_bonuses();
  const int32_t low = static_cast<int32_t>(EBonusType::LOW);
  const int32_t hight = static_cast<int32_t>(EBonusType::HIGHT);
  // Positions count from 0, so `hightCount - 1` is the largest draw that still names an entry of
  // the tier; the last row uses it.
  const int hightCount = static_cast<int>(tiers.at(EBonusType::HIGHT).size());
  // The first row draws position 1 of the low tier, which needs at least two entries.
  ASSERT_GE(tiers.at(EBonusType::LOW).size(), 2u);
  ASSERT_GT(hightCount, 0);
  // Finds the smallest positive id that names no weapon: with ids 1, 2 and 4 in the table it would
  // stop at 3. Taking it from the data keeps the row valid when the table changes.
  int32_t noWeapon = 1;
  while (bonuses.Contains(noWeapon)) ++noWeapon;
  // Taken from another tier than the one its row names, so the row shows that a preset id is used
  // as it is when nothing is drawn.
  const int32_t kept = tiers.at(EBonusType::EPIC).front();
  ASSERT_FALSE(bonuses.Contains(0)) << "the untouched bonus id must name no weapon";

  // Of the seven rows, two draw a bonus and one keeps its preset, which gives three weapon items;
  // the other four lay out nothing. "NoTier" carries a usable preset id, yet a type without a tier
  // still gives no weapon.
  const std::vector<GeneratorRow> rows = {
      {"Drawn", low, 0, 1, 1, std::nullopt},
      // The high tier draws nothing for a negative value; the preset id stays.
      {"NoDrawUntouched", hight, 0, -1, std::nullopt, std::nullopt},
      {"NoDrawKept", hight, kept, -1, std::nullopt, kept},
      {"NoDrawNoWeapon", hight, noWeapon, -1, std::nullopt, std::nullopt},
      {"NoDrawNegative", hight, -1, -1, std::nullopt, std::nullopt},
      {"NoTier", 0, kept, std::nullopt, std::nullopt, std::nullopt},
      {"DrawnLast", hight, 0, hightCount - 1, hightCount - 1, std::nullopt},
  };
  MakeMap(rows);
  // The values are queued in map order, one for each generator that draws. "NoTier" asks for none;
  // queueing one for it would hand that value to "DrawnLast".
  for (const GeneratorRow& row : rows)
    if (row.draw) random->QueueInt(*row.draw);
  Connect();
  game->EnterToWorld();
  game->OnUpdate();
  ASSERT_TRUE(game->Avatar());
  ASSERT_LT(IndexOf(*calls, "OnSpawnLocalPlayer:31"), calls->size())
      << ::testing::PrintToString(*calls);

  // The weapon items, in map order.
  std::vector<std::pair<size_t, int32_t>> expected;  // generator index, weapon id
  // The generator's index is kept beside the weapon id because rows without a weapon leave gaps:
  // the second expected item belongs to row 2, not row 1.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].drawnFromTier)
      expected.emplace_back(
          i, tiers.at(static_cast<EBonusType>(rows[i].bonusType)).at(*rows[i].drawnFromTier));
    if (rows[i].keptBonus) expected.emplace_back(i, *rows[i].keptBonus);
  }
  const auto stored = peer->Items().Values();
  ASSERT_EQ(stored.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(rows[expected[k].first].name);
    const Sv& generator = *generators[expected[k].first];
    const auto& record = *stored[k];
    EXPECT_EQ(record.m_itemType, static_cast<uint8_t>(EItemType::Weapon));
    // Each laid out weapon takes two ids in a row. If an item has id 10000, its second id is 10001
    // and the next weapon starts at 10002 or later.
    EXPECT_EQ(record.m_avatarsItemId, record.m_itemId + 1);
    if (k > 0) {
      EXPECT_GT(record.m_itemId, stored[k - 1]->m_avatarsItemId);
    }
    EXPECT_EQ(record.m_propertiesRevision, -1);
    ASSERT_TRUE(record.m_replication);
    // The bonus id is used directly as the weapon id, so the ids of the tier lists can be compared
    // with it unchanged.
    EXPECT_EQ(record.m_replication->m_weaponId, expected[k].second);
    EXPECT_EQ(record.m_replication->m_id, 0);

    base::Ptr<Item> item;
    // From here on the client's copy is checked, found by the same item id as the peer's record.
    ASSERT_TRUE(game->TryGetItem(EItemType::Weapon, record.m_itemId, item));
    const auto weapon = base::Cast<Items::Weapon>(item);
    EXPECT_EQ(weapon->DbRecord()->id->Value(), expected[k].second);
    const Mathv::Vec3 pos = generator.Pos();
    EXPECT_EQ(item->Position(), engine::Vector3(pos.x, pos.y, pos.z));
    // Of the generator's rotation, the item takes just the angle about the vertical axis.
    EXPECT_EQ(item->Rotation(), generator.RotEuler().y);
    // Made after the local avatar's property set was queued, so after it spawned.
    EXPECT_GT(IndexOf(*calls, "OnItemAdded:Weapon:" + std::to_string(record.m_itemId)),
              IndexOf(*calls, "OnSpawnLocalPlayer:31"));
  }
  // The generators that lay out nothing are reported, not failed.
  EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.AllText();
  // The log must name the bonus id that has no weapon, and below it the type that has no tier, so
  // that a wrong map entry can be traced.
  EXPECT_TRUE(log.Contains("bonus " + std::to_string(noWeapon)));
  EXPECT_TRUE(log.Contains("no tier 0"));
  EXPECT_EQ(Avatar(0)->IntProperty("$weapon_0"), 14);
}

TEST_F(LocalBattleTest, PickingUpChangesTheSlotOfTheStoredWeaponAndRefusesOtherItems) {
  const int32_t low = static_cast<int32_t>(EBonusType::LOW);
  MakeMap({{"First", low, 0, 0, 0, std::nullopt}, {"Second", low, 0, 1, 1, std::nullopt}});
  // The two draws pick positions 0 and 1 of the low tier, one for each generator, and must be
  // queued before the world is entered.
  random->QueueInt(0);
  random->QueueInt(1);
  Connect();
  game->EnterToWorld();
  game->OnUpdate();
  const auto stored = peer->Items().Values();
  ASSERT_EQ(stored.size(), 2u);
  // The slot changes are watched on avatar 0: the request names the game's own avatar, but the
  // local peer puts the picked weapon on the other one.
  base::Ptr<Item> other = Avatar(0);
  ASSERT_TRUE(other);

  struct Case {
    const char* name;
    int pick;  // the stored weapon item picked, or -1 for the other avatar itself
    uint16_t slot;
    EOpRet result;
  };
  // The cases share one world and run in order, so slots filled by one stay filled for the next.
  // The first weapon is picked twice, into slots 0 and 12, which shows that picking it up does not
  // use up the stored item.
  const Case cases[] = {
      {"second weapon into slot 2", 1, 2, EOpRet::SUCCESS},
      {"first weapon into slot 0", 0, 0, EOpRet::SUCCESS},
      {"an item that is no stored weapon", -1, 3, EOpRet::FAULED},
      {"a slot above 9", 0, 12, EOpRet::SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the avatar itself, which the peer does not store as a weapon; a `pick` of 0 or
    // more replaces it with the client's item for that record.
    base::Ptr<Item> what = other;
    if (c.pick >= 0) {
      ASSERT_TRUE(game->TryGetItem(EItemType::Weapon, stored[c.pick]->m_itemId, what));
    }
    const std::string property = "$weapon_" + std::to_string(c.slot);
    // An optional, so a slot without a property can be compared before and after just like a
    // filled one.
    const std::optional<int32_t> before = other->IntProperty(property);

    std::optional<EOpRet> result;
    bool success = false;
    Operations::TryPickUp::SendRequest(
        *game, *game->Avatar(), *what, c.slot,
        [&](const base::Ptr<MMO::Common::IOperationHandler>& handler, EOpRet ret) {
          result = ret;
          success = base::Cast<Operations::TryPickUp::Handler>(handler)->Response()->m_bSuccess;
          // The answer comes before the change that its handler queued.
          EXPECT_EQ(other->IntProperty(property), before);
        });
    game->OnUpdate();

    // This also fails when the callback never ran, because an empty optional equals no result.
    ASSERT_EQ(result, c.result);
    if (c.result == EOpRet::SUCCESS) {
      EXPECT_TRUE(success);
      // In the first case "$weapon_2" must now hold the weapon id of the second stored item.
      EXPECT_EQ(other->IntProperty(property), stored[c.pick]->m_replication->m_weaponId);
    } else {
      EXPECT_EQ(other->IntProperty(property), before);
      // A refused pick-up must leave a line naming the request in the network log.
      EXPECT_FALSE(netLog->LinesWith("TryPickUp").empty());
    }
  }
}

// A listener that records what the peer reports and fails on the events it is told to.
class ScriptedListener : public MMO::Network::IClietNetworkListener {
 public:
  void SetDisconnected(MMO::Network::StatusCode code) override {
    calls.push_back("SetDisconnected:" + base::EnumName(code));
  }
  void OnEvent(const MMO::Network::Packets::EventData& e) override {
    // The entry is added before the check, so a failing event is still listed and counts itself.
    // `failAt` counts every recorded call, status changes included, and its default 0 never
    // matches because the list then has at least one entry.
    calls.push_back("OnEvent:" + std::to_string(e.Code()));
    if (calls.size() == failAt) throw base::InvalidOperation("event handler failed");
  }
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse&) override {
    calls.push_back("OnOperationResponse");
  }
  void OnStatusChanged(MMO::Network::StatusCode code) override {
    calls.push_back("OnStatusChanged:" + base::EnumName(code));
  }

  std::vector<std::string> calls;
  size_t failAt = 0;  // the position (1-based) of the call that throws
};

TEST_F(LocalGameTest, ServiceReportsTheConnectOnceAndAFailingEventDoesNotStopTheOthers) {
  auto listener = base::New<ScriptedListener>();
  auto peer = base::New<PeerLocalServer>(listener, false);
  // Servicing a peer that was never connected must stay silent.
  peer->Service();
  EXPECT_TRUE(listener->calls.empty()) << "a status without a connect";

  ASSERT_TRUE(peer->Connect("ignored", 1, "ignored"));
  MMO::Common::ItemDestroyed first;
  MMO::Common::ItemMoved second;
  // Both events wait in the peer until Service, where the connect status goes out ahead of them.
  peer->SendEvent2Client(first);
  peer->SendEvent2Client(second);
  // Call 1 is the connect status, so 2 makes the first event, ItemDestroyed, throw and leaves
  // ItemMoved to show that delivery goes on.
  listener->failAt = 2;
  peer->Service();
  const std::string destroyed =
      "OnEvent:" + std::to_string(static_cast<int>(MMO::Common::EDataType::ItemDestroyed));
  const std::string moved =
      "OnEvent:" + std::to_string(static_cast<int>(MMO::Common::EDataType::ItemMoved));
  EXPECT_EQ(listener->calls,
            (std::vector<std::string>{"OnStatusChanged:Connect", destroyed, moved}));
  const auto errors = log.Messages(engine::LogType::Error);
  // The exception ends inside Service and appears as exactly one error entry with its type and
  // text.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("InvalidOperation: event handler failed"), std::string::npos)
      << errors[0];

  // Delivered events are gone, the connect is reported once, and the disconnect reports nothing.
  peer->Disconnect();
  peer->Service();
  EXPECT_EQ(listener->calls.size(), 3u);
}

}  // namespace
