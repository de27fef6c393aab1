/*
 * Fills the engine's registries with the blur shader, the scenes, the templates and the data
 * assets. It holds no data of its own: Register() makes one pass through the content modules'
 * registration functions, one call after another.
 */
#include "content/Content.h"

#include "content/AssetCatalogues.h"
#include "content/AvatarViews.h"
#include "content/BattleAssets.h"
#include "content/BattleScene.h"
#include "content/BattleScenery.h"
#include "content/HangarScene.h"
#include "content/HexWalkScene.h"
#include "content/LoaderScene.h"
#include "content/StartScene.h"
#include "engine/RenderTexture.h"
#include "foundation/BlurBackground.h"

namespace content {

void Register() {
  // The shaders that the game's materials are made from.
  engine::Shader::Register(Utils::BlurBackground::kShaderName);
  RegisterLoaderScene();
  RegisterStartScenes();
  RegisterHangarScenes();
  RegisterBattleScene();
  RegisterAssetCatalogues();
  RegisterBattleAssets();
  RegisterAvatarViews();
  RegisterBattleScenery();
  RegisterHexWalkScene();
}

}  // namespace content
