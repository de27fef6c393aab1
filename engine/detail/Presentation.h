#pragma once
// The frame steps of the UI and rendering side, and their reset for tests.

namespace engine::detail {

// Step 3, after the pending Starts: the event system turns pointers into UI events.
void RunUiEvents();
// Step 7, after LateUpdate: root canvases fit the screen, changed layouts rebuild, then the
// enabled cameras render by ascending depth.
void RunLayoutAndCameras();
// Step 8, after the end-of-frame routines: requested screen captures are written.
void RunCaptures();
// Drops the rendering records, pools, registries and global properties.
void ResetPresentation();

// The parts, one per file.
void ResetRendering();
void ResetCameras();
void ResetCaptures();
void ResetDebugLines();
void RebuildLayouts();

}  // namespace engine::detail
