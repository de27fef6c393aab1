#pragma once
// Sprites as recorded data: the texture they cut from (possibly none), the rectangle in it, the
// pivot and the pixels per world unit. Nothing is drawn.
//
// `Create` makes a sprite owned by whoever holds the returned pointer; the factory registered for
// a resource path returns one.

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Texture.h"
#include "engine/Vector2.h"

namespace engine {

class Sprite final : public Object {
 public:
  BASE_DERIVED_MEMBERS(Sprite, Object)

  Sprite(Ref<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

  // A sprite owned by the caller; throws base::ArgumentError for a pixels-per-unit that is not
  // positive.
  static std::shared_ptr<Sprite> Create(const Ref<Texture2D>& texture, const Rect& rect,
                                        const Vector2& pivot, float pixelsPerUnit = 100.0f);

  // The texture, or an empty Ref when it has none or it has been destroyed.
  Ref<Texture2D> texture() const { return m_texture; }
  const Rect& rect() const { return m_rect; }
  // Pivot relative to the rectangle: (0, 0) bottom left, (1, 1) top right.
  const Vector2& pivot() const { return m_pivot; }
  float pixelsPerUnit() const { return m_pixelsPerUnit; }

 private:
  Ref<Texture2D> m_texture;
  Rect m_rect;
  Vector2 m_pivot;
  float m_pixelsPerUnit;
};

}  // namespace engine
