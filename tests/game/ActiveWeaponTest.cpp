// The local player's active weapon: the server hears of the active slot only when it changes,
// also while a melee weapon without a first-person view stays invalid and is set every frame.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/testing/ScriptedPeer.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "game/GsInventory.h"
#include "game/ItemUserData.h"
#include "game/Player.h"
#include "game/WeaponController.h"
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

}  // namespace
}  // namespace game_test
