// The walking bot on its "AiForeignPlayer" view: target validity, the throttled search that only
// proposes, a target leaving the radius, repeated full sets and the "npcid" row.

#include <gtest/gtest.h>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/NavMesh.h"
#include "engine/Time.h"
#include "game/Game.h"
#include "staticdb/StaticDb.h"
#include "tests/world/BotFixture.h"
#include "world/AiSimplePlayer.h"

namespace world_test {
namespace {

using engine::Vector3;
using LevelObjects::AI::AiControll;
using LevelObjects::AI::AiSimplePlayer;
using MMO::Common::EAiType;
using MMO::Common::EItemStates;
using MMO::Common::ItemCustomProperties;
using MMO::Common::Sv2Cl_AiChangeState;

constexpr int32_t kBot = 10;
// The npc row whose least player health the tests set to 50.
constexpr int32_t kStrictNpc = 3;

// A walking bot of team 2 at the origin with its speed set to 0, so that distances change only
// when a test moves something. Helpers add other avatars, play the server's part in confirming a
// target, and collect the targets that the bot proposes.
class AiSimplePlayerTest : public BotFixture {
 protected:
  // The npc row belongs to the shared StaticDb, so its old value is kept and TearDown puts it
  // back; otherwise the limit of 50 would leak into later tests. GoogleTest calls TearDown even
  // when an assertion here fails.
  void SetUp() override {
    row = StaticDb::Instance().npc->at(kStrictNpc);
    oldLeast = row->min_player_hp;
    row->min_player_hp = Sql2Cs::Cell(int32_t{50});
    bot = Subscribe(kBot, EAiType::SimplePlayer, Vector3(0, 0, 0));
    SetProperties(kBot, 2);
    loop.Frame();
    view = ViewOf(kBot);
    ASSERT_TRUE(view);
    controll = view->GetComponent<AiSimplePlayer>();
    ASSERT_TRUE(controll);
    // The bot stays where the tests put it.
    controll->NavAgent()->SetSpeed(0);
  }
  void TearDown() override { row->min_player_hp = oldLeast; }

  // A human (or bot) avatar of team `team` at `at` with health `hp` (none: no "hp" at all).
  engine::Ref<LevelObjects::ForeignPlayer> Other(int32_t id, int32_t team, Vector3 at,
                                                 std::optional<int32_t> hp = 100,
                                                 EAiType ai = EAiType::None) {
    Subscribe(id, ai, at);
    SetProperties(id, team);
    base::Ptr<Item> item;
    net->TryGetItem(MMO::Common::EItemType::Avatar, id, item);
    MMO::Common::PropertyTable table = item->Property();
    if (hp)
      table.at("hp") = *hp;
    else
      table.at("hp") = 1.5f;  // not an integer
    // The edited copy replaces the whole property set under the next revision number.
    item->OnSetPropertiesFromSv(table, item->PropertyRevision() + 1);
    auto other = ViewOf(id);
    other->transform().SetPosition(at);
    return other;
  }
  void SetNpc(std::optional<int32_t> npcid) {
    ItemCustomProperties extra;
    if (npcid) extra.SetInt("npcid", *npcid);
    SetProperties(kBot, 2, extra);
  }
  // Acts as the server: a target becomes active through this event, not through the bot's own
  // proposal.
  void Confirm(int32_t target) {
    Sv2Cl_AiChangeState event = AiEvent(kBot, 30);
    event.newTarget = base::New<Sv2Cl_AiChangeState::NewTarget>();
    event.newTarget->targetItemId = target;
    Push(event);
  }
  // Target ids in the order they were sent since `since`; -1 stands for a dropped target.
  std::vector<int32_t> Proposals(size_t since) const {
    std::vector<int32_t> out;
    for (const AiRequest& r : RequestsOf(EAiReqType::eNEW_TARGET, since))
      out.push_back(r.targetItemId);
    return out;
  }

  base::Ptr<StaticData::npc> row;
  Sql2Cs::IntColumn oldLeast;
  base::Ptr<ForeignItem> bot;
  engine::Ref<LevelObjects::ForeignPlayer> view;
  engine::Ref<AiSimplePlayer> controll;
};

// Each avatar differs from a valid target in one respect, so a wrong result points to one test.
// The radius of 20 is inclusive: 20 away is valid, 20.5 is not. With a least health of 50, a
// player with 49 fails and one with 50 passes, while a bot with 10 passes because the limit is for
// players only. A health that is not an integer does not rule a target out either.
TEST_F(AiSimplePlayerTest, ValidityTestsRunInOrder) {
  controll->m_attackRadius = 20;
  auto human49 = Other(20, 1, Vector3(5, 0, 0), 49);
  auto human50 = Other(21, 1, Vector3(0, 0, 5), 50);
  auto bot10 = Other(22, 1, Vector3(-5, 0, 0), 10, EAiType::SimplePlayer);
  auto noHp = Other(23, 1, Vector3(0, 0, -5), std::nullopt);
  auto mate = Other(24, 2, Vector3(3, 0, 3));
  auto dead = Other(25, 1, Vector3(-3, 0, 3));
  // The new state comes first, the previous one second.
  dead->Item()->OnChangeState(EItemStates::Death, EItemStates::Idle);
  auto edge = Other(26, 1, Vector3(20, 0, 0), 100);
  auto beyond = Other(27, 1, Vector3(0, 0, 20.5f), 100);
  // About 11.3 units away and so well inside the radius; only the wall, halfway along the line to
  // the bot, makes it invalid.
  auto walled = Other(28, 1, Vector3(-8, 0, -8), 100);
  auto wall = engine::GameObject::Create("Wall")->AddComponent<engine::BoxCollider>();
  wall->transform().SetPosition(Vector3(-4, 1, -4));
  wall->SetSize(Vector3(1, 4, 1));

  struct Case {
    const char* name;
    std::optional<int32_t> npcid;
    std::vector<std::pair<LevelObjects::ForeignPlayer*, bool>> expected;
  };
  for (const Case& c : {
           Case{"with a strict npc row",
                kStrictNpc,
                {{human49.get(), false},
                 {human50.get(), true},
                 {bot10.get(), true},
                 {noHp.get(), true},
                 {mate.get(), false},
                 {dead.get(), false},
                 {edge.get(), true},
                 {beyond.get(), false},
                 {walled.get(), false},
                 {nullptr, false}}},
           Case{"without an npcid", std::nullopt, {{human49.get(), true}, {human50.get(), true}}},
           Case{"with an npcid the table lacks", 77, {{human49.get(), true}}},
           Case{"with a lenient npc row", 0, {{human49.get(), true}, {bot10.get(), true}}},
       }) {
    SCOPED_TRACE(c.name);
    // Drops the row found by the previous case; without this, a case with no usable npcid could
    // still be judged by the strict limit.
    controll->m_npcRecord = nullptr;
    SetNpc(c.npcid);
    for (const auto& [target, valid] : c.expected)
      EXPECT_EQ(controll->IsValidTarget(target), valid)
          << (target && target->Item() ? target->Item()->Id() : -1);
  }
  // The last case left npcid 0. A change of that one property, not a full set, must now load the
  // strict row, which makes the player with 49 health invalid again.
  EXPECT_EQ(controll->m_npcDbId, 0);
  EXPECT_TRUE(controll->m_npcRecord);
  ItemCustomProperties changed;
  changed.SetInt("npcid", kStrictNpc);
  MMO::Common::ItemPropertiesChanged event;
  event.m_itemId = kBot;
  event.m_itemType = static_cast<uint8_t>(MMO::Common::EItemType::Avatar);
  event.m_revisionId = bot->PropertyRevision();
  *event.m_newValues = changed;
  Push(event);
  EXPECT_EQ(controll->m_npcDbId, kStrictNpc) << "a later \"npcid\" changes the row";
  EXPECT_FALSE(controll->IsValidTarget(human49.get()));
}

// A proposal is only a request: the active target and PORT_HaveTarget stay unset until the server
// confirms. Until then the bot asks again every second, and afterwards it stops searching.
TEST_F(AiSimplePlayerTest, TheSearchProposesAtMostOnceASecondAndNeverSetsTheTarget) {
  controll->m_attackRadius = 20;
  const size_t before = RequestCount();
  loop.RunFor(0.9f, 0.1f);
  EXPECT_TRUE(Proposals(before).empty()) << "nothing to find";
  auto far = Other(20, 1, Vector3(25, 0, 0));
  loop.RunFor(0.3f, 0.1f);
  EXPECT_TRUE(Proposals(before).empty()) << "out of radius";
  far->transform().SetPosition(Vector3(10, 0, 0));
  // The last search found nothing but was noted: the next one comes a second after it.
  const float noted = controll->m_oldFindTargetTime;
  ASSERT_TRUE(loop.RunUntil([&] { return !Proposals(before).empty(); }, 100, 0.05f));
  EXPECT_GE(engine::Time::time() - noted, AiSimplePlayer::kFindTargetInterval);
  loop.RunFor(2.5f, 0.1f);
  // The first 20 ended the RunUntil above; the 2.5 seconds after it have room for two more, one
  // second apart.
  EXPECT_EQ(Proposals(before), (std::vector<int32_t>{20, 20, 20}))
      << "proposed again each second while the server does not confirm";
  EXPECT_FALSE(controll->ActiveTarget());
  EXPECT_FALSE(controll->m_controller->GetBool(AiControll::PORT_HaveTarget));

  Confirm(20);
  const size_t confirmed = RequestCount();
  // Two seconds would have brought further proposals if the search were still running.
  loop.RunFor(2.0f, 0.1f);
  EXPECT_TRUE(Proposals(confirmed).empty());
  EXPECT_TRUE(controll->m_controller->GetBool(AiControll::PORT_HaveTarget));
}

// The target moves from 10 to 21 units away, past the radius of 20. The bot first sends -1, then
// proposes the avatar 12 units away, and has no active target until the server confirms one.
TEST_F(AiSimplePlayerTest, ATargetLeavingTheRadiusIsDroppedOnceAndAnotherProposed) {
  controll->m_attackRadius = 20;
  auto target = Other(20, 1, Vector3(10, 0, 0));
  Confirm(20);
  loop.Frame();
  ASSERT_TRUE(controll->ActiveTarget());
  auto other = Other(21, 1, Vector3(0, 0, 12));
  const size_t before = RequestCount();
  target->transform().SetPosition(Vector3(21, 0, 0));
  loop.RunFor(1.5f, 0.1f);
  const auto sent = Proposals(before);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), -1);
  // The run lasts about 15 frames, so a drop repeated in each frame would show up here as many -1
  // entries.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), -1), 1) << "-1 once, not every frame";
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[1], 21) << "the search runs right after the drop";
  EXPECT_FALSE(controll->ActiveTarget());
  EXPECT_FALSE(controll->m_controller->GetBool(AiControll::PORT_HaveTarget));
}

// A full property set can arrive many times for the same bot. Each one must apply the new speed
// and ask for a point, but must not add another StateChanged subscriber, which would make the
// handler run more than once per change.
TEST_F(AiSimplePlayerTest, RepeatedFullSetsSubscribeOnceAndAskForAPointEachTime) {
  const size_t subscribers = bot->StateChanged.Count();
  for (int32_t speed : {10, 16, 4}) {
    const size_t before = RequestCount();
    ItemCustomProperties extra;
    extra.SetInt("npcid", kStrictNpc);
    SetProperties(kBot, 2, extra);
    MMO::Common::PropertyTable table = bot->Property();
    table.at("move_speed") = speed;
    bot->OnSetPropertiesFromSv(table, bot->PropertyRevision() + 1);
    EXPECT_EQ(bot->StateChanged.Count(), subscribers);
    // Each round delivers two full sets, one by SetProperties and one by the direct call, and each
    // asks for one point.
    EXPECT_EQ(RequestsOf(EAiReqType::eNEED_NEXT_NAV_POINT, before).size(), 2u);
    // The agent runs at half of "move_speed": 10 gives 5, 16 gives 8 and 4 gives 2.
    EXPECT_EQ(controll->NavAgent()->speed(), static_cast<float>(speed) * 0.5f);
  }
  struct Step {
    EItemStates state;
    bool death;
  };
  // Death and Hide both raise the animator's death flag; Idle comes last to show that it is
  // lowered again.
  for (const Step& s : {Step{EItemStates::Death, true}, Step{EItemStates::Hide, true},
                        Step{EItemStates::Idle, false}}) {
    bot->OnChangeState(s.state, bot->State());
    EXPECT_EQ(controll->m_controller->GetBool(AiControll::PORT_Death), s.death);
  }
}

// IsEnd sits on the shared Game instance and pauses the search rather than ending it: once it is
// false again, the same bot proposes the same target.
TEST_F(AiSimplePlayerTest, NothingRunsOnceTheMatchHasEnded) {
  controll->m_attackRadius = 20;
  Other(20, 1, Vector3(10, 0, 0));
  Core::Game::Instance()->IsEnd = true;
  const size_t before = RequestCount();
  // Longer than the one-second search interval, so a running search would have proposed the avatar
  // 10 units away.
  loop.RunFor(1.5f, 0.1f);
  EXPECT_TRUE(Proposals(before).empty());
  Core::Game::Instance()->IsEnd = false;
  loop.RunFor(1.1f, 0.1f);
  EXPECT_EQ(Proposals(before), std::vector<int32_t>{20});
}

}  // namespace
}  // namespace world_test
