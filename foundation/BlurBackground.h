#pragma once
// A frosted copy of the screen behind a dialog. At each enable the target image is hidden and
// the dialog's content made transparent; at the end of that frame the screen is copied, blurred
// at a quarter of its size into a render texture the component owns, shown on the target image,
// and the content made opaque. The texture of the previous enable is released at the next
// enable and when the component is destroyed.
//
// Every pass runs on one material of the shader "Hidden/BlurEffectConeTap", made once (at the
// first blur) and kept only in memory.

#include <memory>

#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderTexture.h"
#include "engine/Routine.h"

namespace Utils {

class BlurBackground : public engine::MonoBehaviour {
 public:
  BASE_DERIVED_MEMBERS(BlurBackground, engine::MonoBehaviour)

  static constexpr const char* kShaderName = "Hidden/BlurEffectConeTap";

  engine::Ref<engine::RawImage> m_target;  // none: the raw image on the same object
  engine::Ref<engine::CanvasGroup> m_childrens;
  int iterations = 3;
  float blurSpread = 0.2f;

  // The blur material; throws base::NullReference when the shader is not registered.
  static engine::Ref<engine::Material> Material();
  // The blurred texture of the last enable (none before its frame ended, or once released).
  engine::Ref<engine::RenderTexture> BlurredTexture() const;

  // Blurs `source` into `destination`: a four-tap downsample into a quarter-size temporary,
  // `iterations` cone passes each into a fresh temporary, then a copy into `destination`.
  void Blur(const engine::Ref<engine::Texture>& source,
            const engine::Ref<engine::RenderTexture>& destination);

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine Grab();
  void ReleaseTexture();

  std::shared_ptr<engine::RenderTexture> m_texture;
  static std::shared_ptr<engine::Material> m_Material;
};

}  // namespace Utils
