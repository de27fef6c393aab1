// "Map_5"'s local scenery and the battle stand-in's ground weapons and interactors on the road
// against both stand-ins on loopback: the grid switches the scenery round the local player and
// follows it; a weapon the local player drops lies as a ground weapon with its glow and is in
// reach while the player stands on it, until the pick-up takes it away; an interactor the
// stand-in puts on the local avatar makes it fly until it is taken off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/BattleOperations.h"
#include "client/NetGame.h"
#include "content/BattleScenery.h"
#include "content/Content.h"
#include "engine/Animator.h"
#include "engine/Find.h"
#include "engine/Material.h"
#include "engine/SceneManager.h"
#include "game/Game.h"
#include "game/LocalStorage.h"
#include "game/Player.h"
#include "game/TankView.h"
#include "game/WeaponController.h"
#include "screens/AngarRoot.h"
#include "screens/StartScreen.h"
#include "staticdb/ItemEnums.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tools/standin/BattleInteractors.h"
#include "world/DestructibleEnv.h"
#include "world/Weapon.h"

namespace screens_test {
namespace {

using engine::Vector3;

class BattleSceneryRoadTest : public ScreensFixture {
 protected:
  BattleSceneryRoadTest() { content::Register(); }

  // From the start screen through the hangar's battle button into "Map_5" with the local player.
  void EnterBattle() {
    StartBattle();
    UseStandin(MMO::Common::ELoginType::eNORMAL);
    StartStandinRemote();
    remote->Set(UI::StartScreen::GateKey(), true);
    engine::SceneManager::LoadScene("Start");
    ASSERT_TRUE(StepUntil([] {
      return UI2::Angar::AngarRoot::Instance() &&
             !UI2::Angar::AngarRoot::Instance()->m_navigationHistory.empty();
    }));
    ASSERT_TRUE(ui.Tap("Canvas/Screens/Main/Battle"));
    ASSERT_TRUE(StepUntil([] {
      auto game = Core::Game::Instance();
      return game->Rules && game->Rules->LocalPlayer && game->Rules->LocalPlayer->View();
    }));
    local = Core::Game::Instance()->Rules->LocalPlayer;
    net = Core::Game::Instance()->GetNetGame();
  }

  // The scenery near the spawn points and far from them, by where it stands.
  struct Split {
    std::vector<engine::Ref<LevelObjects::DestructibleEnv>> nearby, far;
  };
  static Split Scenery() {
    Split split;
    for (const auto& env : engine::FindObjectsOfType<LevelObjects::DestructibleEnv>(true))
      (env->transform().position().z > 150.0f ? split.nearby : split.far).push_back(env);
    return split;
  }
  static bool AllOn(const std::vector<engine::Ref<LevelObjects::DestructibleEnv>>& list, bool on) {
    for (const auto& env : list)
      if (env->gameObject().activeSelf() != on) return false;
    return true;
  }

  // The local player's ground weapons in reach that are still there.
  size_t InReach() const {
    size_t n = 0;
    for (const auto& v : local->ActivePickUpBonuses)
      if (v) ++n;
    return n;
  }

  engine::Ref<LevelObjects::Player> local;
  base::Ptr<NetGame> net;
};

TEST_F(BattleSceneryRoadTest, TheGridSwitchesMap5sSceneryRoundTheLocalPlayer) {
  EnterBattle();
  const Split scenery = Scenery();
  ASSERT_EQ(scenery.nearby.size(), content::Map5NearScenery().size());
  ASSERT_EQ(scenery.far.size(), content::Map5FarScenery().size());
  ASSERT_TRUE(StepUntil([&] { return AllOn(scenery.nearby, true) && AllOn(scenery.far, false); }));

  // The player goes to the far end of the arena: the grid follows it.
  local->transform().SetPosition(Vector3(150.0f, 33.6f, 45.0f));
  ASSERT_TRUE(StepUntil([&] { return AllOn(scenery.nearby, false) && AllOn(scenery.far, true); }));
  ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
}

TEST_F(BattleSceneryRoadTest, ADroppedWeaponLiesGlowingInReachUntilPickedUp) {
  EnterBattle();
  // The first slot of the loadout that holds a weapon.
  int32_t slotId = -1;
  engine::Ref<WeaponController> controller;
  ASSERT_TRUE(StepUntil([&] {
    const auto controllers = local->WeaponControllers();
    for (size_t i = 0; i < controllers.size(); ++i) {
      if (!controllers[i]) continue;
      slotId = static_cast<int32_t>(i);
      controller = controllers[i];
      return true;
    }
    return false;
  }));
  const int32_t weaponId = controller->Id();
  const int32_t slotType = controller->WeaponRecord()->weapon_slot_type_id->Value();
  Operations::Cl2Sv_DropWeapon::SendRequest(*net, weaponId, slotId);

  engine::Ref<LevelObjects::Weapon> lying;
  ASSERT_TRUE(StepUntil([&] {
    for (const auto& view : engine::FindObjectsOfType<LevelObjects::Weapon>())
      if (view->Item()) lying = view;
    return bool(lying);
  }));
  EXPECT_EQ(lying->Record()->id->Value(), weaponId);
  EXPECT_EQ(lying->m_pivot->childCount(), 1);
  const engine::Color glow = lying->m_effect->material()->GetColor("_TintColor");
  const engine::Color expected = LevelObjects::Weapon::GlowColor(slotType);
  EXPECT_EQ(glow.r, expected.r);
  EXPECT_EQ(glow.g, expected.g);
  EXPECT_EQ(glow.b, expected.b);

  // Dropped where the player stands: in reach; away and back again.
  ASSERT_TRUE(StepUntil([&] { return InReach() == 1; }));
  const Vector3 spot = local->transform().position();
  local->transform().SetPosition(spot + Vector3(8, 0, 0));
  ASSERT_TRUE(StepUntil([&] { return InReach() == 0; }));
  local->transform().SetPosition(spot);
  ASSERT_TRUE(StepUntil([&] { return InReach() == 1; }));

  // Picking it up: the server takes the item away, and the view with it.
  Operations::TryPickUp::SendRequest(*net, *net->Avatar(), *lying->Item(),
                                     static_cast<uint16_t>(slotId));
  ASSERT_TRUE(StepUntil([&] { return !lying || !lying->Item(); }));
  ASSERT_TRUE(StepUntil([&] { return local->ActivePickUpBonuses.empty(); }));
  ExpectNoSecretLogged(Core::LocalStorage::Instance().m_accessToken);
}

TEST_F(BattleSceneryRoadTest, AnInteractorFromTheStandinMakesTheLocalAvatarFly) {
  EnterBattle();
  const int32_t avatarId = net->Avatar()->Id();
  const int32_t instance = standin::AddInteractor(
      battle->World(), avatarId,
      static_cast<int32_t>(MMO::DbProxy::StaticData::EInteractorTypes::JUMP));
  ASSERT_GT(instance, 0);
  ASSERT_TRUE(StepUntil([&] { return local->Movement()->FlyMode(); }));
  EXPECT_TRUE(local->Movement()->InParachuteMode());
  EXPECT_TRUE(local->View()->m_animator->GetBool("Fly_b"));

  ASSERT_TRUE(standin::RemoveInteractor(battle->World(), instance));
  EXPECT_FALSE(standin::RemoveInteractor(battle->World(), instance));
  ASSERT_TRUE(StepUntil([&] { return !local->Movement()->FlyMode(); }));
  EXPECT_FALSE(local->Movement()->InParachuteMode());
  EXPECT_FALSE(local->View()->m_animator->GetBool("Fly_b"));
  // No avatar of that id: nothing is put on.
  EXPECT_EQ(standin::AddInteractor(battle->World(), 99999, 10), 0);
}

}  // namespace
}  // namespace screens_test
