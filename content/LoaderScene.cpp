#include "content/LoaderScene.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/MonoBehaviour.h"
#include "engine/SceneManager.h"

namespace content {

namespace {

// Stands for the first scene's components until the start-up road is built: it reports that the
// scene is up and ends the application.
class LoaderStub : public engine::MonoBehaviour {
 protected:
  void Start() override {
    engine::Debug::Log("Loader: the first scene is up; nothing further to run yet, quitting.");
    engine::Application::Quit();
  }
};

}  // namespace

void RegisterLoaderScene() {
  engine::SceneManager::Register(kLoaderSceneName, 0, [] {
    auto loader = engine::GameObject::Create("Loader");
    loader->AddComponent<LoaderStub>();
  });
}

}  // namespace content
