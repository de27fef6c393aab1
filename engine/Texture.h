#pragma once
// Textures as recorded data: a size and the sampling settings, no pixels. Nothing is drawn.
//
// `Create` makes a texture owned by whoever holds the returned pointer (Refs to it die with the
// last holder); the factory registered for a resource path returns one.

#include <memory>
#include <string>

#include "base/Enum.h"
#include "engine/Object.h"

namespace engine {

BASE_ENUM(FilterMode, int32_t, Point = 0, Bilinear = 1, Trilinear = 2)
BASE_ENUM(TextureWrapMode, int32_t, Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3)

class Texture : public Object {
 public:
  BASE_DERIVED_MEMBERS(Texture, Object)

  int width() const { return m_width; }
  int height() const { return m_height; }
  FilterMode filterMode() const { return m_filterMode; }
  void SetFilterMode(FilterMode mode) { m_filterMode = mode; }
  TextureWrapMode wrapMode() const { return m_wrapMode; }
  void SetWrapMode(TextureWrapMode mode) { m_wrapMode = mode; }

 protected:
  // Throws base::ArgumentOutOfRange for a negative size.
  Texture(int width, int height);

 private:
  int m_width;
  int m_height;
  FilterMode m_filterMode = FilterMode::Bilinear;
  TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
};

class Texture2D final : public Texture {
 public:
  BASE_DERIVED_MEMBERS(Texture2D, Texture)

  Texture2D(int width, int height);

  // A texture owned by the caller.
  static std::shared_ptr<Texture2D> Create(std::string name, int width, int height);
};

}  // namespace engine
