#pragma once
// The engine's scene state and the lifecycle operations behind the public classes (internal).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

namespace engine {
class ScriptableObject;
}

namespace engine::detail {

// Runs a callback; an exception is logged and goes no further.
template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Realtime, EndOfFrame };

struct RoutineTask {
  MonoBehaviour* owner = nullptr;
  Routine root;
  std::coroutine_handle<> leaf;
  WaitKind kind = WaitKind::None;
  int64_t dueUs = 0;
  int frameSet = 0;
  uint64_t eofPass = 0;
  bool running = false;
  bool stopRequested = false;
  bool ended = false;
};

struct InvokeEntry {
  MonoBehaviour* owner = nullptr;
  std::string name;
  std::function<void()> fn;
  int64_t dueUs = 0;
  int64_t intervalUs = 0;
  bool repeating = false;
  bool cancelled = false;
};

struct DestroyRequest {
  std::weak_ptr<Object> target;
  int64_t dueUs = 0;
  bool endOfFrame = true;
};

struct World {
  uint64_t nextSeq = 1;
  std::vector<std::shared_ptr<GameObject>> objects;  // owners, in creation order
  std::vector<Component*> frameList;                 // by (execution order, creation)
  std::vector<Component*> unstarted;                 // same order
  std::vector<std::shared_ptr<Object>> graveyard;    // destroyed, freed at the end of the frame
  int constructionDepth = 0;
  std::vector<Component*> pendingAwake;
  std::vector<DestroyRequest> destroyQueue;
  std::vector<std::shared_ptr<InvokeEntry>> invokes;
  std::vector<std::shared_ptr<RoutineTask>> routines;
  uint64_t eofPassesDone = 0;
  bool inFrame = false;
  // While a template builds its record, the objects made go here instead of the scene.
  std::vector<std::shared_ptr<GameObject>>* recordSink = nullptr;
};

World& TheWorld();

// Objects made while a scope is open (by a template or scene builder) get Awake and OnEnable
// when the outermost scope closes.
class ConstructionScope {
 public:
  ConstructionScope();
  ~ConstructionScope();
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;
};

struct Access {
  // Objects.
  static void MarkDestroyed(Object& obj);
  static void RegisterGameObject(const std::shared_ptr<GameObject>& go);
  static void Attach(GameObject& go, std::shared_ptr<Component> component);
  static void Awaken(Component& c);
  static void RefreshActive(GameObject& root);
  static void SetEnabled(Component& c, bool value);
  static void DestroyObject(Object& obj);
  static void DestroyGameObject(GameObject& go);
  static void DestroyComponent(Component& c, bool withObject);
  static void DestroyAsset(Object& asset);
  static bool IsEnabled(const Component& c) { return c.m_enabled; }
  static const std::vector<std::shared_ptr<Component>>& ComponentList(const GameObject& go) {
    return go.m_components;
  }
  static bool IsDestroying(const Component& c) { return c.m_destroying; }
  static bool IsDestroying(const GameObject& go) { return go.m_destroying; }
  static bool IsLive(const Component& c);
  static bool IsLiveStarted(const Component& c);
  static bool& DontDestroyFlag(GameObject& go) { return go.m_dontDestroyOnLoad; }
  static bool IsRecord(const GameObject& go) { return go.m_templateRecord; }
  static Transform*& Parent(Transform& t) { return t.m_parent; }
  static std::vector<Transform*>& Children(Transform& t) { return t.m_children; }

  static void FlushPendingAwake();
  // Drops the objects of a template's record without callbacks.
  static void DropRecord(std::vector<std::shared_ptr<GameObject>>& objects);
  // The same for the record of an asset that is a template (nothing for other assets).
  static void DropTemplateRecord(Object& asset);
  static void ClearWorld();  // drops everything without callbacks

  // Callbacks.
  static void CallStart(Component& c) {
    Guard([&] { c.Start(); });
  }
  static void CallFixedUpdate(Component& c) {
    Guard([&] { c.FixedUpdate(); });
  }
  static void CallUpdate(Component& c) {
    Guard([&] { c.Update(); });
  }
  static void CallLateUpdate(Component& c) {
    Guard([&] { c.LateUpdate(); });
  }
  static void CallPause(Component& c, bool p) {
    Guard([&] { c.OnApplicationPause(p); });
  }
  static void CallFocus(Component& c, bool f) {
    Guard([&] { c.OnApplicationFocus(f); });
  }
  static void CallQuit(Component& c) {
    Guard([&] { c.OnApplicationQuit(); });
  }
  static bool Started(const Component& c) { return c.m_started; }
  static void SetStarted(Component& c) { c.m_started = true; }
  static bool IsStartable(const Component& c);

  // Assets.
  static void AwakenAsset(ScriptableObject& asset);

  // Routines and delayed calls.
  static void StopRoutinesOf(const MonoBehaviour* owner);
  static void StopTask(const std::shared_ptr<RoutineTask>& task);
  static void RunTask(const std::shared_ptr<RoutineTask>& task);
  static void CancelInvokesOf(const MonoBehaviour* owner);
};

// Frame steps used by the loop.
void RunPendingStarts();
void RunInvokes();
void RunRoutines(bool endOfFrame);
void RunDestroys();
void RunSceneLoad();
void Compact();
void ClearAssets();     // drops every loaded asset without callbacks
void ShutdownAssets();  // destroys every loaded asset with its callbacks

}  // namespace engine::detail
