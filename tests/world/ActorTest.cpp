#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "tests/world/HexFixture.h"
#include "tests/world/Poll.h"
#include "world/Actor.h"

namespace worldtest {
namespace {

using engine::Vector3;

// A 7 x 5 grid of radius 1 on a ground box, a main camera looking straight down on it and a
// walker of speed 3 at the centre of `start`.
class ActorTest : public ::testing::Test, public HexFixture {
 protected:
  ActorTest() {
    grid = MakeGrid();
    grid->FromGridXml(Document(7, 5, 1.0f));
    grid->Cells()->at(3, 1)->SetType(Hex::EType::NOT_PASS);
    grid->Cells()->at(3, 2)->SetType(Hex::EType::NOT_PASS);
    grid->Save();

    auto ground = engine::GameObject::Create("Ground");
    ground->transform().SetPosition(Vector3(5.0f, -0.5f, 4.0f));
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vector3(200.0f, 1.0f, 200.0f));

    auto eye = engine::GameObject::Create("Camera");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition(Vector3(5.0f, 40.0f, 4.0f));
    eye->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    camera = eye->AddComponent<engine::Camera>();

    input = std::make_shared<engine::ManualInput>();
    engine::Input::Install(input);
  }
  ~ActorTest() override { engine::Input::Install(nullptr); }

  // The walker, started (the grid loads its file in the same frame).
  engine::Ref<Actor> Walker(const Vector3& at) {
    auto go = engine::GameObject::Create("Walker");
    go->transform().SetPosition(at);
    auto actor = go->AddComponent<Actor>();
    actor->m_greed = grid;
    actor->m_fSpeed = 3.0f;
    loop.Frame();
    EXPECT_TRUE(grid->Cells());
    EXPECT_TRUE(actor->m_seeker);
    return actor;
  }

  // A primary-button click at the screen point over a world point.
  void ClickAt(const Vector3& world) {
    const Vector3 screen = camera->WorldToScreenPoint(world);
    input->SetMousePosition(engine::Vector2(screen.x, screen.y));
    input->Press(engine::KeyCode::Mouse0);
    input->Release(engine::KeyCode::Mouse0);
    loop.Frame();
  }

  base::Ptr<Hex::Cell> At(int x, int y) { return grid->Cells()->at(x, y); }
  base::Ptr<Hex::Cell> Under(const engine::Ref<Actor>& actor) {
    return grid->GetCell(actor->transform().position());
  }

  engine::Ref<Hex::Grid> grid;
  engine::Ref<engine::Camera> camera;
  std::shared_ptr<engine::ManualInput> input;
};

TEST_F(ActorTest, AClickedCellIsWalkedToCellByCell) {
  auto actor = Walker(At(1, 2)->WorldPos());
  ClickAt(At(5, 2)->WorldPos());
  ASSERT_TRUE(actor->m_path);
  EXPECT_EQ(actor->m_path->From(), At(1, 2));
  EXPECT_EQ(actor->m_path->To(), At(5, 2));
  // The click starts the way at cell 0; a worker that finds it within that same frame lets the
  // walker pass its own cell at once.
  EXPECT_LE(actor->m_iCurrCell, 1);
  ASSERT_TRUE(WaitFor([&] { return actor->m_path->Complite(); }));
  ASSERT_FALSE(actor->m_path->Error());
  const auto cells = *actor->m_path->Cells();

  // Each cell of the way is entered in turn; the walker is never off the way.
  std::vector<base::Ptr<Hex::Cell>> visited{Under(actor)};
  bool drewTheWay = false;
  const bool arrived = loop.RunUntil(
      [&] {
        const auto under = Under(actor);
        EXPECT_TRUE(under) << "left the grid";
        if (under && under != visited.back()) visited.push_back(under);
        for (const auto& line : engine::Debug::drawnLines()) {
          if (line.start == cells[0]->WorldPos() && line.end == cells[1]->WorldPos())
            drewTheWay = true;
        }
        return actor->m_iCurrCell == static_cast<int>(cells.size());
      },
      2000);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(visited, cells);
  EXPECT_TRUE(drewTheWay);
  EXPECT_EQ(Under(actor), At(5, 2));
  // Arrived: it stays.
  const Vector3 rest = actor->transform().position();
  loop.RunFrames(10);
  EXPECT_EQ(actor->transform().position(), rest);
}

TEST_F(ActorTest, AClickOutsideTheGridDropsThePathAndNoHitChangesNothing) {
  auto actor = Walker(At(1, 2)->WorldPos());
  ClickAt(At(5, 2)->WorldPos());
  auto path = actor->m_path;
  ASSERT_TRUE(path);
  // Above the sky: the ray hits nothing.
  camera->transform().SetPosition(Vector3(5.0f, 40.0f, 400.0f));
  ClickAt(Vector3(5.0f, 0.0f, 400.0f));
  EXPECT_EQ(actor->m_path, path) << "the ground ends long before";
  camera->transform().SetPosition(Vector3(5.0f, 40.0f, 4.0f));
  // On the ground beside the grid.
  ClickAt(Vector3(40.0f, 0.0f, 4.0f));
  EXPECT_FALSE(actor->m_path);
  ASSERT_TRUE(WaitFor([&] { return path->Complite(); }));
  const Vector3 rest = actor->transform().position();
  loop.RunFrames(10);
  EXPECT_EQ(actor->transform().position(), rest);
}

TEST_F(ActorTest, AWalkerOutsideEveryCellStaysPut) {
  auto actor = Walker(Vector3(-30.0f, 0.0f, -30.0f));
  ClickAt(At(5, 2)->WorldPos());
  EXPECT_FALSE(actor->m_path) << "no own cell, no search";
  // Given a way while outside the grid, it still does not move.
  const int dealt = Hex::Seeker::s_taskCount;
  actor->m_path = actor->m_seeker->FindPath(At(1, 2), At(5, 2), false);
  EXPECT_EQ(Hex::Seeker::s_taskCount, dealt + 1);
  ASSERT_TRUE(WaitFor([&] { return actor->m_path->Complite(); }));
  loop.RunFrames(20);
  EXPECT_EQ(actor->transform().position(), Vector3(-30.0f, 0.0f, -30.0f));
  EXPECT_EQ(actor->m_iCurrCell, 0);
}

}  // namespace
}  // namespace worldtest
