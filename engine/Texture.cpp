#include "engine/Texture.h"

#include "base/Failure.h"

namespace engine {

Texture::Texture(int width, int height) : m_width(width), m_height(height) {
  if (width < 0 || height < 0)
    throw base::ArgumentOutOfRange("A texture's size cannot be negative", "width");
}

Texture2D::Texture2D(int width, int height) : Texture(width, height) {}

std::shared_ptr<Texture2D> Texture2D::Create(std::string name, int width, int height) {
  auto texture = std::make_shared<Texture2D>(width, height);
  texture->SetName(std::move(name));
  return texture;
}

}  // namespace engine
