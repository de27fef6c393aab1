/*
 * Multiplies the pixel drag threshold by dpi / 160 on waking.
 */
#include "foundation/DragTrash2DPI.h"

#include "engine/Application.h"
#include "engine/EventSystem.h"

namespace Utils {

void DragTrash2DPI::Awake() {
  engine::Ref<engine::EventSystem> events = engine::EventSystem::current();
  if (!events) return;
  const int threshold = events->pixelDragThreshold();
  const float scaled = engine::Screen::dpi() * static_cast<float>(threshold) / 160.0f;
  const int truncated = static_cast<int>(scaled);
  // At 320 dpi a threshold of 10 becomes 20; at 120 dpi 7.5 truncates to 7, so 10 stays.
  events->SetPixelDragThreshold(truncated > threshold ? truncated : threshold);
}

}  // namespace Utils
