// The avatar views against the battle stand-in on loopback: the local mech spawns from its
// properties and is driven by scripted joystick frames, the stand-in receives its moves, looks and
// jumps at their rates, the stand-in's dummy is shown as a remote avatar, and another player's
// moves that the stand-in passes on are replayed (or placed at once far away). Every log line is
// checked for the secrets.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/Rc.h"
#include "client/testing/SceneFixture.h"
#include "content/AvatarViews.h"
#include "engine/Camera.h"
#include "engine/Find.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Vector4.h"
#include "foundation/Joystick.h"
#include "game/ForeignPlayer.h"
#include "game/GameSettings.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "protocol/OperationData.h"
#include "protocol/ServerPeer.h"
#include "protocol/ops/BattleOps.h"
#include "protocol/testing/CapturingLogger.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"
#include "tests/game/StandinMatchSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace game_test {
namespace {

using engine::Vector3;
using engine::Vector4;
using MMO::Common::EType;
using Utils::Joystick::Joystick;

// Another player on a raw connection: enters the world and sends moves.
class RawPlayer : public MMO::Network::IClietNetworkListener {
 public:
  void SetDisconnected(MMO::Network::StatusCode) override {}
  void OnEvent(const MMO::Network::Packets::EventData&) override {}
  void OnOperationResponse(const MMO::Network::Packets::OperationResponse& r) override {
    const auto bytes = MMO::Network::BytesOf(r.Parameters());
    if (r.OperationCode() == EType::EnterToWorld && bytes.size() >= size_t(r.DataOffset())) {
      std::vector<uint8_t> body(bytes.begin() + r.DataOffset(), bytes.end());
      itemId =
          MMO::Common::OperationData::From<MMO::Common::EnterToWorld::Response>(body, 0)->m_itemId;
    }
  }
  void OnStatusChanged(MMO::Network::StatusCode s) override {
    connected = s == MMO::Network::StatusCode::Connect;
  }
  void Send(EType code, const MMO::Common::OperationData& request, bool reliable) {
    auto body = base::New<std::vector<uint8_t>>(request.To());
    peer->RequestOperation(MMO::Network::Packets::OperationRequest(code, ++nextId, body, 0),
                           reliable);
  }

  base::Ptr<MMO::Network::ServerPeer> peer;
  bool connected = false;
  int32_t nextId = 0;
  int32_t itemId = 0;
};

class BattleRoadTest : public StandinMatchTest {
 protected:
  ~BattleRoadTest() override {
    if (raw && raw->peer) raw->peer->Stop();
  }

  void ServiceMore() override {
    if (raw) raw->peer->Service();
  }
  // One frame of the scripted loop, the connection serviced first.
  void Frame() {
    Core::Game::Instance()->OnUpdate();
    if (raw) raw->peer->Service();
    loop.Frame(kStep);
    ++frames;
  }
  // Waits until the stand-in answered `count` requests of `code`; true when it answered exactly
  // that many (reliable requests).
  ::testing::AssertionResult AnsweredExactly(EType code, size_t count) {
    Pump([&] { return Answered(code) >= count; });
    if (Answered(code) == count) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Answered(code) << " answered of " << count;
  }
  // The same for requests sent unreliably, which the transport may drop now and then: at most
  // `count`, and no more than a tenth of them (or one) lost.
  ::testing::AssertionResult AnsweredNearly(EType code, size_t count) {
    platform::net::testing::WaitUntil(
        [&] {
          Core::Game::Instance()->OnUpdate();
          return Answered(code) >= count;
        },
        std::chrono::milliseconds(2000));
    const size_t answered = Answered(code);
    if (answered <= count && count - answered <= std::max<size_t>(1, count / 10))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << answered << " answered of " << count;
  }
  // The raw player's move, sent again while the stand-in's unreliable relay of it has not
  // arrived (bounded).
  bool PushMove(const MMO::Common::Move::Request& move, const std::function<bool()>& arrived) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      raw->Send(EType::Move, move, false);
      if (platform::net::testing::WaitUntil(
              [&] {
                Core::Game::Instance()->OnUpdate();
                raw->peer->Service();
                return arrived();
              },
              std::chrono::milliseconds(500)))
        return true;
    }
    return false;
  }

  // The stand-in, the battle context on it, the world entry; then the local mech lands.
  void EnterTheMatch() {
    StartStandin();
    ConnectAndEnter();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Pump([&] {
      return rules->LocalPlayer && rules->LocalPlayer->View() && DummyView() && DummyView()->View();
    }));
    local = rules->LocalPlayer;
    frames = 0;  // the spawn stamped this frame's time: a report every fourth frame from here
    for (int i = 0; i < 16; ++i) Frame();  // lands
    ASSERT_TRUE(local->Movement()->IsGrounded());
  }

  engine::Ref<LevelObjects::ForeignPlayer> ViewOf(int32_t itemId) const {
    base::Ptr<Item> item;
    if (!Core::Game::Instance()->GetNetGame()->TryGetItem(MMO::Common::EItemType::Avatar, itemId,
                                                          item))
      return {};
    const Core::ItemUserData* data = Core::ItemUserData::From(item->UserData());
    return data ? data->transform->GetComponent<LevelObjects::ForeignPlayer>() : nullptr;
  }
  Vector3 StandinPosition(int32_t itemId) {
    auto lock = battle->World().Lock();
    const auto* avatar = battle->World().Avatar(itemId);
    return avatar ? Vector3(avatar->position.x, avatar->position.y, avatar->position.z) : Vector3();
  }

  engine::Ref<LevelObjects::Player> local;
  base::Ptr<RawPlayer> raw;
  int frames = 0;
};

TEST_F(BattleRoadTest, TheLocalMechIsDrivenByTheStickAndReportsToTheStandin) {
  EnterTheMatch();
  if (HasFatalFailure()) return;
  const base::Ptr<MyItem> me = Core::Game::Instance()->GetNetGame()->Avatar();
  ASSERT_TRUE(me);
  EXPECT_EQ(local->View()->VehicleId(), kit.vehicleId);
  EXPECT_EQ(local->MoveSpeed(), 10.0f);
  EXPECT_EQ(local->HpProgress, 1.0f);
  EXPECT_TRUE(DummyView()->m_bInited) << "the dummy is shown as a remote avatar";

  // Two seconds forward with the stick half deflected while the battle camera turns for one.
  ASSERT_TRUE(LevelObjects::Player::ActiveCamera);
  ASSERT_NE(LevelObjects::Player::ActiveCamera, camera) << "the battle camera took over";
  engine::Transform& look = LevelObjects::Player::ActiveCamera->transform();
  const Vector3 start = local->transform().position();
  for (int i = 0; i < 64; ++i) {
    Joystick::SetValue("move", Vector4(0, 0.5f, 0, 0));
    if (i < 32) look.Rotate(Vector3::up(), 2.0f, engine::Space::World);
    Frame();
  }
  Joystick::SetValue("move", Vector4::zero());
  for (int i = 0; i < 8; ++i) Frame();  // stands; the last look and a still report go
  EXPECT_TRUE(AnsweredNearly(EType::Move, static_cast<size_t>(frames / 4)))
      << "one report every 0.125 s";
  // The first look, then every 7 frames while turning (5), then the last turn once.
  EXPECT_TRUE(AnsweredNearly(EType::LookToPoint, 7u));

  const Vector3 end = local->transform().position();
  EXPECT_NEAR(end.z - start.z, 0.6f * 10.0f * 2.0f, 0.2f) << "0.6 of the move speed";
  EXPECT_NEAR(end.x, start.x, 1e-3f);
  ASSERT_TRUE(Pump([&] { return StandinPosition(me->Id()) == end; }));

  // A turn: the stick to the right moves the mech along +x.
  for (int i = 0; i < 16; ++i) {
    Joystick::SetValue("move", Vector4(1, 0, 0, 0));
    Frame();
  }
  Joystick::SetValue("move", Vector4::zero());
  EXPECT_GT(local->transform().position().x, end.x + 2.0f);

  // Sprint, then one accepted jump and one refused in the air.
  for (int i = 0; i < 8; ++i) {
    Joystick::SetValue("sprint", Vector4(1, 0, 0, 0));
    Frame();
    EXPECT_EQ(local->Movement()->m_requestMove, 1.0f);
  }
  Joystick::SetValue("jump", Vector4(1, 0, 0, 0));
  Frame();
  for (int i = 0; i < 4; ++i) Frame();
  Joystick::SetValue("jump", Vector4(1, 0, 0, 0));
  Frame();
  for (int i = 0; i < 64; ++i) Frame();
  EXPECT_TRUE(local->Movement()->IsGrounded()) << "landed";
  EXPECT_TRUE(AnsweredNearly(EType::Move, static_cast<size_t>(frames / 4)));
  EXPECT_TRUE(AnsweredExactly(EType::Cl2Sv_Jump, 1u)) << "one per accepted jump";
  ExpectSecretsInNoLogLine();
}

TEST_F(BattleRoadTest, AnotherPlayersMovesAreReplayedOrPlacedFarAway) {
  EnterTheMatch();
  if (HasFatalFailure()) return;
  raw = base::New<RawPlayer>();
  raw->peer = base::New<MMO::Network::ServerPeer>(raw);
  ASSERT_TRUE(raw->peer->Connect(address, NetGame::kBattlePort, key));
  ASSERT_TRUE(Pump([&] { return raw->connected; }));
  standin::Loadout loadout;
  loadout.userName = "Second";
  loadout.vehicleId = kit.vehicleId;
  loadout.weapons = kit.weapons;
  MMO::Common::EnterToWorld::Request enter;
  enter.m_iAccountId = 9001;
  enter.m_strToken = base::NullableString(battle->TicketBook()->Issue(9001, loadout));
  raw->Send(EType::EnterToWorld, enter, true);
  ASSERT_TRUE(Pump(
      [&] { return raw->itemId != 0 && ViewOf(raw->itemId) && ViewOf(raw->itemId)->m_bInited; }));
  engine::Ref<LevelObjects::ForeignPlayer> other = ViewOf(raw->itemId);
  Frame();
  ASSERT_NE(other->Item()->Team(), local->Item()->Team()) << "an enemy";
  ASSERT_FALSE(other->IsOutOfViewRange);

  // A move of 0.25 s pushed with its exact length: one physics step goes 0.16 of the way.
  const Vector3 from = other->transform().position();
  const Vector3 to = from + Vector3(2, 0, 1);
  MMO::Common::Move::Request move;
  move.m_pos = base::New<Mathv::Vec3>(to.x, to.y, to.z);
  move.m_dt = 0.25f;
  ASSERT_TRUE(PushMove(move, [&] { return !other->Movement()->m_arSteps.empty(); }));
  EXPECT_EQ(other->Movement()->m_arSteps.front().m_stateLength, 0.25f);
  loop.Frame(0.02f);  // one physics step
  const Vector3 once = Vector3::Lerp(from, to, 0.16f);
  EXPECT_NEAR(other->transform().position().x, once.x, 1e-4f);
  EXPECT_NEAR(other->transform().position().z, once.z, 1e-4f);
  EXPECT_EQ(other->Movement()->m_arSteps.front().m_timeInStep, 0.02f);
  for (int i = 0; i < 40; ++i) loop.Frame(0.02f);
  EXPECT_NEAR(Vector3::Distance(other->transform().position(), to), 0.0f, 0.01f);

  // Far away: out of view range after the next frame; later moves are placed at once.
  const Vector3 far = local->transform().position() + Vector3(200, 0, 0);
  move.m_pos = base::New<Mathv::Vec3>(far.x, far.y, far.z);
  ASSERT_TRUE(PushMove(move, [&] { return other->Item()->Position() == far; }));
  for (int i = 0; i < 60; ++i) loop.Frame(0.02f);  // replayed while still in range
  Frame();
  ASSERT_TRUE(other->IsOutOfViewRange);
  const size_t queued = other->Movement()->m_arSteps.size();
  const Vector3 farther = far + Vector3(0, 0, 30);
  move.m_pos = base::New<Mathv::Vec3>(farther.x, farther.y, farther.z);
  ASSERT_TRUE(PushMove(move, [&] { return other->Item()->Position() == farther; }));
  EXPECT_EQ(other->transform().position(), farther) << "placed without a replay";
  EXPECT_EQ(other->Movement()->m_arSteps.size(), queued) << "nothing queued";
  ExpectSecretsInNoLogLine();
}

}  // namespace
}  // namespace game_test
