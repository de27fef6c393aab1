#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "content/HexWalkScene.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Find.h"
#include "engine/GameObject.h"
#include "engine/InputScript.h"
#include "engine/SceneManager.h"
#include "engine/testing/ManualLoop.h"
#include "world/Actor.h"

namespace worldtest {
namespace {

// The demonstration scene on the shipped grid file, played by the shipped click script: the
// walker walks from cell (1, 3) around the blocked cells to the clicked cell (10, 3).
TEST(HexWalkDemo, TheScriptsClickWalksTheWalkerToTheCell) {
  engine::testing::ManualLoop loop;
  const std::string data = FERRO_CONTENT_DATA_DIR;
  engine::DeviceProfile profile;
  profile.streamingAssetsPath = data;
  engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
  content::RegisterHexWalkScene();
  engine::SceneManager::LoadScene(content::kHexWalkSceneName);
  // The scene is built in the first frame and started in the second.
  loop.RunFrames(2);

  auto grid = engine::FindObjectOfType<Hex::Grid>();
  auto actor = engine::FindObjectOfType<Actor>();
  ASSERT_TRUE(grid->Cells()) << "the grid file loads";
  ASSERT_EQ(grid->Cells()->GetLength(0), 12);
  EXPECT_FALSE(grid->Cells()->at(5, 3)->IsFree());
  const auto start = grid->GetCell(actor->transform().position());
  ASSERT_EQ(start, grid->Cells()->at(1, 3));
  const auto target = grid->Cells()->at(10, 3);
  // The script clicks the screen point over the target's centre.
  const engine::Vector3 screen = engine::Camera::main()->WorldToScreenPoint(target->WorldPos());
  EXPECT_NEAR(screen.x, 1276.0f, 1.0f);
  EXPECT_NEAR(screen.y, 479.0f, 1.0f);

  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(script.LoadFile(data + "/hexwalk-click.txt", error)) << error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool arrived = false;
  while (!arrived && std::chrono::steady_clock::now() < deadline) {
    script.Step();
    ASSERT_FALSE(script.failed());
    loop.Frame();
    arrived = actor->m_path && actor->m_path->Complite() && !actor->m_path->Error() &&
              actor->m_iCurrCell == static_cast<int>(actor->m_path->Cells()->size());
  }
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(grid->GetCell(actor->transform().position()), target);
  EXPECT_EQ(actor->m_path->From(), start);
  const auto way = actor->m_path->Cells();
  for (const auto& cell : *way) EXPECT_TRUE(cell->IsFree());
}

}  // namespace
}  // namespace worldtest
