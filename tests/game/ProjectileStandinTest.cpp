// The local player's projectiles against the battle stand-in on its own loopback address: a
// rocket and a grenade fired at the stand-in's dummy fly by their trajectory on this client and
// are reported to the stand-in once, with CreateExplosion. Every log line is checked for the
// secrets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/BattleOperations.h"
#include "client/Rc.h"
#include "client/testing/SceneFixture.h"
#include "content/AvatarViews.h"
#include "engine/Camera.h"
#include "engine/Find.h"
#include "engine/Rigidbody.h"
#include "engine/SceneManager.h"
#include "foundation/Joystick.h"
#include "foundation/UpdateQueue.h"
#include "game/Bullet.h"
#include "game/ForeignPlayer.h"
#include "game/GameSettings.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "protocol/testing/CapturingLogger.h"
#include "staticdb/StaticDb.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"
#include "tests/game/StandinMatchSupport.h"
#include "tests/support/Loopback.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StandinData.h"

namespace game_test {
namespace {

using engine::Vector3;
using MMO::Common::EItemType;
using MMO::Common::EType;

// The first weapon row whose projectile has `trajectory` (and flies), with its slot type.
std::pair<uint8_t, int32_t> WeaponFiring(int32_t trajectory) {
  const auto& db = StaticDb::Instance();
  for (const auto& [id, weapon] : *db.weapon) {
    const auto* bullet = db.bullet->find(weapon->bullet_id->Value());
    if (bullet && (*bullet)->bullet_type_id->Value() == LevelObjects::Bullet::kSimple &&
        (*bullet)->trajectory_id->Value() == trajectory && (*bullet)->speed->Value() > 0.0f &&
        weapon->bullets_count->Value() > 0)
      return {static_cast<uint8_t>(weapon->weapon_slot_type_id->Value()), static_cast<int32_t>(id)};
  }
  return {0, -1};
}

class ProjectileStandinTest : public StandinMatchTest {
 protected:
  void Frame() {
    Core::Game::Instance()->OnUpdate();
    loop.Frame(kStep);
  }
  // Every request sent so far has been answered: a reliable request sent now is answered after
  // them.
  bool Settled() {
    const size_t before = Answered(EType::GetProperties);
    Operations::GetProperties::SendRequest(*Net(), *Net()->Avatar());
    return Pump([&] { return Answered(EType::GetProperties) > before; });
  }
  base::Ptr<NetGame> Net() const { return Core::Game::Instance()->GetNetGame(); }

  // The stand-in with one dummy, the local player carrying the weapons of `weapons`, the
  // battle context on it and the world entry; then the local player lands.
  void EnterTheMatch(const std::vector<std::pair<uint8_t, int32_t>>& weapons) {
    StartStandin({}, &weapons);
    ConnectAndEnter();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Pump([&] { return rules->LocalPlayer && DummyView() && DummyView()->View(); }));
    for (int i = 0; i < 16; ++i) Frame();  // lands
  }

  static engine::Ref<LevelObjects::Bullet> ViewOf(const Item& item) {
    const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
    return data ? data->transform->GetComponent<LevelObjects::Bullet>()
                : engine::Ref<LevelObjects::Bullet>();
  }

  // Fires the weapon of `slot` from `from` along `dir` and gives the projectile item that the
  // stand-in sends back.
  base::Ptr<Items::Bullet> Fire(int32_t slot, const Vector3& from, const Vector3& dir) {
    const auto held = base::As<Items::InventorySlot>(Net()->Avatar()->Inventory()->GetSlot(slot));
    const base::Ptr<Weapon::BaseWeapon> weapon = held ? held->Weapon() : nullptr;
    if (!weapon) return nullptr;
    if (!Pump([&] { return weapon->IsCanAttack(); })) return nullptr;
    if (!weapon->TryAttack(from, dir, slot, true, nullptr, 1)) return nullptr;
    base::Ptr<Items::Bullet> bullet;
    Pump([&] {
      if (const auto* bullets = Net()->Items().find(EItemType::Bullet))
        for (const auto& [id, item] : *bullets)
          if (!item->IsDestroyed()) bullet = base::As<Items::Bullet>(item);
      return bullet != nullptr;
    });
    return bullet;
  }
};

TEST_F(ProjectileStandinTest, ARocketAndAGrenadeAtTheDummyFlyByTheirTrajectoryAndReportOnce) {
  const auto rocket = WeaponFiring(LevelObjects::Bullet::kLine);
  const auto grenade = WeaponFiring(LevelObjects::Bullet::kThrown);
  ASSERT_GE(rocket.second, 0);
  ASSERT_GE(grenade.second, 0);
  ASSERT_NE(rocket.first, grenade.first) << "two slots";
  EnterTheMatch({rocket, grenade});
  if (HasFatalFailure()) return;
  const engine::Ref<LevelObjects::ForeignPlayer> dummy = DummyView();
  const Vector3 target = dummy->transform().position() + Vector3(0, 1, 0);  // its capsule
  const Vector3 muzzle = rules->LocalPlayer->transform().position() + Vector3(0, 1, 0);

  // ---- The rocket: a straight line at its speed, blown up on the dummy's capsule ----
  const Vector3 aim = (target - muzzle).normalized();
  auto shot = Fire(rocket.first, muzzle, aim);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(shot->IsMine());
  auto view = ViewOf(*shot);
  ASSERT_TRUE(view);
  const float speed = shot->DbRecord()->speed->Value();
  loop.Frame(kStep);  // the flight begins
  const Vector3 start = view->transform().position();
  EXPECT_NEAR(Vector3::Distance(start, muzzle), 0.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(view->transform().forward(), aim), 0.0f, 0.01f);
  loop.Frame(kStep);
  const Vector3 step = view->transform().position() - start;
  EXPECT_NEAR(step.magnitude(), speed * kStep, 1e-3f) << "its speed along the aim";
  EXPECT_NEAR(Vector3::Angle(step, aim), 0.0f, 0.01f);
  for (int i = 0; i < 64 && !view->Exploded(); ++i) loop.Frame(kStep);
  ASSERT_TRUE(view->Exploded());
  EXPECT_LT(Vector3::Distance(view->transform().position(), target), speed * kStep + 0.5f)
      << "blown up on the dummy, not at the end of its life";
  ASSERT_TRUE(Pump([&] { return shot->IsDestroyed(); })) << "the stand-in ended it";
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Answered(EType::CreateExplosion), 1u);

  // ---- The grenade: thrown by physics, blown up at the end of its life ----
  const Vector3 lob = (target - muzzle + Vector3(0, 1, 0)).normalized();
  auto thrown = Fire(grenade.first, muzzle, lob);
  ASSERT_TRUE(thrown);
  auto grenadeView = ViewOf(*thrown);
  ASSERT_TRUE(grenadeView);
  const auto body = grenadeView->GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(body);
  const float throwSpeed = thrown->DbRecord()->speed->Value();
  EXPECT_NEAR(Vector3::Distance(body->velocity(), lob * throwSpeed), 0.0f, 1e-3f);
  const Vector3 from = grenadeView->transform().position();
  loop.Frame(0.02f);  // one physics step
  EXPECT_NEAR(
      Vector3::Distance(grenadeView->transform().position(),
                        from + (lob * throwSpeed + engine::Physics::gravity() * 0.02f) * 0.02f),
      0.0f, 1e-3f)
      << "the physics engine moves it";
  const float life = thrown->DbRecord()->life_time->Value();
  for (int i = 0; i < static_cast<int>(life / kStep) + 4 && !grenadeView->Exploded(); ++i) Frame();
  ASSERT_TRUE(grenadeView->Exploded());
  ASSERT_TRUE(Pump([&] { return thrown->IsDestroyed(); }));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Answered(EType::CreateExplosion), 2u) << "one report for the grenade";
  ExpectSecretsInNoLogLine();
}

}  // namespace
}  // namespace game_test
