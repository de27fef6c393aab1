// The local player's weapons against the battle stand-in on its own loopback address: holding
// "attack" at the stand-in's dummy with a ray weapon, a projectile weapon and a grenade. The
// stand-in keeps every attack and fire-state request; the client's own attack times come from
// its weapons' cooldown clocks. Checked: attacks at the cooldown, rays per attack with hits on
// the dummy's hit volumes, the magazine the stand-in grants, fire then idle reports, the switch
// from an empty AUTO1 by the fallback order, and the camera's pitch and recoil.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientInventory.h"
#include "client/Rc.h"
#include "client/testing/SceneFixture.h"
#include "content/AvatarViews.h"
#include "engine/Camera.h"
#include "engine/Find.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Vector4.h"
#include "foundation/Joystick.h"
#include "game/Camera3d.h"
#include "game/ForeignPlayer.h"
#include "game/GameSettings.h"
#include "game/GsInventory.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "platform/net/testing/Wait.h"
#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "protocol/testing/CapturingLogger.h"
#include "staticdb/StaticDb.h"
#include "staticdb/WeaponEnums.h"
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
using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;
using Utils::Joystick::Joystick;

constexpr int32_t kAuto1 = static_cast<int32_t>(SlotType::AUTO1);
constexpr int32_t kPistol = static_cast<int32_t>(SlotType::PISTOL);
constexpr int32_t kGrenade = static_cast<int32_t>(SlotType::GRENADE);
constexpr uint8_t kIdle = 0;
constexpr uint8_t kFire = 1;

// Weapons of the game's data: a shotgun of eight rays and a pistol of one (ray bullets), a
// rocket launcher (a projectile after a shoot delay, one in the magazine) and a hand grenade.
constexpr int32_t kShotgun = 21;
constexpr int32_t kGlock = 23;
constexpr int32_t kRocketLauncher = 66;
constexpr int32_t kHandGrenade = 63;

class WeaponsStandinTest : public StandinMatchTest {
 protected:
  // Frames, the connection serviced before each, until `done` holds (bounded).
  bool PumpFrames(const std::function<bool()>& done) {
    return platform::net::testing::WaitUntil([&] {
      Frame(false);
      return done();
    });
  }
  // One frame with the dummy three metres ahead of the local player, where the camera's ray
  // meets its body; `attack` holds the fire control.
  void Frame(bool attack) {
    Core::Game::Instance()->OnUpdate();
    if (dummy && local && LevelObjects::Player::ActiveCamera) {
      Vector3 ahead = LevelObjects::Player::ActiveCamera->transform().forward();
      ahead.y = 0.0f;
      dummy->transform().SetPosition(local->transform().position() + ahead.normalized() * 3.0f);
    }
    if (attack) Joystick::SetValue("attack", Vector4(0, 0, 1, 0));
    loop.Frame(kStep);
    if (!attack) Joystick::SetValue("attack", Vector4::zero());
    for (int32_t slot : {kAuto1, kPistol, kGrenade}) {
      WeaponController* c = Controller(slot).get();
      if (!c || c->BaseWeapon()->CooldownProgress() != 0.0f) continue;
      attackTimes[slot].push_back(engine::Time::time());
      // The frames run far faster than the wall clock: the answer is awaited here, as a frame
      // of the real client would have it long before the next cooldown ends.
      EXPECT_TRUE(Pump([&] {
        return Attacks(slot).size() >= attackTimes[slot].size() &&
               c->BaseWeapon()->CurrBulletsCount() == StandinMagazine(slot);
      })) << "the answer to attack "
          << attackTimes[slot].size() << " of slot " << slot;
    }
  }
  int32_t StandinMagazine(int32_t slotId) {
    auto lock = battle->World().Lock();
    auto* me = battle->World().Avatar(local->Item()->Id());
    return me->equipment.at(slotId)->m_params->m_armoredBullets;
  }
  engine::Ref<WeaponController> Controller(int32_t slotId) const {
    if (!local || !local->Inventory()) return {};
    auto slot = base::As<Core::Inventory::GsInventorySlot>(local->Inventory()->GetSlot(slotId));
    return slot ? slot->Controller() : engine::Ref<WeaponController>();
  }
  int32_t ActiveSlot() const {
    return local->ActiveWeaponSlot ? local->ActiveWeaponSlot->SlotId() : -1;
  }
  // Frames until the slot is the active one with its weapon view (bounded).
  bool Active(int32_t slotId) {
    for (int i = 0; i < 160; ++i) {
      WeaponController* c = Controller(slotId).get();
      if (c && ActiveSlot() == slotId && c->View()) return true;
      Frame(false);
    }
    return false;
  }
  std::vector<MMO::Common::TryAttack::Request> Attacks(int32_t slotId) {
    auto lock = battle->World().Lock();
    std::vector<MMO::Common::TryAttack::Request> of;
    for (const auto& r : battle->World().attackRequests)
      if (r.m_iSlotId == slotId) of.push_back(r);
    return of;
  }
  std::vector<uint8_t> States(int32_t slotId) {
    auto lock = battle->World().Lock();
    std::vector<uint8_t> of;
    for (const auto& r : battle->World().weaponStateRequests)
      if (r.m_slotId == slotId) of.push_back(r.m_state);
    return of;
  }
  // Waits until the stand-in holds as many attacks of the slot as the client made.
  ::testing::AssertionResult AllAttacksArrived(int32_t slotId) {
    const size_t made = attackTimes[slotId].size();
    Pump([&] { return Attacks(slotId).size() >= made; });
    const size_t arrived = Attacks(slotId).size();
    if (arrived == made) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << arrived << " arrived of " << made;
  }
  // Every gap between two attacks of the slot is the cooldown, up to one frame later.
  static void ExpectCooldownGaps(const std::vector<float>& times, float cooldown) {
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], cooldown) << i;
      EXPECT_LT(times[i] - times[i - 1], cooldown + kStep) << i;
    }
  }
  // As many idle reports of the slot as fire reports, at least one each; `fires` of each when
  // given. The stand-in may take the requests in any order.
  void ExpectFiresEnded(int32_t slotId, size_t fires = 0) {
    auto count = [&](uint8_t state) {
      const auto states = States(slotId);
      return static_cast<size_t>(std::count(states.begin(), states.end(), state));
    };
    Pump(
        [&] { return count(kFire) >= std::max<size_t>(fires, 1) && count(kIdle) == count(kFire); });
    EXPECT_GE(count(kFire), 1u) << "slot " << slotId;
    EXPECT_EQ(count(kIdle), count(kFire)) << "slot " << slotId;
    if (fires > 0) {
      EXPECT_EQ(count(kFire), fires) << "slot " << slotId;
    }
  }
  static int32_t Magazine(int32_t weaponId) {
    return StaticDb::Instance().weapon->at(weaponId)->bullets_count->Value();
  }

  // The stand-in keeping the weapon requests, the local player carrying `weapons`, the battle
  // context on it and the world entry; then the local player's first controller and the dummy.
  void EnterTheMatch(const std::vector<std::pair<uint8_t, int32_t>>& weapons) {
    StartStandin([](standin::BattleSettings& b) { b.recordWeaponRequests = true; }, &weapons);
    ConnectAndEnter();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PumpFrames([&] {
      for (const auto& view : engine::FindObjectsOfType<LevelObjects::ForeignPlayer>())
        if (view->Item() && view->m_bInited) dummy = view;
      local = rules->LocalPlayer;
      return local && local->View() && Controller(kAuto1) && dummy;
    }));
    local = rules->LocalPlayer;
    // The dummy outlives every hit.
    auto lock = battle->World().Lock();
    battle->World().Avatar(dummy->Item()->Id())->hp = 1 << 30;
  }
  // The stand-in's magazine and storage of the player's slot.
  void GrantBullets(int32_t slotId, int32_t magazine, int32_t storage) {
    auto lock = battle->World().Lock();
    auto* me = battle->World().Avatar(local->Item()->Id());
    auto slot = me->equipment.at(slotId);
    slot->m_params->m_armoredBullets = magazine;
    slot->m_params->m_storageBullets = storage;
  }

  engine::Ref<LevelObjects::Player> local;
  engine::Ref<LevelObjects::ForeignPlayer> dummy;
  std::map<int32_t, std::vector<float>> attackTimes;
};

TEST_F(WeaponsStandinTest, RayWeaponsHitTheDummysVolumesAndAnEmptyAuto1FallsBackToThePistol) {
  const auto& shotgun = StaticDb::Instance().weapon->at(kShotgun);
  const auto& pistol = StaticDb::Instance().weapon->at(kGlock);
  ASSERT_EQ(StaticDb::Instance().bullet->at(shotgun->bullet_id->Value())->bullet_type_id->Value(),
            3);
  ASSERT_EQ(StaticDb::Instance().bullet->at(pistol->bullet_id->Value())->bullet_type_id->Value(),
            3);
  const int32_t rays = shotgun->rays_per_attack->Value();
  ASSERT_GT(rays, 1);
  EnterTheMatch({{uint8_t(kAuto1), kShotgun}, {uint8_t(kPistol), kGlock}});
  if (HasFatalFailure()) return;
  const int32_t dummyId = dummy->Item()->Id();

  // AUTO1 comes first; the stand-in grants three shells and none in store.
  GrantBullets(kAuto1, 3, 0);
  ASSERT_TRUE(Active(kAuto1));
  ::Camera3d& camera = *local->Camera3d();
  EXPECT_NEAR(camera.Camera()->transform().localEulerAngles().x, camera.m_rotate, 1e-3f)
      << "the first model's pitch";
  std::vector<float> kicks;
  for (int i = 0; i < 320 && ActiveSlot() == kAuto1; ++i) {
    const size_t before = attackTimes[kAuto1].size();
    Frame(true);
    if (attackTimes[kAuto1].size() > before) kicks.push_back(camera.RecoilZ);
  }
  ASSERT_EQ(ActiveSlot(), kPistol) << "an empty AUTO1 falls back past the absent AUTO2";
  EXPECT_EQ(Controller(kAuto1)->BaseWeapon()->CurrBulletsCount(), 0);
  ASSERT_TRUE(AllAttacksArrived(kAuto1));
  const auto blasts = Attacks(kAuto1);
  ASSERT_GE(blasts.size(), 3u) << "the magazine's three";
  ExpectCooldownGaps(attackTimes[kAuto1], shotgun->cooldown->Value());
  for (size_t i = 0; i < blasts.size(); ++i) {
    SCOPED_TRACE("blast " + std::to_string(i));
    EXPECT_EQ(blasts[i].m_iWeaponId, kShotgun);
    EXPECT_EQ(blasts[i].m_spendingBullets, 1);
    ASSERT_TRUE(blasts[i].m_hits) << "the dummy stands three metres ahead";
    EXPECT_LE(blasts[i].m_hits->size(), static_cast<size_t>(rays));
    for (const auto& hit : *blasts[i].m_hits) {
      EXPECT_EQ(hit->m_itemId, dummyId);
      EXPECT_EQ(hit->m_chunkId, 2) << "the camera's ray meets the body";
    }
  }
  {
    auto lock = battle->World().Lock();
    EXPECT_EQ(battle->World()
                  .Avatar(local->Item()->Id())
                  ->equipment.at(kAuto1)
                  ->m_params->m_armoredBullets,
              0);
  }
  ExpectFiresEnded(kAuto1, 1);  // held through: one fire, one idle when put away
  // Each blast pushes the camera back by a quarter of the pattern's recoil.
  ASSERT_FALSE(kicks.empty());
  for (float kick : kicks) EXPECT_GT(kick, 0.0f);

  // The pistol, held on from the switch and then released.
  ASSERT_TRUE(Active(kPistol));
  for (int i = 0; i < 40; ++i) Frame(true);
  for (int i = 0; i < 4; ++i) Frame(false);
  ASSERT_TRUE(AllAttacksArrived(kPistol));
  const auto shots = Attacks(kPistol);
  ASSERT_GE(shots.size(), 2u);
  ExpectCooldownGaps(attackTimes[kPistol], pistol->cooldown->Value());
  for (const auto& shot : shots) {
    ASSERT_TRUE(shot.m_hits);
    ASSERT_EQ(shot.m_hits->size(), 1u) << "one ray a shot";
    EXPECT_EQ(shot.m_hits->front()->m_itemId, dummyId);
  }
  EXPECT_TRUE(Pump([&] {
    return Controller(kPistol)->BaseWeapon()->CurrBulletsCount() ==
           pistol->bullets_count->Value() - static_cast<int32_t>(shots.size());
  })) << "the answers take the magazine down a bullet a shot";
  ExpectFiresEnded(kPistol);

  // The server heard of each change of the active slot once: AUTO1, then PISTOL.
  for (int i = 0; i < 8; ++i) Frame(false);
  ASSERT_TRUE(Pump([&] { return Answered(EType::Cl2Sv_ChangeActiveWeapon) >= 2; }));
  EXPECT_EQ(Answered(EType::Cl2Sv_ChangeActiveWeapon), 2u);

  // Idle, the recoil eases back to nothing.
  for (int i = 0; i < 96; ++i) Frame(false);
  EXPECT_NEAR(camera.Recoil.magnitude(), 0.0f, 1e-3f);
  EXPECT_NEAR(camera.RecoilZ, 0.0f, 1e-4f);
}

TEST_F(WeaponsStandinTest, ARocketWaitsForItsShootDelayAndAGrenadeIsThrownOnce) {
  const auto& launcher = StaticDb::Instance().weapon->at(kRocketLauncher);
  const auto& grenade = StaticDb::Instance().weapon->at(kHandGrenade);
  ASSERT_EQ(StaticDb::Instance().bullet->at(launcher->bullet_id->Value())->bullet_type_id->Value(),
            1);
  ASSERT_EQ(launcher->bullets_count->Value(), 1);
  ASSERT_EQ(grenade->bullets_count->Value(), 1);
  ASSERT_EQ(grenade->bullets_storage->Value(), 0);
  EnterTheMatch({{uint8_t(kAuto1), kRocketLauncher}, {uint8_t(kGrenade), kHandGrenade}});
  if (HasFatalFailure()) return;

  // Held for four seconds: one rocket, after the shoot delay; the magazine of one is then empty.
  ASSERT_TRUE(Active(kAuto1));
  const float pressed = engine::Time::time() + kStep;
  for (int i = 0; i < 128; ++i) Frame(true);
  for (int i = 0; i < 4; ++i) Frame(false);
  ASSERT_TRUE(AllAttacksArrived(kAuto1));
  const auto rockets = Attacks(kAuto1);
  ASSERT_EQ(rockets.size(), 1u);
  EXPECT_FALSE(rockets[0].m_hits && !rockets[0].m_hits->empty()) << "a projectile names no target";
  ASSERT_EQ(attackTimes[kAuto1].size(), 1u);
  EXPECT_GE(attackTimes[kAuto1][0] - pressed, launcher->shoot_delay->Value());
  EXPECT_LT(attackTimes[kAuto1][0] - pressed, launcher->shoot_delay->Value() + 2 * kStep);
  EXPECT_EQ(Controller(kAuto1)->BaseWeapon()->CurrBulletsCount(), 0);
  ExpectFiresEnded(kAuto1);
  EXPECT_EQ(ActiveSlot(), kAuto1) << "stored rockets keep the launcher valid";

  // The grenade: thrown once after its delay; empty, it gives way to AUTO1 again.
  ASSERT_TRUE(local->TryActivateSlot(kGrenade));
  ASSERT_TRUE(Active(kGrenade));
  for (int i = 0; i < 160 && ActiveSlot() == kGrenade; ++i) Frame(true);
  EXPECT_EQ(ActiveSlot(), kAuto1);
  // Held on, the empty grenade began its delay again; put away, it ends that fire at once.
  for (int i = 0; i < 4; ++i) Frame(false);
  ASSERT_TRUE(AllAttacksArrived(kGrenade));
  EXPECT_EQ(Attacks(kGrenade).size(), 1u);
  EXPECT_EQ(attackTimes[kGrenade].size(), 1u);
  ExpectFiresEnded(kGrenade);
  ASSERT_TRUE(Pump([&] { return Answered(EType::Cl2Sv_ChangeActiveWeapon) >= 3; }));
  EXPECT_EQ(Answered(EType::Cl2Sv_ChangeActiveWeapon), 3u) << "AUTO1, GRENADE, AUTO1";
}

}  // namespace
}  // namespace game_test
