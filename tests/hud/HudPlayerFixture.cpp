/*
 * Builds the scene the HUD panel tests share: the asset catalogues first, then the battle client,
 * the rule view and a local player attached to avatar 1, with one frame run before the test body.
 */
#include "tests/hud/HudPlayerFixture.h"

#include "content/AssetCatalogues.h"
#include "content/BattleAssets.h"
#include "game/Game.h"
#include "game/GameSettings.h"
#include "protocol/ItemCustomProperties.h"
#include "protocol/WorldRules.h"

namespace hud_test {

HudPlayerFixture::HudPlayerFixture() {
  content::RegisterAssetCatalogues();
  content::RegisterBattleAssets();
  net = NetGame::Create(Core::Game::Instance()->AsListener(), base::New<Core::GameSettings>());
  rules = engine::GameObject::Create("Rules")->AddComponent<GameRules>();
  player = engine::GameObject::Create("Local")->AddComponent<LevelObjects::Player>();
  player->SetEnabled(false);
  // Needs `net` already set, since Avatar builds the item on it and registers it there.
  localItem = Avatar(1, engine::Vector3(), 1);
  player->AttachTo(localItem);
  rules->LocalPlayer = player;
  loop.Frame();
}

HudPlayerFixture::~HudPlayerFixture() = default;

base::Ptr<AvatarItem> HudPlayerFixture::Avatar(int32_t id, const engine::Vector3& at, int32_t team,
                                               MMO::Common::EItemStates state, bool serverAi) {
  auto item =
      base::New<AvatarItem>(id, MMO::Common::EItemType::Avatar, MMO::Common::EAiType::None, net);
  MMO::Common::PropertyTable props;
  // A negative team leaves the property out, while 0 is stored as a value.
  if (team >= 0) props.Add(std::string(World::Rules::Base::Property_ItemTeam), team);
  if (serverAi) props.Add(std::string(MMO::Common::ItemPropertiesName::ServerAi), 1);
  // Revision 1; the tests number their own later updates from 2.
  item->OnSetPropertiesFromSv(props, 1);
  item->SetPosition(at);
  item->SetState(state);
  net->AddItem(item);
  return item;
}

}  // namespace hud_test
