/*
 * Finds the lightmap under a point and writes it into a renderer's material. A caller asks Due
 * first, takes one Probe when it says yes, and hands the sample to Apply for each renderer that
 * should match the ground.
 */
#include "game/LightmapProbe.h"

#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Vector4.h"

namespace LevelObjects::LightmapProbe {

namespace {
constexpr float kLowQualityInterval = 0.3f;
constexpr float kInterval = 2.0f;
constexpr int kLowQualityBelow = 2;
constexpr float kProbeLength = 2.0f;
}  // namespace

float Interval() {
  return engine::QualitySettings::GetQualityLevel() < kLowQualityBelow ? kLowQualityInterval
                                                                       : kInterval;
}

// A true answer also starts the next interval, so a probe that then finds nothing waits as well:
// at quality level 2 a stamp of 10.0 is next due at 12.0.
bool Due(float& lastTime) {
  const float now = engine::Time::time();
  if (now - lastTime < Interval()) return false;
  lastTime = now;
  return true;
}

std::optional<Sample> Probe(const engine::Vector3& from, int32_t mask) {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(from, engine::Vector3::down(), hit, kProbeLength, mask))
    return std::nullopt;
  const auto renderer = hit.collider->GetComponent<engine::MeshRenderer>();
  if (!renderer) return std::nullopt;
  const int index = renderer->lightmapIndex();
  const auto& lightmaps = engine::LightmapSettings::lightmaps;
  // A renderer without a baked lightmap can carry an index outside the array, so both ends are
  // tested.
  if (index < 0 || static_cast<size_t>(index) >= lightmaps.size()) return std::nullopt;
  return Sample{lightmaps[static_cast<size_t>(index)].lightmapColor, hit.lightmapCoord()};
}

void Apply(const Sample& sample, engine::Renderer* renderer) {
  if (!renderer) return;
  engine::Ref<engine::Material> material = renderer->material();
  if (!material) return;
  material->SetTexture("_LightmapSample", sample.texture);
  material->SetVector("_LightmapUV", engine::Vector4(sample.uv.x, sample.uv.y, 0, 0));
}

}  // namespace LevelObjects::LightmapProbe
