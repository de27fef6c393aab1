/*
 * Each enable hides the dialog and starts a coroutine that captures the finished frame, blurs it
 * and reveals the result together with the content. The blur alternates between pooled temporaries
 * and ends in a texture this component owns, so that one must be released by hand. The material is
 * static and shared by all instances.
 */
#include "foundation/BlurBackground.h"

#include <vector>

#include "base/Failure.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Texture.h"

namespace Utils {

std::shared_ptr<engine::Material> BlurBackground::m_Material;

engine::Ref<engine::Material> BlurBackground::Material() {
  // Made again only after the engine dropped it (a test's fresh engine).
  if (!m_Material || m_Material->IsDestroyed()) {
    // Checked before creation, so a missing shader fails with its name and no material is stored.
    if (!engine::Shader::Find(kShaderName))
      throw base::NullReference(std::string("BlurBackground: no shader ") + kShaderName);
    m_Material = engine::Material::Create("BlurEffectConeTap", kShaderName);
  }
  return engine::Ref<engine::Material>(m_Material.get());
}

engine::Ref<engine::RenderTexture> BlurBackground::BlurredTexture() const {
  return m_texture ? engine::Ref<engine::RenderTexture>(m_texture.get())
                   : engine::Ref<engine::RenderTexture>();
}

void BlurBackground::OnEnable() {
  if (!m_target) m_target = GetComponent<engine::RawImage>();
  ReleaseTexture();
  // Hidden before the capture, so that the copy shows what lies behind the dialog and not the
  // dialog itself.
  m_target->SetEnabled(false);
  m_childrens->SetAlpha(0.0f);
  StartCoroutine(Grab());
}

void BlurBackground::OnDestroy() {
  ReleaseTexture();
}

void BlurBackground::ReleaseTexture() {
  if (!m_texture) return;
  m_texture->Release();
  engine::Object::DestroyImmediate(m_texture.get());
  // Cleared last, so a second call returns at once and BlurredTexture() gives none.
  m_texture.reset();
}

engine::Routine BlurBackground::Grab() {
  // ReadPixels needs a fully rendered frame, hence the wait.
  co_await engine::EndOfFrame();
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  std::shared_ptr<engine::Texture2D> screen =
      engine::Texture2D::Create("Screen copy", width, height);
  screen->ReadPixels(
      engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  // Uploads the pixels to the GPU, where the blur passes sample them.
  screen->Apply();
  m_texture = engine::RenderTexture::Create("BlurBackground", width, height, 0,
                                            engine::RenderTextureFormat::ARGB32);
  m_texture->SetFilterMode(engine::FilterMode::Bilinear);
  Blur(engine::Ref<engine::Texture>(screen.get()), BlurredTexture());
  engine::Object::DestroyImmediate(screen.get());
  screen.reset();
  m_target->SetTexture(engine::Ref<engine::Texture>(m_texture.get()));
  m_target->SetEnabled(true);
  m_childrens->SetAlpha(1.0f);
}

void BlurBackground::Blur(const engine::Ref<engine::Texture>& source,
                          const engine::Ref<engine::RenderTexture>& destination) {
  const engine::Ref<engine::Material> material = Material();
  // Integer division: a 1080 x 1920 source is blurred at 270 x 480.
  const int width = source->width() / 4;
  const int height = source->height() / 4;
  engine::Ref<engine::RenderTexture> buffer = engine::RenderTexture::GetTemporary(width, height, 0);
  engine::Graphics::BlitMultiTap(source, buffer, material,
                                 {engine::Vector2(-1.0f, -1.0f), engine::Vector2(-1.0f, 1.0f),
                                  engine::Vector2(1.0f, 1.0f), engine::Vector2(1.0f, -1.0f)});
  for (int i = 0; i < iterations; ++i) {
    engine::Ref<engine::RenderTexture> next = engine::RenderTexture::GetTemporary(width, height, 0);
    // The taps widen with each pass: with the default spread of 0.2, three passes use offsets 0.5,
    // 0.7 and 0.9.
    const float spread = blurSpread * static_cast<float>(i);
    const float off = spread + 0.5f;
    engine::Graphics::BlitMultiTap(buffer, next, material,
                                   {engine::Vector2(-off, -off), engine::Vector2(-off, off),
                                    engine::Vector2(off, off), engine::Vector2(off, -off)});
    // Given back once read, so the loop holds at most two temporaries.
    engine::RenderTexture::ReleaseTemporary(buffer);
    buffer = next;
  }
  engine::Graphics::Blit(buffer, destination);
  engine::RenderTexture::ReleaseTemporary(buffer);
}

}  // namespace Utils
