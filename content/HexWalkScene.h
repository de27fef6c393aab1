#pragma once
// The hex walk demonstration: a hex grid read from "HexWalk.xml" in the read-only data folder,
// a ground under it, a main camera looking straight down and a walker that goes to the clicked
// cell.

namespace content {

inline constexpr const char* kHexWalkSceneName = "HexWalk";
inline constexpr int kHexWalkSceneIndex = 1;

void RegisterHexWalkScene();

}  // namespace content
