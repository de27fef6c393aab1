#pragma once
// Scenes: registered builders with a build index (0 is the first scene the app loads). Loading
// is deferred to the end of the frame and the last request of a frame wins; the objects of the
// scene being left are destroyed (with their callbacks), except those kept with
// DontDestroyOnLoad, and the new scene's builder runs; its objects get Awake and OnEnable when
// the builder has finished and Start in the next frame.

#include <functional>
#include <string>

namespace engine {

struct Scene {
  std::string name;
  int buildIndex = -1;

  bool IsValid() const { return buildIndex >= 0; }
  friend bool operator==(const Scene&, const Scene&) = default;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;

  // Registers (or replaces) a scene; the name and the build index each name one scene.
  static void Register(std::string name, int buildIndex, Builder builder);
  static void ClearRegistry();
  static int sceneCountInBuildSettings();

  // Requests a load at the end of the frame; an unknown scene is logged and not requested.
  static void LoadScene(const std::string& name);
  static void LoadScene(int buildIndex);
  // The scene loaded last; invalid before the first load.
  static Scene GetActiveScene();
  // True while a load is requested for the end of the frame.
  static bool IsLoadPending();
};

}  // namespace engine
