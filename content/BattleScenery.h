#pragma once
// The battle map's local scenery as the editor made it: the culling grid of the battle context,
// the destructible scenery templates (a rock that stays put, walking scenery, trees, trash and a
// water tower, each with its death effect), the dropped-weapon view with its pivot, glow and
// pick-up trigger, the interactor views (jump, speed, shield and repair; the other interactors
// show their start effect only), a lighting area and a radar hide zone; and the pieces of
// "Map_5" around the spawn points.

#include <string>
#include <vector>

#include "engine/Vector3.h"

namespace content {

// Scenery template paths, by move mode.
inline constexpr const char* kSceneryRock = "Battle/Scenery/Rock";
inline constexpr const char* kSceneryWalker = "Battle/Scenery/Walker";
inline constexpr const char* kSceneryTree = "Battle/Scenery/Tree";
inline constexpr const char* kSceneryTrash = "Battle/Scenery/Trash";
inline constexpr const char* kSceneryWaterTower = "Battle/Scenery/WaterTower";

// Replaces the bare grid, dropped-weapon and interactor templates of the battle assets: call
// after RegisterBattleAssets.
void RegisterBattleScenery();

// Where "Map_5" places its scenery: close to the spawn points, and a group far from them.
struct Map5SceneryPlace {
  const char* templatePath;
  engine::Vector3 position;
};
// The objects near the spawn points (within the grid's square around them), then the far ones.
const std::vector<Map5SceneryPlace>& Map5NearScenery();
const std::vector<Map5SceneryPlace>& Map5FarScenery();

// Builds "Map_5"'s scenery, its lighting area and its radar hide zone.
void AddMap5Scenery();

}  // namespace content
