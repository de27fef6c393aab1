#pragma once
// The battle arena "Map_5": its tile map (a ground of 32 x 32 tiles of 10 units with an
// auto-tiled wall round the edge and a few rocks and trees as scenery, made with the map's own
// editing operations from the palette's templates) and the main camera with its shadow projector
// and the camera quality check.

namespace content {

inline constexpr const char* kMap5SceneName = "Map_5";
inline constexpr int kMap5SceneIndex = 2;
inline constexpr int kMap5Tiles = 32;  // tiles along each side

// Registers the scene and the templates and materials of its tiles.
void RegisterMap5Scene();

}  // namespace content
