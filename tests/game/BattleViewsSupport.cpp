/*
 * Prepares the scene that view tests start from. The constructor registers the assets and then
 * creates a battle client with the game context as its listener; the helpers add a recording rule
 * view and avatar items shown with a vehicle model.
 */
#include "tests/game/BattleViewsSupport.h"

#include "content/AssetCatalogues.h"
#include "content/BattleAssets.h"
#include "game/GameSettings.h"
#include "game/ItemUserData.h"
#include "game/TankView.h"
#include "staticdb/StaticDb.h"

namespace game_test {

BattleViewsTest::BattleViewsTest() {
  content::RegisterAssetCatalogues();
  content::RegisterBattleAssets();
  net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
}

BattleViewsTest::~BattleViewsTest() = default;

engine::Ref<RecordingRules> BattleViewsTest::MakeRules() {
  auto rules = engine::GameObject::Create("Rules")->AddComponent<RecordingRules>();
  rules->calls = &ruleCalls;
  return rules;
}

base::Ptr<AvatarItem> BattleViewsTest::AvatarWithView(int32_t id, int32_t vehicleId) {
  auto item =
      base::New<AvatarItem>(id, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net);
  auto root = engine::GameObject::Create("Avatar" + std::to_string(id));
  auto view = root->AddComponent<LevelObjects::ItemView>();
  view->SetView(LevelObjects::Factory::Instance()->InstanceTankView(
      vehicleId, engine::Ref<engine::Transform>(root->transform())));
  // The user data holds the transform of the object that carries the item view, so code that has
  // only the item can reach the view through GetComponent.
  item->SetUserData(Core::ItemUserData{engine::Ref<engine::Transform>(root->transform())});
  view->AttachTo(item);
  return item;
}

int32_t BattleViewsTest::VehicleWithView(const std::function<bool(int32_t)>& fits) {
  for (const auto& [id, row] : *StaticDb::Instance().vehicle)
    if (fits(row->view_id->Value())) return static_cast<int32_t>(id);
  // ADD_FAILURE marks the test as failed without ending it, so the caller goes on with -1 as the
  // id.
  ADD_FAILURE() << "no vehicle row fits";
  return -1;
}

}  // namespace game_test
