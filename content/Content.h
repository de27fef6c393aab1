#pragma once
// The content of the game: scenes, templates and data assets with their configured values.

namespace content {

// Registers every scene (the loader scene at build index 0), template and data asset. The app
// calls it once, before loading build index 0.
void Register();

}  // namespace content
