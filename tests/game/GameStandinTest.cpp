// The battle context against both stand-ins on loopback (the battle stand-in on port 5140 of
// its own loopback address): login and the join event, Init and the connection, the views of
// the local avatar, the dummy, projectiles from the pool and a dropped weapon, the battle slots'
// controllers, the waiting queue, the rule view's calls in order, the match end and EndGame.
// Every log line is checked for the secrets.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "client/BattleOperations.h"
#include "client/Login.h"
#include "client/ObjectsPool.h"
#include "client/Rc.h"
#include "client/ops/MatchOperations.h"
#include "client/testing/SceneFixture.h"
#include "engine/SceneManager.h"
#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "protocol/testing/CapturingLogger.h"
#include "staticdb/StaticDb.h"
#include "tests/game/BattleViewsSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace game_test {
namespace {

using MMO::Common::EItemType;
using MMO::Common::EOpRet;

// Joins two random numbers as decimal digits. The result differs from run to run, so finding it in
// a log line at the end of the test can't be a chance match with ordinary text.
std::string MakeKeyLike() {
  std::random_device device;
  return std::to_string(device()) + std::to_string(device());
}

// The account client's holder: nothing to do here.
class QuietHolder : public Reseption::IRcListener {
 public:
  // The listener interface demands these callbacks, but the test follows the account client
  // through its connect state and through the callbacks it passes with its requests.
  void OnConnect() override {}
  void OnLogining(int32_t, const base::NullableString&) override {}
  void OnDisconnect(MMO::Network::StatusCode) override {}
};

// A projectile view that goes back to its pool half a second after its item went.
class SlowProjectileView : public LevelObjects::ItemView {
 public:
  // The pooled copy must still be out right after the item is destroyed and back once 0.6 s more
  // have run, so the delay has to lie between those two moments.
  float DestroyDelay() const override { return 0.5f; }
};

// Holds both servers and both clients of one test. The account client lives here as rc and rcPeer,
// while the battle client belongs to the Game singleton and is fetched through Net(). A test
// starts the servers with StartStandins and then moves everything forward with Pump; what the
// clients receive shows up in a test after a Pump.
class GameStandinTest : public BattleViewsTest {
 protected:
  // The members below are initialised before this body runs, so the key and the logger are ready
  // here. The network library gets its configuration before any server or client exists.
  GameStandinTest() {
    config = base::New<MMO::Network::NetConfig>();
    config->m_isClient = true;
    config->m_logger = netLog;
    config->m_connectionKey = key;
    MMO::Network::NetCore::InitLibriry(config);
  }
  // Takes things down from the clients to the servers. Each step checks for null because a test
  // may stop at a failed assertion before that part was made, and after EndGame there is no battle
  // client left to quit. The Rc instance and the library configuration are global, so both are
  // cleared for the next test, the configuration last because the peers and servers run on it.
  ~GameStandinTest() override {
    if (auto net = Core::Game::Instance()->GetNetGame()) net->OnQuit();
    if (rcPeer) rcPeer->Stop();
    if (battle) battle->Stop();
    if (account) account->Stop();
    Reseption::Rc::SetInstance(nullptr);
    MMO::Network::NetCore::InitLibriry(nullptr);
  }

  // Starts the battle server first, because the account server needs its address to hand out in
  // the join event. Both get the same key, ticket store and static data. A failed assertion here
  // leaves just this method, so the caller has to ask HasFatalFailure itself.
  void StartStandins() {
    auto tickets = std::make_shared<standin::Tickets>();
    standin::BattleSettings b;
    b.connectionKey = key;
    b.logger = standinLog;
    b.tickets = tickets;
    b.data = data;
    // One dummy plus the local player is why the test later waits for exactly two avatars and two
    // connect events.
    b.dummies = 1;
    // The server's rule object takes its id from the fixture map, so that it and the rule object
    // in the loaded scene are the same one.
    b.rulesObjectId = World::testing::FixtureMap::kRulesIds[0];
    // Each attempt builds a new server for the offered address and replaces the one from the
    // attempt before; the result of Start tells whether that address could be used. The address
    // that worked is kept for the account server's settings.
    battleAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
      b.address = address;
      battle = std::make_unique<standin::BattleStandin>(b);
      return battle->Start();
    });
    standin::AccountSettings a;
    a.connectionKey = key;
    a.logger = standinLog;
    a.tickets = tickets;
    a.data = data;
    a.battleHost = battleAddress;
    account = std::make_unique<standin::AccountStandin>(a);
    ASSERT_TRUE(account->Start());
  }

  // Repeats one turn until the condition holds or the wait gives up, and returns which of the two
  // it was. A turn updates the account client if there is one, then the battle client, then runs
  // an engine frame of 0.02 s, and asks the condition last. A condition therefore sees the state
  // after the frame, with objects made by this turn's messages already in place.
  bool Pump(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      if (rc) rc->Update();
      Core::Game::Instance()->OnUpdate();
      loop.Frame(0.02f);
      return done();
    });
  }

  // Fetched anew on each use rather than stored, because the battle client comes with Init and is
  // gone after EndGame.
  base::Ptr<NetGame> Net() const { return Core::Game::Instance()->GetNetGame(); }
  // Follows an item's user data to the transform of its view. An item without such data gives an
  // empty reference, so callers assert on the result before they use it.
  static engine::Ref<engine::Transform> ViewOf(const Item& item) {
    const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
    return data ? data->transform : engine::Ref<engine::Transform>();
  }

  // Shared by the client configuration and both servers, and one of the three values that must not
  // turn up in a log line.
  std::string key = MMO::Network::LoadConnectionKey(MMO::Network::DefaultNetworkSettingsPath());
  // The client library and the servers write to separate loggers. The fixture keeps both so that
  // their lines can still be read after EndGame.
  std::shared_ptr<MMO::Network::testing::CapturingLogger> netLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  std::shared_ptr<MMO::Network::testing::CapturingLogger> standinLog =
      std::make_shared<MMO::Network::testing::CapturingLogger>();
  base::Ptr<MMO::Network::NetConfig> config;
  std::shared_ptr<const StaticData::Data> data = standin::MakeStandinData();
  std::unique_ptr<standin::BattleStandin> battle;
  std::unique_ptr<standin::AccountStandin> account;
  std::string battleAddress;
  base::Ptr<QuietHolder> holder = base::New<QuietHolder>();
  base::Ptr<Reseption::Rc> rc;
  base::Ptr<Peer> rcPeer;
  World::testing::FixtureMap map;
};

// One long run, since each phase needs the state the phase before it left: the join event supplies
// the host for Init, the connection supplies the scene, the avatars supply the weapons, and the
// dropped launcher is no longer there when the gun is chosen. Assertions guard what later phases
// dereference, expectations check the rest.
TEST_F(GameStandinTest, AMatchFromTheJoinEventToEndGame) {
  StartStandins();
  // An assertion that failed inside the helper has not ended this test, and the lines below would
  // use servers that are not there.
  if (HasFatalFailure()) return;
  const std::string accessToken = "access-" + MakeKeyLike();
  std::vector<EOpRet> results;
  // The first parameter is generic, so the same callback serves the login and the join request
  // although their argument types differ.
  auto collect = [&](const auto&, EOpRet r) { results.push_back(r); };

  // ---- Login and the join event ----
  auto rcSettings = base::New<NetSettings>();
  rcSettings->SetServerAddress("127.0.0.1");
  rcSettings->SetServerPort(account->Port());
  rc = Reseption::Rc::Create(holder, rcSettings);
  // Client and peer need each other: the peer takes the client as its listener, and Init then
  // gives the client its peer. The peer is kept in the fixture so that the destructor can stop it.
  rcPeer = base::New<Peer>(rc, true);
  ASSERT_TRUE(rc->Init(rcPeer));
  ASSERT_TRUE(Pump([&] { return rc->ConnectState() == Reseption::ERcConnectState::CONNECT; }));
  Reseption::Operations::Login::SendRequest(*rc, accessToken, "", MMO::Common::Platform::ANDROID,
                                            collect);
  ASSERT_TRUE(Pump([&] { return results.size() == 1; }));
  ASSERT_EQ(results[0], EOpRet::SUCCESS);
  base::NullableString joinHost;
  MMO::Common::EGameRules joinRules = MMO::Common::EGameRules::UNDEFINED;
  bool joined = false;
  // Added before the request goes out, so the answer can't arrive unheard. The handler writes to
  // locals of this test by reference and must not be raised after the test body has ended.
  rc->OnRequestJoinGame.Add([&](const base::NullableString& host, const base::NullableString&,
                                MMO::Common::EGameRules r) {
    joinHost = host;
    joinRules = r;
    joined = true;
  });
  Reseption::Operations::GameRequest::SendRequest(
      *rc, rc->SelectedVechicleId, MMO::Common::EGameRules::TEAM_DEATHMATCH, false, collect);
  ASSERT_TRUE(Pump([&] { return joined; }));

  // ---- Init and the connection ----
  engine::Ref<Core::Game> game = Core::Game::Instance();
  std::vector<bool> connecting;
  // Records both directions: true when the connection is up and, at the very end, false from
  // EndGame. Subscribing before Init keeps the first result from being missed.
  game->OnConnectingResult.Add([&](bool up) { connecting.push_back(up); });
  std::vector<int32_t> connectedPlayers;
  game->OnConnectPlayer.Add(
      [&](const base::Ptr<Item>& item) { connectedPlayers.push_back(item->Id()); });
  auto settings = base::New<Core::GameSettings>();
  // The host goes in exactly as the join event delivered it, which ties the two servers together:
  // a wrong address from the account server would make the connection below fail.
  settings->SetServerAddress(joinHost);
  settings->SetApplicationName("MMO");
  settings->SetGameRules(joinRules);
  // A true result means just that connecting has begun. Whether it succeeded is told later by
  // OnConnectingResult, hence the separate wait.
  ASSERT_TRUE(game->Init(settings));
  ASSERT_TRUE(Pump([&] { return !connecting.empty(); }));
  EXPECT_EQ(connecting, std::vector<bool>{true});
  EXPECT_EQ(game->State(), GameState::Connected);
  EXPECT_FALSE(game->IsEnd);
  EXPECT_TRUE(log.Contains("Connecting: SUCCESS"));

  // The map has to be registered before it can be loaded by its name. The scene is asserted alive
  // after two frames, and the rule view is made after that.
  map.Register();
  engine::SceneManager::LoadScene("Map_5");
  loop.Frame();
  loop.Frame();
  ASSERT_TRUE(Net()->Scene().alive());
  auto rules = MakeRules();
  // The new rule view needs a frame before the game knows it as its Rules.
  loop.Frame();
  ASSERT_EQ(game->Rules, rules);

  // Queued before any avatar exists: runs at the first avatar's first property set.
  std::vector<int32_t> waited;
  game->WaitPlayerConnected([&](const base::Ptr<Item>& item) { waited.push_back(item->Id()); });
  // A throwing callback between two good ones shows that the queue survives it. With a first
  // avatar of id 7, waited must become 7, -7: the signs tell the two callbacks apart and give
  // their order.
  game->WaitPlayerConnected([](const base::Ptr<Item>&) { throw base::ArgumentError("boom"); });
  game->WaitPlayerConnected([&](const base::Ptr<Item>& item) { waited.push_back(-item->Id()); });

  // ---- The world entry: views for the local avatar and the dummy ----
  game->OnLoadingWorldComplite();
  // The avatars and their connect events need not come in the same turn, so the wait covers all of
  // them. The lookup by type gives null while there is no avatar yet, which is why it is tested
  // before its size is read.
  ASSERT_TRUE(Pump([&] {
    const auto* avatars = Net()->Items().find(EItemType::Avatar);
    return Net()->Avatar() && avatars && avatars->size() == 2 && connectedPlayers.size() == 2;
  }));
  auto me = Net()->Avatar();
  base::Ptr<Item> dummy;
  for (const auto& [id, item] : *Net()->Items().find(EItemType::Avatar))
    if (id != me->Id()) dummy = item;
  ASSERT_TRUE(dummy);
  // The first element is converted by hand so that both have the type Ptr of Item, which the list
  // needs to deduce its own type.
  for (const base::Ptr<Item>& avatar : {base::Ptr<Item>(me), dummy}) {
    auto view = ViewOf(*avatar);
    ASSERT_TRUE(view) << avatar->Id();
    EXPECT_EQ(view->parentRaw(), &rules->transform()) << "avatar views go below the rule view";
    // Instances carry the template's name plus "(Clone)", so the name proves which template was
    // chosen: Player_Module for our own avatar, ForeignPlayer for the dummy.
    EXPECT_EQ(view->gameObject().name(),
              std::string(avatar->IsMine() ? "Player_Module" : "ForeignPlayer") + "(Clone)");
    EXPECT_EQ(view->GetComponent<LevelObjects::ItemView>()->Item(), avatar);
    EXPECT_EQ(view->position(), avatar->Position());
  }
  ASSERT_EQ(waited.size(), 2u) << "the queue ran once, at the first avatar's property set";
  EXPECT_EQ(waited[1], -waited[0]);
  // Which avatar comes first is left open. The queue just has to have run for the same one that
  // raised the first connect event.
  EXPECT_EQ(waited[0], connectedPlayers[0]);
  EXPECT_TRUE(log.Contains("boom")) << "the throwing callback was logged; the next one ran";

  // ---- Each avatar's battle slots hold controllers of the catalogue's templates ----
  // (as the avatar views do once they have made their vehicle model)
  for (const base::Ptr<Item>& avatar : {base::Ptr<Item>(me), dummy}) {
    auto view = ViewOf(*avatar)->GetComponent<LevelObjects::ItemView>();
    // The model must be in place before OnChangeItemView, because controllers are attached to the
    // model's weapon slots and none are made without a model.
    view->SetView(LevelObjects::Factory::Instance()->InstanceTankView(
        VehicleWithView([](int32_t v) { return v == 0; }),
        engine::Ref<engine::Transform>(view->transform())));
    auto inventory = view->Inventory();
    ASSERT_TRUE(inventory) << avatar->Id();
    inventory->OnChangeItemView();
    size_t armed = 0;
    for (const auto& [slotId, slot] : inventory->Slots()) {
      auto gs = base::As<Core::Inventory::GsInventorySlot>(slot);
      // A slot may be empty and then has nothing to compare. The count of armed slots makes sure
      // the loop did not pass by skipping them all.
      if (!gs->Weapon()) continue;
      ++armed;
      ASSERT_TRUE(gs->Controller()) << slotId;
      EXPECT_EQ(gs->Controller()->Id(), gs->Weapon()->Id());
      EXPECT_EQ(gs->Controller()->gameObject().name(),
                "Weapon" + std::to_string(gs->Weapon()->Id()) + "(Clone)");
    }
    EXPECT_GT(armed, 0u) << avatar->Id();
  }

  // ---- Projectiles: from the pool, back after the view's delay, reused ----
  const auto weapons = base::As<Items::Inventory>(me->Inventory())->WeaponsBySlots();
  base::Ptr<Weapon::BaseWeapon> launcher;
  int32_t launcherSlot = -1;
  const auto& db = StaticDb::Instance();
  // The list is indexed by slot id, with null for an empty slot, so the index found here doubles
  // as the slot id for TryAttack and the drop request. Weapons with bullet type 3 are passed over,
  // and so are those with too few rounds loaded: with 2 bullets per attack, 1 round left is not
  // enough.
  for (size_t i = 0; i < weapons.size(); ++i) {
    const auto& w = weapons[i];
    if (!w) continue;
    const auto& bulletRow = db.bullet->at(w->BulletId());
    if (bulletRow->bullet_type_id->Value() != 3 &&
        w->CurrBulletsCount() >= w->Record()->bullets_per_attack->Value()) {
      launcher = w;
      launcherSlot = static_cast<int32_t>(i);
      break;
    }
  }
  ASSERT_TRUE(launcher) << "the kit has a weapon that fires projectiles";
  auto factory = LevelObjects::Factory::Instance();
  // The template for this bullet id is swapped before the shot, because the view is made as soon
  // as the bullet item arrives. The new one carries the pool component and the view with the
  // half-second delay.
  factory->m_bullets[static_cast<size_t>(launcher->BulletId())] =
      engine::Template::Create("SlowBullet", [](engine::GameObject& root) {
        root.AddComponent<World::ObjectInPool>();
        root.AddComponent<SlowProjectileView>();
      });
  ASSERT_TRUE(Pump([&] { return launcher->IsCanAttack(); }));
  // No hit list goes with this shot; the projectile's effect is reported later, by the explosion.
  ASSERT_TRUE(launcher->TryAttack(me->Position(), engine::Vector3(0, 0, 1), launcherSlot, true,
                                  nullptr, 1));
  base::Ptr<Items::Bullet> bullet;
  // The bullet becomes an item of its own under the Bullet type. The pointer is kept so that the
  // item can still be questioned after it has left the battle.
  ASSERT_TRUE(Pump([&] {
    const auto* bullets = Net()->Items().find(EItemType::Bullet);
    if (!bullets || bullets->empty()) return false;
    bullet = base::As<Items::Bullet>(bullets->begin()->second);
    return true;
  }));
  auto bulletView = ViewOf(*bullet);
  ASSERT_TRUE(bulletView);
  auto pooled = bulletView->GetComponent<World::ObjectInPool>();
  ASSERT_TRUE(pooled);
  EXPECT_TRUE(pooled->Used());
  EXPECT_EQ(bulletView->GetComponent<LevelObjects::ItemView>()->Item(), base::Ptr<Item>(bullet));
  // The explosion names the bullet by its id, and the bullet is gone when the wait below ends. The
  // id of the launcher goes along as the weapon.
  me->TryCreateExplosion(engine::Vector3(0, 0, 3), bullet->Id(), -1, launcher->Id());
  ASSERT_TRUE(Pump([&] { return bullet->IsDestroyed(); }));
  // Destroying the item cuts both links at once, from item to view and from view to item, while
  // the view's object itself stays out until its delay has passed.
  EXPECT_FALSE(bullet->UserData().has_value());
  EXPECT_FALSE(pooled->GetComponent<LevelObjects::ItemView>()->Item()) << "detached";
  EXPECT_TRUE(pooled->Used()) << "still out during the view's delay";
  // Twelve frames of 0.05 s make 0.6 s, just past the delay of 0.5 s.
  loop.RunFor(0.6f, 0.05f);
  EXPECT_FALSE(pooled->Used()) << "back in the pool";
  // Getting the very same transform proves that no new copy was made. The call also takes the copy
  // out of the pool again, so the next line gives it back, with no delay this time.
  EXPECT_EQ(factory->InstanceBullet(launcher->BulletId(), engine::Vector3()), bulletView)
      << "the next projectile reuses the copy";
  pooled->SetNoUse(0);

  // ---- A dropped weapon: its slot's controller goes, a view lies in the level ----
  auto mySlot = base::As<Core::Inventory::GsInventorySlot>(me->Inventory()->GetSlot(launcherSlot));
  // An engine reference turns false once its object is destroyed. That lets the wait below see the
  // controller go, while a plain pointer would dangle.
  engine::Ref<WeaponController> dropped = mySlot->Controller();
  ASSERT_TRUE(dropped);
  Operations::Cl2Sv_DropWeapon::SendRequest(*Net(), launcher->Id(), launcherSlot);
  base::Ptr<Item> lying;
  // Two results are awaited together: the weapon appears as an item of its own, and the controller
  // of the slot it left is destroyed. The lying item is noted on each turn, but the wait goes on
  // until the controller is gone too.
  ASSERT_TRUE(Pump([&] {
    const auto* items = Net()->Items().find(EItemType::Weapon);
    if (!items || items->empty()) return false;
    lying = items->begin()->second;
    return !dropped;
  }));
  EXPECT_FALSE(mySlot->Controller());
  auto lyingView = ViewOf(*lying);
  ASSERT_TRUE(lyingView);
  EXPECT_EQ(lyingView->gameObject().name(), "WeaponInLevel(Clone)");
  EXPECT_EQ(lyingView->GetComponent<LevelObjects::ItemView>()->Item(), lying);

  // ---- Damage, a rule event, the result and the match end reach the rule view in order ----
  ruleCalls.clear();
  base::Ptr<Weapon::BaseWeapon> gun;
  int32_t gunSlot = -1;
  // The weapon list was taken before the drop and still contains the launcher, so it is excluded
  // by hand. One bullet per attack keeps this to a single shot with a single hit.
  for (size_t i = 0; i < weapons.size(); ++i) {
    if (weapons[i] && weapons[i]->CurrBulletsCount() >= 1 &&
        weapons[i]->Record()->bullets_per_attack->Value() == 1 && weapons[i] != launcher) {
      gun = weapons[i];
      gunSlot = static_cast<int32_t>(i);
      break;
    }
  }
  ASSERT_TRUE(gun);
  auto hits = MMO::Common::NewList<base::Ptr<MMO::Common::TryAttack::HitInfo>>();
  auto hit = base::New<MMO::Common::TryAttack::HitInfo>();
  // The client names whom it hit, so the dummy's id is all the hit needs here.
  hit->m_itemId = dummy->Id();
  hits->push_back(hit);
  ASSERT_TRUE(Pump([&] { return gun->IsCanAttack(); }));
  ASSERT_TRUE(gun->TryAttack(me->Position(), engine::Vector3(0, 0, 1), gunSlot, true, hits, 1));
  const std::string damage = "OnPlayerDamageInfo:" + std::to_string(me->Id());
  // The match clock's ticks (rule event 1) may come in between.
  const auto withoutTicks = [&] {
    std::vector<std::string> calls;
    for (const auto& call : ruleCalls)
      if (call != "OnGameRulerEvent:1") calls.push_back(call);
    return calls;
  };
  // Waits for the first call that is not a tick, then compares the whole list, so a second damage
  // call or some other event in the same turn would fail the test.
  ASSERT_TRUE(Pump([&] { return !withoutTicks().empty(); }));
  EXPECT_EQ(withoutTicks(), std::vector<std::string>{damage}) << "our hit, with us as the caster";

  ruleCalls.clear();
  // These two handlers write into the same list as the rule view's own calls. That one list then
  // shows how the events and the view's calls follow one another.
  game->OnGameEndResult.Add([&](int32_t team, const Core::Game::PlayerInfoList& rows) {
    ruleCalls.push_back("OnGameEndResult:" + std::to_string(team) + ":" +
                        std::to_string(rows.size()));
  });
  game->onPlayerGameResult.Add([&](const base::Ptr<MMO::Common::PlayerGameResult>&) {
    ruleCalls.push_back("onPlayerGameResult");
  });
  // The match is ended on the server directly, so the test need not play until a score or time
  // limit is reached.
  battle->EndMatch();
  ASSERT_TRUE(Pump([&] {
    return std::count(ruleCalls.begin(), ruleCalls.end(), "onPlayerGameResult") == 1 && game->IsEnd;
  }));
  // The event is raised first, then the rule view hears it; the result reaches the rule view
  // first, then the event.
  auto end = std::find_if(ruleCalls.begin(), ruleCalls.end(),
                          [](const std::string& c) { return c.rfind("OnGameEndResult:", 0) == 0; });
  ASSERT_NE(end, ruleCalls.end());
  ASSERT_NE(end + 1, ruleCalls.end());
  // Both entries end in team and row count, so cutting off the prefix must leave equal text:
  // "OnGameEndResult:2:1" has to be followed directly by "OnGameEnd:2:1".
  EXPECT_EQ(*(end + 1), "OnGameEnd:" + end->substr(std::string("OnGameEndResult:").size()));
  EXPECT_EQ(end->substr(end->rfind(':')), ":1") << "one row per player; the dummy has none";
  auto result = std::find(ruleCalls.begin(), ruleCalls.end(), "OnPlayerGameResult");
  ASSERT_NE(result, ruleCalls.end());
  EXPECT_EQ(*(result + 1), "onPlayerGameResult");

  // ---- EndGame ----
  auto peer = game->GetPeer();
  // The checks below follow without a Pump, so the false result and the release of client, peer
  // and settings have to happen inside this call.
  game->EndGame();
  EXPECT_EQ(connecting, (std::vector<bool>{true, false}));
  EXPECT_FALSE(game->GetNetGame());
  EXPECT_FALSE(game->GetPeer());
  EXPECT_FALSE(game->Settings());
  EXPECT_TRUE(game->IsEnd) << "left as it was";
  EXPECT_EQ(game->Rules, rules) << "left as it was";
  EXPECT_TRUE(log.Contains("Disconnect"));
  game->OnUpdate();  // nothing without a battle client

  // Gathered after EndGame so that the lines written while disconnecting are searched too. Three
  // sources are joined: the client library, the servers and the game's own log.
  std::vector<std::string> lines;
  for (const auto& l : netLog->Lines()) lines.push_back(l.text);
  for (const auto& l : standinLog->Lines()) lines.push_back(l.text);
  for (const auto& e : log.Entries()) lines.push_back(e.message);
  // Each line is searched for the connection key, the access token sent at login and the session
  // token the account client holds.
  for (const auto& line : lines)
    for (const std::string& secret : {key, accessToken, rc->Token.ValueOrEmpty()})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
}  // namespace game_test
