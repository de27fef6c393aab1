/*
 * Stores texture pixels on the CPU and reads, writes, fills, copies and encodes them. A texture is
 * in one of three states: nothing stored, which reads as clear; one uniform colour for the whole
 * area; or a full buffer of four bytes per pixel, row by row. Full fills keep the cheap uniform
 * form, and pixelData expands either of the first two into a buffer when single pixels must be
 * written. Code that changes the pixels has to keep the uniform colour and the buffer from both
 * being set.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>

#include "base/Failure.h"
#include "engine/RenderTexture.h"
#include "engine/detail/Png.h"

namespace engine {

namespace {

// Clamps first, so values outside 0 to 1 do not wrap around in the byte; 0.5 gives 127.5, which
// rounds to 128.
uint8_t ToByte(float v) {
  float c = std::clamp(v, 0.0f, 1.0f);
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

Texture::Texture(int width, int height) : m_width(width), m_height(height) {
  if (width < 0 || height < 0)
    throw base::ArgumentOutOfRange("A texture's size cannot be negative", "width");
}

void Texture::Resize(int width, int height) {
  if (width < 0 || height < 0)
    throw base::ArgumentOutOfRange("A texture's size cannot be negative", "width");
  // The same size keeps the pixels; a real change discards them, since the old row layout no
  // longer fits.
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  m_pixels.clear();
  m_uniform.reset();
}

// Allocates on demand, so even a caller that only reads makes the texture hold its full buffer.
// The returned reference shows later changes, but a Resize or a full Fill empties it.
std::vector<uint8_t>& Texture::pixelData() {
  size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  if (m_uniform) {
    m_pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i)
      std::copy(m_uniform->begin(), m_uniform->end(),
                m_pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
    // GetPixel looks at the uniform colour first, so leaving it set would hide later writes to the
    // buffer.
    m_uniform.reset();
  } else if (m_pixels.empty()) {
    m_pixels.assign(count * 4, 0);
  }
  return m_pixels;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
  if (m_uniform) {
    const auto& u = *m_uniform;
    return {u[0] / 255.0f, u[1] / 255.0f, u[2] / 255.0f, u[3] / 255.0f};
  }
  if (m_pixels.empty()) return Color::clear();
  // For width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. Widening before multiplying
  // avoids int overflow on large textures.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
  return {m_pixels[i] / 255.0f, m_pixels[i + 1] / 255.0f, m_pixels[i + 2] / 255.0f,
          m_pixels[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
  // Writes outside the texture are ignored, and do not allocate the buffer.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  std::vector<uint8_t>& p = pixelData();
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
  p[i] = ToByte(c.r);
  p[i + 1] = ToByte(c.g);
  p[i + 2] = ToByte(c.b);
  p[i + 3] = ToByte(c.a);
}

void Texture::Fill(const Rect& area, const Color& c) {
  // Rounds outward, so pixels touched only in part are filled whole: an area from 0.5 to 2.5
  // covers columns 0, 1 and 2. The result is then clipped to the texture.
  int x0 = std::max(0, static_cast<int>(std::floor(area.xMin())));
  int y0 = std::max(0, static_cast<int>(std::floor(area.yMin())));
  int x1 = std::min(m_width, static_cast<int>(std::ceil(area.xMax())));
  int y1 = std::min(m_height, static_cast<int>(std::ceil(area.yMax())));
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  // Covering the whole texture needs no buffer; the one colour replaces all earlier content.
  if (x0 == 0 && y0 == 0 && x1 == m_width && y1 == m_height) {
    m_pixels.clear();
    m_uniform = std::array<uint8_t, 4>{px[0], px[1], px[2], px[3]};
    return;
  }
  std::vector<uint8_t>& p = pixelData();
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      size_t i =
          (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
      std::copy(px, px + 4, p.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Scales the source to this texture's own size by picking the nearest lower source pixel, without
// blending.
void Texture::CopyPixelsFrom(const Texture& source) {
  if (m_width == 0 || m_height == 0) return;
  // An empty or uniform source looks the same at any size, so its state is taken over without
  // touching single pixels.
  if (!source.hasPixels() || source.m_uniform) {
    m_pixels.clear();
    m_uniform.reset();
    if (source.m_uniform) m_uniform = source.m_uniform;
    return;
  }
  std::vector<uint8_t>& p = pixelData();
  const std::vector<uint8_t>& s = source.m_pixels;
  for (int y = 0; y < m_height; ++y) {
    // Going from 2 rows to 4 reads source rows 0, 0, 1, 1. The 64-bit product cannot overflow, and
    // since y is below m_height the result stays below the source height.
    int sy = static_cast<int>(static_cast<int64_t>(y) * source.m_height / m_height);
    for (int x = 0; x < m_width; ++x) {
      int sx = static_cast<int>(static_cast<int64_t>(x) * source.m_width / m_width);
      size_t di =
          (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
      size_t si = (static_cast<size_t>(sy) * static_cast<size_t>(source.m_width) +
                   static_cast<size_t>(sx)) *
                  4;
      std::copy(s.begin() + static_cast<std::ptrdiff_t>(si),
                s.begin() + static_cast<std::ptrdiff_t>(si + 4),
                p.begin() + static_cast<std::ptrdiff_t>(di));
    }
  }
}

Texture2D::Texture2D(int width, int height) : Texture(width, height) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool)
    : Texture(width, height), m_format(format) {}

std::shared_ptr<Texture2D> Texture2D::Create(std::string name, int width, int height) {
  auto texture = std::make_shared<Texture2D>(width, height);
  texture->SetName(std::move(name));
  return texture;
}

// Row by row from y = 0, the same order that SetPixels expects.
std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  out.reserve(static_cast<size_t>(width()) * static_cast<size_t>(height()));
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) out.push_back(GetPixel(x, y));
  return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
  // Checked before the first write, so a mismatch leaves the texture unchanged.
  if (colors.size() != static_cast<size_t>(width()) * static_cast<size_t>(height()))
    throw base::ArgumentError("SetPixels: the count does not match the texture's size");
  size_t i = 0;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) SetPixel(x, y, colors[i++]);
}

// Reads from the active render texture, or from the screen buffer when none is active.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
  Ref<RenderTexture> active = RenderTexture::active();
  const Texture& from = active ? static_cast<const Texture&>(*active)
                               : static_cast<const Texture&>(RenderTexture::ScreenBuffer());
  int sx0 = static_cast<int>(std::floor(source.xMin()));
  int sy0 = static_cast<int>(std::floor(source.yMin()));
  // The corner is rounded down but the size to the nearest whole number, so a width of 2.6 copies
  // 3 columns.
  int w = static_cast<int>(std::lround(source.width));
  int h = static_cast<int>(std::lround(source.height));
  for (int y = 0; y < h; ++y) {
    int sy = sy0 + y, dy = destY + y;
    if (sy < 0 || sy >= from.height() || dy < 0 || dy >= height()) continue;
    for (int x = 0; x < w; ++x) {
      int sx = sx0 + x, dx = destX + x;
      // Clips on both sides pixel by pixel and leaves skipped targets as they were: with a source
      // corner at -1, a width of 3 and destX 0, columns 1 and 2 receive source columns 0 and 1.
      if (sx < 0 || sx >= from.width() || dx < 0 || dx >= width()) continue;
      SetPixel(dx, dy, from.GetPixel(sx, sy));
    }
  }
}

// Pixel writes are readable without this call; it only counts how often it was made.
void Texture2D::Apply(bool, bool) {
  ++m_applyCount;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4);
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      // GetPixel handles all three storage states and, unlike pixelData, leaves this texture's own
      // storage unexpanded. Stored bytes survive the trip through float unchanged.
      Color c = GetPixel(x, y);
      for (float v : {c.r, c.g, c.b, c.a}) rgba.push_back(ToByte(v));
    }
  return detail::EncodePng(rgba, width(), height());
}

// Follows Resize: an equal size keeps the content, and a negative one throws instead of returning
// false.
bool Texture2D::Reinitialize(int width, int height) {
  Resize(width, height);
  return true;
}

}  // namespace engine
