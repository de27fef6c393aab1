// The weapon controller on real colliders and rigid bodies: ray traces by layer, team and
// state, the muzzle check, fire and its end around the shoot delay, rays per attack, the
// server's fire-state table, the first-shot rules, spread and instance ids.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ClientInventory.h"
#include "client/Item.h"
#include "client/Rc.h"
#include "client/testing/ScriptedPeer.h"
#include "content/AvatarViews.h"
#include "engine/Collider.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/testing/Fakes.h"
#include "game/Factory.h"
#include "game/ForeignPlayer.h"
#include "game/Player.h"
#include "game/ScatterController.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"
#include "tests/game/BattleViewsSupport.h"
#include "tests/game/WeaponSupport.h"

namespace game_test {
namespace {

using engine::Vector3;
using EWeaponState = Weapon::BaseWeapon::EWeaponState;
using MMO::Common::EItemStates;
using MMO::Common::EType;

// Binary step: frame times add up exactly.
constexpr float kStep = 1.0f / 64.0f;

// Keeps every attack request and runs the weapon's own gate without sending.
class RecordingWeapon : public Weapon::BaseWeapon {
 public:
  struct Attack {
    Vector3 from, to;
    bool send;
    std::vector<std::pair<int32_t, int>> hits;
    bool hitList;
    int32_t bullets;
  };
  using BaseWeapon::BaseWeapon;
  std::vector<Attack> attacks;

  bool TryAttack(const Vector3& from, const Vector3& to, int32_t slotId, bool send, HitList hits,
                 int32_t bullets) override {
    if (!BaseWeapon::TryAttack(from, to, slotId, false, nullptr, bullets)) return false;
    Attack a{from, to, send, {}, static_cast<bool>(hits), bullets};
    if (hits)
      for (const auto& h : *hits) a.hits.emplace_back(h->m_itemId, h->m_chunkId);
    attacks.push_back(a);
    return true;
  }
};

int32_t AnyWeaponId() {
  for (const auto& [id, row] : *StaticDb::Instance().weapon)
    if (StaticDb::Instance().bullet->ContainsKey(row->bullet_id->Value()))
      return static_cast<int32_t>(id);
  ADD_FAILURE() << "no weapon row with a bullet";
  return 0;
}

class WeaponControllerTest : public BattleViewsTest {
 protected:
  WeaponControllerTest() {
    random = std::make_shared<engine::testing::ScriptedRandom>();
    engine::Random::Install(random);
  }
  ~WeaponControllerTest() override { engine::Random::Install(nullptr); }

  // A weapon of an avatar of team 1 at (0, 1, 0) facing +z, range 50 m, aiming at (0, 1, 10).
  engine::Ref<WeaponController> MakeWeapon(
      bool mine, const std::function<void(WeaponController&)>& setUp = {}) {
    base::Ptr<Item> item;
    if (mine) {
      item = base::New<MyItem>(1, MMO::Common::EItemType::Avatar, net);
    } else {
      auto avatar =
          base::New<AvatarItem>(1, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net);
      avatar->SetIsMine(false);
      item = avatar;
    }
    MMO::Common::PropertyTable t;
    t.Add("team", 1);
    item->OnSetPropertiesFromSv(t, 1);
    owner = item;
    weapon = std::make_shared<RecordingWeapon>(AnyWeaponId(), item, -1, 0,
                                               base::New<MMO::Common::ItemEquipmentSlotUpgrades>());
    auto& record = *weapon->Record();
    record.shoot_delay->SetValue(0.0f);
    record.rays_per_attack->SetValue(1);
    record.is_reload_per_bullet->SetValue(0);
    record.weapon_type_id->SetValue(1);
    record.bullets_count->SetValue(10);
    record.bullets_per_attack->SetValue(1);
    record.cooldown->SetValue(0.25f);
    record.scatter->SetValue(0.0f);
    record.scatter_in_move->SetValue(0.0f);
    weapon->RecordBullet()->speed->SetValue(50.0f);
    weapon->RecordBullet()->life_time->SetValue(1.0f);
    weapon->ChangeState(EWeaponState::IDLE, 10, 0);

    ownerView = engine::GameObject::Create("Owner")->AddComponent<WeaponOwnerView>();
    auto object = engine::GameObject::Create("Weapon");
    object->transform().SetPosition(Vector3(0, 1, 0));
    auto controller = object->AddComponent<WeaponController>();
    if (setUp) setUp(*controller);
    engine::Ref<LevelObjects::ItemView> viewOfOwner(ownerView.get());
    if (localPlayerOwner)
      viewOfOwner = engine::GameObject::Create("LocalPlayer")->AddComponent<LevelObjects::Player>();
    controller->Init(weapon, {}, viewOfOwner);
    controller->Equipped(engine::Ref<engine::Transform>(object->transform()),
                         engine::Physics::AllLayers);
    controller->SetRayTargetPoint(Vector3(0, 1, 10), false);
    return controller;
  }

  // A box across the line of fire at distance z, on `layer`; with `team` a rigid body carries an
  // item view of an avatar of that team in `state`.
  int32_t Dummy(float z, int layer, int32_t team = -1, EItemStates state = EItemStates::Idle) {
    auto object = engine::GameObject::Create("Dummy");
    object->SetLayer(layer);
    object->transform().SetPosition(Vector3(0, 1, z));
    object->AddComponent<engine::BoxCollider>()->SetSize(Vector3(4, 4, 0.5f));
    if (team < 0) return -1;
    const int32_t id = nextId++;
    auto item =
        base::New<AvatarItem>(id, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net);
    MMO::Common::PropertyTable t;
    t.Add("team", team);
    item->OnSetPropertiesFromSv(t, 1);
    item->SetState(state);
    dummies.push_back(item);
    object->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    object->AddComponent<LevelObjects::ItemView>()->AttachTo(item);
    return id;
  }

  std::shared_ptr<engine::testing::ScriptedRandom> random;
  base::Ptr<Item> owner;
  std::shared_ptr<RecordingWeapon> weapon;
  engine::Ref<WeaponOwnerView> ownerView;
  std::vector<base::Ptr<AvatarItem>> dummies;
  int32_t nextId = 100;
  // The weapon hangs on the local player's view instead of a plain avatar view.
  bool localPlayerOwner = false;
};

TEST_F(WeaponControllerTest, TracesYieldAliveEnemiesOnlyAndNameTheChunkByLayer) {
  struct Row {
    std::string name;
    int layer;
    int32_t team;  // -1: no rigid body
    EItemStates state;
    bool hitsId;
    int32_t chunk;
  };
  const std::vector<Row> rows = {
      {"ground 0", 0, 2, EItemStates::Idle, false, 0},
      {"stairs 8", 8, 2, EItemStates::Idle, false, 0},
      {"static 31", 31, 2, EItemStates::Idle, false, 0},
      {"chunk 1", 18, 2, EItemStates::Idle, true, 1},
      {"chunk 2", 19, 2, EItemStates::Idle, true, 2},
      {"other layer", 12, 2, EItemStates::Idle, true, 0},
      {"team mate", 18, 1, EItemStates::Idle, false, 1},
      {"dead enemy", 19, 2, EItemStates::Death, false, 2},
      {"hidden enemy", 18, 2, EItemStates::Hide, false, 1},
      {"no body", 18, -1, EItemStates::Idle, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto controller = MakeWeapon(true);
    const int32_t id = Dummy(10.0f, row.layer, row.team, row.state);
    int32_t chunk = -5;
    Vector3 hitPoint;
    const int32_t result =
        controller->TraiceBullet(controller->transform(), chunk, hitPoint, true, false, true);
    EXPECT_EQ(result, row.hitsId ? id : -1);
    EXPECT_EQ(chunk, row.chunk);
    EXPECT_NEAR(hitPoint.z, 9.75f, 1e-4f);  // the near face of the box
    loop.Frame(kStep);
    for (const auto& box : engine::FindObjectsOfType<engine::BoxCollider>())
      engine::Object::Destroy(&box->gameObject());
    engine::Object::Destroy(&controller->gameObject());
    loop.Frame(kStep);
  }
}

TEST_F(WeaponControllerTest, ABarrelInsideAWallTracesNothing) {
  auto controller = MakeWeapon(true);
  const int32_t id = Dummy(10.0f, 18, 2);
  // A wall between one unit behind the muzzle and 1 m along the shot from there.
  Dummy(0.0f, 0);
  int32_t chunk = 0;
  Vector3 hitPoint;
  EXPECT_EQ(controller->TraiceBullet(controller->transform(), chunk, hitPoint, true, false, true),
            -1);
  EXPECT_EQ(hitPoint, Vector3(0, 1, 50));  // the full-range point, nothing hit
  (void)id;
}

TEST_F(WeaponControllerTest, HoldingFireAttacksAtTheCooldownWithEveryRaysHits) {
  const int32_t enemy = Dummy(10.0f, 19, 2);
  engine::Ref<ScatterController> scatter;
  auto controller = MakeWeapon(true, [&scatter](WeaponController& c) {
    scatter = c.gameObject().AddComponent<ScatterController>();
    scatter->m_points = {engine::Vector2(0, 0), engine::Vector2(0, 0), engine::Vector2(0, 0),
                         engine::Vector2(0, 0)};
    scatter->m_pointsProgressReturnTime = 1000.0f;
    c.m_scatter = scatter;
  });
  weapon->Record()->rays_per_attack->SetValue(3);
  controller->SetAnimState(EAnimState::IDLE);
  controller->Attack();
  EXPECT_TRUE(controller->IsInFire());
  // Attacks in the first frame and 0.25 s and 0.5 s after it.
  loop.RunFor(0.5f + kStep, kStep);
  ASSERT_EQ(weapon->attacks.size(), 3u);
  for (const auto& attack : weapon->attacks) {
    EXPECT_TRUE(attack.send);
    EXPECT_EQ(attack.bullets, 1);
    EXPECT_TRUE(attack.hitList);
    EXPECT_EQ(attack.hits, (std::vector<std::pair<int32_t, int>>(3, {enemy, 2})));
    EXPECT_NEAR(attack.to.z, 9.75f, 1e-4f);
  }
  EXPECT_EQ(controller->ShootCount(), 3);
  EXPECT_EQ(scatter->m_currPointsProgress, 3);  // one point per attack, not per ray
}

TEST_F(WeaponControllerTest, AMissSendsNoHitListAndAPassiveWeaponNeverFires) {
  auto controller = MakeWeapon(true);
  controller->Attack();
  loop.Frame(kStep);
  ASSERT_EQ(weapon->attacks.size(), 1u);
  EXPECT_FALSE(weapon->attacks[0].hitList);
  EXPECT_EQ(weapon->attacks[0].to, Vector3(0, 1, 50));
  controller->EndFire(true);

  weapon->Record()->weapon_type_id->SetValue(4);
  controller->Attack();
  controller->BeginFire();
  EXPECT_FALSE(controller->IsInFire());
}

TEST_F(WeaponControllerTest, EndFireWaitsForTheShootDelayUnlessTheServerSaysSo) {
  struct Row {
    float heldFor;
    bool fromSv;
    bool stillFiring;
  };
  // Delay 0.25 s: a local release counts from 0.24 s.
  const std::vector<Row> rows = {
      {0.125f, false, true}, {0.234375f, false, true}, {0.25f, false, false},
      {0.125f, true, false}, {0.0f, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.heldFor);
    auto controller = MakeWeapon(true);
    weapon->Record()->shoot_delay->SetValue(0.25f);
    controller->BeginFire();
    if (row.heldFor > 0.0f) loop.RunFor(row.heldFor, kStep);
    controller->EndFire(row.fromSv);
    EXPECT_EQ(controller->IsInFire(), row.stillFiring);
    engine::Object::DestroyImmediate(&controller->gameObject());
  }
}

TEST_F(WeaponControllerTest, TheServersFireStateDrivesRemoteWeaponsOnly) {
  struct Row {
    bool mine;
    EWeaponState from, to;
    bool firingBefore;
    bool firingAfter;
  };
  const std::vector<Row> rows = {
      {false, EWeaponState::IDLE, EWeaponState::FIRE, false, true},
      {true, EWeaponState::IDLE, EWeaponState::FIRE, false, false},
      {false, EWeaponState::FIRE, EWeaponState::IDLE, true, false},
      {true, EWeaponState::FIRE, EWeaponState::IDLE, true, false},
      {true, EWeaponState::FIRE, EWeaponState::RELOAD, true, false},
      {false, EWeaponState::IDLE, EWeaponState::RELOAD, true, false},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[i];
    auto controller = MakeWeapon(row.mine);
    controller->SetAnimState(EAnimState::IDLE);
    weapon->ChangeState(row.from, 10, 0);
    if (row.firingBefore && !controller->IsInFire()) controller->BeginFire();
    ASSERT_EQ(controller->IsInFire(), row.firingBefore);
    weapon->ChangeState(row.to, 10, 0);
    EXPECT_EQ(controller->IsInFire(), row.firingAfter);
    engine::Object::DestroyImmediate(&controller->gameObject());
  }
}

TEST_F(WeaponControllerTest, ARemoteShortBurstStillShowsOneShot) {
  auto controller = MakeWeapon(false);
  weapon->Record()->shoot_delay->SetValue(0.1f);  // less the remote allowance: none
  controller->BeginFire();
  controller->EndFire(true);
  ASSERT_EQ(weapon->attacks.size(), 1u);
  EXPECT_FALSE(weapon->attacks[0].send);
  EXPECT_EQ(weapon->attacks[0].bullets, 0);
  EXPECT_FALSE(controller->IsInFire());
}

TEST_F(WeaponControllerTest, OneShootAndFirstBulletLocks) {
  auto once = MakeWeapon(true, [](WeaponController& c) { c.m_oneShoot = true; });
  once->BeginFire();
  loop.RunFor(1.0f, kStep);
  EXPECT_EQ(weapon->attacks.size(), 1u);
  EXPECT_FALSE(once->IsInFire());
  engine::Object::DestroyImmediate(&once->gameObject());

  auto locked = MakeWeapon(true, [](WeaponController& c) { c.m_lockAttackToFirstBullet = true; });
  weapon->Record()->shoot_delay->SetValue(0.5f);
  locked->BeginFire();
  locked->EndFire(true);
  EXPECT_TRUE(locked->IsInFire());  // ignored before the first shot
  loop.RunFor(0.5f + kStep, kStep);
  EXPECT_EQ(weapon->attacks.size(), 1u);
  locked->EndFire(false);
  EXPECT_FALSE(locked->IsInFire());
}

TEST_F(WeaponControllerTest, TheSpreadGrowsOverTwoSecondsStandingAndIsFixedMoving) {
  auto controller = MakeWeapon(true);
  weapon->Record()->scatter->SetValue(4.0f);
  weapon->Record()->scatter_in_move->SetValue(9.0f);
  EXPECT_EQ(controller->GetCurrScatter(), 0.0f);  // not firing
  controller->BeginFire();
  loop.RunFor(0.5f, kStep);
  EXPECT_EQ(controller->GetCurrScatter(), 1.0f);
  loop.RunFor(2.0f, kStep);
  EXPECT_EQ(controller->GetCurrScatter(), 4.0f);
  ownerView->movement->speed = Vector3(0.1f, 0, 0);  // exactly 0.1: neither
  EXPECT_EQ(controller->GetCurrScatter(), 0.0f);
  ownerView->movement->speed = Vector3(0, 0, 2);
  EXPECT_EQ(controller->GetCurrScatter(), 9.0f);

  // Each component moves by (r - 0.5) x 2 x half the cone in radians.
  for (float r : {1.0f, 0.5f, 0.0f}) random->QueueFloat(r);
  const float a = 9.0f * 0.5f * 0.0174533f;
  EXPECT_EQ(controller->AddScatter(Vector3(0, 0, 1)), Vector3(a, 0.0f, 1.0f - a).normalized());
}

TEST_F(WeaponControllerTest, EachLifeTakesTheNextInstanceId) {
  auto first = MakeWeapon(true);
  auto second = MakeWeapon(true);
  EXPECT_EQ(second->InstanceId, first->InstanceId + 1);
  first->RefrashInstance(weapon, {}, {});
  EXPECT_EQ(first->InstanceId, second->InstanceId + 1);
  EXPECT_EQ(first->BaseWeapon(), weapon);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The remote avatar templates as the factory makes them: a ray of the avatar views' own mask
// names the head (chunk 1) and the body (chunk 2) and, through the volumes' rigid body, the
// avatar's item; a hidden avatar's volumes stop no ray, and a shot over the head misses.
TEST_F(WeaponControllerTest, TheRemoteAvatarsHitVolumesNameTheirChunkAndTheirItem) {
  content::RegisterAvatarViews();
  for (const char* name : {"ForeignPlayer", "AiForeignPlayer"}) {
    SCOPED_TRACE(name);
    auto item = base::New<ForeignItem>(nextId++, MMO::Common::EItemType::Avatar,
                                       MMO::Common::EAiType::None, net, 0, nullptr);
    MMO::Common::PropertyTable t;
    t.Add("team", 2);
    item->OnSetPropertiesFromSv(t, 1);
    auto view = LevelObjects::Factory::Instance()
                    ->InstanceObject(name, Vector3(0, 0, 10))
                    ->GetComponent<LevelObjects::ForeignPlayer>();
    ASSERT_TRUE(view);
    view->AttachTo(item);
    auto controller = MakeWeapon(true);
    controller->Equipped(engine::Ref<engine::Transform>(controller->transform()),
                         view->m_weaponsRayMode.value());

    struct Aim {
      const char* what;
      float height;
      int32_t id;
      int32_t chunk;
    };
    for (const Aim& aim : {Aim{"body", 1.0f, item->Id(), 2}, Aim{"head", 1.75f, item->Id(), 1},
                           Aim{"over the head", 2.3f, -1, 0}}) {
      SCOPED_TRACE(aim.what);
      controller->SetRayTargetPoint(Vector3(0, aim.height, 10), false);
      int32_t chunk = -5;
      Vector3 hitPoint;
      EXPECT_EQ(
          controller->TraiceBullet(controller->transform(), chunk, hitPoint, false, false, false),
          aim.id);
      EXPECT_EQ(chunk, aim.chunk);
      if (aim.id >= 0) {
        EXPECT_LT(hitPoint.z, 10.0f) << "the volume's near side";
      }
    }

    item->OnChangeState(EItemStates::Hide, EItemStates::Idle);
    controller->SetRayTargetPoint(Vector3(0, 1, 10), false);
    int32_t chunk = -5;
    Vector3 hitPoint;
    EXPECT_EQ(
        controller->TraiceBullet(controller->transform(), chunk, hitPoint, false, false, false),
        -1);
    EXPECT_EQ(hitPoint, Vector3(0, 1, 50)) << "nothing hit";
    item->OnChangeState(EItemStates::Idle, EItemStates::Hide);
    loop.Frame(kStep);
    engine::Object::Destroy(&view->gameObject());
    engine::Object::Destroy(&controller->gameObject());
    loop.Frame(kStep);
  }
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// A consumable weapon asks the account server for one consume per shot, however many owned
// rows name it, and none for a shot its cooldown refuses.
TEST_F(WeaponControllerTest, OneShootSendsOneConsumePerShot) {
  auto rc = Reseption::Rc::Create(base::Ptr<Reseption::IRcListener>(), base::New<NetSettings>());
  auto peer = base::New<client::testing::ScriptedPeer>(rc, true);
  ASSERT_TRUE(rc->Init(peer));
  peer->Service();
  auto controller = MakeWeapon(true);
  rc->Items = base::New<std::vector<Reseption::Rc::ItemRow>>();
  for (int32_t id : {1, 2}) {
    auto row = base::New<::StaticData::item>();
    row->id = base::New<Sql2Cs::IntCell>(id, false);
    row->weapon_id = base::New<Sql2Cs::IntCell>(controller->Id(), false);
    row->count = base::New<Sql2Cs::IntCell>(20, false);
    rc->Items->push_back(row);
  }
  auto consumes = [&] { return peer->RequestsOf(EType::Cl2Rc_ConsumeWeapon).size(); };

  controller->OneShoot();
  EXPECT_EQ(weapon->attacks.size(), 1u);
  EXPECT_EQ(consumes(), 1u) << "one per shot, not one per owned row";
  loop.Frame(kStep);
  controller->OneShoot();
  EXPECT_EQ(weapon->attacks.size(), 1u) << "within the cooldown";
  EXPECT_EQ(consumes(), 1u);
  loop.RunFor(0.25f, kStep);
  controller->OneShoot();
  EXPECT_EQ(weapon->attacks.size(), 2u);
  EXPECT_EQ(consumes(), 2u);
  Reseption::Rc::SetInstance(nullptr);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// Put away while its fire waits for the shoot delay or for the first bullet, a weapon stops
// firing at once and never shoots from its slot.
TEST_F(WeaponControllerTest, AWeaponPutAwayMidFireStopsAndNeverShoots) {
  struct Row {
    const char* name;
    bool lockToFirstBullet;
  };
  for (const Row& row : {Row{"shoot delay", false}, Row{"first-bullet lock", true}}) {
    SCOPED_TRACE(row.name);
    auto controller = MakeWeapon(
        true, [&](WeaponController& c) { c.m_lockAttackToFirstBullet = row.lockToFirstBullet; });
    weapon->Record()->shoot_delay->SetValue(0.5f);
    controller->BeginFire();
    loop.RunFor(0.25f, kStep);
    controller->UnEquipped();
    EXPECT_FALSE(controller->IsInFire());
    loop.RunFor(1.0f, kStep);
    EXPECT_TRUE(weapon->attacks.empty());
    EXPECT_FALSE(controller->IsInFire());
    engine::Object::DestroyImmediate(&controller->gameObject());
  }
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The rule view hears of a local hit once per attack, from the first of its rays, with the
// chunk of the volume hit; never for ground, later rays or a weapon not on the local player.
TEST_F(WeaponControllerTest, OnlyTheFirstRayOfAnOwnAttackRaisesTheLocalHit) {
  struct Row {
    const char* name;
    bool localPlayer;
    int layer;
    int rays;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {"chunk 2, three rays", true, 19, 3, {"OnLocalHit:2"}},
      {"chunk 1, one ray", true, 18, 1, {"OnLocalHit:1"}},
      {"other layer", true, 12, 2, {"OnLocalHit:0"}},
      {"ground", true, 0, 3, {}},
      {"static", true, 31, 3, {}},
      {"not the local player", false, 19, 3, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto rules = MakeRules();
    ruleCalls.clear();
    localPlayerOwner = row.localPlayer;
    Dummy(10.0f, row.layer, 2);
    auto controller = MakeWeapon(true);
    weapon->Record()->rays_per_attack->SetValue(row.rays);
    loop.Frame(kStep);  // the rule view registers
    ASSERT_TRUE(ruleCalls.empty());
    controller->Attack();
    loop.Frame(kStep);
    ASSERT_EQ(weapon->attacks.size(), 1u);
    EXPECT_EQ(ruleCalls, row.calls);
    // A second attack after the cooldown raises it once more.
    loop.RunFor(0.25f, kStep);
    ASSERT_EQ(weapon->attacks.size(), 2u);
    std::vector<std::string> twice = row.calls;
    twice.insert(twice.end(), row.calls.begin(), row.calls.end());
    EXPECT_EQ(ruleCalls, twice);
    controller->EndFire(true);
    // A trace that does not advance the pattern is not the first ray: no hit mark.
    int32_t chunk = 0;
    Vector3 hitPoint;
    controller->TraiceBullet(controller->transform(), chunk, hitPoint, true, false, false);
    EXPECT_EQ(ruleCalls, twice);
    for (const auto& box : engine::FindObjectsOfType<engine::BoxCollider>())
      engine::Object::Destroy(&box->gameObject());
    engine::Object::Destroy(&controller->gameObject());
    engine::Object::Destroy(&rules->gameObject());
    if (LevelObjects::ItemView* view = controller->Owner.get())
      if (view != ownerView.get()) engine::Object::Destroy(&view->gameObject());
    loop.Frame(kStep);
  }
}

}  // namespace
}  // namespace game_test
