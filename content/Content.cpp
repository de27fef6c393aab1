#include "content/Content.h"

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "content/HexWalkScene.h"
#include "content/LoaderScene.h"
#include "content/Map5Scene.h"

namespace content {

void Register() {
  RegisterLoaderScene();
  RegisterAssetCatalogues();
  RegisterBattleAssets();
  RegisterAvatarViews();
  RegisterHexWalkScene();
  RegisterMap5Scene();
}

}  // namespace content
