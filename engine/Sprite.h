#pragma once
// Sprites as recorded data: the texture they cut from (possibly none), the rectangle in it, the
// pivot and the pixels per world unit. Nothing is drawn.
//
// A sprite that belongs to a resource path is made by the factory registered for it
// (`Resources::Register(path, Sprite::Make(...))`); one made at run time with `Create` is owned by
// whoever holds the returned pointer.

#include <functional>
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
  // The factory for a resource path: a sprite of that name covering a `width` x `height` image
  // (no texture), pivot in the centre.
  static std::function<std::shared_ptr<Object>()> Make(std::string name, float width, float height);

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
