#include "content/Content.h"

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "content/HexWalkScene.h"
#include "content/LoaderScene.h"

namespace content {

void Register() {
  RegisterLoaderScene();
  RegisterAssetCatalogues();
  RegisterBattleAssets();
  RegisterAvatarViews();
  RegisterHexWalkScene();
}

}  // namespace content
