#pragma once
// Render targets and the recorded drawing calls.
//
// The screen buffer is a texture of the screen's size that cameras without a target clear;
// screen capture writes it. `RenderTexture::active` is the target of GL calls and of
// Texture2D::ReadPixels (the screen buffer when none). Blits copy pixels (scaled by nearest
// sampling) and record the material and pass; GL::Clear fills the viewport of the active target
// when it clears colour.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Texture.h"
#include "engine/Vector2.h"

namespace engine {

BASE_ENUM(RenderTextureReadWrite, int32_t, Default = 0, Linear = 1, sRGB = 2)

class RenderTexture final : public Texture {
 public:
  BASE_DERIVED_MEMBERS(RenderTexture, Texture)

  RenderTexture(int width, int height, int depth,
                RenderTextureFormat format = RenderTextureFormat::Default,
                RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
  ~RenderTexture() override;
  // A render texture owned by the caller (counted as created).
  static std::shared_ptr<RenderTexture> Create(
      std::string name, int width, int height, int depth,
      RenderTextureFormat format = RenderTextureFormat::Default);

  int depth() const { return m_depth; }
  void SetDepth(int bits) { m_depth = bits; }
  RenderTextureFormat format() const { return m_format; }
  void SetFormat(RenderTextureFormat f) { m_format = f; }
  int antiAliasing() const { return m_antiAliasing; }
  void SetAntiAliasing(int samples) { m_antiAliasing = samples; }
  bool isPowerOfTwo() const { return m_isPowerOfTwo; }
  void SetIsPowerOfTwo(bool value) { m_isPowerOfTwo = value; }
  bool useMipMap() const { return m_useMipMap; }
  void SetUseMipMap(bool value) { m_useMipMap = value; }
  // Also changes the size.
  void SetWidth(int w) { Resize(w, height()); }
  void SetHeight(int h) { Resize(width(), h); }

  bool Create();
  void Release();
  bool IsCreated() const { return m_created; }
  void DiscardContents() {}
  void MarkRestoreExpected() {}

  // The target of GL calls and ReadPixels; empty for the screen.
  static Ref<RenderTexture> active();
  static void SetActive(const Ref<RenderTexture>& target);

  // A texture from the pool: a released one of the same size, depth and format (and
  // antialiasing), else a new one. The pool owns it.
  static Ref<RenderTexture> GetTemporary(
      int width, int height, int depthBuffer = 0,
      RenderTextureFormat format = RenderTextureFormat::Default,
      RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default, int antiAliasing = 1);
  // Puts a temporary texture back into the pool (null or unknown: nothing).
  static void ReleaseTemporary(const Ref<RenderTexture>& texture);
  // How many render textures were made since the engine started (or was reset).
  static int createdCount();
  // Temporaries currently taken.
  static int temporaryInUseCount();

  // The screen's buffer, at the screen's size.
  static Texture& ScreenBuffer();

 private:
  int m_depth;
  RenderTextureFormat m_format;
  RenderTextureReadWrite m_readWrite;
  int m_antiAliasing = 1;
  bool m_isPowerOfTwo = false;
  bool m_useMipMap = false;
  bool m_created = false;
};

// Shader programs by name: registered (by the content or a test) and found, else null.
class Shader final : public Object {
 public:
  BASE_DERIVED_MEMBERS(Shader, Object)

  explicit Shader(std::string name);

  // Makes (or returns) the shader of that name, owned by the engine until it is reset.
  static Ref<Shader> Register(const std::string& name);
  static Ref<Shader> Find(const std::string& name);

  bool isSupported() const { return m_supported; }
  void SetIsSupported(bool value) { m_supported = value; }
  int maximumLOD() const { return m_maximumLOD; }
  void SetMaximumLOD(int lod) { m_maximumLOD = lod; }

  // A stable id per property name (the same for the life of the process).
  static int PropertyToID(std::string_view name);
  static const std::string& IdToName(int id);  // "" for an unknown id

  // Global properties, read by every material's shader.
  static void SetGlobalFloat(std::string_view name, float value);
  static void SetGlobalFloat(int id, float value) { SetGlobalFloat(IdToName(id), value); }
  static float GetGlobalFloat(std::string_view name);
  static void SetGlobalInt(std::string_view name, int value);
  static void SetGlobalVector(std::string_view name, const Vector4& value);
  static void SetGlobalVector(int id, const Vector4& value) {
    SetGlobalVector(IdToName(id), value);
  }
  static Vector4 GetGlobalVector(std::string_view name);
  static void SetGlobalColor(std::string_view name, const Color& value);
  static void SetGlobalColor(int id, const Color& value) { SetGlobalColor(IdToName(id), value); }
  static Color GetGlobalColor(std::string_view name);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& value);
  static void SetGlobalMatrix(int id, const Matrix4x4& value) {
    SetGlobalMatrix(IdToName(id), value);
  }
  static Matrix4x4 GetGlobalMatrix(std::string_view name);
  // A null texture clears the property.
  static void SetGlobalTexture(std::string_view name, const Ref<Texture>& texture);
  static void SetGlobalTexture(int id, const Ref<Texture>& texture) {
    SetGlobalTexture(IdToName(id), texture);
  }
  static Ref<Texture> GetGlobalTexture(std::string_view name);
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);
  static std::vector<std::string> enabledGlobalKeywords();

 private:
  bool m_supported = true;
  int m_maximumLOD = 600;
};

class Graphics {
 public:
  struct BlitRecord {
    Ref<Texture> source;
    Ref<RenderTexture> dest;  // empty: the screen
    Ref<Material> material;
    int pass = -1;
    std::vector<Vector2> offsets;  // the taps of BlitMultiTap
  };
  // Copies the source into the destination (null: the screen), through the material's pass;
  // the destination becomes the active target.
  static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest);
  static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest,
                   const Ref<Material>& material, int pass = -1);
  static void BlitMultiTap(const Ref<Texture>& source, const Ref<RenderTexture>& dest,
                           const Ref<Material>& material, const std::vector<Vector2>& offsets);
  static const std::vector<BlitRecord>& blits();
  static void ClearRecords();
};

class GL {
 public:
  // The viewport of the active target, in pixels.
  static void Viewport(const Rect& pixelRect);
  static Rect viewport();
  static void Clear(bool clearDepth, bool clearColor, const Color& backgroundColor,
                    float depth = 1.0f);
  static int clearCount();
  static void PushMatrix() {}
  static void PopMatrix() {}
  static void LoadOrtho() {}
  static void LoadIdentity() {}
};

}  // namespace engine
