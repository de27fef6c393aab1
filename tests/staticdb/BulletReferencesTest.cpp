// References from the bullet rows into the effect kinds and the turret bodies. They are checked
// against the compiled interactor and vehicle rows, so each test is skipped in a build whose
// table has no rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;

TEST(BulletReferences, EffectKindsResolve) {
  if (Db().interactor->empty()) GTEST_SKIP() << "the interactor table has no compiled rows";
  for (const auto& [id, b] : *Db().bullet) {
    EXPECT_TRUE(Db().interactor->ContainsKey(b->interactor_id->Value())) << id;
    if (b->interactor2_id) {
      EXPECT_TRUE(Db().interactor->ContainsKey(b->interactor2_id->Value())) << id;
    }
  }
}

TEST(BulletReferences, AutoTurretItemsPlaceBodiesThatCarryTheTurretWeapons) {
  if (Db().vehicle->empty()) GTEST_SKIP() << "the vehicle table has no compiled rows";
  // Items 93 to 95 fire bullets 81 to 83, whose power names bodies 40 to 42; each body's
  // built-in weapon is 96 to 98.
  for (int32_t tier = 0; tier < 3; ++tier) {
    SCOPED_TRACE(tier);
    const auto& placer = *Db().bullet->at(Db().weapon->at(93 + tier)->bullet_id->Value());
    EXPECT_EQ(placer.interactor_id->Value(), 17);
    const int64_t body = static_cast<int64_t>(placer.power->Value());
    EXPECT_EQ(body, 40 + tier);
    ASSERT_TRUE(Db().vehicle->ContainsKey(body));
    const auto& vehicle = *Db().vehicle->at(body);
    ASSERT_TRUE(vehicle.armored_weapon_id);
    EXPECT_EQ(vehicle.armored_weapon_id->Value(), 96 + tier);
    ASSERT_TRUE(Db().weapon->ContainsKey(vehicle.armored_weapon_id->Value()));
  }
  // What the weapon panel shows for item 93: "Hp: " 200, "Damage: " 26, "Range: " 100.
  const auto& body = *Db().vehicle->at(40);
  const auto& shot =
      *Db().bullet->at(Db().weapon->at(body.armored_weapon_id->Value())->bullet_id->Value());
  EXPECT_EQ(body.hardness->Value(), 200);
  EXPECT_EQ(shot.power->Value(), 26.f);
  EXPECT_EQ(shot.speed->Value(), 100.f);
}

}  // namespace
