#pragma once
// A manual loop with the battle assets, a registered rule view (the landed base view), a local
// player view without a vehicle model (disabled: only its presence and its item matter) and a
// battle client, listened to by the battle context, whose item registry the tests fill.

#include <gtest/gtest.h>

#include <cstdint>

#include "client/Item.h"
#include "client/NetGame.h"
#include "engine/testing/ManualLoop.h"
#include "game/Player.h"
#include "world/GameRules.h"

namespace hud_test {

class HudPlayerFixture : public ::testing::Test {
 protected:
  HudPlayerFixture();
  ~HudPlayerFixture() override;

  // An avatar of the battle client's registry at a position, with a team (none when 0 is not
  // wanted, pass a negative team to leave the property out) and a state.
  base::Ptr<AvatarItem> Avatar(int32_t id, const engine::Vector3& at, int32_t team,
                               MMO::Common::EItemStates state = MMO::Common::EItemStates::Idle,
                               bool serverAi = false);

  engine::testing::ManualLoop loop;
  base::Ptr<NetGame> net;
  engine::Ref<GameRules> rules;
  engine::Ref<LevelObjects::Player> player;
  base::Ptr<AvatarItem> localItem;
};

}  // namespace hud_test
