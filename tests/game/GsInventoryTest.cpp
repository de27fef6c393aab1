// The battle inventory: every slot owns the controller of its weapon, rebound for the same
// weapon id, replaced for another, cleared for none, rebuilt when the vehicle model changes.

#include <gtest/gtest.h>

#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "staticdb/StaticDb.h"
#include "tests/game/BattleViewsSupport.h"

namespace game_test {
namespace {

using Core::Inventory::GsInventory;
using Core::Inventory::GsInventorySlot;
using SlotType = MMO::DbProxy::StaticData::EWeaponSlotType;

// Builds the equipment record that SetValue turns into a weapon. Each call makes a new record, and
// setting the same weapon id twice gives the slot two different weapon objects, which the
// rebinding tests rely on.
base::Ptr<MMO::Common::ItemEquipmentSlotInfo> Slot(int32_t weaponId) {
  auto info = base::New<MMO::Common::ItemEquipmentSlotInfo>();
  info->m_weaponId = weaponId;
  info->m_params = base::New<MMO::Common::ItemEquipmentWeaponParams>();
  info->m_params->m_armoredBullets = 5;
  info->m_upgrades = base::New<MMO::Common::ItemEquipmentSlotUpgrades>();
  return info;
}

// Gives each test an avatar with a vehicle model and an initialised inventory whose slots it can
// fill through SetValue. The order in the constructor matters: the view comes first, InitEquip
// then makes the inventory, and the view hands it out.
class GsInventoryTest : public BattleViewsTest {
 protected:
  GsInventoryTest() {
    item = AvatarWithView(5, VehicleWithView([](int32_t v) { return v == 0; }));
    view = Core::ItemUserData::From(item->UserData())
               ->transform->GetComponent<LevelObjects::ItemView>();
    item->InitEquip(*net, nullptr);
    inventory = view->Inventory();
    inventory->Init();
    // Subscribed after Init, so the list starts with the controllers the test itself causes.
    inventory->onInstantiateController.Add([this](int32_t id) { made.push_back(id); });
  }
  // The cast gives null if a slot is not a battle slot, and one test uses that as its check.
  base::Ptr<GsInventorySlot> SlotOf(int32_t id) {
    return base::As<GsInventorySlot>(inventory->GetSlot(id));
  }

  base::Ptr<AvatarItem> item;
  engine::Ref<LevelObjects::ItemView> view;
  base::Ptr<GsInventory> inventory;
  // Holds the slot id of each controller made, not the weapon id: weapon 14 and then 15 in slot 0
  // give 0, 0. A rebound controller adds nothing.
  std::vector<int32_t> made;
};

TEST_F(GsInventoryTest, TheBattleContextMakesABattleInventoryForEveryAvatar) {
  ASSERT_TRUE(inventory);
  EXPECT_EQ(inventory->Owner(), item);
  EXPECT_TRUE(SlotOf(3)) << "its slots are battle slots";
  EXPECT_EQ(SlotOf(3)->OwnerItemView(), view);
}

// Goes through four assignments to one slot. The references taken along the way turn false when
// their controller is destroyed, which separates a kept controller from a replaced one.
TEST_F(GsInventoryTest, SameIdRebindsOtherIdReplacesNoneClears) {
  auto slot = SlotOf(0);
  slot->SetValue(Slot(14));
  engine::Ref<WeaponController> controller = slot->Controller();
  ASSERT_TRUE(controller);
  // Slot 0 belongs to the model's AUTO1 mount. The controller hangs there with no offset.
  auto modelSlot = view->View()->GetWeaponSlot(SlotType::AUTO1);
  EXPECT_EQ(controller->transform().parentRaw(), &modelSlot->transform());
  EXPECT_EQ(controller->transform().localPosition(), engine::Vector3::zero());
  EXPECT_EQ(controller->Slot, modelSlot);
  EXPECT_EQ(controller->Owner, view);
  EXPECT_TRUE(controller->IsEnable);
  EXPECT_EQ(controller->BaseWeapon(), slot->Weapon());
  EXPECT_EQ(made, (std::vector<int32_t>{0}));
  // Kept to show that rebinding gives the controller a new, higher instance id even though the
  // object stays the same.
  const int32_t firstInstance = controller->InstanceId;

  slot->SetValue(Slot(14));
  // A destroyed object goes away with the frame, so the frame has to run before the controller's
  // survival proves anything.
  loop.Frame();
  ASSERT_TRUE(controller) << "the same weapon id keeps the controller";
  EXPECT_EQ(slot->Controller(), controller);
  EXPECT_EQ(controller->BaseWeapon(), slot->Weapon()) << "rebound to the new weapon object";
  EXPECT_GT(controller->InstanceId, firstInstance);
  EXPECT_EQ(made.size(), 1u);

  slot->SetValue(Slot(15));
  loop.Frame();
  EXPECT_FALSE(controller) << "another weapon id destroys it";
  ASSERT_TRUE(slot->Controller());
  EXPECT_EQ(slot->Controller()->Id(), 15);
  EXPECT_EQ(made, (std::vector<int32_t>{0, 0}));

  engine::Ref<WeaponController> last = slot->Controller();
  slot->SetValue(nullptr);
  loop.Frame();
  EXPECT_FALSE(last);
  EXPECT_FALSE(slot->Controller());
}

// Guards against a stale subscription: a controller still listening to a weapon it no longer shows
// would react to that weapon's state changes.
TEST_F(GsInventoryTest, TheControllerFollowsItsCurrentWeaponOnly) {
  auto slot = SlotOf(0);
  slot->SetValue(Slot(14));
  auto oldWeapon = slot->Weapon();
  slot->SetValue(Slot(14));
  // No frame has run here, so rebinding has to drop the old subscription at once. The clearing
  // case below does need a frame, because there the unsubscribing comes with the controller's
  // destruction.
  EXPECT_FALSE(oldWeapon->onChangeState.HasSubscribers());
  EXPECT_TRUE(slot->Weapon()->onChangeState.HasSubscribers());
  auto weapon = slot->Weapon();
  slot->SetValue(nullptr);
  loop.Frame();
  EXPECT_FALSE(weapon->onChangeState.HasSubscribers()) << "a destroyed controller unsubscribes";
}

TEST_F(GsInventoryTest, AChangedModelRebuildsEverySlotInOrder) {
  // Filled in the order 1, 0 on purpose. The rebuild must report 0, 1, which shows that it goes by
  // slot id and not by the order of filling.
  SlotOf(1)->SetValue(Slot(17));
  SlotOf(0)->SetValue(Slot(14));
  made.clear();
  auto oldAuto = SlotOf(0)->Controller();
  engine::Transform& root = view->transform();
  // Setting the new model does not stand alone; OnChangeItemView is the call that makes the
  // inventory build its controllers on it. The frame afterwards lets the old ones disappear.
  view->SetView(LevelObjects::Factory::Instance()->InstanceTankView(
      VehicleWithView([](int32_t v) { return v == 0; }), engine::Ref<engine::Transform>(root)));
  inventory->OnChangeItemView();
  loop.Frame();
  EXPECT_EQ(made, (std::vector<int32_t>{0, 1}));
  EXPECT_FALSE(oldAuto);
  EXPECT_EQ(SlotOf(0)->Controller()->Slot, view->View()->GetWeaponSlot(SlotType::AUTO1));
}

TEST_F(GsInventoryTest, NoModelOrNoWeaponMeansNoController) {
  // Without a model there is no mount to attach to. The slot still makes its weapon, so the
  // equipment is right even while nothing can be shown, and no controller is announced.
  view->SetView(nullptr);
  SlotOf(0)->SetValue(Slot(14));
  EXPECT_TRUE(SlotOf(0)->Weapon());
  EXPECT_FALSE(SlotOf(0)->Controller());
  EXPECT_TRUE(made.empty());
}

TEST_F(GsInventoryTest, ControllerQueries) {
  auto slot = SlotOf(0);
  slot->SetValue(Slot(14));
  auto c = slot->Controller();
  // Expected values are read from the same table rows the controller uses, so the test holds when
  // the balance data changes.
  const auto& row = *StaticDb::Instance().weapon->at(14);
  const auto& bullet = *StaticDb::Instance().bullet->at(row.bullet_id->Value());
  // The range is how far a bullet flies in its lifetime: a speed of 50 and a life of 2 s would
  // give 100.
  EXPECT_EQ(c->Range(), bullet.speed->Value() * bullet.life_time->Value());
  EXPECT_EQ(c->SlotType(), static_cast<SlotType>(row.weapon_slot_type_id->Value()));
  EXPECT_EQ(static_cast<int32_t>(c->WeaponType()), row.weapon_type_id->Value());
  EXPECT_FALSE(c->IsInFire());
  EXPECT_TRUE(c->CanMove());
  EXPECT_EQ(c->ShootDelayProgress(), 0.0f);
  EXPECT_FALSE(c->IsInReload());
  EXPECT_FALSE(c->IsEmpty());
  EXPECT_FALSE(c->IsInAim());
  c->SetAnimState(EAnimState::AIM);
  EXPECT_TRUE(c->IsInAim());
  // Forces the reload state directly, with 0 for both other arguments. The controller reads its
  // weapon's state live, so both queries flip without a frame.
  slot->Weapon()->ChangeState(Weapon::BaseWeapon::EWeaponState::RELOAD, 0, 0);
  EXPECT_TRUE(c->IsInReload());
  EXPECT_TRUE(c->IsEmpty());
}

}  // namespace
}  // namespace game_test
