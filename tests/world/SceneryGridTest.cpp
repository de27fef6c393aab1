// The culling grid of destructible scenery: cell indices at every boundary of the rule and the
// positions without one, the refresh's schedule, near and far at the edge of the square, cells
// switched off, switch-ons that do not repeat while an object stays near, removal, and the end
// of the match followed by a scene unload that makes no new grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/Format.h"
#include "engine/Find.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "tests/world/SceneryFixture.h"

namespace worldtest {
namespace {

using engine::Vector3;
using MoveMode = LevelObjects::DestructibleEnv::MoveMode;

constexpr float kStep = 0.02f;

TEST(SceneryCellIndex, TruncatesTowardZeroThenDividesTowardZero) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float coordinate;
    std::optional<int32_t> index;
  };
  const Case cases[] = {
      {0.0f, 0},
      {9.99f, 0},
      {10.0f, 1},
      {-9.5f, 0},
      {-9.99f, 0},
      {-10.0f, -1},
      {-15.0f, -1},
      {155.0f, 15},
      {999.9f, 99},
      {1000.0f, 100},
      {2147483520.0f, 214748352},  // the largest float below 2^31
      {-2147483648.0f, -214748364},
      {2147483648.0f, std::nullopt},
      {-2147483904.0f, std::nullopt},
      {3.0e9f, std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {std::nanf(""), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DestructibleEnvPoolObj::CellIndex(c.coordinate), c.index) << c.coordinate;
}

TEST(SceneryGrid, ObjectsOutsideTheGridStayOnAndWarnOnce) {
  SceneryWorld w;
  const float nan = std::nanf("");
  struct Case {
    Vector3 at;
    bool registered;
    int cellX;
    int cellY;
  };
  const Case cases[] = {
      {Vector3(155, 0, 42), true, 15, 4},     {Vector3(-5, 0, 3), true, 0, 0},
      {Vector3(-9.9f, 0, -9.9f), true, 0, 0}, {Vector3(999.5f, 0, 999.5f), true, 99, 99},
      {Vector3(-15, 0, 3), false, 0, 0},      {Vector3(-10, 0, 3), false, 0, 0},
      {Vector3(3, 0, 1000), false, 0, 0},     {Vector3(1000, 0, 3), false, 0, 0},
      {Vector3(nan, 0, 3), false, 0, 0},      {Vector3(3, 0, 4.0e9f), false, 0, 0},
  };
  // The player far from all of them: registered objects are off after their start.
  w.PlacePlayer(Vector3(500, 0, 500));
  std::vector<engine::Ref<LevelObjects::DestructibleEnv>> envs;
  for (const Case& c : cases) envs.push_back(w.Env(c.at, MoveMode::TRASH));
  w.loop.Frame(kStep);

  auto grid = w.Grid();
  ASSERT_TRUE(grid);
  for (size_t i = 0; i < envs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(envs[i]->gameObject().activeSelf(), !c.registered);
    if (!c.registered) {
      EXPECT_EQ(w.log.Messages(engine::LogType::Warning)
                    .at(static_cast<size_t>(std::count_if(
                        cases, cases + i, [](const Case& k) { return !k.registered; }))),
                "Destructible object outside the scenery grid: " + envs[i]->gameObject().name() +
                    " at (" + base::ToText(c.at.x) + ", " + base::ToText(c.at.z) + ")");
      continue;
    }
    EXPECT_EQ(envs[i]->CellPosX(), c.cellX);
    EXPECT_EQ(envs[i]->CellPosY(), c.cellY);
    const auto* cell = grid->FindCell(c.cellX, c.cellY);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(std::any_of(cell->m_arObjects.begin(), cell->m_arObjects.end(),
                            [&](const auto& o) { return o == envs[i]; }));
  }
  EXPECT_EQ(w.log.Count(engine::LogType::Warning), 6);

  // Refreshes never touch the unregistered ones.
  w.PlacePlayer(Vector3(0, 0, 0));
  w.loop.RunFor(0.5f, kStep);
  for (size_t i = 0; i < envs.size(); ++i)
    if (!cases[i].registered) {
      EXPECT_TRUE(envs[i]->gameObject().activeSelf());
    }
  EXPECT_EQ(w.log.Count(engine::LogType::Warning), 6);
  // Cells in order of first use; the two objects of cell (0, 0) share it.
  ASSERT_EQ(grid->ActiveCells().size(), 3u);
  EXPECT_EQ(grid->ActiveCells()[0]->x, 15);
  EXPECT_EQ(grid->ActiveCells()[1]->x, 0);
  EXPECT_EQ(grid->ActiveCells()[2]->x, 99);
  EXPECT_EQ(grid->ActiveCells()[1]->m_arObjects.size(), 2u);
}

TEST(SceneryGrid, TheFirstRefreshComesAfterATenthOfASecondThenEveryTenth) {
  SceneryWorld w;
  w.PlacePlayer(Vector3(80, 0, 40));
  auto env = w.Env(Vector3(155, 0, 42), MoveMode::TRASH);
  w.loop.Frame(kStep);  // the object starts, registers and goes off; the grid starts
  const float start = engine::Time::time();
  EXPECT_FALSE(env->gameObject().activeSelf());
  while (engine::Time::time() + kStep < start + 0.1f - 0.001f) {
    w.loop.Frame(kStep);
    ASSERT_FALSE(env->gameObject().activeSelf()) << engine::Time::time();
  }
  w.loop.RunUntil([&] { return env->gameObject().activeSelf(); }, 3, kStep);
  ASSERT_TRUE(env->gameObject().activeSelf());
  const float firstRefresh = engine::Time::time();
  EXPECT_NEAR(firstRefresh - start, 0.1f, kStep + 0.001f);

  // The player moves one cell away: the next refresh, a tenth later, switches the cell off.
  w.PlacePlayer(Vector3(70, 0, 40));
  while (engine::Time::time() + kStep < firstRefresh + 0.1f - 0.001f) {
    w.loop.Frame(kStep);
    ASSERT_TRUE(env->gameObject().activeSelf()) << engine::Time::time();
  }
  w.loop.RunUntil([&] { return !env->gameObject().activeSelf(); }, 3, kStep);
  EXPECT_FALSE(env->gameObject().activeSelf());
  EXPECT_NEAR(engine::Time::time() - firstRefresh, 0.1f, kStep + 0.001f);
}

TEST(SceneryGrid, NearIsBelowEightCellsOnBothAxes) {
  // The object is in cell (15, 4).
  struct Case {
    Vector3 player;
    bool on;
  };
  const Case cases[] = {
      {Vector3(80, 0, 40), true},      // cell (8, 4): 7 away
      {Vector3(70, 0, 40), false},     // cell (7, 4): 8 away
      {Vector3(229.9f, 0, 40), true},  // cell (22, 4)
      {Vector3(230, 0, 40), false},    // cell (23, 4)
      {Vector3(150, 0, 119), true},    // cell (15, 11)
      {Vector3(150, 0, 120), false},   // cell (15, 12)
      {Vector3(80, 0, 110), true},     // 7 and 7
      {Vector3(-50, 0, -30), false},   // far outside the grid: cell (-5, -3)
      {Vector3(-5, 0, 5), false},      // cell (0, 0): 15 away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player.x << ", " << c.player.z);
    SceneryWorld w;
    w.PlacePlayer(c.player);
    auto env = w.Env(Vector3(155, 0, 42), MoveMode::TRASH);
    w.loop.RunFor(0.15f, kStep);
    EXPECT_EQ(env->gameObject().activeSelf(), c.on);
    EXPECT_EQ(w.Grid()->CurrFrameActiveCells().size(), c.on ? 1u : 0u);
  }
}

TEST(SceneryGrid, CellsFollowThePlayerAndNearObjectsAreSwitchedOnOnlyOnce) {
  SceneryWorld w;
  w.PlacePlayer(Vector3(5, 0, 5));
  auto a = w.Env(Vector3(5, 0, 5), MoveMode::TRASH);    // cell (0, 0)
  auto b = w.Env(Vector3(75, 0, 5), MoveMode::TRASH);   // cell (7, 0)
  auto c = w.Env(Vector3(155, 0, 5), MoveMode::TRASH);  // cell (15, 0)
  auto d = w.Env(Vector3(76, 0, 6), MoveMode::TRASH);   // cell (7, 0) too
  const auto enables = [](const auto& env) {
    return env->gameObject().template GetComponent<EnableCounter>()->enables;
  };
  w.loop.Frame(kStep);
  // Each was on once when made, then its start switched it off.
  for (const auto& env : {a, b, c, d}) EXPECT_EQ(enables(env), 1);

  w.loop.RunFor(1.0f, kStep);  // ten refreshes
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_TRUE(d->gameObject().activeSelf());
  EXPECT_FALSE(c->gameObject().activeSelf());
  EXPECT_EQ(enables(a), 2);
  EXPECT_EQ(enables(b), 2);
  EXPECT_EQ(enables(c), 1);

  // To cell (8, 0): (0, 0) goes off, (15, 0) comes on, (7, 0) stays on without a new switch-on.
  w.PlacePlayer(Vector3(85, 0, 5));
  w.loop.RunFor(0.3f, kStep);
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_TRUE(c->gameObject().activeSelf());
  EXPECT_EQ(enables(b), 2);
  EXPECT_EQ(enables(c), 2);
  auto grid = w.Grid();
  ASSERT_EQ(grid->CurrFrameActiveCells().size(), 2u);
  EXPECT_EQ(grid->CurrFrameActiveCells()[0]->x, 7);
  EXPECT_EQ(grid->CurrFrameActiveCells()[1]->x, 15);

  // Without a local player, or without a rule view, nothing changes.
  w.rules->LocalPlayer = nullptr;
  w.PlacePlayer(Vector3(5, 0, 5));
  w.loop.RunFor(0.3f, kStep);
  EXPECT_TRUE(c->gameObject().activeSelf());
  w.rules->LocalPlayer = w.player;
  w.game->Rules = nullptr;
  w.loop.RunFor(0.3f, kStep);
  EXPECT_TRUE(c->gameObject().activeSelf());
  w.game->Rules = engine::Ref<Core::IGameRules>(w.rules.get());
  w.loop.RunFor(0.3f, kStep);
  EXPECT_FALSE(c->gameObject().activeSelf());
  EXPECT_TRUE(a->gameObject().activeSelf());
}

TEST(SceneryGrid, RemovalLeavesTheCellListed) {
  SceneryWorld w;
  w.PlacePlayer(Vector3(5, 0, 5));
  auto a = w.Env(Vector3(5, 0, 5), MoveMode::TRASH);
  auto b = w.Env(Vector3(6, 0, 6), MoveMode::TRASH);
  w.loop.RunFor(0.2f, kStep);
  auto grid = w.Grid();
  engine::Destroy(a->gameObject());
  w.loop.Frame(kStep);
  const auto* cell = grid->FindCell(0, 0);
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->m_arObjects.size(), 1u);
  EXPECT_TRUE(cell->m_arObjects[0] == b);
  engine::Destroy(b->gameObject());
  w.loop.Frame(kStep);
  EXPECT_TRUE(cell->m_arObjects.empty());
  ASSERT_EQ(grid->ActiveCells().size(), 1u);
  w.loop.RunFor(0.3f, kStep);  // refreshes visit the emptied cell
  ASSERT_EQ(grid->CurrFrameActiveCells().size(), 1u);

  // A removal that finds nothing changes nothing.
  auto stray = engine::GameObject::Create("Stray")->AddComponent<LevelObjects::DestructibleEnv>();
  stray->SetCellPos(500, -3);
  grid->Remove(*stray);
  stray->SetCellPos(0, 0);
  grid->Remove(*stray);
  EXPECT_EQ(grid->ActiveCells().size(), 1u);
}

TEST(SceneryGrid, LeavingTheMatchThenUnloadingTheSceneMakesNoNewGrid) {
  SceneryWorld w;
  engine::SceneManager::Register("Empty", 1, [] {});
  w.PlacePlayer(Vector3(5, 0, 5));
  std::vector<engine::Ref<LevelObjects::DestructibleEnv>> envs;
  for (int i = 0; i < 4; ++i)
    envs.push_back(w.Env(Vector3(5.0f + 30.0f * i, 0, 5), MoveMode::TRASH));
  w.loop.RunFor(0.2f, kStep);
  ASSERT_FALSE(w.game->DestructibleEnvPoolObjReleased());

  w.game->EndGame();
  EXPECT_TRUE(w.game->DestructibleEnvPoolObjReleased());
  engine::SceneManager::LoadScene("Empty");
  w.loop.Frame(kStep);
  for (const auto& env : envs) EXPECT_FALSE(env);
  EXPECT_TRUE(w.game->DestructibleEnvPoolObjReleased());
  EXPECT_TRUE(engine::FindObjectsOfType<DestructibleEnvPoolObj>(true).empty());

  // A later match makes a new grid when its scenery starts.
  w.Env(Vector3(5, 0, 5), MoveMode::TRASH);
  w.loop.Frame(kStep);
  EXPECT_FALSE(w.game->DestructibleEnvPoolObjReleased());
  EXPECT_EQ(engine::FindObjectsOfType<DestructibleEnvPoolObj>(true).size(), 1u);
}

}  // namespace
}  // namespace worldtest
