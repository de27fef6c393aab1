/*
 * Builds and looks up the animator's state graph. The Add and Set methods are meant to run in
 * dependency order: a layer first, then its states, then whatever refers to those states by name.
 * LayerAt and StateAt throw on an unknown target and back the building methods, while FindState
 * and DefaultState answer -1 so that callers can test the result. Layers and states are only
 * appended, so an index once handed out keeps its meaning.
 */
#include "engine/AnimatorController.h"

#include "base/Failure.h"
#include "engine/Animator.h"

namespace engine {

bool AnimatorStateInfo::IsName(std::string_view name) const {
  int h = Animator::StringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

void AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type,
                                      float defaultValue) {
  for (const Parameter& p : m_parameters)
    if (p.name == name) throw base::ArgumentError("The parameter " + name + " exists");
  Parameter p;
  p.name = std::move(name);
  p.type = type;
  p.defaultFloat = defaultValue;
  // One default is kept in three forms, so a reader can take the one matching the type: 2.7 gives
  // float 2.7, int 2 and bool true.
  p.defaultInt = static_cast<int>(defaultValue);
  p.defaultBool = defaultValue != 0.0f;
  m_parameters.push_back(std::move(p));
}

int AnimatorController::AddLayer(std::string name, float defaultWeight) {
  for (const Layer& l : m_layers)
    if (l.name == name) throw base::ArgumentError("The layer " + name + " exists");
  Layer l;
  l.name = std::move(name);
  // The first layer weighs 1 whatever is passed: adding two layers with 0.3 each gives weights 1
  // and 0.3.
  l.defaultWeight = m_layers.empty() ? 1.0f : defaultWeight;
  m_layers.push_back(std::move(l));
  return static_cast<int>(m_layers.size()) - 1;
}

AnimatorController::Layer& AnimatorController::LayerAt(int layer) {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size()))
    throw base::ArgumentError("No layer " + std::to_string(layer));
  return m_layers[static_cast<size_t>(layer)];
}

// The reference points into the layer's vector, so a later AddState on that layer may invalidate
// it.
AnimatorController::State& AnimatorController::StateAt(int layer, std::string_view name) {
  Layer& l = LayerAt(layer);
  for (State& s : l.states)
    if (s.name == name) return s;
  throw base::ArgumentError("No state " + std::string(name) + " in layer " + l.name);
}

void AnimatorController::AddState(int layer, std::string name, float length, bool loop) {
  // LayerAt must come first: FindState also returns -1 for an unknown layer, which would pass for
  // a free name.
  Layer& l = LayerAt(layer);
  if (FindState(layer, name) >= 0)
    throw base::ArgumentError("The state " + name + " exists in layer " + l.name);
  State s;
  s.name = std::move(name);
  s.length = length;
  s.loop = loop;
  l.states.push_back(std::move(s));
}

void AnimatorController::SetDefaultState(int layer, std::string_view name) {
  // Called only for its throw, so a name that is not in the layer is never stored.
  StateAt(layer, name);
  LayerAt(layer).defaultState = std::string(name);
}

void AnimatorController::SetStateSpeed(int layer, std::string_view state, float speed) {
  StateAt(layer, state).speed = speed;
}

void AnimatorController::AddTransition(int layer, std::string_view from,
                                       AnimatorTransition transition) {
  // Both ends are looked up before anything is stored, so a failure leaves the graph unchanged.
  // Two states that lead to each other must both exist before either transition is added.
  StateAt(layer, transition.destination);
  StateAt(layer, from).transitions.push_back(std::move(transition));
}

void AnimatorController::AddAnyStateTransition(int layer, AnimatorTransition transition) {
  StateAt(layer, transition.destination);
  LayerAt(layer).anyStateTransitions.push_back(std::move(transition));
}

void AnimatorController::AddEvent(int layer, std::string_view state,
                                  AnimationEvent animationEvent) {
  auto& events = StateAt(layer, state).events;
  // Searches back from the end past later events only, so equal times keep the order of adding.
  // With 0.2, 0.5 and 0.8 present, a new 0.5 lands just before 0.8.
  auto at = events.end();
  while (at != events.begin() && (at - 1)->time > animationEvent.time) --at;
  events.insert(at, std::move(animationEvent));
}

void AnimatorController::AddBehaviour(int layer, std::string_view state, BehaviourFactory factory) {
  StateAt(layer, state).behaviours.push_back(std::move(factory));
}

int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return -1;
  const auto& states = m_layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::DefaultState(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return -1;
  const Layer& l = m_layers[static_cast<size_t>(layer)];
  if (l.states.empty()) return -1;
  if (l.defaultState.empty()) return 0;
  return FindState(layer, l.defaultState);
}

}  // namespace engine
