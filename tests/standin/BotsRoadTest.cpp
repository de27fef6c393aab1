// Bots against the battle stand-in on its own loopback address: the game client logs in through
// the account stand-in, joins and enters the world; the stand-in places a walking bot that
// patrols its points, proposes the local player once in range and sight and attacks once
// confirmed, and a turret of the local player that aims and fires at the avatar of a second
// (protocol-level) client of the other team, whose look points the stand-in relays to that
// client. The stand-in's record of every AI request is checked for kinds, message ids and
// positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/Login.h"
#include "client/NetGame.h"
#include "client/Rc.h"
#include "client/ops/MatchOperations.h"
#include "client/testing/SceneFixture.h"
#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "game/ForeignPlayer.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "game/IGameRules.h"
#include "game/ItemUserData.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "protocol/events/ItemEvents.h"
#include "tests/standin/StandinTestSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleBots.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"
#include "world/AiSimplePlayer.h"
#include "world/AiTurret.h"

namespace standin_test {
namespace {

using engine::Vector3;
using MMO::Common::EItemType;
using MMO::Common::EOpRet;
using EAiReqType = MMO::Common::Cl2Sv_AiRequest::EAiReqType;
// Used only by EnterSecondClient. The game client takes its battle address from the join event
// instead.
constexpr int kBattlePort = 5140;

// Rc needs a listener, but the tests watch rc->ConnectState() and the operation results, so every
// callback is left empty.
class QuietHolder : public Reseption::IRcListener {
 public:
  void OnConnect() override {}
  void OnLogining(int32_t, const base::NullableString&) override {}
  void OnDisconnect(MMO::Network::StatusCode) override {}
};

// The smallest rules object the game can run with: it keeps the local player it is handed and
// ignores every other callback.
class RoadRules : public Core::IGameRules {
 public:
  void OnCreatePlayer(const engine::Ref<LevelObjects::Player>& player) override {
    LocalPlayer = player;
  }
  void OnRespawnItemView(LevelObjects::ItemView&) override {}
  void OnCangePlayerTeam(const engine::Ref<LevelObjects::Player>&, int32_t) override {}
  void OnGameEnd(int32_t, const PlayerInfoList&) override {}
  void OnGameRulerEvent(int32_t, const MMO::Common::PropertyTable&) override {}
  void OnPlayerGameResult(const base::Ptr<MMO::Common::PlayerGameResult>&) override {}
  void OnPlayerDamageInfo(const base::Ptr<Item>&,
                          const base::Ptr<MMO::Common::Sv2Cl_DamageInfo>&) override {}
  void OnLocalHit(int32_t, const engine::RaycastHit&, const Vector3&) override {}

 protected:
  // EnterGameClient runs a frame between adding this component and calling OnLoadingWorldComplite,
  // so that the rules are in place before the game starts filling the world.
  void Start() override { Core::Game::Instance()->Rules = engine::Ref<Core::IGameRules>(this); }
  void OnDestroy() override {
    auto game = Core::Game::Instance();
    // Clears the slot only while it still holds this object, so rules installed later by another
    // object survive this one's destruction.
    if (game->Rules == engine::Ref<Core::IGameRules>(this)) game->Rules.reset();
  }
};

// Turns a protocol vector into an engine vector, so recorded positions can be compared and
// measured against transforms.
Vector3 V(const ::Mathv::Vec3& v) {
  return Vector3(v.x, v.y, v.z);
}

class BotsRoadTest : public StandinFixture {
 protected:
  BotsRoadTest() {
    content::RegisterAssetCatalogues();
    content::RegisterBattleAssets();
    content::RegisterAvatarViews();
  }
  ~BotsRoadTest() override {
    if (auto net = Core::Game::Instance()->GetNetGame()) net->OnQuit();
    if (rcPeer) rcPeer->Stop();
    second.peer->Disconnect();
    if (battle) battle->Stop();
    if (account) account->Stop();
    Reseption::Rc::SetInstance(nullptr);
    Core::Game::Instance()->IsEnd = false;
  }

  void StartStandins() {
    auto tickets = std::make_shared<standin::Tickets>();
    standin::BattleSettings b;
    b.connectionKey = key;
    b.logger = log;
    b.tickets = tickets;
    b.data = data;
    b.dummies = 0;
    b.rulesObjectId = World::testing::FixtureMap::kRulesIds[0];
    battleAddress = support::BindFirstFreeLoopback([&](const std::string& address) {
      b.address = address;
      battle = std::make_unique<standin::BattleStandin>(b);
      return battle->Start();
    });
    standin::AccountSettings a;
    a.connectionKey = key;
    a.logger = log;
    a.tickets = tickets;
    a.data = data;
    a.battleHost = battleAddress;
    account = std::make_unique<standin::AccountStandin>(a);
    ASSERT_TRUE(account->Start());
  }

  // Services both connections and runs one frame of 0.02 s until `done` holds (bounded).
  bool Pump(const std::function<bool()>& done) {
    // A step comes before each check, so a predicate sees the state after a whole frame and runs
    // once per frame. The turret test relies on this to count frames inside its predicates.
    return platform::net::testing::WaitUntil([&] {
      Step();
      return done();
    });
  }
  // Network traffic is handled before the frame, so components see newly arrived messages in the
  // same step. rc is null until EnterGameClient creates it.
  void Step() {
    if (rc) rc->Update();
    Core::Game::Instance()->OnUpdate();
    second.peer->Service();
    loop.Frame(0.02f);
  }

  // The game client from the login to its avatar in the world, standing on a ground.
  void EnterGameClient() {
    std::vector<EOpRet> results;
    auto collect = [&](const auto&, EOpRet r) { results.push_back(r); };
    auto rcSettings = base::New<NetSettings>();
    rcSettings->SetServerAddress("127.0.0.1");
    rcSettings->SetServerPort(account->Port());
    rc = Reseption::Rc::Create(holder, rcSettings);
    rcPeer = base::New<Peer>(rc, true);
    ASSERT_TRUE(rc->Init(rcPeer));
    ASSERT_TRUE(Pump([&] { return rc->ConnectState() == Reseption::ERcConnectState::CONNECT; }));
    Reseption::Operations::Login::SendRequest(*rc, "access-bots-road", "",
                                              MMO::Common::Platform::ANDROID, collect);
    // The join request below reports to the same collector, so this count holds only while the
    // login is the single request sent.
    ASSERT_TRUE(Pump([&] { return results.size() == 1; }));
    ASSERT_EQ(results[0], EOpRet::SUCCESS);
    base::NullableString joinHost;
    bool joined = false;
    // Subscribed before the request goes out, so the join event cannot arrive unheard. It supplies
    // the host that the game settings use next.
    rc->OnRequestJoinGame.Add([&](const base::NullableString& host, const base::NullableString&,
                                  MMO::Common::EGameRules) {
      joinHost = host;
      joined = true;
    });
    Reseption::Operations::GameRequest::SendRequest(
        *rc, rc->SelectedVechicleId, MMO::Common::EGameRules::TEAM_DEATHMATCH, false, collect);
    ASSERT_TRUE(Pump([&] { return joined; }));
    engine::Ref<Core::Game> game = Core::Game::Instance();
    auto settings = base::New<Core::GameSettings>();
    settings->SetServerAddress(joinHost);
    settings->SetApplicationName("MMO");
    ASSERT_TRUE(game->Init(settings));
    ASSERT_TRUE(Pump([&] { return Net() && Net()->State() == GameState::Connected; }));
    // The map is registered before the scene is loaded by name, and the world is reported complete
    // only after the scene, its frames and the rules are in place.
    map.Register();
    engine::SceneManager::LoadScene("Map_5");
    loop.Frame();
    loop.Frame();
    rules = engine::GameObject::Create("Rules")->AddComponent<RoadRules>();
    loop.Frame();
    game->OnLoadingWorldComplite();
    // The avatar can exist before it has a team. The tests compute the enemy team as 1 - team, so
    // a team still at -1 would give 2 instead of 0 or 1.
    ASSERT_TRUE(Pump([&] { return Net()->Avatar() && Net()->Avatar()->Team() >= 0; }));
    me = Net()->Avatar()->Id();
    // A ground under the spawn points, on a layer that blocks no line of sight.
    auto ground = engine::GameObject::Create("Ground")->AddComponent<engine::BoxCollider>();
    ground->gameObject().SetLayer(31);
    // Centred at y 33.1 with a height of 1, the box has its top at 33.6. It reaches from x -76 to
    // 324 and from z 40 to 440.
    ground->SetSize(Vector3(400, 1, 400));
    ground->transform().SetPosition(Vector3(124, 33.1f, 240));
  }

  // The second player, a protocol-level client of the other team.
  void EnterSecondClient() {
    const std::string token = battle->TicketBook()->Issue(900, standin::Loadout{});
    secrets.push_back(token);
    ASSERT_TRUE(second.Connect(battleAddress, kBattlePort, key));
    MMO::Common::EnterToWorld::Request request;
    request.m_iAccountId = 900;
    request.m_strToken = token;
    auto world = second.Call<MMO::Common::EnterToWorld>(request);
    ASSERT_TRUE(world);
    secondId = world->m_itemId;
    // Waits until the game client knows the second avatar and its team, since the tests go on to
    // look up its view and compare teams.
    ASSERT_TRUE(Pump([&] {
      base::Ptr<Item> item;
      return Net()->TryGetItem(EItemType::Avatar, secondId, item) && item->Team() >= 0;
    }));
  }

  base::Ptr<NetGame> Net() const { return Core::Game::Instance()->GetNetGame(); }
  // Goes from the item id through the item's user data and transform to the view component. The
  // result is empty while any link is missing, so predicates also use it to ask whether something
  // has spawned. Bots and turrets are looked up as avatars too.
  engine::Ref<LevelObjects::ItemView> ViewOf(int32_t id) const {
    base::Ptr<Item> item;
    if (!Net()->TryGetItem(EItemType::Avatar, id, item)) return {};
    const Core::ItemUserData* d = Core::ItemUserData::From(item->UserData());
    return d && d->transform ? d->transform->GetComponent<LevelObjects::ItemView>()
                             : engine::Ref<LevelObjects::ItemView>();
  }
  // Returns copies of the requests recorded for one item, in recorded order, and of one type if
  // given. The result is a snapshot: later requests show up only in a new call.
  std::vector<standin::AiRecord> Record(int32_t itemId, std::optional<EAiReqType> type = {}) {
    std::vector<standin::AiRecord> out;
    for (auto& r : standin::RecordedAiRequests(battle->World()))
      if (r.itemId == itemId && (!type || r.type == static_cast<uint8_t>(*type))) out.push_back(r);
    return out;
  }
  template <class F>
  auto Locked(F&& f) {
    auto lock = battle->World().Lock();
    return f(battle->World());
  }

  // Declared first and therefore destroyed last, after the other members of this fixture.
  engine::testing::ManualLoop loop;
  engine::testing::LogCapture clientLog;
  std::shared_ptr<const StaticData::Data> data = standin::MakeStandinData();
  std::unique_ptr<standin::BattleStandin> battle;
  std::unique_ptr<standin::AccountStandin> account;
  std::string battleAddress;
  // Declared before rc, so the listener handed to Rc::Create is still held when rc is released.
  base::Ptr<QuietHolder> holder = base::New<QuietHolder>();
  base::Ptr<Reseption::Rc> rc;
  base::Ptr<Peer> rcPeer;
  World::testing::FixtureMap map;
  engine::Ref<RoadRules> rules;
  TestClient second;
  int32_t me = 0;
  int32_t secondId = 0;
};

TEST_F(BotsRoadTest, AWalkingBotPatrolsProposesTheLocalPlayerAndAttacksOnceConfirmed) {
  StartStandins();
  if (HasFatalFailure()) return;
  EnterGameClient();
  if (HasFatalFailure()) return;
  const Vector3 mine = ViewOf(me)->transform().position();
  const int32_t enemyTeam = 1 - Net()->Avatar()->Team();
  // The bot starts 60 units from the player along z and is sent to 50, then 20, so the patrol
  // alone never brings it nearer than 20.
  const std::vector<::Mathv::Vec3> points{{mine.x, mine.y, mine.z + 50},
                                          {mine.x, mine.y, mine.z + 20}};
  const int32_t botId = Locked([&](standin::BattleWorld& world) {
    return world.Bots().PlaceWalkingBot(world, {mine.x, mine.y, mine.z + 60}, enemyTeam, 0, points);
  });
  ASSERT_TRUE(Pump([&] { return static_cast<bool>(ViewOf(botId)); }));
  auto botView = ViewOf(botId);
  auto bot = botView->GetComponent<LevelObjects::AI::AiSimplePlayer>();
  ASSERT_TRUE(bot);

  // It walks to the stand-in's points, sees the local player and attacks.
  ASSERT_TRUE(Pump([&] {
    return !Record(botId, EAiReqType::eATTACK_TARGET_BEGIN).empty() &&
           bot->m_controller->GetCurrentStateName(0) == "SimpleAttack";
  }));
  ASSERT_TRUE(bot->ActiveTarget());
  EXPECT_EQ(bot->ActiveTarget()->Item()->Id(), me);

  const auto all = Record(botId);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().type, static_cast<uint8_t>(EAiReqType::eNEED_NEXT_NAV_POINT))
      << "the full set asks first";
  // The id names the last AI event the client has handled; 0 means none had arrived when the bot
  // first asked.
  EXPECT_EQ(all.front().messageId, 0);
  // Message ids never go back and never run ahead of the stand-in's events.
  const int32_t last = Locked([](standin::BattleWorld& w) { return w.Bots().LastMessageId(); });
  // Equal neighbours are allowed, because several requests can go out between two events, as in 0,
  // 1, 1, 2.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i].messageId, all[i - 1].messageId);
  EXPECT_LE(all.back().messageId, last);
  for (const auto& r : all) {
    // The second client is not connected in this test, so the game client runs the bot and sends
    // all its requests.
    EXPECT_EQ(r.senderItemId, me);
    EXPECT_EQ(r.path.has_value(), r.type == static_cast<uint8_t>(EAiReqType::eSET_PATH));
  }
  // The first path goes from the bot's start to the first point the stand-in named.
  const auto paths = Record(botId, EAiReqType::eSET_PATH);
  ASSERT_FALSE(paths.empty());
  ASSERT_GE(paths.front().path->size(), 2u);
  EXPECT_EQ(V(paths.front().path->front()), Vector3(mine.x, mine.y, mine.z + 60));
  EXPECT_EQ(V(paths.front().path->back()), V(points[0]));
  EXPECT_GE(paths.front().messageId, 1);
  // The proposal names the local player; the attack carries the bot's own position.
  const auto proposals = Record(botId, EAiReqType::eNEW_TARGET);
  ASSERT_FALSE(proposals.empty());
  EXPECT_EQ(proposals.front().targetItemId, me);
  EXPECT_LE(Vector3::Distance(V(proposals.front().clPos), mine), bot->m_attackRadius);
  const auto attack = Record(botId, EAiReqType::eATTACK_TARGET_BEGIN).front();
  EXPECT_EQ(V(attack.target), V(attack.clPos));
  // Under 15 is closer than the nearest patrol point at 20, so the bot must have left its patrol
  // to approach the player.
  EXPECT_LT(Vector3::Distance(V(attack.clPos), mine), 15.0f);
  EXPECT_GT(attack.messageId, proposals.front().messageId) << "after the confirmation";
}

TEST_F(BotsRoadTest, TheLocalPlayersTurretAimsAndFiresAtTheOtherTeamAndItsLooksAreRelayed) {
  StartStandins();
  if (HasFatalFailure()) return;
  EnterGameClient();
  if (HasFatalFailure()) return;
  EnterSecondClient();
  if (HasFatalFailure()) return;
  auto enemy = ViewOf(secondId);
  ASSERT_TRUE(enemy);
  ASSERT_NE(enemy->Item()->Team(), Net()->Avatar()->Team());
  const Vector3 mine = ViewOf(me)->transform().position();
  const int32_t turretId = Locked([&](standin::BattleWorld& world) {
    // The local player owns this turret. It stands 4 units to the side of the avatar and faces
    // along x.
    return world.Bots().PlaceTurret(world, me, {mine.x - 4, mine.y, mine.z}, {1, 0, 0});
  });
  ASSERT_NE(turretId, 0);
  engine::Ref<LevelObjects::AI::AiTurret> turret;
  // Counted across both waits below, because the turret can start sending looks as soon as it has
  // a target, even during the first wait.
  int framesWithTarget = 0;
  ASSERT_TRUE(Pump([&] {
    auto view = ViewOf(turretId);
    turret = view ? view->GetComponentInChildren<LevelObjects::AI::AiTurret>()
                  : engine::Ref<LevelObjects::AI::AiTurret>();
    if (turret && turret->ActiveTarget()) ++framesWithTarget;
    return turret && turret->LocalControlled();
  }));
  WeaponController* main = nullptr;
  bool fired = false;
  ASSERT_TRUE(Pump([&] {
    if (turret->ActiveTarget()) ++framesWithTarget;
    const auto controllers = ViewOf(turretId)->WeaponControllers();
    main = controllers.empty() ? nullptr : controllers[0].get();
    // Latched, since the weapon may be between shots on the frame when the count reaches 100.
    fired = fired || (main && main->IsInFire());
    return fired && framesWithTarget >= 100;
  }));
  EXPECT_EQ(turret->ActiveTarget().get(), enemy.get());
  // Look requests when more than 0.1 s has passed: every fifth or sixth frame of 0.02 s (as the
  // float running time rounds), no more than the frames allow, and all of them arrive.
  const size_t most = static_cast<size_t>(framesWithTarget) / 5 + 1;
  // With 100 frames on target this gives 100 / 6 - 1 = 15, and the upper bound is 100 / 5 + 1 =
  // 21. The one frame group added or taken off covers looks cut off at either end.
  const size_t least = static_cast<size_t>(framesWithTarget) / 6 - 1;
  ASSERT_TRUE(platform::net::testing::WaitUntil([&] {
    // Only the network is serviced here. Without loop.Frame the turret gets no further frames, so
    // requests under way can arrive while framesWithTarget, and the bounds made from it, stay
    // valid.
    Core::Game::Instance()->OnUpdate();
    second.peer->Service();
    return Record(turretId, EAiReqType::eLOOK_AT).size() >= least;
  }));
  const auto looks = Record(turretId, EAiReqType::eLOOK_AT);
  EXPECT_LE(looks.size(), most);
  for (const auto& r : looks) {
    // Exact equality works because the second client sends no movement, so its avatar stays where
    // it was when the looks were made.
    EXPECT_EQ(V(r.target), enemy->transform().position());
    EXPECT_EQ(V(r.clPos), ViewOf(turretId)->transform().position());
    EXPECT_EQ(r.messageId, 0) << "no AI event has reached the turret";
  }
  // The second client is sent the turret's look points, toward its own avatar.
  ASSERT_TRUE(second.Pump([&] {
    size_t n = 0;
    for (const auto& e : second.Events<MMO::Common::ItemLookToPoint>())
      if (e->m_itemId == turretId) ++n;
    return n >= least;
  }));
  for (const auto& e : second.Events<MMO::Common::ItemLookToPoint>()) {
    if (e->m_itemId != turretId) continue;
    EXPECT_EQ(Vector3(e->m_fTargetX, e->m_fTargetY, e->m_fTargetZ), enemy->transform().position());
  }
  EXPECT_TRUE(Record(turretId, EAiReqType::eNEW_TARGET).empty());
}

TEST_F(BotsRoadTest, AnotherPlayersTurretOnlyTurnsTowardTheLookPointsTheStandinRelays) {
  StartStandins();
  if (HasFatalFailure()) return;
  EnterGameClient();
  if (HasFatalFailure()) return;
  EnterSecondClient();
  if (HasFatalFailure()) return;
  const Vector3 mine = ViewOf(me)->transform().position();
  // The second player's turret, with the game client's avatar in range.
  const int32_t turretId = Locked([&](standin::BattleWorld& world) {
    // Owned by the second player and only 6 units from the game client's avatar, an enemy it could
    // pick. That gives the checks for no target and no fire something to prove.
    return world.Bots().PlaceTurret(world, secondId, {mine.x + 6, mine.y, mine.z}, {0, 0, 1});
  });
  engine::Ref<LevelObjects::AI::AiTurret> turret;
  ASSERT_TRUE(Pump([&] {
    auto view = ViewOf(turretId);
    turret = view ? view->GetComponentInChildren<LevelObjects::AI::AiTurret>()
                  : engine::Ref<LevelObjects::AI::AiTurret>();
    // m_tower is waited for as well, because the aim checks below read its position and rotation.
    return turret && turret->m_tower;
  }));
  EXPECT_FALSE(turret->LocalControlled());
  EXPECT_FALSE(ViewOf(turretId)->Item()->IsMine());
  // Its owner's client reports where it looks; the stand-in relays the point.
  const Vector3 point(mine.x + 6, mine.y, mine.z - 20);
  MMO::Common::Cl2Sv_AiRequest::Request look;
  look.m_itemId = turretId;
  look.m_type = static_cast<uint8_t>(EAiReqType::eLOOK_AT);
  look.m_target = base::New<::Mathv::Vec3>(point.x, point.y, point.z);
  look.m_targetItemId = -1;
  look.m_clPos = base::New<::Mathv::Vec3>(mine.x + 6, mine.y, mine.z);
  ASSERT_TRUE(second.Call<MMO::Common::Cl2Sv_AiRequest>(look));
  ASSERT_TRUE(Pump([&] { return turret->m_oldTargetPos == point; }));
  // The expected aim is one unit above the relayed point, seen from the tower. For a point 20
  // units away that lift tilts the aim by roughly 3 degrees, far more than the 0.1 allowed below.
  const engine::Quaternion goal = engine::Quaternion::LookRotation(
      point + Vector3::up() - turret->m_tower->position(), Vector3::up());
  ASSERT_TRUE(
      Pump([&] { return engine::Quaternion::Angle(turret->m_tower->rotation(), goal) < 0.1f; }));
  // It never took a target or fired here, and this client sent no look of its own.
  EXPECT_FALSE(turret->ActiveTarget());
  const auto controllers = ViewOf(turretId)->WeaponControllers();
  ASSERT_FALSE(controllers.empty());
  EXPECT_FALSE(controllers[0]->IsInFire());
  // Had the game client controlled this turret, its requests would be recorded here with the
  // sender me.
  for (const auto& r : Record(turretId)) EXPECT_EQ(r.senderItemId, secondId);
}

}  // namespace
}  // namespace standin_test
