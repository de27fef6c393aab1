#pragma once
// A fresh engine with a loaded scene "Level", a temporary read-only data folder and helpers to
// make hex grids.

#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/testing/ManualLoop.h"
#include "tests/support/TempDir.h"
#include "world/HexGrid.h"

namespace worldtest {

class HexFixture {
 public:
  HexFixture() { UseDataFolder(dir.path().string()); }

  void UseDataFolder(const std::string& folder) {
    engine::DeviceProfile profile;
    profile.streamingAssetsPath = folder;
    engine::Application::InstallDevice(std::make_shared<engine::HeadlessDevice>(profile));
    engine::SceneManager::Register("Level", 0, [] {});
    engine::SceneManager::LoadScene("Level");
    loop.Frame();
  }

  // A grid object at `origin`; its Start (which loads the file) runs at the next frame.
  engine::Ref<Hex::Grid> MakeGrid(const engine::Vector3& origin = engine::Vector3::zero()) {
    auto go = engine::GameObject::Create("Grid");
    go->transform().SetPosition(origin);
    return go->AddComponent<Hex::Grid>();
  }

  static Hex::GridXml Document(int width, int height, float radius) {
    Hex::GridXml xml;
    xml.m_iWidth = width;
    xml.m_iHeight = height;
    xml.m_fRadius = radius;
    xml.m_arCells.assign(static_cast<size_t>(width) * height, Hex::CellXml{});
    return xml;
  }

  std::string LevelFile() const { return (dir / "Level.xml").string(); }

  engine::testing::ManualLoop loop;
  support::TempDir dir;
};

}  // namespace worldtest
