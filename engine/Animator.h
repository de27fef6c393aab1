#pragma once
// The animator: named parameters (float, int, bool, trigger), layer weights, the speed and,
// with a controller (AnimatorController.h), the state graph stepped once per frame after the
// routines. Without a controller it records the state each layer was last told to play. Nothing
// moves a transform; every value set can be read back.
//
// Parameters are reached by name or by the hash of their name (`StringToHash`, the CRC-32 of
// the UTF-8 name as a signed int). A parameter is made by its first write; reading one that was
// never written gives zero (false). A parameter keeps the kind of its first write: writing it
// with another kind, or reading it as another kind, is logged as a warning and changes nothing
// (reads then give zero). A trigger stays set until `ResetTrigger` or until a transition that
// tests it is taken.
//
// The step, per layer: the default state enters at the first step (`Play` switches at the next
// one); otherwise the state's time advances by the scaled delta times the speeds, the animation
// events it passed fire, and at most one transition is taken (the any-state ones first, then the
// state's own, each in order), consuming its triggers. A change calls the exit hook of the old
// state, then the enter hook of the new one; the update hook follows with the normalised time.
// Deactivating or disabling the animator puts every layer back before its default state and the
// parameters and weights back to their defaults, without exit hooks; `Rebind` does so at once.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"

namespace engine {

struct AnimatorAccess;

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

class Animator final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Animator, Behaviour)

  Animator();
  ~Animator() override;

  static int StringToHash(std::string_view name);

  // The state graph (empty: the animator only records). Setting it puts the animator back to
  // its start, as `Rebind` does, with the controller's parameters at their defaults.
  Ref<AnimatorController> runtimeAnimatorController() const { return m_controller; }
  void SetRuntimeAnimatorController(const Ref<AnimatorController>& controller);
  // Kept; nothing is culled.
  AnimatorCullingMode cullingMode() const { return m_cullingMode; }
  void SetCullingMode(AnimatorCullingMode mode) { m_cullingMode = mode; }
  // Back to the start at once: no current state (the default enters at the next step),
  // parameters and layer weights at their defaults; no exit hook is called.
  void Rebind();

  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  // Whether the trigger is set (not consumed nor reset).
  bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
  bool IsTriggerSet(int id) const;
  bool HasParameter(int id) const { return m_params.count(id) != 0; }
  int parameterCount() const { return static_cast<int>(m_params.size()); }

  // Layer 0 weighs 1, other layers 0 until set. A negative layer throws
  // base::ArgumentOutOfRange.
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  float speed() const { return m_speed; }
  void SetSpeed(float value) { m_speed = value; }

  // The layer (-1 means layer 0) plays the state from `normalizedTime`: with a controller at
  // the next step (an unknown state is logged as a warning there), without one at once.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  // The layer's current state ("" before the first step), or without a controller the state it
  // was last told to play.
  std::string GetCurrentStateName(int layer = 0) const;
  // The layer's current state (zeros before the first step or without a controller).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  int layerCount() const;

  // Delivers an animation event to the components of this object that are event receivers
  // (started, active and enabled).
  void FireEvent(const AnimationEvent& animationEvent);
  void FireEvent(std::string_view functionName);

  // The state behaviours of this animator (all layers and states, in graph order).
  template <class T>
  T* GetBehaviour() const {
    for (const auto& b : m_behaviours)
      if (auto* t = dynamic_cast<T*>(b.behaviour.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (const auto& b : m_behaviours)
      if (auto* t = dynamic_cast<T*>(b.behaviour.get())) out.push_back(t);
    return out;
  }
  bool IsInState(std::string_view stateName, int layer = 0) const {
    return GetCurrentStateName(layer) == stateName;
  }
  // Every Play in order, as (layer, state name).
  const std::vector<std::pair<int, std::string>>& playHistory() const { return m_history; }

 protected:
  void OnDisable() override;

 private:
  friend struct AnimatorAccess;
  struct LayerState {
    int state = -1;         // index in the controller's layer, -1 before the first step
    float time = 0.0f;      // seconds in the state
    int pendingState = -1;  // Play waiting for the next step
    float pendingTime = 0.0f;
    std::string pendingName;
    bool hasPending = false;
  };
  struct BehaviourSlot {
    int layer;
    int state;
    std::unique_ptr<StateMachineBehaviour> behaviour;
  };
  void Step(float dt);
  void StepLayer(int layer, float dt);
  void Enter(int layer, int state, float time);
  void CallHooks(int layer, int state, int which);
  AnimatorStateInfo Info(int layer, int state, float time) const;
  bool Holds(const AnimatorTransition& t, float normalizedTime) const;
  void Consume(const AnimatorTransition& t);
  void ResetToDefaults();

  struct Param {
    AnimatorControllerParameterType type;
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  Param* Write(int id, AnimatorControllerParameterType type);
  const Param* Read(int id, AnimatorControllerParameterType type) const;

  std::map<int, Param> m_params;
  std::map<int, float> m_layerWeights;
  std::map<int, std::string> m_states;
  std::vector<std::pair<int, std::string>> m_history;
  float m_speed = 1.0f;
  Ref<AnimatorController> m_controller;
  AnimatorCullingMode m_cullingMode = AnimatorCullingMode::AlwaysAnimate;
  std::vector<LayerState> m_layers;
  std::vector<BehaviourSlot> m_behaviours;
};

}  // namespace engine
