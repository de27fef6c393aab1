// The turret on its vehicle model under a "ForeignPlayer" view: driven only by the client of
// its owner, its targets on the "other player" layer, the look rate, the fire angle, the steady
// spin, the relayed look points of the other clients and the destroy effect.

#include <gtest/gtest.h>

#include <string>

#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "protocol/events/ItemEvents.h"
#include "tests/world/BotFixture.h"
#include "world/AiTurret.h"

namespace world_test {
namespace {

using engine::Quaternion;
using engine::Vector3;
using LevelObjects::AI::AiTurret;
using MMO::Common::EAiType;
using MMO::Common::ItemCustomProperties;

constexpr int32_t kTurret = 30;
const std::vector<int32_t> kAllSlots{0, 1, 2, 3, 4, 5, 6, 7};

// The local avatar has id 1 and team 1, so a turret with "aiowner" 1 belongs to this client, and
// an Enemy, of team 2 by default, opposes both. `looks` holds the engine time of each look request
// and nothing of the other request types.
class AiTurretTest : public BotFixture {
 protected:
  void SetUp() override {
    EnterLocal(Vector3(0, 0, -30));
    peer->SetResponder(MMO::Common::EType::Cl2Sv_AiRequest, [this](const auto& sent) {
      auto request = sent.template As<Operations::Cl2Sv_AiRequest::Request>();
      if (request->m_type == static_cast<uint8_t>(EAiReqType::eLOOK_AT))
        looks.push_back(engine::Time::time());
      return std::optional<client::testing::ScriptedPeer::Reply>();
    });
  }
  // A turret of team 1 at the origin; "aiowner" as given (none: absent).
  engine::Ref<AiTurret> Turret(std::optional<int32_t> owner, int32_t id = kTurret) {
    Subscribe(id, EAiType::Turret, Vector3(), kAllSlots);
    ItemCustomProperties extra;
    // No owner means the key is missing from the set, which is a case of its own and not the same
    // as owner 0.
    if (owner) extra.SetInt("aiowner", *owner);
    extra.SetVec3("initlook", base::New<Mathv::Vec3>(1.0f, 0.0f, 0.0f));
    SetProperties(id, 1, extra);
    loop.Frame();
    view = ViewOf(id);
    return view ? view->GetComponentInChildren<AiTurret>() : engine::Ref<AiTurret>();
  }
  engine::Ref<LevelObjects::ForeignPlayer> Enemy(int32_t id, Vector3 at, int32_t team = 2) {
    Subscribe(id, EAiType::None, at);
    SetProperties(id, team);
    auto enemy = ViewOf(id);
    // The view is placed directly as well, so the distance is exact before the next frame runs.
    enemy->transform().SetPosition(at);
    return enemy;
  }
  WeaponController* Weapon(size_t slot) const {
    const auto controllers = view->WeaponControllers();
    return slot < controllers.size() ? controllers[slot].get() : nullptr;
  }
  // Turns the tower so that slot 0 points `degrees` beside a level aim at the target.
  void AimOff(AiTurret& turret, const Vector3& targetPos, float degrees) {
    const Vector3 spawn = Weapon(0)->BulletSpawnPoint()->position();
    const Vector3 aim = targetPos + Vector3::up() - spawn;
    turret.m_tower->SetRotation(Quaternion::LookRotation(Quaternion::Euler(0, degrees, 0) * aim));
  }

  engine::Ref<LevelObjects::ForeignPlayer> view;
  std::vector<float> looks;
};

TEST_F(AiTurretTest, OnlyTheOwnersClientDrivesItFromItsFirstFrames) {
  struct Case {
    const char* name;
    std::optional<int32_t> owner;
    bool driven;
  };
  // Each case makes a turret of its own, with ids 31, 32 and 33, so no view or property revision
  // carries over.
  int32_t id = kTurret;
  for (const Case& c : {Case{"the local player's", 1, true}, Case{"another player's", 7, false},
                        Case{"no owner", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    engine::Ref<AiTurret> turret = Turret(c.owner, ++id);
    ASSERT_TRUE(turret) << "the model carries the controller";
    // The model was made inside the first full set; its controller started a frame later and
    // still took that set.
    EXPECT_EQ(view->AiControll.get(), turret.get());
    EXPECT_EQ(turret->LocalControlled(), c.driven);
    EXPECT_EQ(view->Item()->IsMine(), c.driven);
    EXPECT_EQ(Weapon(0)->IsEquipped, c.driven);
    ASSERT_TRUE(turret->m_tower);
    EXPECT_EQ(turret->m_tower, view->View()->m_aimBones.front());
    // Stops the test before the index 1 below could run past the end.
    ASSERT_GT(view->View()->m_bodyView.size(), 1u);
    EXPECT_EQ(turret->m_animation, view->View()->m_bodyView[1]);
    EXPECT_EQ(turret->m_oldTargetPos, turret->m_tower->position() + Vector3(10, 0, 0))
        << "\"initlook\" gives a point ten units along it";
  }
}

TEST_F(AiTurretTest, TargetsAreAvatarViewsOnTheOtherPlayerLayerAndTakenAtOnce) {
  // The wrong candidates at 4 and 6 units stand nearer than the right one at 12, so a search by
  // distance alone would pick one of them. The view at 31 differs from the chosen enemy just in
  // its place, which shows that range is part of being valid.
  engine::Ref<AiTurret> turret = Turret(1);
  auto mate = Enemy(20, Vector3(0, 0, 4), 1);
  auto hidden = Enemy(21, Vector3(6, 0, 0));
  hidden->gameObject().SetLayer(1);
  auto far = Enemy(22, Vector3(0, 0, 31));
  auto enemy = Enemy(23, Vector3(0, 0, 12));
  // Requests sent while the scene was built are left out of the check below.
  const size_t before = RequestCount();
  loop.RunFor(1.1f, 0.05f);
  ASSERT_TRUE(turret->ActiveTarget());
  EXPECT_EQ(turret->ActiveTarget().get(), enemy.get());
  EXPECT_TRUE(RequestsOf(EAiReqType::eNEW_TARGET, before).empty()) << "without asking the server";
  EXPECT_FALSE(turret->IsValidTarget(mate.get()));
  EXPECT_TRUE(turret->IsValidTarget(hidden.get())) << "valid, but not on the layer searched";
  EXPECT_FALSE(turret->IsValidTarget(far.get()));
}

TEST_F(AiTurretTest, LookRequestsGoWhenMoreThanATenthHasPassed) {
  engine::Ref<AiTurret> turret = Turret(1);
  loop.RunFor(1.0f, 0.04f);
  EXPECT_TRUE(looks.empty()) << "no target, no look";
  auto enemy = Enemy(20, Vector3(5, 0, 10));
  // Looks begin once there is a target; the times are cleared after it is taken, so that the gaps
  // come from steady aiming.
  ASSERT_TRUE(loop.RunUntil([&] { return static_cast<bool>(turret->ActiveTarget()); }, 50, 0.04f));
  const size_t before = RequestCount();
  looks.clear();
  loop.RunFor(2.0f, 0.04f);
  ASSERT_GE(looks.size(), 10u);
  for (size_t i = 1; i < looks.size(); ++i) {
    // With the tenth of a second in the test's name and frames of 0.04 s, a look goes on the third
    // frame, 0.12 s after the last. Two seconds then hold about 16, well over the 10 asked for.
    EXPECT_GT(looks[i] - looks[i - 1], AiTurret::kLookInterval);
    EXPECT_LE(looks[i] - looks[i - 1], AiTurret::kLookInterval + 0.04f + 1e-4f);
  }
  for (const AiRequest& r : RequestsOf(EAiReqType::eLOOK_AT, before)) {
    // The request carries the enemy's plain position, without the unit added for the weapon's aim,
    // and names no item.
    EXPECT_EQ(r.target, enemy->transform().position());
    EXPECT_EQ(r.targetItemId, -1);
    EXPECT_FALSE(r.path);
  }
}

TEST_F(AiTurretTest, FiresBelowFiveDegreesAndSpinsSteadily) {
  engine::Ref<AiTurret> turret = Turret(1);
  turret->m_rotateSpeed = 0;  // the tower stays where the test turns it
  const Vector3 spawn = Weapon(0)->BulletSpawnPoint()->position();
  // One unit below the spawn point, so that the aim at one unit above the enemy is level: (0, 0,
  // 15) from the spawn point.
  auto enemy = Enemy(20, spawn + Vector3(0, -1, 15));
  loop.RunFor(1.1f, 0.05f);
  ASSERT_EQ(turret->ActiveTarget().get(), enemy.get());
  struct Case {
    float degrees;
    bool fires;
  };
  // The angles stand half a degree to one degree from the limit of five, on both sides.
  for (const Case& c :
       {Case{4.0f, true}, Case{6.0f, false}, Case{-4.5f, true}, Case{-5.5f, false}}) {
    SCOPED_TRACE(c.degrees);
    AimOff(*turret, enemy->transform().position(), c.degrees);
    // The tower was turned between frames; two frames pass before the weapons are read.
    loop.Frame(0.05f);
    loop.Frame(0.05f);
    EXPECT_EQ(Weapon(0)->IsInFire(), c.fires);
    EXPECT_EQ(Weapon(7)->IsInFire(), c.fires);
  }

  turret->m_rotateSpeed = 180;
  AimOff(*turret, enemy->transform().position(), 0);
  // Measures one frame's spin as the angle between the model part's right vector before and after
  // it. The frame is 0.05 s in both uses, so the two results can be compared.
  auto spinStep = [&] {
    const Vector3 before = turret->m_animation->localRotation() * Vector3::right();
    loop.Frame(0.05f);
    return Vector3::Angle(before, turret->m_animation->localRotation() * Vector3::right());
  };
  const float early = spinStep();
  EXPECT_NEAR(early, AiTurret::kSpinSpeed * 0.05f, 0.02f);
  // A minute in coarse steps: if the spin were added to a growing speed, the step measured after
  // it would be larger than the early one.
  loop.RunFor(60.0f, 0.5f);
  EXPECT_NEAR(spinStep(), early, 0.02f) << "the spin does not speed up over a session";
}

TEST_F(AiTurretTest, OtherClientsOnlyTurnTheTowerTowardRelayedPoints) {
  engine::Ref<AiTurret> turret = Turret(7);
  // At 30 degrees a second a frame of 0.1 s turns the tower by 3.
  turret->m_rotateSpeed = 30;
  // An enemy in plain reach, which an owning client would take; the checks at the end show that
  // this one does not.
  Enemy(20, Vector3(0, 0, 10));
  MMO::Common::ItemLookToPoint look;
  look.m_itemId = kTurret;
  look.m_itemType = static_cast<uint8_t>(MMO::Common::EItemType::Avatar);
  look.m_fTargetX = -20;
  look.m_fTargetZ = 0;
  Push(look);
  EXPECT_EQ(turret->m_oldTargetPos, Vector3(-20, 0, 0));
  // The tower looks at one unit above the relayed point, hence (-20, 1, 0) and not the stored
  // (-20, 0, 0).
  const Quaternion goal =
      Quaternion::LookRotation(Vector3(-20, 1, 0) - turret->m_tower->position(), Vector3::up());
  float left = Quaternion::Angle(turret->m_tower->rotation(), goal);
  for (int i = 0; i < 100 && left > 0.0f; ++i) {
    loop.Frame(0.1f);
    const float now = Quaternion::Angle(turret->m_tower->rotation(), goal);
    // Full steps of 3 are followed by a last one of just what is left: from 7 degrees the steps
    // are 3, 3 and 1. Half a turn needs 60 frames, so 100 are enough.
    EXPECT_NEAR(left - now, std::min(left, 3.0f), 0.05f);
    left = now;
  }
  EXPECT_LT(left, 0.05f);
  EXPECT_FALSE(turret->ActiveTarget());
  EXPECT_TRUE(looks.empty());
  EXPECT_FALSE(Weapon(0)->IsInFire());
}

TEST_F(AiTurretTest, ARemovedTurretLeavesItsEffectForFourSeconds) {
  engine::Ref<AiTurret> turret = Turret(1);
  // The view is turned by 70 degrees so that the identity rotation checked below shows that the
  // effect takes the place but not the turn.
  view->transform().SetPositionAndRotation(Vector3(3, 0, 4), Quaternion::Euler(0, 70, 0));
  // Destroys the model alone; the view stays, so its position and its AiControll can still be
  // read.
  engine::Object::Destroy(view->View()->gameObject());
  loop.Frame(0.1f);
  engine::Ref<engine::ParticleSystem> effect;
  for (const auto& system : engine::FindObjectsOfType<engine::ParticleSystem>())
    if (system->gameObject().name() == "TurretDestroy(Clone)") effect = system;
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->transform().position(), Vector3(3, 0, 4));
  EXPECT_EQ(effect->transform().rotation(), Quaternion::identity());
  // Together with the frame above 3.9 s have passed, and the effect must still be there; 0.3 s
  // more make 4.2 and it must be gone.
  loop.RunFor(3.8f, 0.1f);
  EXPECT_TRUE(effect);
  loop.RunFor(0.3f, 0.1f);
  // The reference was never reset here; it turns false because the object it points to has been
  // destroyed.
  EXPECT_FALSE(effect);
  EXPECT_FALSE(view->AiControll);
}

}  // namespace
}  // namespace world_test
