#pragma once
// The battle arena "Map_5"'s tile map and shadow quality: a ground of 32 x 32 tiles of 10 units
// with an auto-tiled wall round the edge and a few rocks and trees as scenery, made with the
// map's own editing operations from the palette's templates; and the shadow projector with the
// camera quality check that the main camera carries. The battle scene builds them.

#include "engine/Object.h"

class Map;

namespace engine {
class GameObject;
}

namespace content {

inline constexpr int kMap5Tiles = 32;  // tiles along each side

// Registers the templates and materials of the tiles and the projector.
void RegisterMap5Templates();
// Builds the tile map, its node at `height`.
engine::Ref<Map> BuildMap5TileMap(float height);
// Gives the camera a shadow projector below it and the quality check that switches it.
void AddShadowQualityCheck(engine::GameObject& camera);

}  // namespace content
