#include "content/Content.h"

#include "content/AssetCatalogues.h"
#include "content/HexWalkScene.h"
#include "content/LoaderScene.h"
#include "content/Map5Scene.h"

namespace content {

void Register() {
  RegisterLoaderScene();
  RegisterAssetCatalogues();
  RegisterHexWalkScene();
  RegisterMap5Scene();
}

}  // namespace content
