#include "content/Content.h"

#include "content/AssetCatalogues.h"
#include "content/LoaderScene.h"

namespace content {

void Register() {
  RegisterLoaderScene();
  RegisterAssetCatalogues();
}

}  // namespace content
