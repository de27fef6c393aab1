#pragma once
// The battle scene "Map_5": the main camera, the ground under the battle stand-in's spawn
// points, the map's scene component with its team-deathmatch rule object (the stand-in's rule
// object id), the rule view base and the world-entry notifier.

#include <cstdint>

namespace content {

inline constexpr const char* kBattleSceneName = "Map_5";
inline constexpr int kBattleSceneIndex = 6;
// The id the battle stand-in sends rule events and the match state to.
inline constexpr int32_t kRulesObjectId = 0;
// The ground's height: the stand-in's spawn points stand 33.6 above zero.
inline constexpr float kGroundHeight = 33.0f;

void RegisterBattleScene();

}  // namespace content
