#pragma once
// The first scene (build index 0): the application entry with its music and click sources, and
// the loader that goes on to the connection scene.

#include "engine/Object.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace content {

inline constexpr const char* kLoaderSceneName = "Loader";
inline constexpr const char* kMusicClip = "Sounds/MenuMusic";
inline constexpr const char* kClickClip = "Sounds/Click";

void RegisterLoaderScene();
// A child of `parent` named `name` with an audio source of the clip at `clip`, not playing on
// awake.
engine::Ref<engine::AudioSource> MakeSource(engine::GameObject& parent, const char* name,
                                            const char* clip, bool loop);

}  // namespace content
