// The local player's active weapon: the server hears of the active slot only when it changes,
// also while a melee weapon without a view stays invalid and is set every frame; the battle
// camera's sniper zoom follows the active weapon's zoom class; the animator's state hooks reach
// the active weapon and the animation sound.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/testing/ScriptedPeer.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Audio.h"
#include "foundation/ActiveCamera.h"
#include "game/Camera3d.h"
#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "game/WeaponAnimHooks.h"
#include "game/WeaponController.h"
#include "game/WeaponView.h"
#include "protocol/ops/BattleOps.h"
#include "staticdb/StaticDb.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using engine::Vector3;
using MMO::Common::EType;
using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

constexpr float kStep = 1.0f / 32.0f;
constexpr int32_t kMe = 100;

// The first weapon row of the slot type.
int32_t WeaponOfSlot(SlotType type) {
  for (const auto& [id, row] : *StaticDb::Instance().weapon)
    if (row->weapon_slot_type_id->Value() == static_cast<int32_t>(type))
      return static_cast<int32_t>(id);
  ADD_FAILURE() << "no weapon row of slot type " << static_cast<int32_t>(type);
  return 0;
}

class ActiveWeaponTest : public BattleViewsTest {
 protected:
  ActiveWeaponTest() {
    content::RegisterAvatarViews();
    rules = MakeRules();
    peer = base::New<client::testing::ScriptedPeer>(net, false);
    net->Init(peer);
    net->OnUpdate();
    auto equip = base::New<NetGame::EquipMap::element_type>();
    for (SlotType type : {SlotType::AUTO1, SlotType::MELEE}) {
      auto info = base::New<MMO::Common::ItemEquipmentSlotInfo>();
      info->m_weaponId = WeaponOfSlot(type);
      info->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
      info->m_params->m_armoredBullets = 5;
      info->m_params->m_storageBullets = 20;
      info->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
      equip->Add(static_cast<int32_t>(type), info);
    }
    net->OnEnterToWorld(kMe, Vector3(0, 0, 0), 0.0f, equip);
    const Core::ItemUserData* data = Core::ItemUserData::From(net->Avatar()->UserData());
    if (data && data->transform) local = data->transform->GetComponent<LevelObjects::Player>();
    rules->LocalPlayer = local;
    loop.Frame(kStep);
  }
  // The first vehicle model, whose weapon slots carry the weapons' views.
  void GiveModel() {
    MMO::Common::PropertyTable t;
    t.Add("vehicleId", 18);
    t.Add("team", 1);
    t.Add("hp", 100);
    t.Add("hp.max", 100);
    net->Avatar()->OnChangePropertiesFromSv(t, 1);
    loop.Frame(kStep);
  }

  base::Ptr<Core::Inventory::GsInventorySlot> Slot(SlotType type) const {
    return base::As<Core::Inventory::GsInventorySlot>(
        local->Inventory()->GetSlot(static_cast<int32_t>(type)));
  }
  std::vector<int32_t> SentSlots() const {
    std::vector<int32_t> slots;
    for (const auto& request : peer->RequestsOf(EType::Cl2Sv_ChangeActiveWeapon))
      slots.push_back(request.As<MMO::Common::Cl2Sv_ChangeActiveWeapon::Request>()->m_slotId);
    return slots;
  }

  engine::Ref<RecordingRules> rules;
  base::Ptr<client::testing::ScriptedPeer> peer;
  engine::Ref<LevelObjects::Player> local;
};

TEST_F(ActiveWeaponTest, TheServerHearsOfTheActiveSlotOnlyWhenItChanges) {
  ASSERT_TRUE(local);
  ASSERT_TRUE(local->Inventory());
  const auto melee = Slot(SlotType::MELEE);
  const auto auto1 = Slot(SlotType::AUTO1);
  ASSERT_TRUE(melee && melee->Weapon());
  ASSERT_TRUE(auto1 && auto1->Weapon());
  const std::vector<int32_t> before = SentSlots();
  const int32_t meleeId = static_cast<int32_t>(SlotType::MELEE);
  const int32_t auto1Id = static_cast<int32_t>(SlotType::AUTO1);

  // The melee weapon set frame after frame while it stays invalid: one request.
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_TRUE(local->SetActiveWeapon(melee));
    loop.Frame(kStep);
  }
  EXPECT_EQ(local->ActiveWeaponSlot, melee);
  EXPECT_FALSE(local->IsValidActiveWeapon()) << "no first-person view";
  std::vector<int32_t> expected = before;
  if (before.empty() || before.back() != meleeId) expected.push_back(meleeId);
  EXPECT_EQ(SentSlots(), expected);

  // Each real change is sent once, the previous slot kept.
  EXPECT_TRUE(local->SetActiveWeapon(auto1));
  EXPECT_EQ(local->ActiveWeaponSlot, auto1);
  EXPECT_EQ(local->PrewActiveWeaponSlot, melee);
  EXPECT_TRUE(local->SetActiveWeapon(auto1));
  EXPECT_TRUE(local->SetActiveWeapon(melee));
  expected.push_back(auto1Id);
  expected.push_back(meleeId);
  EXPECT_EQ(SentSlots(), expected);

  // No slot, or a slot without a weapon, changes nothing and sends nothing.
  EXPECT_FALSE(local->SetActiveWeapon(nullptr));
  EXPECT_EQ(local->ActiveWeaponSlot, melee);
  EXPECT_EQ(SentSlots(), expected);
}

// The sniper zoom follows the zoom class of the valid active weapon: field of view and look
// sensitivity by class, nothing at class 2 or below or without a valid weapon, back to the
// default when off.
TEST_F(ActiveWeaponTest, TheSniperZoomFollowsTheActiveWeaponsZoomClass) {
  ASSERT_TRUE(local);
  GiveModel();
  const auto auto1 = Slot(SlotType::AUTO1);
  ASSERT_TRUE(auto1);
  ASSERT_TRUE(local->SetActiveWeapon(auto1));
  ASSERT_TRUE(local->IsValidActiveWeapon());
  auto camera3d = local->gameObject().AddComponent<Camera3d>();
  camera3d->Init();
  ASSERT_TRUE(camera3d->Camera());
  engine::Camera& camera = *camera3d->Camera();
  const float fov = camera3d->DefaultFov();
  ASSERT_EQ(camera.fieldOfView(), fov);
  auto& zoom = *auto1->Controller()->WeaponRecord()->reticle_zoom;

  struct Row {
    float zoom;
    float fov;   // < 0: the field of view from before
    float sens;  // < 0: the sensitivity from before
  };
  const std::vector<Row> rows = {
      {12.0f, 20.0f, 0.3f}, {9.5f, 20.0f, 0.3f}, {9.0f, 30.0f, 0.45f}, {6.5f, 30.0f, 0.45f},
      {6.0f, 45.0f, 0.6f},  {2.5f, 45.0f, 0.6f}, {2.0f, -1.0f, -1.0f}, {0.0f, -1.0f, -1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zoom);
    // From a wide zoom, so that an unchanged view shows.
    zoom.SetValue(10.0f);
    camera3d->SetSniperMode(true);
    zoom.SetValue(row.zoom);
    camera3d->SetSniperMode(true);
    EXPECT_EQ(camera.fieldOfView(), row.fov < 0 ? 20.0f : row.fov);
    EXPECT_EQ(camera3d->m_sniperSens, row.sens < 0 ? 0.3f : row.sens);
    camera3d->SetSniperMode(false);
    EXPECT_EQ(camera.fieldOfView(), fov);
    EXPECT_EQ(camera3d->m_sniperSens, 1.0f);
  }

  // Without a valid active weapon the request changes nothing, on or off.
  zoom.SetValue(12.0f);
  camera3d->SetSniperMode(true);
  local->ActiveWeaponSlot.reset();
  ASSERT_FALSE(local->IsValidActiveWeapon());
  camera3d->SetSniperMode(false);
  EXPECT_EQ(camera.fieldOfView(), 20.0f);
  EXPECT_EQ(camera3d->m_sniperSens, 0.3f);
  ASSERT_TRUE(local->SetActiveWeapon(auto1));
  camera3d->SetSniperMode(false);
  EXPECT_EQ(camera.fieldOfView(), fov);
  engine::Object::DestroyImmediate(camera3d.get());
  ActiveCameraHook::Install({});
  LevelObjects::Player::ActiveCamera.reset();
}

// The hooks on an animator's states reach the local player's active weapon: the animation
// state while its state runs (the second one past its time), the aim zoom refused while its
// state runs, and the animation sound played from entry to exit.
TEST_F(ActiveWeaponTest, AnimatorStateHooksDriveTheActiveWeaponAndTheAnimationSound) {
  ASSERT_TRUE(local);
  GiveModel();
  const auto auto1 = Slot(SlotType::AUTO1);
  ASSERT_TRUE(auto1 && local->SetActiveWeapon(auto1));
  ASSERT_TRUE(local->IsValidActiveWeapon());
  WeaponController& weapon = *auto1->Controller();
  WeaponView& view = *weapon.View();
  ASSERT_TRUE(local->m_soundFromAnimation);
  engine::AudioSource& sound = *local->m_soundFromAnimation;
  auto clip = engine::AudioClip::Create("hook clip", 5.0f);

  using P = engine::AnimatorControllerParameterType;
  using M = engine::AnimatorConditionMode;
  auto graph = engine::ScriptableObject::CreateInstance<engine::AnimatorController>();
  const int layer = graph->AddLayer("Base", 1.0f);
  for (const char* name : {"Aiming", "Zoom", "Clip"}) graph->AddParameter(name, P::Bool);
  graph->AddState(layer, "Idle", 1.0f, true);
  graph->SetDefaultState(layer, "Idle");
  for (const char* name : {"Aiming", "Zoom", "Clip"}) {
    graph->AddState(layer, name, 1.0f, false);
    graph->AddTransition(layer, "Idle", {name, {{M::If, name, 0}}});
    graph->AddTransition(layer, name, {"Idle", {{M::IfNot, name, 0}}});
  }
  graph->AddBehaviour(layer, "Aiming", [] {
    auto hook = std::make_unique<SetAnimState>();
    hook->m_state = EAnimState::AIM;
    hook->m_secondState = EAnimState::IDLE;
    hook->m_baginSecondTime = 0.5f;
    return hook;
  });
  graph->AddBehaviour<SetAimMode>(layer, "Zoom");
  graph->AddBehaviour(layer, "Clip", [&clip] {
    auto hook = std::make_unique<PlaySoundScript>();
    hook->soundClip = engine::Ref<engine::AudioClip>(clip.get());
    return hook;
  });
  auto animator = engine::GameObject::Create("Hooked")->AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController(graph);
  loop.Frame(kStep);

  weapon.SetAnimState(EAnimState::IDLE);
  animator->SetBool("Aiming", true);
  loop.RunFor(0.25f, kStep);
  EXPECT_TRUE(weapon.IsInAim()) << "the state's first part";
  loop.RunFor(0.5f, kStep);
  EXPECT_FALSE(weapon.IsInAim()) << "past the second state's time";
  animator->SetBool("Aiming", false);
  loop.RunFor(0.125f, kStep);

  EXPECT_FALSE(view.HideAim());
  animator->SetBool("Zoom", true);
  loop.RunFor(0.125f, kStep);
  EXPECT_TRUE(view.HideAim());
  animator->SetBool("Zoom", false);
  loop.RunFor(0.125f, kStep);
  EXPECT_FALSE(view.HideAim());

  sound.Stop();
  animator->SetBool("Clip", true);
  loop.RunFor(0.125f, kStep);
  EXPECT_TRUE(sound.isPlaying());
  EXPECT_EQ(sound.clip().get(), clip.get());
  animator->SetBool("Clip", false);
  loop.RunFor(0.125f, kStep);
  EXPECT_FALSE(sound.isPlaying());
}

}  // namespace
}  // namespace game_test
