#pragma once
// The first scene (build index 0): the application entry with its music and click sources, and
// the loader that goes on to the connection scene.

namespace content {

inline constexpr const char* kLoaderSceneName = "Loader";
inline constexpr const char* kMusicClip = "Sounds/MenuMusic";
inline constexpr const char* kClickClip = "Sounds/Click";

void RegisterLoaderScene();

}  // namespace content
