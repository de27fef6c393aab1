/*
 * Builds sprites as plain records of a texture, rectangle, pivot and scale; both the constructor
 * and Create go through the same scale check.
 */
#include "engine/Sprite.h"

#include "base/Failure.h"

namespace engine {

Sprite::Sprite(Ref<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit) {
  // The negated test also refuses NaN.
  if (!(pixelsPerUnit > 0.0f))
    throw base::ArgumentError("A sprite's pixels per unit must be positive", "pixelsPerUnit");
}

std::shared_ptr<Sprite> Sprite::Create(const Ref<Texture2D>& texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit) {
  return std::make_shared<Sprite>(texture, rect, pivot, pixelsPerUnit);
}

}  // namespace engine
