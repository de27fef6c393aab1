/*
 * Runs the UI and rendering steps of a frame in a fixed order and resets their shared state.
 */
#include "engine/detail/Presentation.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Lighting.h"
#include "engine/Time.h"
#include "engine/detail/World.h"

namespace engine::detail {

void RunUiEvents() {
  Time::smoothedDeltaTime();
  Debug::PruneDrawnLines();
  Guard([] { EventSystem::ProcessFrame(); });
}

void RunLayoutAndCameras() {
  // Canvases are fitted before layouts rebuild, and both precede rendering, so the cameras draw
  // the updated layout.
  Guard([] { Canvas::FitRootCanvases(); });
  Guard([] { RebuildLayouts(); });
  Camera::RenderAll();
}

void ResetPresentation() {
  ResetRendering();
  ResetCameras();
  ResetCaptures();
  ResetDebugLines();
  RenderSettings::Reset();
}

}  // namespace engine::detail
