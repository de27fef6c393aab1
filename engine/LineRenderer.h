#pragma once
// Line and sprite renderers as recorded data.

#include <vector>

#include "engine/Color.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

class LineRenderer final : public Renderer {
 public:
  BASE_DERIVED_MEMBERS(LineRenderer, Renderer)
  LineRenderer() = default;

  int positionCount() const { return static_cast<int>(m_positions.size()); }
  // New positions are zero; fewer drops the last ones. Negative counts count as 0.
  void SetPositionCount(int count);
  // Throws base::IndexOutOfRange outside the positions.
  void SetPosition(int index, const Vector3& position);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& positions) { m_positions = positions; }
  const std::vector<Vector3>& GetPositions() const { return m_positions; }

  float startWidth = 1.0f;
  float endWidth = 1.0f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool useWorldSpace = true;
  bool loop = false;

 private:
  std::vector<Vector3> m_positions;
};

class SpriteRenderer final : public Renderer {
 public:
  BASE_DERIVED_MEMBERS(SpriteRenderer, Renderer)
  SpriteRenderer() = default;

  Ref<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
};

}  // namespace engine
