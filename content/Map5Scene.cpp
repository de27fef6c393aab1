/*
 * Provides the materials, tile templates, tile map and shadow projector of the Map_5 scene.
 * RegisterMap5Templates() must run first, since BuildMap5TileMap() and AddShadowQualityCheck()
 * load their assets by the paths it registers. The map is then painted cell by cell from a
 * palette, and loose rocks and trees are added on top. Tiles, walls, rocks and trees all take the
 * one tile material.
 */
#include "content/Map5Scene.h"

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "engine/Material.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "world/CameraQualityCheck.h"
#include "world/Map.h"
#include "world/MapAsset.h"
#include "world/TileBrush.h"

namespace content {

namespace {

using engine::Ref;
using engine::Resources;
using engine::Vector3;

constexpr const char* kTileMaterial = "Map_5/Materials/Tiles";
constexpr const char* kProjectorMaterial = "Map_5/Materials/ShadowProjector";
constexpr const char* kGround = "Map_5/Tiles/Ground";
constexpr const char* kWall = "Map_5/Tiles/Wall";
constexpr const char* kRock = "Map_5/Env/Rock";
constexpr const char* kTree = "Map_5/Env/Tree";
// The wall's views by shape.
constexpr const char* kWallViews[] = {"hole", "straight", "cross", "crossT", "fill", "end", "turn"};

// "turn" becomes "Map_5/Tiles/WallView_turn". Registration and the wall's brush both go through
// here, so a shape named in the brush must also stand in kWallViews.
std::string WallView(const std::string& shape) {
  return std::string("Map_5/Tiles/WallView_") + shape;
}

Ref<engine::Material> TileMaterial() {
  return Resources::Load<engine::Material>(kTileMaterial);
}

// A mesh with the tiles' shared material.
void AddMesh(engine::GameObject& go) {
  go.AddComponent<engine::MeshRenderer>()->SetSharedMaterial(TileMaterial());
}

}  // namespace

// Registers factories only: the outer lambda makes a template when its path is loaded, and the
// inner one fills in the root object. This is why the wall may name its views by path.
void RegisterMap5Templates() {
  Resources::Register(kTileMaterial,
                      [] { return engine::Material::Create("Tiles", "Mobile/Diffuse"); });
  Resources::Register(kProjectorMaterial, [] {
    return engine::Material::Create("ShadowProjector", "Projector/Multiply");
  });
  // A flat slab the avatars stand on.
  Resources::Register(kGround, [] {
    return engine::Template::Make("Ground", [](engine::GameObject& root) {
      AddMesh(root);
      // The 10 x 10 footprint is the same as the wall's, so either kind fills a cell alike.
      root.AddComponent<engine::BoxCollider>()->SetSize(Vector3(10.0f, 1.0f, 10.0f));
      root.SetIsStatic(true);
    });
  });
  for (const char* shape : kWallViews) {
    // The pointer captured here leads to a string literal, so it stays valid after the loop. The
    // views carry a mesh and no collider.
    Resources::Register(WallView(shape), [shape] {
      return engine::Template::Make(std::string("Wall_") + shape,
                                    [](engine::GameObject& root) { AddMesh(root); });
    });
  }
  // A wall block that joins to its neighbouring walls; it blocks the way on its own collider.
  Resources::Register(kWall, [] {
    return engine::Template::Make("Wall", [](engine::GameObject& root) {
      auto collider = root.AddComponent<engine::BoxCollider>();
      // A box 5 high centred at 2.5 spans y 0 to 5, so the wall stands on its origin instead of
      // being half sunk. The collider is on the root, so it stays the same whichever view is
      // shown.
      collider->SetCenter(Vector3(0.0f, 2.5f, 0.0f));
      collider->SetSize(Vector3(10.0f, 5.0f, 10.0f));
      root.SetIsStatic(true);
      // The brush gets a view for each of the seven shapes, to pick from when it joins the wall to
      // its neighbours.
      auto brush = root.AddComponent<World::TileBrush>();
      brush->m_name = "Wall";
      auto view = [](const char* shape) {
        return Resources::Load<engine::Template>(WallView(shape));
      };
      brush->m_hole = view("hole");
      brush->m_straight = view("straight");
      brush->m_cross = view("cross");
      brush->m_crossT = view("crossT");
      brush->m_fill = view("fill");
      brush->m_end = view("end");
      brush->m_turn = view("turn");
    });
  });
  Resources::Register(kRock, [] {
    return engine::Template::Make("Rock", [](engine::GameObject& root) {
      AddMesh(root);
      root.AddComponent<engine::SphereCollider>()->SetRadius(1.5f);
    });
  });
  Resources::Register(kTree, [] {
    return engine::Template::Make("Tree", [](engine::GameObject& root) {
      AddMesh(root);
      root.AddComponent<engine::CapsuleCollider>();
    });
  });
}

// Builds the whole map and returns it. The height lifts the node and is also written into each
// rock and tree position, so both must use the same value.
engine::Ref<Map> BuildMap5TileMap(float height) {
  auto node = engine::GameObject::Create("TileMap");
  node->transform().SetPosition(Vector3(0.0f, height, 0.0f));
  auto palette = node->AddComponent<MapAsset>();
  // The palette is filled before the cells are painted, because the brushes are fetched from it by
  // name below.
  palette->m_terrain = {Resources::Load<engine::Template>(kGround)};
  palette->m_wall = {Resources::Load<engine::Template>(kWall)};
  palette->m_env = {Resources::Load<engine::Template>(kRock),
                    Resources::Load<engine::Template>(kTree)};
  auto map = node->AddComponent<Map>();
  map->m_name = "Map_5";
  // Size, palette and material are in place before the first ReplaceCell() call, which works on
  // this map.
  map->width = kMap5Tiles;
  map->height = kMap5Tiles;
  map->asset = palette;
  map->m_sharedMaterial = TileMaterial();

  // Ground first, so that the walls find every neighbour in place.
  const auto ground = palette->GetByName("Ground");
  for (int y = 0; y < kMap5Tiles; ++y)
    for (int x = 0; x < kMap5Tiles; ++x) map->ReplaceCell(x, y, ground);
  // Only the outer ring becomes wall, replacing the ground laid there. With 4 tiles a side, last
  // would be 3 and 12 of the 16 cells would change, leaving a 2 x 2 floor.
  const auto wall = palette->GetByName("Wall");
  const int last = kMap5Tiles - 1;
  for (int y = 0; y < kMap5Tiles; ++y)
    for (int x = 0; x < kMap5Tiles; ++x)
      if (x == 0 || y == 0 || x == last || y == last) map->ReplaceCell(x, y, wall);

  const auto rock = palette->GetByName("Rock");
  const auto tree = palette->GetByName("Tree");
  // Rocks keep their orientation, while the trees are turned by 30 degrees about the vertical
  // axis. The trees stand symmetrically around x 160, z 160.
  const engine::Quaternion upright = engine::Quaternion::identity();
  for (const Vector3& at : {Vector3(85.0f, height, 150.0f), Vector3(160.0f, height, 205.0f),
                            Vector3(230.0f, height, 95.0f)})
    map->AddEnvObj(at, rock, upright, false);
  for (const Vector3& at : {Vector3(45.0f, height, 45.0f), Vector3(275.0f, height, 275.0f),
                            Vector3(45.0f, height, 275.0f), Vector3(275.0f, height, 45.0f)})
    map->AddEnvObj(at, tree, engine::Quaternion::Euler(0.0f, 30.0f, 0.0f), false);
  return map;
}

// The projector is a child of the camera object, with its local placement kept, so it moves and
// turns with the camera. The check is added to the camera object itself and reaches the projector
// through m_projector.
void AddShadowQualityCheck(engine::GameObject& eye) {
  auto node = engine::GameObject::Create("Shadow Projector");
  node->transform().SetParent(&eye.transform(), false);
  auto projector = node->AddComponent<engine::Projector>();
  projector->orthographic = true;
  projector->orthographicSize = 31.0f;
  projector->SetMaterial(Resources::Load<engine::Material>(kProjectorMaterial));

  auto check = eye.AddComponent<CameraQualityCheck>();
  check->m_projector = projector;
}

}  // namespace content
