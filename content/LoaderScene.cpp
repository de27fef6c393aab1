/*
 * Registers the two sound clips and the first scene. The clips are registered ahead of the scene
 * because its builder loads them by path through MakeSource().
 */
#include "content/LoaderScene.h"

#include "engine/Audio.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "game/AppEntry.h"
#include "game/ObbCheckAndDownload.h"

namespace content {

// The clip's path must be registered before this is called. Passing false to SetParent keeps the
// new object's local placement, so the source sits at its parent.
engine::Ref<engine::AudioSource> MakeSource(engine::GameObject& parent, const char* name,
                                            const char* clip, bool loop) {
  auto object = engine::GameObject::Create(name);
  object->transform().SetParent(&parent.transform(), false);
  auto source = object->AddComponent<engine::AudioSource>();
  source->SetClip(engine::Resources::Load<engine::AudioClip>(clip));
  source->SetLoop(loop);
  source->SetPlayOnAwake(false);
  return source;
}

void RegisterLoaderScene() {
  engine::Resources::Register(kMusicClip,
                              [] { return engine::AudioClip::Create("MenuMusic", 96.0f); });
  engine::Resources::Register(kClickClip, [] { return engine::AudioClip::Create("Click", 0.1f); });

  engine::SceneManager::Register(kLoaderSceneName, 0, [] {
    auto entryObject = engine::GameObject::Create("AppEntry");
    auto entry = entryObject->AddComponent<AppEntry>();
    entry->m_version = "1.0.0";
    // The music loops and the click does not; neither starts by itself, so the entry component
    // holds both sources to play them.
    entry->m_music = MakeSource(*entryObject, "Music", kMusicClip, true);
    entry->m_click = MakeSource(*entryObject, "Click", kClickClip, false);

    auto loader = engine::GameObject::Create("Loader");
    loader->AddComponent<ObbCheckAndDownload>()->nextScene = "ConnectToServer";
  });
}

}  // namespace content
