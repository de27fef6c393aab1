#pragma once
// The first scene (build index 0).

namespace content {

inline constexpr const char* kLoaderSceneName = "Loader";

void RegisterLoaderScene();

}  // namespace content
