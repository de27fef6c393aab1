#pragma once
// Textures as recorded data: a size, the sampling settings and, once written, RGBA pixels of 8
// bits per channel (row 0 at the bottom). A texture whose pixels were never written reads as
// clear (0, 0, 0, 0). Nothing is drawn.
//
// `Create` makes a texture owned by whoever holds the returned pointer (Refs to it die with the
// last holder); the factory registered for a resource path returns one.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Enum.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Rect.h"

namespace engine {

BASE_ENUM(FilterMode, int32_t, Point = 0, Bilinear = 1, Trilinear = 2)
BASE_ENUM(TextureWrapMode, int32_t, Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3)
BASE_ENUM(TextureFormat, int32_t, Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5,
          RGB565 = 7, R16 = 9, RGBA4444 = 13, BGRA32 = 14, RHalf = 15, RGHalf = 16, RGBAHalf = 17,
          RFloat = 18, RGFloat = 19, RGBAFloat = 20, R8 = 63, RG16 = 62)
BASE_ENUM(RenderTextureFormat, int32_t, ARGB32 = 0, Depth = 1, ARGBHalf = 2, Shadowmap = 3,
          RGB565 = 4, ARGB4444 = 5, ARGB1555 = 6, Default = 7, ARGB2101010 = 8, DefaultHDR = 9,
          ARGB64 = 10, ARGBFloat = 11, RGFloat = 12, RGHalf = 13, RFloat = 14, RHalf = 15, R8 = 16,
          ARGBInt = 17, RGInt = 18, RInt = 19, BGRA32 = 20, RG16 = 25)

class Texture : public Object {
 public:
  BASE_DERIVED_MEMBERS(Texture, Object)

  int width() const { return m_width; }
  int height() const { return m_height; }
  FilterMode filterMode() const { return m_filterMode; }
  void SetFilterMode(FilterMode mode) { m_filterMode = mode; }
  TextureWrapMode wrapMode() const { return m_wrapMode; }
  void SetWrapMode(TextureWrapMode mode) { m_wrapMode = mode; }
  int anisoLevel() const { return m_anisoLevel; }
  void SetAnisoLevel(int level) { m_anisoLevel = level; }

  // Pixels (clear outside the texture).
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  // Fills the rectangle (clipped to the texture) with one colour.
  void Fill(const Rect& area, const Color& c);
  bool hasPixels() const { return !m_pixels.empty() || m_uniform.has_value(); }
  // RGBA bytes, bottom row first (allocated, clear, on first use).
  std::vector<uint8_t>& pixelData();
  // Copies the other texture's pixels, scaled by nearest sampling.
  void CopyPixelsFrom(const Texture& source);

 protected:
  // Throws base::ArgumentOutOfRange for a negative size.
  Texture(int width, int height);
  void Resize(int width, int height);

 private:
  int m_width;
  int m_height;
  int m_anisoLevel = 1;
  std::vector<uint8_t> m_pixels;
  // While the whole texture is one colour (a full clear), its RGBA bytes stand for the pixels.
  std::optional<std::array<uint8_t, 4>> m_uniform;
  FilterMode m_filterMode = FilterMode::Bilinear;
  TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
};

class Texture2D final : public Texture {
 public:
  BASE_DERIVED_MEMBERS(Texture2D, Texture)

  Texture2D(int width, int height);

  Texture2D(int width, int height, TextureFormat format, bool mipChain);

  // A texture owned by the caller.
  static std::shared_ptr<Texture2D> Create(std::string name, int width, int height);

  TextureFormat format() const { return m_format; }
  std::vector<Color> GetPixels() const;
  // Throws base::ArgumentError when the count is not width x height.
  void SetPixels(const std::vector<Color>& colors);
  // Copies a rectangle of the active render texture (the screen when none) to (destX, destY);
  // the parts outside the source or this texture are left out.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  int applyCount() const { return m_applyCount; }
  // The pixels as a PNG file's bytes (RGBA, 8 bits per channel).
  std::vector<uint8_t> EncodeToPNG() const;
  // Changes the size (the pixels become clear).
  bool Reinitialize(int width, int height);

 private:
  TextureFormat m_format = TextureFormat::RGBA32;
  int m_applyCount = 0;
};

}  // namespace engine
