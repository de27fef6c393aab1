#pragma once
// A component that writes every engine callback it receives into a shared journal, with hooks
// the tests set from a template builder (before Awake).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Template.h"
#include "engine/testing/ManualLoop.h"

namespace enginetest {

inline std::vector<std::string>*& Journal() {
  static std::vector<std::string>* journal = nullptr;
  return journal;
}

inline void Note(const std::string& entry) {
  if (Journal()) Journal()->push_back(entry);
}

class Recorder : public engine::MonoBehaviour {
 public:
  using Hook = std::function<void(Recorder&)>;

  std::string label;
  bool recordFrames = true;  // Update and LateUpdate
  bool recordFixed = false;  // FixedUpdate
  Hook onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable, onDestroy;
  int updates = 0, fixedUpdates = 0, lateUpdates = 0, starts = 0;

  std::string Label() const { return label.empty() ? name() : label; }

 protected:
  void Awake() override { Record("Awake", onAwake); }
  void OnEnable() override { Record("OnEnable", onEnable); }
  void Start() override {
    ++starts;
    Record("Start", onStart);
  }
  void FixedUpdate() override {
    ++fixedUpdates;
    if (recordFixed) Note(Label() + ".FixedUpdate");
    if (onFixedUpdate) onFixedUpdate(*this);
  }
  void Update() override {
    ++updates;
    RecordFrame("Update", onUpdate);
  }
  void LateUpdate() override {
    ++lateUpdates;
    RecordFrame("LateUpdate", onLateUpdate);
  }
  void OnDisable() override { Record("OnDisable", onDisable); }
  void OnDestroy() override { Record("OnDestroy", onDestroy); }
  void OnApplicationPause(bool paused) override { Note(Label() + (paused ? ".Pause" : ".Resume")); }
  void OnApplicationFocus(bool focused) override { Note(Label() + (focused ? ".Focus" : ".Blur")); }
  void OnApplicationQuit() override { Note(Label() + ".Quit"); }

 private:
  void Record(const char* what, const Hook& hook) {
    Note(Label() + "." + what);
    if (hook) hook(*this);
  }
  void RecordFrame(const char* what, const Hook& hook) {
    if (recordFrames) Note(Label() + "." + what);
    if (hook) hook(*this);
  }
};

// Makes a game object named `label` with a Recorder configured by `setup` before its Awake.
inline engine::Ref<Recorder> Spawn(const std::string& label, Recorder::Hook setup = {},
                                   const engine::Ref<engine::Transform>& parent = {}) {
  auto tpl = engine::Template::Create(label, [label, setup](engine::GameObject& root) {
    auto r = root.AddComponent<Recorder>();
    r->label = label;
    if (setup) setup(*r);
  });
  return engine::Instantiate<Recorder>(tpl, parent, false);
}

// A fresh engine and an empty journal for each test.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { Journal() = &journal; }
  ~EngineTest() override { Journal() = nullptr; }

  // The entries written since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(journal);
    return out;
  }

  engine::testing::ManualLoop loop;
  std::vector<std::string> journal;
};

}  // namespace enginetest
