/*
 * Resizes a line's list of points and gives bounds-checked access to single ones.
 */
#include "engine/LineRenderer.h"

#include "base/Failure.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  m_positions.resize(static_cast<size_t>(count < 0 ? 0 : count));
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  // The test must come before the cast to size_t, where -1 would turn into a huge index. An empty
  // line rejects every index.
  if (index < 0 || index >= positionCount())
    throw base::IndexOutOfRange("LineRenderer.SetPosition: index " + std::to_string(index));
  m_positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount())
    throw base::IndexOutOfRange("LineRenderer.GetPosition: index " + std::to_string(index));
  return m_positions[static_cast<size_t>(index)];
}

}  // namespace engine
