// The battle scene's arena: its tile map over the arena with the auto-tiled wall round the edge,
// and the main camera's quality check with its shadow projector.

#include <gtest/gtest.h>

#include <string>

#include "content/BattleScene.h"
#include "content/Map5Scene.h"
#include "engine/Camera.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "world/CameraQualityCheck.h"
#include "world/GameRules.h"
#include "world/Map.h"
#include "world/TeamDeathmatch.h"
#include "world/TileBrush.h"

namespace {

using World::ETileState;

class Map5SceneTest : public ::testing::Test {
 protected:
  Map5SceneTest() {
    content::RegisterBattleScene();
    engine::SceneManager::LoadScene(content::kBattleSceneName);
    // Built in the first frame, started in the second.
    loop.RunFrames(2);
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
};

TEST_F(Map5SceneTest, TheTileMapCoversTheArenaWithAWallRoundIt) {
  const auto map = engine::FindObjectOfType<Map>();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->cellSize, 10.0f);
  EXPECT_EQ(map->width, content::kMap5Tiles);
  EXPECT_EQ(map->height, content::kMap5Tiles);
  EXPECT_EQ(map->m_name, "Map_5");
  // The scene's rule view exposes it.
  const auto rules = engine::FindObjectOfType<GameRules>();
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->Map(), map);
  // The stand-in battle server's spawn points lie on it.
  int x = 0, y = 0;
  ASSERT_TRUE(map->TileIndex(engine::Vector3(133.0f, 33.6f, 249.3f), x, y));
  EXPECT_LT(x, map->width);
  EXPECT_LT(y, map->height);

  const int last = content::kMap5Tiles - 1;
  int walls = 0;
  for (int j = 0; j < map->height; ++j) {
    for (int i = 0; i < map->width; ++i) {
      const auto tile = map->GetTile(i, j);
      ASSERT_TRUE(tile) << i << "," << j;  // the clean-up at start kept every tile
      const bool edge = i == 0 || j == 0 || i == last || j == last;
      EXPECT_EQ(tile->name(), edge ? "Wall" : "Ground") << i << "," << j;
      if (edge) ++walls;
    }
  }
  EXPECT_EQ(walls, 4 * last);
  auto state = [&](int i, int j) {
    return map->GetTile(i, j)->GetComponent<World::TileBrush>()->State;
  };
  EXPECT_EQ(state(0, 0), ETileState::TURN_UP);
  EXPECT_EQ(state(last, 0), ETileState::TURN_DOWN);
  EXPECT_EQ(state(0, last), ETileState::TURN_RIGHT);
  EXPECT_EQ(state(last, last), ETileState::TURN_LEFT);
  EXPECT_EQ(state(5, 0), ETileState::STRAIGHT_LEFT);
  EXPECT_EQ(state(0, 5), ETileState::STRAIGHT_UP);

  EXPECT_EQ(map->m_arEnv.size(), 7u);
  EXPECT_TRUE(map->asset->GetByName("Tree"));
  // Building the map asked no brush about a missing neighbour and drew no bad variant. (The
  // scene's world-entry notifier fails without a battle client; that is not the map's.)
  const std::string text = log.AllText();
  EXPECT_EQ(text.find("Found NULL cell"), std::string::npos) << text;
  EXPECT_EQ(text.find("out of bound"), std::string::npos) << text;
  EXPECT_EQ(text.find("MapAsset"), std::string::npos) << text;
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0) << text;
}

TEST_F(Map5SceneTest, TheMainCameraSwitchesItsShadowProjectorByQuality) {
  const auto camera = engine::Camera::main();
  ASSERT_TRUE(camera);
  const auto check = camera->gameObject().GetComponent<CameraQualityCheck>();
  ASSERT_TRUE(check);
  ASSERT_TRUE(check->m_projector);
  EXPECT_TRUE(check->m_projector->transform().IsChildOf(camera->transform()));
  EXPECT_TRUE(check->m_projector->material());
  // The headless screen is 1920 pixels wide: the default quality 1 shows shadows.
  EXPECT_EQ(check->m_quality, 1);
  EXPECT_TRUE(check->ProjectorNode()->activeSelf());
  EXPECT_TRUE(check->IsInvoking("CheckShadows"));

  engine::PlayerPrefs::SetInt("Op2.RenderQuality", 2);
  check->UpdateQuality();
  EXPECT_FALSE(check->ProjectorNode()->activeSelf());
}

TEST_F(Map5SceneTest, TheRuleViewIsTeamDeathmatchsAsEveryMatchRequestAsksForIt) {
  const auto views = engine::FindObjectsOfType<GameRules>();
  ASSERT_EQ(views.size(), 1u);
  const auto tdm = engine::FindObjectOfType<::Rules::TeamDeathmatch>();
  ASSERT_TRUE(tdm);
  EXPECT_EQ(views[0], engine::Ref<GameRules>(tdm.get()));
  EXPECT_TRUE(tdm->HaveEnamyTeam());
}

}  // namespace
