#pragma once
// The lightmap probe of the avatar views: at intervals a ray straight down from the avatar finds
// the lightmap of the ground it stands on, and the avatar's body and weapon materials take that
// lightmap's colour texture and the hit's place in it, so they are lit like the ground.

#include <cstdint>
#include <optional>

#include "engine/Lighting.h"
#include "engine/Renderer.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace LevelObjects::LightmapProbe {

// Seconds between two probes: 0.3 below quality level 2, else 2.
float Interval();
// Whether a probe is due at the engine's running time; when it is, `lastTime` takes that time.
bool Due(float& lastTime);

// The ground's lightmap below a point.
struct Sample {
  engine::Ref<engine::Texture2D> texture;
  engine::Vector2 uv;
};
// The ray 2 units straight down from `from` on the `mask` layers; a sample when it hits a mesh
// renderer that reads one of the scene's lightmaps.
std::optional<Sample> Probe(const engine::Vector3& from, int32_t mask);
// Sets the texture "_LightmapSample" and the vector "_LightmapUV" = (u, v, 0, 0) on the
// renderer's material (nothing without one).
void Apply(const Sample& sample, engine::Renderer* renderer);

}  // namespace LevelObjects::LightmapProbe
