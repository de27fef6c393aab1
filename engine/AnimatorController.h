#pragma once
// The animator's state graph as a content asset: parameters with defaults, layers of states
// (name, length, loop, default state), transitions from a state or from any state with their
// conditions and optional exit time, state behaviours and animation events. An Animator that
// uses the controller makes its own instance of every state behaviour, so behaviours may keep
// data per animator.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"

namespace engine {

class Animator;

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

// An event at a normalised time (0..1) of a state's cycle, or fired by name.
struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
};

// A component that takes the animation events of its object's animator (and legacy
// animation); it must also be a Component.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const AnimationEvent& animationEvent) = 0;
};

struct AnimatorStateInfo {
  int shortNameHash = 0;
  int fullPathHash = 0;         // the hash of "<layer name>.<state name>"
  float normalizedTime = 0.0f;  // time in the state over its length; past 1 after a cycle
  float length = 0.0f;
  float speed = 1.0f;
  bool loop = false;

  // By the state's name or by "<layer name>.<state name>".
  bool IsName(std::string_view name) const;
};

// Hooks on a state; one instance per animator and state.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo,
                            int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo,
                             int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
};

// If/IfNot test a bool or trigger; Greater/Less a float or int; Equals/NotEqual an int.
enum class AnimatorConditionMode {
  If = 1,
  IfNot = 2,
  Greater = 3,
  Less = 4,
  Equals = 6,
  NotEqual = 7
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1.0f;            // normalised time of the source state
  bool canTransitionToSelf = true;  // any-state transitions only
};

class AnimatorController final : public ScriptableObject {
 public:
  BASE_DERIVED_MEMBERS(AnimatorController, ScriptableObject)

  using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

  struct Parameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
  };
  struct State {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
    std::vector<BehaviourFactory> behaviours;
    std::vector<AnimationEvent> events;  // by time
  };
  struct Layer {
    std::string name;
    float defaultWeight = 0.0f;  // layer 0 always weighs 1 at start
    std::string defaultState;    // the first state when empty
    std::vector<State> states;
    std::vector<AnimatorTransition> anyStateTransitions;
  };

  // Building (throws base::ArgumentError for an unknown layer or state, or a name used
  // twice).
  void AddParameter(std::string name, AnimatorControllerParameterType type, float defaultValue = 0);
  int AddLayer(std::string name, float defaultWeight = 0.0f);  // the layer's index
  void AddState(int layer, std::string name, float length, bool loop = false);
  void SetDefaultState(int layer, std::string_view name);
  void SetStateSpeed(int layer, std::string_view state, float speed);
  void AddTransition(int layer, std::string_view from, AnimatorTransition transition);
  void AddAnyStateTransition(int layer, AnimatorTransition transition);
  void AddEvent(int layer, std::string_view state, AnimationEvent animationEvent);
  void AddBehaviour(int layer, std::string_view state, BehaviourFactory factory);
  template <class T>
  void AddBehaviour(int layer, std::string_view state) {
    AddBehaviour(layer, state, [] { return std::make_unique<T>(); });
  }

  const std::vector<Parameter>& parameters() const { return m_parameters; }
  const std::vector<Layer>& layers() const { return m_layers; }
  // The state's index in its layer, or -1.
  int FindState(int layer, std::string_view name) const;
  // The index of the layer's default state (-1 for an empty layer).
  int DefaultState(int layer) const;

 private:
  Layer& LayerAt(int layer);
  State& StateAt(int layer, std::string_view name);

  std::vector<Parameter> m_parameters;
  std::vector<Layer> m_layers;
};

}  // namespace engine
