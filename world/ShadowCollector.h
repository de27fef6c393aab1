#pragma once
// Settings of the custom cascaded shadow renderer: a list of levels of detail and the box that
// holds every shadow caster, set in the scene. The renderer copies them and fills the derived
// fields (cascade count, range projections, cascade centres and sizes, the texture variant).

#include <cstdint>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace Game::Shadows {

// How the cascades share shadow-map textures (cascades with the same re-render schedule share).
BASE_ENUM(ShadowMapsVariant, int32_t, One = 0, Two0 = 1, Two01 = 2, Two012 = 3, Three = 4,
          Three01 = 5, Three12 = 6, Four = 7)
BASE_ENUM(PCFMode, int32_t, Off = 0, PCF4 = 1, PCF4Far = 2)
BASE_ENUM(CascadeSkipMode, int32_t, Regular = 0, Fast = 1, UltraFast = 2)

class ShadowCollector final : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(ShadowCollector, engine::MonoBehaviour)

  // Frames skipped between re-renders of cascades 1 to 3, and the phase of cascades 2 and 3
  // relative to cascade 1.
  struct CascadeSkipParams {
    int skipCount1 = 0;
    int skipCount2 = 0;
    int skipCount3 = 0;
    int skipOffset2 = 0;
    int skipOffset3 = 0;
  };

  // A box in light space.
  struct ShadowVolume {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    float near = 0.0f;
    float far = 0.0f;
  };

  struct LOD {
    int cascadeCount = 0;  // derived: 1 to 4
    engine::Matrix4x4 cameraShadowsRangeProjectionMatrix0;
    engine::Matrix4x4 cameraShadowsRangeProjectionMatrix1;
    engine::Matrix4x4 cameraShadowsRangeProjectionMatrix2;
    engine::Matrix4x4 cameraShadowsRangeProjectionMatrix3;
    engine::Vector4 shadowCascadeCenters;
    engine::Vector4 shadowCascadeSqHalfSizes;
    // Degrees of view rotation per frame; replaced at activation by the cosine, or -1 (off).
    float fastCameraRotationSpeed = 0.0f;
    float ultraFastCameraRotationSpeed = 0.0f;
    CascadeSkipParams cascadeRegularSkipParams;
    CascadeSkipParams cascadeFastSkipParams;
    CascadeSkipParams cascadeUltraFastSkipParams;
    float shadowRange0 = 0.0f;
    float shadowRange1 = 0.0f;
    float shadowRange2 = 0.0f;
    float shadowRange3 = 0.0f;
    ShadowVolume shadowVolumeCorrection0;
    ShadowVolume shadowVolumeCorrection1;
    ShadowVolume shadowVolumeCorrection2;
    ShadowVolume shadowVolumeCorrection3;
    float maxShadowRange = 0.0f;  // derived: the far distance of the last cascade
    int shadowMapCascadeWidth = 0;
    int shadowMapCascadeHeight = 0;
    engine::Ref<engine::Shader> shadowMapShader;
    std::string shadowMapShaderReplacementTag;
    float shadowBias = 0.0f;
    int32_t shadowCastersLayerMask = 0;
    int32_t shadowRecieversLayerMask = 0;
    engine::Ref<engine::Shader> screenShadowShader;
    std::string screenShadowShaderReplacementTag;
    int screenShadowHorizDownScale = 0;
    int screenShadowVertDownScale = 0;
    engine::Ref<engine::Shader> screenShadowBlurShader;
    int screenShadowBlurPassIndex0 = 0;  // below -1: no blur; -1: every pass
    int screenShadowBlurHorizDownScale0 = 0;
    int screenShadowBlurVertDownScale0 = 0;
    engine::Vector4 screenShadowBlurParams0;
    int screenShadowBlurPassIndex1 = 0;
    int screenShadowBlurHorizDownScale1 = 0;
    int screenShadowBlurVertDownScale1 = 0;
    engine::Vector4 screenShadowBlurParams1;
    PCFMode pcfMode = PCFMode::Off;
    int minQualityLevel = 0;  // not used
    int qualityLevel = 0;     // not used
    engine::Color shadowColor;
    ShadowMapsVariant shadowMapsVariant = ShadowMapsVariant::One;  // derived
  };

  std::vector<LOD> _lods;
  engine::Vector3 _sceneBoundsMin;
  engine::Vector3 _sceneBoundsMax;
};

}  // namespace Game::Shadows
