/*
 * Registers the battle scene and builds it in code when the scene manager runs the builder. The
 * builder sets up the camera, ground, tiles and scenery, then the scene component with its rule
 * object, and last the rule view, which receives the tile map and the HUD.
 */
#include "content/BattleScene.h"

#include "content/BattleHud.h"
#include "content/BattleScenery.h"
#include "content/Map5Scene.h"

#include "client/RuleObjects.h"
#include "client/Scene.h"
#include "client/UniqueId.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "world/EnterToWorldListener.h"
#include "world/GameRules.h"

namespace content {

namespace {

void BuildBattleScene() {
  auto camera = engine::GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  // The camera stands 12 above the ground (45 - 33) and looks 30 degrees down, so its centre line
  // meets the ground about 21 units ahead, near z = 251.
  camera->transform().SetPosition(engine::Vector3(128.0f, 45.0f, 230.0f));
  camera->transform().SetEulerAngles(engine::Vector3(30.0f, 0.0f, 0.0f));
  camera->AddComponent<engine::Camera>();
  AddShadowQualityCheck(*camera);

  auto ground = engine::GameObject::Create("Ground");
  ground->transform().SetPosition(engine::Vector3(128.0f, kGroundHeight, 245.0f));
  ground->AddComponent<engine::PlaneCollider>();
  ground->SetIsStatic(true);
  // The arena's tiles lie on the ground.
  const engine::Ref<Map> tiles = BuildMap5TileMap(kGroundHeight);
  AddMap5Scenery();

  auto map = engine::GameObject::Create("Map");
  auto scene = map->AddComponent<World::Scene>();
  auto rulesObject = engine::GameObject::Create("TeamDeathmatch");
  rulesObject->transform().SetParent(&map->transform(), false);
  auto rules = rulesObject->AddComponent<World::RuleObjects::TeamDeathmatch>();
  auto id = rulesObject->AddComponent<World::UniqueId>();
  id->id = kRulesObjectId;
  id->rulesId = MMO::Common::EGameRules::TEAM_DEATHMATCH;
  // The scene reaches its rules through this list, so parenting the object is not enough.
  scene->m_rules.push_back(rules);

  // The rule view: the avatar views are placed under it. No mini-map yet.
  auto ruleView = engine::GameObject::Create("Rules")->AddComponent<GameRules>();
  ruleView->m_map = tiles;
  AddBattleHud(*ruleView);

  engine::GameObject::Create("EnterToWorld")->AddComponent<LevelObjects::EnterToWorldListener>();
}

}  // namespace

void RegisterBattleScene() {
  // Templates are registered before the scene, so they are in place whenever its builder runs.
  RegisterMap5Templates();
  RegisterBattleHudTemplates();
  engine::SceneManager::Register(kBattleSceneName, kBattleSceneIndex, BuildBattleScene);
}

}  // namespace content
