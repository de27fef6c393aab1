// The projectile views on the manual loop with exact binary frame times, real colliders and
// rigid bodies: each trajectory step by step, the life time, hits, mines, the grenade's reports,
// the reuse of a pooled copy, and the views of the bonus generators' weapons. Explosions are
// read from the requests the battle client hands to a scripted peer.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "client/ObjectsPool.h"
#include "client/objects/ServerWorldObjects.h"
#include "client/testing/ScriptedPeer.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/ParticleSystem.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "foundation/UpdateQueue.h"
#include "game/Bullet.h"
#include "game/ForeignPlayer.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "game/WeaponController.h"
#include "game/WeaponView.h"
#include "protocol/ops/BattleOps.h"
#include "staticdb/StaticDb.h"
#include "staticdb/Variant.h"
#include "staticdb/rules/BonusDb.h"
#include "tests/game/ArenaSupport.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using engine::Vector3;
using LevelObjects::Bullet;
using MMO::Common::EItemStates;
using MMO::Common::EItemType;
using MMO::Common::EType;
using MMO::Common::PropertyTable;

constexpr float kStep = 1.0f / 32.0f;  // exact in binary: times add up without rounding
constexpr int32_t kMe = 100;
constexpr int32_t kWeapon = 7;
// Rows added for the trajectories that have no compiled row: a rocket (speed 50) that lives 10 s.
constexpr int32_t kHomingRow = 901;
constexpr int32_t kNukeRow = 902;
constexpr int32_t kMortarRow = 903;
constexpr int32_t kRocketRow = 60;   // simple, straight line, speed 50, life 2
constexpr int32_t kGrenadeRow = 58;  // simple, thrown, speed 30, radius 10, life 2
constexpr int32_t kMineRow = 48;     // mine, life 2

// The live bullet table, put back afterwards.
struct SavedBullets {
  SavedBullets() : rows(*StaticDb::Instance().bullet) {}
  ~SavedBullets() { *StaticDb::Instance().bullet = rows; }
  StaticData::Table<StaticData::bullet> rows;
};

PropertyTable Props(int32_t team) {
  PropertyTable t;
  t.Add("vehicleId", 18);
  t.Add("team", team);
  t.Add("hp", 100);
  t.Add("hp.max", 100);
  return t;
}

class BulletTest : public BattleViewsTest {
 protected:
  BulletTest() {
    auto& table = *StaticDb::Instance().bullet;
    for (const auto& [id, trajectory] :
         {std::pair{kHomingRow, 1}, std::pair{kNukeRow, 2}, std::pair{kMortarRow, 3}}) {
      StaticData::bullet row = *table.at(kRocketRow);
      row.id = Sql2Cs::Cell(id);
      row.trajectory_id = Sql2Cs::Cell(trajectory);
      row.life_time = Sql2Cs::Cell(10.0f);
      StaticData::AddRow(table, row);
    }
    content::RegisterBattleAssets();  // templates for the added rows too
    content::RegisterAvatarViews();
    engine::GameObject::Create("UpdateQueue")->AddComponent<UpdateQueue>();
    rules = MakeRules();
    peer = base::New<client::testing::ScriptedPeer>(net, false);
    net->Init(peer);
    net->OnUpdate();
    net->OnEnterToWorld(kMe, Vector3(0, 0, -50), 0.0f, NetGame::EquipMap());
    me = net->Avatar();
    // The team alone: a first property set would need a battle scene to spawn in.
    PropertyTable team;
    team.Add("team", 1);
    me->OnChangePropertiesFromSv(team, 1);
    local = ViewTransform(*me)->GetComponent<LevelObjects::Player>();
    rules->LocalPlayer = local;
    loop.Frame(kStep);
  }

  static engine::Ref<engine::Transform> ViewTransform(const Item& item) {
    const Core::ItemUserData* data = Core::ItemUserData::From(item.UserData());
    return data ? data->transform : engine::Ref<engine::Transform>();
  }
  static engine::Ref<Bullet> ViewOf(const Item& item) {
    const auto t = ViewTransform(item);
    return t ? t->GetComponent<Bullet>() : engine::Ref<Bullet>();
  }

  // An avatar in the registry shown by the remote-avatar view, with its team.
  base::Ptr<AvatarItem> Avatar(int32_t id, const Vector3& at, int32_t team) {
    auto snapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
    auto item = base::New<ForeignItem>(id, EItemType::Avatar, MMO::Common::EAiType::None, net, id,
                                       snapshot);
    item->Teleport(at, 0.0f);
    net->AddItem(item);
    item->OnSetPropertiesFromSv(Props(team), 1);
    return item;
  }

  // A projectile item of `row` cast by `caster` at `at` along `forward`, added to the registry
  // (its view comes from the pool).
  base::Ptr<Items::Bullet> Fire(int32_t row, int32_t caster, const Vector3& at,
                                const Vector3& forward, int32_t target = -1) {
    auto snapshot = base::New<MMO::Common::ItemReplicationSnapshot>();
    snapshot->m_id = row;
    snapshot->m_casterId = caster;
    snapshot->m_targetId = target;
    snapshot->m_weaponId = kWeapon;
    snapshot->m_forward = base::New<Mathv::Vec3>(forward.x, forward.y, forward.z);
    auto bullet = base::New<Items::Bullet>(nextId++, EItemType::Bullet, net, caster, snapshot);
    bullet->Teleport(at, 0.0f);
    net->AddItem(bullet);
    return bullet;
  }

  // The explosions reported since the last Forget.
  std::vector<base::Ptr<MMO::Common::CreateExplosion::Request>> Explosions() const {
    std::vector<base::Ptr<MMO::Common::CreateExplosion::Request>> out;
    const auto sent = peer->RequestsOf(EType::CreateExplosion);
    for (size_t i = forgotten; i < sent.size(); ++i)
      out.push_back(sent[i].As<MMO::Common::CreateExplosion::Request>());
    return out;
  }
  // Effect copies of that template in use within 0.01 of `at`.
  static int EffectsNear(const std::string& name, const Vector3& at) {
    int count = 0;
    for (const auto& copy : engine::FindObjectsOfType<World::ObjectInPool>())
      if (copy->Used() && copy->gameObject().name() == name + "(Clone)" &&
          Vector3::Distance(copy->transform().position(), at) < 0.01f)
        ++count;
    return count;
  }
  void Forget() { forgotten = peer->RequestsOf(EType::CreateExplosion).size(); }

  SavedBullets saved;
  engine::Ref<RecordingRules> rules;
  base::Ptr<client::testing::ScriptedPeer> peer;
  base::Ptr<MyItem> me;
  engine::Ref<LevelObjects::Player> local;
  int32_t nextId = 1000;
  size_t forgotten = 0;
};

// ---- Flight ----

TEST_F(BulletTest, AStraightProjectileFliesItsSpeedEveryStepAndExplodesAtTheEndOfItsLife) {
  auto bullet = Fire(kRocketRow, kMe, Vector3(0, 50, 0), Vector3(0, 0, 1));
  auto view = ViewOf(*bullet);
  ASSERT_TRUE(view);
  EXPECT_TRUE(UpdateQueue::IsUpdating(*view)) << "in the update ring once attached";
  loop.Frame(kStep);  // starts: the flight begins now and the first step covers no time
  const float start = view->StartTime();
  EXPECT_EQ(start, engine::Time::time());
  EXPECT_EQ(view->transform().position(), Vector3(0, 50, 0));
  // 50 units per second, 1/32 s per frame: 1.5625 a step, exactly, until 2 s have passed.
  for (int step = 1; step < 64; ++step) {
    loop.Frame(kStep);
    ASSERT_EQ(view->transform().position().z, 1.5625f * static_cast<float>(step)) << step;
    ASSERT_FALSE(view->Exploded()) << step;
  }
  EXPECT_TRUE(Explosions().empty());
  loop.Frame(kStep);  // 2 s after the start
  EXPECT_TRUE(view->Exploded());
  EXPECT_EQ(view->transform().position().z, 1.5625f * 63.0f) << "the last step does not move";
  const auto reports = Explosions();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->m_itemId, kMe);
  EXPECT_EQ(reports[0]->m_bulletItemId, bullet->Id());
  EXPECT_EQ(reports[0]->m_targetItemId, -1);
  EXPECT_EQ(reports[0]->m_weaponDbId, kWeapon);
  EXPECT_EQ(reports[0]->m_fPosZ, 1.5625f * 63.0f);
  EXPECT_FALSE(view->IsInvoking()) << "the hit test stopped";

  // Later steps, the server's removal and the view's end report nothing more.
  loop.RunFrames(4, kStep);
  net->RemoveItem(bullet);
  EXPECT_EQ(Explosions().size(), 1u);
}

TEST_F(BulletTest, GuidedProjectilesClimbWhenFarAndTurnByTheirDistanceWhenNear) {
  struct Case {
    const char* name;
    int32_t row;
    float targetX;  // the target stands on the x axis, the projectile starts at zero along +z
    Vector3 expectedStep;
  };
  // Far (20 > 15): along normalised(up + dir). Near (10): the forward (0, 0, 1) turns toward
  // dir (1, 0, 0) by (15 - 10) * 1/32 = 0.15625, and the step keeps that length (not normalised).
  const float climb = 1.5625f * 0.70710678f;
  const Case cases[] = {
      {"homing far", kHomingRow, 20.0f, Vector3(climb, climb, 0)},
      {"mortar far", kMortarRow, 20.0f, Vector3(climb, climb, 0)},
      {"homing near", kHomingRow, 10.0f, Vector3(0.15625f * 1.5625f, 0, 0.84375f * 1.5625f)},
      {"mortar near", kMortarRow, 10.0f, Vector3(0.15625f * 1.5625f, 0, 0.84375f * 1.5625f)},
  };
  int32_t targetId = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = Avatar(targetId, Vector3(c.targetX, 0, 0), 2);
    auto bullet = Fire(c.row, kMe, Vector3(0, 0, 0), Vector3(0, 0, 1), targetId++);
    ASSERT_EQ(bullet->Target, base::Ptr<Item>(target));
    auto view = ViewOf(*bullet);
    loop.Frame(kStep);  // starts; no time has passed
    const Vector3 before = view->transform().position();
    loop.Frame(kStep);
    const Vector3 step = view->transform().position() - before;
    EXPECT_NEAR(step.x, c.expectedStep.x, 1e-5f);
    EXPECT_NEAR(step.y, c.expectedStep.y, 1e-5f);
    EXPECT_NEAR(step.z, c.expectedStep.z, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(view->transform().forward(), step), 0.0f, 0.05f) << "looks along";
    net->RemoveItem(bullet);
    net->RemoveItem(target);
  }
}

TEST_F(BulletTest, TheMortarKeepsTheTargetPointItCapturedWhileHomingFollowsTheTarget) {
  for (const int32_t row : {kMortarRow, kHomingRow}) {
    SCOPED_TRACE(row);
    auto target = Avatar(600 + row, Vector3(10, 0, 0), 2);
    auto bullet = Fire(row, kMe, Vector3(0, 0, 0), Vector3(1, 0, 0), target->Id());
    auto view = ViewOf(*bullet);
    loop.Frame(kStep);  // the first step captures the mortar's point
    if (row == kMortarRow)
      EXPECT_EQ(view->StartTargetPos(), ViewTransform(*target)->position());
    else
      EXPECT_EQ(view->StartTargetPos(), Vector3::zero()) << "homing captures nothing";
    // The target goes far to the side: the homing step bends toward it, the mortar's does not.
    ViewTransform(*target)->SetPosition(Vector3(10, 0, 14));
    const Vector3 before = view->transform().position();
    loop.Frame(kStep);
    const Vector3 step = view->transform().position() - before;
    if (row == kMortarRow)
      EXPECT_NEAR(step.z, 0.0f, 1e-6f);
    else
      EXPECT_GT(step.z, 0.05f);
    EXPECT_GT(step.x, 0.5f);
    net->RemoveItem(bullet);
    net->RemoveItem(target);
  }
}

TEST_F(BulletTest, AFallingMissileStartsHighAboveItsTargetFallsAndExplodesBelowTen) {
  auto target = Avatar(700, Vector3(5, 0, 5), 2);
  auto bullet = Fire(kNukeRow, kMe, Vector3(0, 1, 0), Vector3(0, 0, 1), target->Id());
  auto view = ViewOf(*bullet);
  loop.Frame(kStep);
  EXPECT_EQ(view->transform().position(), Vector3(5, 140, 5)) << "140 above the target";
  EXPECT_NEAR(Vector3::Angle(view->transform().forward(), Vector3::down()), 0.0f, 1e-3f);
  float y = 140.0f;
  while (y >= 10.0f) {
    ASSERT_FALSE(view->Exploded()) << y;
    loop.Frame(kStep);
    y -= 1.5625f;
    ASSERT_EQ(view->transform().position().y, y);
  }
  EXPECT_TRUE(view->Exploded()) << "at " << y;
  const auto reports = Explosions();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->m_fPosY, 8.75f);
  EXPECT_EQ(reports[0]->m_targetItemId, -1);
}

TEST_F(BulletTest, AGuidedProjectileWhoseTargetHasNoViewHolds) {
  auto target = Avatar(710, Vector3(30, 0, 0), 2);
  auto bullet = Fire(kHomingRow, kMe, Vector3(0, 0, 0), Vector3(1, 0, 0), target->Id());
  target->SetUserData(std::any());  // its view is gone
  auto view = ViewOf(*bullet);
  loop.RunFrames(4, kStep);
  EXPECT_EQ(view->transform().position(), Vector3(0, 0, 0));
  EXPECT_FALSE(view->Exploded());
}

// ---- Hits ----

TEST_F(BulletTest, RaysHitWhatTheProjectileFliesThroughByItsRules) {
  struct Case {
    const char* name;
    bool mine;          // the local player's projectile
    bool throughMe;     // flies through the local player's capsule instead of the enemy's
    bool fromTheEnemy;  // cast by the avatar it flies through
    bool explodes;
  };
  const Case cases[] = {
      {"own projectile hits an enemy", true, false, false, true},
      {"a foreign projectile hits an enemy", false, false, false, true},
      {"own projectile passes the own view", true, true, false, false},
      {"a foreign projectile hits the local player", false, true, false, true},
      {"a projectile passes its own caster", false, false, true, false},
  };
  auto enemy = Avatar(800, Vector3(0, 0, 10), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    const int32_t caster = c.mine ? kMe : (c.fromTheEnemy ? enemy->Id() : 999);
    const Vector3 from =
        c.throughMe ? local->transform().position() + Vector3(0, 1, -5) : Vector3(0, 1, 0);
    auto bullet = Fire(kRocketRow, caster, from, Vector3(0, 0, 1));
    auto view = ViewOf(*bullet);
    view->m_mask = engine::LayerMask(view->m_mask.value() | 1 << local->gameObject().layer());
    const float face = c.throughMe ? local->transform().position().z - 0.5f : 9.5f;
    const Vector3 hitAt(0, from.y, face);
    const int hitEffects = EffectsNear("Battle/Effects/BulletHit", hitAt);
    const int blasts = EffectsNear("Battle/Effects/Explosion", hitAt - Vector3(0, 0, 1));
    loop.RunFrames(12, kStep);  // 17 units: past the capsule
    EXPECT_EQ(view->Exploded(), c.explodes);
    if (c.explodes) {
      // Exploded where the ray met the capsule (radius 0.5 around the avatar's axis).
      EXPECT_NEAR(view->transform().position().z, face, 1.6f);
      // The hit effect where the ray met a view, turned against the flight; the explosion one
      // unit back.
      EXPECT_EQ(EffectsNear("Battle/Effects/BulletHit", hitAt), hitEffects + 1);
      EXPECT_EQ(EffectsNear("Battle/Effects/Explosion", hitAt - Vector3(0, 0, 1)), blasts + 1);
    }
    EXPECT_EQ(Explosions().size(), c.mine && c.explodes ? 1u : 0u);
    if (c.mine && c.explodes) {
      EXPECT_NEAR(Explosions()[0]->m_fPosZ, 9.5f, 1e-3f);
    }
    net->RemoveItem(bullet);
  }
}

TEST_F(BulletTest, AThrownGrenadeIsMovedByPhysicsAndReactsToContactsOnlyWhenAsked) {
  auto bullet = Fire(kGrenadeRow, kMe, Vector3(0, 5, 0), Vector3(0, 0, 1));
  auto view = ViewOf(*bullet);
  auto body = view->GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->velocity(), Vector3(0, 0, 30));
  loop.Frame(0.02f);  // one fixed step: gravity, then the move
  EXPECT_NEAR(view->transform().position().z, 30.0f * 0.02f, 1e-5f);
  EXPECT_LT(view->transform().position().y, 5.0f);
  EXPECT_EQ(view->gameObject().layer(), 2) << "kept out of the other rays";
  // A contact: nothing unless the grenade reacts to contacts (simple type: it explodes).
  engine::Collision contact;
  contact.collider = Box("Wall", Vector3(0, 5, 3), Vector3(4, 4, 0.2f));
  view->OnCollision(contact);
  EXPECT_FALSE(view->Exploded());
  view->m_destroyOnCollision = true;
  view->OnCollision(contact);
  EXPECT_TRUE(view->Exploded());
  EXPECT_EQ(Explosions().size(), 1u) << "its grenade report: nobody in range, target -1";
}

// ---- Mines ----

TEST_F(BulletTest, MinesHideFromTheOtherTeamStayPutAndBlowUpUnderEnemiesOnly) {
  auto ally = Avatar(820, Vector3(20, 0, 0), 1);
  auto enemy = Avatar(821, Vector3(-20, 0, 0), 2);
  struct Case {
    const char* name;
    int32_t caster;
    bool visible;
  };
  const Case cases[] = {
      {"own mine", kMe, true}, {"an ally's mine", 820, true}, {"an enemy's mine", 821, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    auto bullet = Fire(kMineRow, c.caster, Vector3(3, 0, 3), Vector3(0, 0, 1));
    auto view = ViewOf(*bullet);
    loop.Frame(kStep);
    view->transform().SetPosition(Vector3(9, 9, 9));
    loop.Frame(kStep);
    EXPECT_EQ(view->gameObject().activeSelf(), c.visible);
    EXPECT_EQ(view->transform().position(), Vector3(3, 0, 3)) << "mines do not move";

    // Contacts: an avatar of the mine's team, a collider without a view, then its enemy.
    const bool enemyMine = c.caster == 821;
    const engine::Ref<engine::Collider> friendly =
        ViewTransform(enemyMine ? *enemy : *ally)->GetComponent<engine::Collider>();
    const engine::Ref<engine::Collider> hostile =
        ViewTransform(enemyMine ? static_cast<Item&>(*me) : *enemy)
            ->GetComponent<engine::Collider>();
    ASSERT_TRUE(friendly && hostile);
    engine::Collision touch;
    touch.collider = friendly;
    view->OnCollision(touch);
    touch.collider = Box("Rock" + std::to_string(c.caster), Vector3(3, 0, 3), Vector3::one());
    view->OnCollision(touch);
    EXPECT_FALSE(view->Exploded());
    touch.collider = hostile;
    view->OnCollision(touch);
    EXPECT_TRUE(view->Exploded());
    const auto reports = Explosions();
    ASSERT_EQ(reports.size(), c.caster == kMe ? 1u : 0u) << "only the owner reports";
    if (!reports.empty()) {
      EXPECT_EQ(reports[0]->m_fPosX, 3.0f) << "at the mine's own place";
    }
    net->RemoveItem(bullet);
  }
}

// ---- The grenade's report ----

class GrenadeTest : public BulletTest {
 protected:
  // An avatar whose body carries hit volumes: a kinematic body and two spheres in the radius.
  base::Ptr<AvatarItem> Armoured(int32_t id, const Vector3& at, int32_t team) {
    auto item = Avatar(id, at, team);
    engine::Transform& root = *ViewTransform(*item);
    root.gameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    for (const auto& [name, y, layer] :
         {std::tuple{"Chunk1", 0.5f, 18}, std::tuple{"Chunk2", 1.5f, 19}}) {
      auto part = engine::GameObject::Create(name);
      part->transform().SetParent(&root, false);
      part->transform().SetLocalPosition(Vector3(0, y, 0));
      part->SetLayer(layer);
      part->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    }
    return item;
  }
  std::vector<int32_t> Throw(const Vector3& at) {
    Forget();
    auto bullet = Fire(kGrenadeRow, kMe, at, Vector3(0, 0, 1));
    ViewOf(*bullet)->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);  // stays put
    loop.RunFor(2.0f + kStep, kStep);
    std::vector<int32_t> targets;
    for (const auto& r : Explosions()) targets.push_back(r->m_targetItemId);
    net->RemoveItem(bullet);
    return targets;
  }
};

TEST_F(GrenadeTest, EachLivingEnemyInSightIsReportedOnceAndOtherwiseTheBlastAlone) {
  auto first = Armoured(900, Vector3(3, 0, 0), 2);
  auto second = Armoured(901, Vector3(-3, 0, 0), 2);
  Armoured(902, Vector3(0, 0, 3), 1);  // a team mate
  auto dead = Armoured(903, Vector3(0, 0, -3), 2);
  dead->SetState(EItemStates::Death);
  Armoured(904, Vector3(30, 0, 0), 2);  // out of range

  EXPECT_EQ(Throw(Vector3(0, 1, 0)), (std::vector<int32_t>{900, 901}))
      << "one report per enemy, not one per collider";

  // A wall hides the first; the other is still seen.
  Box("WallEast", Vector3(1.5f, 1, 0), Vector3(0.2f, 6, 6));
  EXPECT_EQ(Throw(Vector3(0, 1, 0)), (std::vector<int32_t>{901}));
  Box("WallWest", Vector3(-1.5f, 1, 0), Vector3(0.2f, 6, 6));
  EXPECT_EQ(Throw(Vector3(0, 1, 0)), (std::vector<int32_t>{-1})) << "the blast alone";
}

// ---- Reuse ----

TEST_F(BulletTest, ARemovedProjectileExplodesThenItsCopyReturnsAndStartsAFreshFlight) {
  auto bullet = Fire(kRocketRow, kMe, Vector3(0, 40, 0), Vector3(0, 0, 1));
  auto view = ViewOf(*bullet);
  auto pooled = view->GetComponent<World::ObjectInPool>();
  loop.RunFrames(9, kStep);  // 8 steps of 1.5625
  ASSERT_FALSE(view->Exploded());
  net->RemoveItem(bullet);  // the server removed it first
  EXPECT_TRUE(view->Exploded()) << "detaching explodes";
  EXPECT_FALSE(UpdateQueue::IsUpdating(*view));
  ASSERT_EQ(Explosions().size(), 1u);
  EXPECT_EQ(Explosions()[0]->m_fPosZ, 12.5f) << "where it was";
  EXPECT_TRUE(pooled->Used()) << "kept for its destroy delay";
  loop.RunFor(1.0f + kStep, kStep);
  EXPECT_FALSE(pooled->Used());
  EXPECT_FALSE(view->IsInvoking()) << "given back: no hit test";

  const float now = engine::Time::time();
  auto again = Fire(kRocketRow, kMe, Vector3(5, 40, 5), Vector3(1, 0, 0));
  ASSERT_EQ(ViewOf(*again), view) << "the same copy";
  EXPECT_FALSE(view->Exploded());
  EXPECT_EQ(view->StartTime(), now);
  EXPECT_EQ(view->OldCheckPos(), Vector3(5, 40, 5));
  EXPECT_TRUE(view->IsInvoking());
  EXPECT_TRUE(UpdateQueue::IsUpdating(*view));
  loop.Frame(kStep);
  EXPECT_EQ(view->transform().position(), Vector3(5 + 1.5625f, 40, 5)) << "flies the new way";
  loop.RunFor(2.0f, kStep);
  EXPECT_EQ(Explosions().size(), 2u) << "the new flight reports its own explosion";
  EXPECT_EQ(Explosions()[1]->m_bulletItemId, again->Id());
}

TEST_F(BulletTest, TheExplosionStopsTheParticlesAndTheTrail) {
  auto bullet = Fire(kRocketRow, kMe, Vector3(0, 40, 0), Vector3(0, 0, 1));
  auto view = ViewOf(*bullet);
  ASSERT_TRUE(view->m_viewEffect && view->m_trailEffect);
  EXPECT_TRUE(view->m_trailEffect->velocityOverLifetime().enabled);
  EXPECT_EQ(view->m_trailEffect->velocityOverLifetime().z, 50.0f);
  loop.RunFrames(8, kStep);
  ASSERT_GT(view->m_viewEffect->particleCount(), 0);
  net->RemoveItem(bullet);
  std::vector<engine::ParticleSystem::Particle> particles(20);
  const int count = view->m_viewEffect->GetParticles(particles);
  ASSERT_GT(count, 0);
  for (int i = 0; i < std::min(count, 10); ++i) {
    EXPECT_EQ(particles[static_cast<size_t>(i)].remainingLifetime, 0.0f);
    EXPECT_EQ(particles[static_cast<size_t>(i)].startColor.a, 0.0f);
  }
  EXPECT_EQ(view->m_trailEffect->velocityOverLifetime().z, 0.0f) << "the trail stops";
}

// ---- Bonus generators ----

TEST_F(BulletTest, ABonusGeneratorShowsTheViewOfItsBonusWeaponAndNothingForAnUnknownId) {
  auto object = engine::GameObject::Create("Generator");
  auto generator = object->AddComponent<MMO::Server::World::Objects::BonusGenerator>();
  auto model = engine::GameObject::Create("Model");
  model->transform().SetParent(&object->transform(), false);
  generator->m_view = model;
  loop.Frame(kStep);  // it starts: the battle client tells the battle context of it

  const auto& bonuses = StaticData::Bonuses::BonusDb::m_bonuses();
  std::vector<int32_t> shown;
  for (const auto& [id, row] : *StaticDb::Instance().weapon) {
    if (shown.size() == 2) break;
    if (!bonuses.Contains(id)) continue;
    const auto controller = LevelObjects::Factory::Instance()->GetWeapon(static_cast<int32_t>(id));
    if (controller && controller->GetComponent<WeaponController>()->m_viewPref)
      shown.push_back(static_cast<int32_t>(id));
  }
  ASSERT_EQ(shown.size(), 2u);
  const auto views = [&] { return model->GetComponentsInChildren<WeaponView>(true); };
  for (const int32_t id : shown) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(generator->SetProperty("bonusId", std::any(id)));
    loop.Frame(kStep);  // the one shown before goes at the end of the frame
    ASSERT_EQ(views().size(), 1u);
    const auto view = views()[0];
    EXPECT_EQ(view->gameObject().name(), "WeaponView" + std::to_string(id) + "(Clone)");
    EXPECT_EQ(view->transform().parentRaw(), &model->transform());
    EXPECT_EQ(view->transform().localPosition(), Vector3::zero());
  }
  ASSERT_FALSE(bonuses.Contains(2000000000));
  ASSERT_TRUE(generator->SetProperty("bonusId", std::any(int32_t{2000000000})));
  loop.Frame(kStep);
  EXPECT_TRUE(views().empty()) << "an id outside the bonus list shows nothing";
}

}  // namespace
}  // namespace game_test
