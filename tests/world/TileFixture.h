#pragma once
// A fresh engine with brush tile templates: views of every shape (each a mesh made turned 45
// degrees, so that a view keeping its own rotation shows), road tiles that join to roads, and a
// random source that tests can script and that records the ranges asked of it.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Template.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/ManualLoop.h"
#include "world/Map.h"
#include "world/TileBrush.h"

namespace worldtest {

// Scripted draws (engine::testing::ScriptedRandom) that also keeps every integer range asked.
class RecordingRandom : public engine::testing::ScriptedRandom {
 public:
  int Range(int min, int maxExclusive) override {
    ranges.emplace_back(min, maxExclusive);
    return ScriptedRandom::Range(min, maxExclusive);
  }
  float Range(float min, float max) override { return ScriptedRandom::Range(min, max); }
  std::vector<std::pair<int, int>> ranges;
};

class TileFixture {
 public:
  static constexpr float kViewTurn = 45.0f;  // the rotation every view is made with

  TileFixture() {
    engine::Random::Install(random);
    World::TileBrushEx::s_bNoRandomTile = false;
    for (const char* name : {"hole", "straight", "cross", "crossT", "fill", "end", "turn", "holeA",
                             "holeB", "endA", "fillA"})
      views[name] = View(name);
    road = Tile("Road");
  }
  ~TileFixture() {
    World::TileBrushEx::s_bNoRandomTile = false;
    engine::Random::Install(nullptr);
  }
  TileFixture(const TileFixture&) = delete;
  TileFixture& operator=(const TileFixture&) = delete;

  static engine::Ref<engine::Template> View(const std::string& name) {
    return engine::Template::Create(name, [](engine::GameObject& root) {
      root.transform().SetLocalEulerAngles(engine::Vector3(0.0f, kViewTurn, 0.0f));
      root.AddComponent<engine::MeshRenderer>();
    });
  }

  // Gives the brush every shape's view.
  void SetViews(World::TileBrush& brush) const {
    brush.m_hole = views.at("hole");
    brush.m_straight = views.at("straight");
    brush.m_cross = views.at("cross");
    brush.m_crossT = views.at("crossT");
    brush.m_fill = views.at("fill");
    brush.m_end = views.at("end");
    brush.m_turn = views.at("turn");
  }

  // A tile of that kind with a brush that joins to its own kind and to `neighbors`.
  engine::Ref<engine::Template> Tile(const std::string& kind,
                                     std::vector<std::string> neighbors = {}) {
    return engine::Template::Create(kind, [this, kind, neighbors](engine::GameObject& root) {
      auto brush = root.AddComponent<World::TileBrush>();
      brush->m_name = kind;
      brush->Neighbors = neighbors;
      SetViews(*brush);
    });
  }

  // A tile without a brush: a mesh.
  static engine::Ref<engine::Template> Plain(const std::string& name) {
    return engine::Template::Create(
        name, [](engine::GameObject& root) { root.AddComponent<engine::MeshRenderer>(); });
  }

  static engine::Ref<Map> MakeMap(int width, int height) {
    auto map = engine::GameObject::Create("Map")->AddComponent<Map>();
    map->width = width;
    map->height = height;
    return map;
  }

  static engine::Ref<World::TileBrush> BrushAt(const Map& map, int x, int y) {
    engine::Ref<engine::GameObject> tile = map.GetTile(x, y);
    if (!tile) return {};
    return tile->GetComponent<World::TileBrush>();
  }

  // The template name of the brush's view ("" without one).
  static std::string ViewName(const World::TileBrush& brush) {
    if (!brush.m_currView) return "";
    std::string name = brush.m_currView->name();
    const std::string clone = "(Clone)";
    if (name.size() > clone.size() && name.ends_with(clone))
      name.resize(name.size() - clone.size());
    return name;
  }

  engine::testing::ManualLoop loop;
  engine::testing::LogCapture log;
  std::shared_ptr<RecordingRandom> random = std::make_shared<RecordingRandom>();
  std::map<std::string, engine::Ref<engine::Template>> views;
  engine::Ref<engine::Template> road;
};

}  // namespace worldtest
