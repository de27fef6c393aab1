// The bot controller over the real road: AI events pushed by the server reach the walking bot's
// controller on its "AiForeignPlayer" view, and its requests are read back from the peer.

#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "game/ItemUserData.h"
#include "tests/world/BotFixture.h"
#include "world/AiSimplePlayer.h"

namespace world_test {
namespace {

using engine::Vector3;
using LevelObjects::AI::AiControll;
using LevelObjects::AI::AiSimplePlayer;
using MMO::Common::EAiType;
using MMO::Common::Sv2Cl_AiChangeState;

base::Ptr<Mathv::Vec3> Vec(Vector3 v) {
  return base::New<Mathv::Vec3>(v.x, v.y, v.z);
}

// Item 10 is a walking bot of team 2 at the origin. SetUp runs a frame before it looks up the view
// and its controller; if either is missing, the fatal assertion keeps the test body from running
// on empty references.
class AiControllTest : public BotFixture {
 protected:
  void SetUp() override {
    bot = Subscribe(10, EAiType::SimplePlayer, Vector3(0, 0, 0));
    SetProperties(10, 2);
    loop.Frame();
    view = ViewOf(10);
    ASSERT_TRUE(view);
    controll = view->GetComponent<AiSimplePlayer>();
    ASSERT_TRUE(controll);
  }
  engine::Animator& Machine() const { return *controll->m_controller; }
  Vector3 Where() const { return view->transform().position(); }

  base::Ptr<ForeignItem> bot;
  engine::Ref<LevelObjects::ForeignPlayer> view;
  engine::Ref<AiSimplePlayer> controll;
};

TEST_F(AiControllTest, StartsOnItsViewWithTheInitialValues) {
  EXPECT_EQ(view->AiControll.get(), controll.get());
  EXPECT_EQ(controll->Owner(), view);
  EXPECT_FALSE(controll->LocalControlled());
  EXPECT_EQ(controll->SvMessageId(), 0);
  EXPECT_EQ(controll->CurrentTargetPointId(), 0);
  EXPECT_EQ(controll->SvTarget(), Vector3::zero());
  EXPECT_FALSE(controll->ActiveTarget());
  // With no target the animator gets a fixed large distance instead of a measured one.
  EXPECT_EQ(Machine().GetFloat(AiControll::PORT_Distance2Target), AiControll::kNoTargetDistance);
  EXPECT_EQ(AiControll::PORT_Distance2Target, engine::Animator::StringToHash("Distance2Target"));
}

// The tolerance is 5 units and inclusive: from x = 20, a server position at x = 24.9 or exactly 5
// away leaves the bot where it is. Height counts too, since 5.1 straight up moves it. Beyond the
// tolerance the bot lands exactly on the server's position.
TEST_F(AiControllTest, TheServerPositionCorrectsOnlyBeyondTheTolerance) {
  struct Case {
    const char* name;
    bool hasPosition;
    bool null;
    Vector3 svPos;
    bool moves;
  };
  const Vector3 start(20, 0, 0);
  for (const Case& c : {
           Case{"4.9 away", true, false, Vector3(24.9f, 0, 0), false},
           Case{"exactly 5 away", true, false, Vector3(20, 0, 5), false},
           Case{"5.1 away", true, false, Vector3(20, 5.1f, 0), true},
           Case{"far away", true, false, Vector3(-40, 0, 3), true},
           Case{"body ended before the position", false, false, Vector3(), false},
           Case{"no position", false, true, Vector3(), false},
       }) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same place, because an earlier one may have moved the bot.
    view->transform().SetPosition(start);
    Sv2Cl_AiChangeState event = AiEvent(10, 3);
    if (c.hasPosition) event.svPos = Vec(c.svPos);
    // The two cases without a position differ in the field itself: one keeps what AiEvent left
    // there, the other holds an explicit null.
    if (c.null) event.svPos = nullptr;
    if (c.hasPosition) {
      Push(event);
    } else {
      // What the decoder leaves when the body ends before the position.
      bot->OnAiChangeState(base::New<Sv2Cl_AiChangeState>(event));
    }
    EXPECT_EQ(Where(), c.moves ? c.svPos : start);
  }
}

// The cases build on each other, so their order matters. 20 is taken, 99 and 21 leave it in place,
// -1 clears it, 99 then has nothing to keep, and 20 can be taken again. An id replaces the target
// only when it leads to an avatar with a view.
TEST_F(AiControllTest, TargetsAreTakenClearedOrKept) {
  auto enemy = Subscribe(20, EAiType::None, Vector3(3, 0, 0));
  SetProperties(20, 1);
  auto ghost = Subscribe(21, EAiType::None, Vector3(4, 0, 0));
  SetProperties(21, 1);
  ghost->SetUserData(std::any());  // an item whose view is gone
  struct Case {
    const char* name;
    int32_t target;
    int32_t expected;  // the view's item id afterwards, -1 for none
  };
  for (const Case& c : {Case{"known avatar", 20, 20}, Case{"unknown id keeps it", 99, 20},
                        Case{"view-less avatar keeps it", 21, 20}, Case{"-1 clears", -1, -1},
                        Case{"unknown without a target", 99, -1}, Case{"taken again", 20, 20}}) {
    SCOPED_TRACE(c.name);
    Sv2Cl_AiChangeState event = AiEvent(10, 4);
    event.newTarget = base::New<Sv2Cl_AiChangeState::NewTarget>();
    event.newTarget->targetItemId = c.target;
    Push(event);
    LevelObjects::ItemView* target = controll->ActiveTarget().get();
    EXPECT_EQ(target && target->Item() ? target->Item()->Id() : -1, c.expected);
  }
  // The frame feeds the distance, and 99999 once the target is gone.
  view->transform().SetPosition(Vector3(0, 0, 0));
  // A wide radius keeps the enemy, 3 units away, from being dropped as out of reach before the
  // distance is fed.
  controll->m_attackRadius = 100;
  loop.Frame();
  EXPECT_FLOAT_EQ(Machine().GetFloat(AiControll::PORT_Distance2Target), 3.0f);
  Sv2Cl_AiChangeState clear = AiEvent(10, 5);
  clear.newTarget = base::New<Sv2Cl_AiChangeState::NewTarget>();
  clear.newTarget->targetItemId = -1;
  Push(clear);
  loop.Frame();
  EXPECT_EQ(Machine().GetFloat(AiControll::PORT_Distance2Target), AiControll::kNoTargetDistance);
}

// One event carries both a new point and a new path. The point must be planned and its eSET_PATH
// request sent before the path sets the trigger.
TEST_F(AiControllTest, APathOfPointsFiresTheTriggerOnceAndTheNewPointIsPlannedFirst) {
  std::vector<bool> triggerSetWhenPathSent;
  // Reads the trigger at the moment the request reaches the peer; looking only after Push could
  // not tell which of the two came first.
  peer->SetResponder(MMO::Common::EType::Cl2Sv_AiRequest, [&](const auto& sent) {
    auto request = sent.template As<Operations::Cl2Sv_AiRequest::Request>();
    if (request->m_type == static_cast<uint8_t>(EAiReqType::eSET_PATH))
      triggerSetWhenPathSent.push_back(Machine().IsTriggerSet(AiControll::PORT_OnNextNavPoint));
    return std::optional<client::testing::ScriptedPeer::Reply>();
  });
  // Requests are counted from here, so those from the setup stay out of the check below.
  const size_t before = RequestCount();
  Sv2Cl_AiChangeState event = AiEvent(10, 7);
  event.newNavPoint = base::New<Sv2Cl_AiChangeState::NewNavPoint>();
  event.newNavPoint->navPointId = 4;
  event.newNavPoint->navTargetPoint = Vec(Vector3(10, 0, 0));
  event.newPath = base::New<Sv2Cl_AiChangeState::NewPath>();
  event.newPath->path = MMO::Common::NewList<base::Ptr<Mathv::Vec3>>();
  for (Vector3 p : {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)})
    event.newPath->path->push_back(Vec(p));
  Push(event);
  EXPECT_EQ(controll->CurrentTargetPointId(), 4);
  EXPECT_EQ(controll->SvTarget(), Vector3(10, 0, 0));
  EXPECT_EQ(triggerSetWhenPathSent, std::vector<bool>{false});
  EXPECT_TRUE(Machine().IsTriggerSet(AiControll::PORT_OnNextNavPoint));
  // The server's three points are stored as they came, apart from the route that the bot plans
  // itself to the new point and sends back.
  EXPECT_EQ(controll->m_path,
            (std::vector<Vector3>{Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)}));
  const auto paths = RequestsOf(EAiReqType::eSET_PATH, before);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_TRUE(paths[0].path);
  EXPECT_EQ(*paths[0].path, (std::vector<Vector3>{Vector3(0, 0, 0), Vector3(10, 0, 0)}))
      << "the planned corners from the bot to the point";
  EXPECT_EQ(paths[0].messageId, 7);

  // Cleared by hand, so that the check after the empty path can only see a new firing. The empty
  // path replaces the three stored points but sets no trigger.
  Machine().ResetTrigger(AiControll::PORT_OnNextNavPoint);
  Sv2Cl_AiChangeState empty = AiEvent(10, 8);
  empty.newPath = base::New<Sv2Cl_AiChangeState::NewPath>();
  empty.newPath->path = MMO::Common::NewList<base::Ptr<Mathv::Vec3>>();
  Push(empty);
  EXPECT_FALSE(Machine().IsTriggerSet(AiControll::PORT_OnNextNavPoint));
  EXPECT_TRUE(controll->m_path.empty()) << "an empty path is stored";
}

// Two rounds with different ids show that a newer message id replaces the older one in later
// requests, rather than the first being kept.
TEST_F(AiControllTest, EveryRequestCarriesTheLastMessageIdAndTheBotsPosition) {
  view->transform().SetPosition(Vector3(2, 0, 1));
  for (int32_t id : {17, 18}) {
    Push(AiEvent(10, id));
    // Counted after the push, so a request from the round before, which carries the older id, is
    // not checked against the new one.
    const size_t before = RequestCount();
    loop.RunFor(2.5f, 0.1f);  // the idle state asks twice
    const auto sent = Requests(before);
    ASSERT_GE(sent.size(), 2u);
    for (const AiRequest& r : sent) {
      EXPECT_EQ(r.messageId, id);
      EXPECT_EQ(r.itemId, 10);
      EXPECT_TRUE(r.reliable);
      EXPECT_EQ(r.type, EAiReqType::eNEED_NEXT_NAV_POINT);
      EXPECT_EQ(r.clPos, view->transform().position());
      // The request has no target to name, so these two fields carry their empty values, -1 and
      // the zero vector.
      EXPECT_EQ(r.targetItemId, -1);
      EXPECT_EQ(r.target, Vector3::zero());
      EXPECT_FALSE(r.path) << "no path travels as absent";
    }
  }
}

// Only the controller is destroyed; the item and its view live on. The subscriber count falling
// from 1 to 0 shows that it unsubscribed, and the view's reference to it becomes empty.
TEST_F(AiControllTest, NothingReachesADestroyedController) {
  EXPECT_EQ(bot->onAiChangeState.Count(), 1u);
  engine::Object::DestroyImmediate(controll);
  EXPECT_EQ(bot->onAiChangeState.Count(), 0u);
  EXPECT_FALSE(view->AiControll);
  Sv2Cl_AiChangeState event = AiEvent(10, 9);
  // 50 units is far beyond the correction tolerance of 5, so a controller that was still listening
  // would move the view away from the origin.
  event.svPos = Vec(Vector3(50, 0, 0));
  event.newPath = base::New<Sv2Cl_AiChangeState::NewPath>();
  event.newPath->path = MMO::Common::NewList<base::Ptr<Mathv::Vec3>>();
  event.newPath->path->push_back(Vec(Vector3(1, 0, 0)));
  Push(event);
  EXPECT_EQ(Where(), Vector3::zero());
  SetProperties(10, 2);  // the view's later sets reach no controller
  loop.Frame();
  EXPECT_FALSE(log.Contains("Exception"));
}

}  // namespace
}  // namespace world_test
