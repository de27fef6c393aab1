/*
 * Runs a state machine per controller layer: parameters are set from outside, and each step
 * advances a layer's time, fires the events passed, takes at most one transition and calls the
 * state behaviours. Play only leaves a request that the next step carries out. Hooks and event
 * receivers are outside code that may destroy, disable or reset the animator, so the stepping
 * methods check its condition again after calling them. Without a controller, the animator just
 * stores parameters, weights and the names of played states.
 */
#include "engine/Animator.h"

#include <array>

#include "base/Failure.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/detail/Messages.h"
#include "engine/detail/Space.h"
#include "engine/detail/World.h"

namespace engine {

namespace {

// Builds the byte table for the reflected CRC-32: each entry is the remainder after eight shift
// steps of one byte value.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

const char* TypeName(AnimatorControllerParameterType type) {
  switch (type) {
    case AnimatorControllerParameterType::Float:
      return "Float";
    case AnimatorControllerParameterType::Int:
      return "Int";
    case AnimatorControllerParameterType::Bool:
      return "Bool";
    case AnimatorControllerParameterType::Trigger:
      return "Trigger";
  }
  return "?";
}

enum Hook { kEnter, kUpdate, kExit };

}  // namespace

namespace detail {

// The constructor and destructor keep this registry in line with the animators that exist.
Registry<Animator>& Animators() {
  static Registry<Animator> r;
  return r;
}

}  // namespace detail

struct AnimatorAccess {
  static void Step(Animator& a, float dt) { a.Step(dt); }
};

void detail::StepAnimator(Animator& animator, float dt) {
  AnimatorAccess::Step(animator, dt);
}

Animator::Animator() {
  detail::Animators().Add(this);
}

Animator::~Animator() {
  detail::Animators().Remove(this);
}

// Standard CRC-32 of the name's bytes, case-sensitive, kept as a signed int, so ids may be
// negative: "123456789" gives 0xCBF43926, which is -873187034. An empty name gives 0.
int Animator::StringToHash(std::string_view name) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : name) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
  return static_cast<int>(c ^ 0xFFFFFFFFu);
}

// Finds or creates the parameter, whose type is fixed by whoever makes it first. A write of
// another type logs a warning and returns null, so the setter leaves the value alone.
Animator::Param* Animator::Write(int id, AnimatorControllerParameterType type) {
  auto [it, made] = m_params.try_emplace(id, Param{type});
  if (!made && it->second.type != type) {
    Debug::LogWarning(std::string("Animator: parameter ") + std::to_string(id) + " is a " +
                      TypeName(it->second.type) + ", not a " + TypeName(type));
    return nullptr;
  }
  return &it->second;
}

// A missing parameter returns null without a warning and is not created; the getters then answer 0
// or false.
const Animator::Param* Animator::Read(int id, AnimatorControllerParameterType type) const {
  auto it = m_params.find(id);
  if (it == m_params.end()) return nullptr;
  if (it->second.type != type) {
    Debug::LogWarning(std::string("Animator: parameter ") + std::to_string(id) + " is a " +
                      TypeName(it->second.type) + ", not a " + TypeName(type));
    return nullptr;
  }
  return &it->second;
}

void Animator::SetFloat(int id, float value) {
  if (Param* p = Write(id, AnimatorControllerParameterType::Float)) p->f = value;
}
float Animator::GetFloat(int id) const {
  const Param* p = Read(id, AnimatorControllerParameterType::Float);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
  if (Param* p = Write(id, AnimatorControllerParameterType::Int)) p->i = value;
}
int Animator::GetInteger(int id) const {
  const Param* p = Read(id, AnimatorControllerParameterType::Int);
  return p ? p->i : 0;
}
void Animator::SetBool(int id, bool value) {
  if (Param* p = Write(id, AnimatorControllerParameterType::Bool)) p->b = value;
}
bool Animator::GetBool(int id) const {
  const Param* p = Read(id, AnimatorControllerParameterType::Bool);
  return p && p->b;
}
// The flag stays set until a transition that uses it is taken, ResetTrigger is called or the
// parameters are reset.
void Animator::SetTrigger(int id) {
  if (Param* p = Write(id, AnimatorControllerParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(int id) {
  if (Param* p = Write(id, AnimatorControllerParameterType::Trigger)) p->b = false;
}
bool Animator::IsTriggerSet(int id) const {
  const Param* p = Read(id, AnimatorControllerParameterType::Trigger);
  return p && p->b;
}

// A layer with no stored weight counts as 1 for the base layer and 0 for the others.
float Animator::GetLayerWeight(int layer) const {
  if (layer < 0) throw base::ArgumentOutOfRange("layer");
  auto it = m_layerWeights.find(layer);
  if (it != m_layerWeights.end()) return it->second;
  return layer == 0 ? 1.0f : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0) throw base::ArgumentOutOfRange("layer");
  m_layerWeights[layer] = weight;
}

// A negative layer means layer 0. The call goes into the history even when the layer turns out not
// to exist.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (layer < 0) layer = 0;
  m_history.emplace_back(layer, std::string(stateName));
  if (!m_controller) {
    m_states[layer] = std::string(stateName);
    return;
  }
  if (layer >= static_cast<int>(m_layers.size())) {
    Debug::LogWarning("Animator.Play: no layer " + std::to_string(layer));
    return;
  }
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  // Only one request is held per layer, so a second Play before the next step replaces the first.
  // A state that is not found gets its warning in StepLayer.
  ls.hasPending = true;
  ls.pendingState = m_controller->FindState(layer, stateName);
  ls.pendingTime = normalizedTime;
  ls.pendingName = std::string(stateName);
}

// With a controller, a waiting Play does not show here until it has been stepped; before a layer
// enters any state the name is empty.
std::string Animator::GetCurrentStateName(int layer) const {
  if (m_controller) {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
    int state = m_layers[static_cast<size_t>(layer)].state;
    if (state < 0) return {};
    return m_controller->layers()[static_cast<size_t>(layer)]
        .states[static_cast<size_t>(state)]
        .name;
  }
  auto it = m_states.find(layer);
  return it == m_states.end() ? std::string() : it->second;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!m_controller || layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
  const LayerState& ls = m_layers[static_cast<size_t>(layer)];
  if (ls.state < 0) return {};
  return Info(layer, ls.state, ls.time);
}

int Animator::layerCount() const {
  return m_controller ? static_cast<int>(m_controller->layers().size()) : 0;
}

// The factories run for this animator, so its behaviours are its own instances. Each is stored
// with its layer and state indexes, which CallHooks matches.
void Animator::SetRuntimeAnimatorController(const Ref<AnimatorController>& controller) {
  m_controller = controller;
  m_behaviours.clear();
  if (AnimatorController* c = m_controller.get()) {
    const auto& layers = c->layers();
    for (size_t l = 0; l < layers.size(); ++l)
      for (size_t st = 0; st < layers[l].states.size(); ++st)
        for (const auto& make : layers[l].states[st].behaviours)
          m_behaviours.push_back({static_cast<int>(l), static_cast<int>(st), make()});
  }
  ResetToDefaults();
}

void Animator::Rebind() {
  ResetToDefaults();
}

void Animator::OnDisable() {
  ResetToDefaults();
}

// Puts layers, parameters and weights back to the controller's defaults without calling exit
// hooks. With no controller it returns at once, so parameters written by hand survive a disable.
void Animator::ResetToDefaults() {
  AnimatorController* c = m_controller.get();
  if (!c) return;
  m_layers.assign(c->layers().size(), LayerState{});
  m_params.clear();
  for (const auto& p : c->parameters()) {
    Param param{p.type};
    param.f = p.defaultFloat;
    param.i = p.defaultInt;
    // A trigger starts cleared whatever default the controller gives.
    param.b = p.type == AnimatorControllerParameterType::Trigger ? false : p.defaultBool;
    m_params[StringToHash(p.name)] = param;
  }
  m_layerWeights.clear();
  for (size_t l = 0; l < c->layers().size(); ++l)
    m_layerWeights[static_cast<int>(l)] = c->layers()[l].defaultWeight;
}

// Needs a controller and valid indexes. The normalized time counts cycles: 3 seconds in a state of
// length 2 give 1.5. A state without length gives 0.
AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
  const auto& l = m_controller->layers()[static_cast<size_t>(layer)];
  const auto& s = l.states[static_cast<size_t>(state)];
  AnimatorStateInfo info;
  info.shortNameHash = StringToHash(s.name);
  info.fullPathHash = StringToHash(l.name + "." + s.name);
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  info.normalizedTime = s.length > 0.0f ? time / s.length : 0.0f;
  return info;
}

// The info is taken once, so all behaviours called here see the same time.
void Animator::CallHooks(int layer, int state, int which) {
  AnimatorStateInfo info = Info(layer, state, m_layers[static_cast<size_t>(layer)].time);
  Ref<Animator> self(this);
  for (size_t i = 0; i < m_behaviours.size(); ++i) {
    // A hook may have destroyed the animator or swapped the controller, which also rebuilds the
    // behaviour list; hence the check before each slot and the loop by index.
    if (!self || m_layers.size() <= static_cast<size_t>(layer)) return;
    BehaviourSlot& slot = m_behaviours[i];
    if (slot.layer != layer || slot.state != state) continue;
    StateMachineBehaviour* b = slot.behaviour.get();
    detail::Guard([&] {
      if (which == kEnter)
        b->OnStateEnter(*this, info, layer);
      else if (which == kUpdate)
        b->OnStateUpdate(*this, info, layer);
      else
        b->OnStateExit(*this, info, layer);
    });
  }
}

// State and time are stored before the hooks run, so an enter hook that asks the animator sees the
// new state.
void Animator::Enter(int layer, int state, float time) {
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  ls.state = state;
  ls.time = time;
  CallHooks(layer, state, kEnter);
}

// All conditions must hold; a transition with neither conditions nor exit time holds at once. The
// normalized time keeps growing in a looping state, so an exit time of 0.5 also passes at 1.2.
bool Animator::Holds(const AnimatorTransition& t, float normalizedTime) const {
  if (t.hasExitTime && normalizedTime < t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    auto it = m_params.find(StringToHash(c.parameter));
    // An unknown parameter fails every mode, IfNot included.
    if (it == m_params.end()) return false;
    const Param& p = it->second;
    bool isFloat = p.type == AnimatorControllerParameterType::Float;
    bool isInt = p.type == AnimatorControllerParameterType::Int;
    // Bools and triggers are both tested as flags, and a mode that does not fit the parameter's
    // type fails.
    bool isFlag = !isFloat && !isInt;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (!isFlag || !p.b) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (!isFlag || p.b) return false;
        break;
      case AnimatorConditionMode::Greater:
        // The comparison is strict: with a threshold of 3, an integer 3 fails and 4 holds.
        if (isFloat ? !(p.f > c.threshold) : !(isInt && static_cast<float>(p.i) > c.threshold))
          return false;
        break;
      case AnimatorConditionMode::Less:
        if (isFloat ? !(p.f < c.threshold) : !(isInt && static_cast<float>(p.i) < c.threshold))
          return false;
        break;
      case AnimatorConditionMode::Equals:
        // Equals and NotEqual work for integers only; a float parameter fails both.
        if (!isInt || static_cast<float>(p.i) != c.threshold) return false;
        break;
      case AnimatorConditionMode::NotEqual:
        if (!isInt || static_cast<float>(p.i) == c.threshold) return false;
        break;
    }
  }
  return true;
}

// Clears just the triggers named by the taken transition. Bools keep their value, and other
// triggers stay set for a later step.
void Animator::Consume(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    auto it = m_params.find(StringToHash(c.parameter));
    if (it != m_params.end() && it->second.type == AnimatorControllerParameterType::Trigger)
      it->second.b = false;
  }
}

void Animator::Step(float dt) {
  if (!m_controller || !isActiveAndEnabled()) return;
  // A layer count that no longer matches the controller resets the parameters and weights too, not
  // just the layers.
  if (m_layers.size() != m_controller->layers().size()) ResetToDefaults();
  Ref<Animator> self(this);
  Ref<AnimatorController> keep = m_controller;
  for (size_t l = 0; l < m_layers.size(); ++l) {
    // A hook in an earlier layer may have put in another controller; the remaining layers then
    // wait for the next step.
    if (!self || !isActiveAndEnabled() || m_controller != keep) return;
    StepLayer(static_cast<int>(l), dt);
  }
}

// Takes one of three paths: a waiting Play, the first entry into the default state, or a normal
// advance. The first two return after the enter and update hooks, so no events or transitions are
// handled in that step.
void Animator::StepLayer(int layer, float dt) {
  Ref<Animator> self(this);
  const AnimatorController& c = *m_controller;
  const auto& def = c.layers()[static_cast<size_t>(layer)];
  LayerState& ls = m_layers[static_cast<size_t>(layer)];
  auto still = [&] { return self && isActiveAndEnabled() && m_layers.size() > size_t(layer); };

  // A Play waiting since the last step, then the default state at the first step.
  if (ls.hasPending) {
    ls.hasPending = false;
    // An unknown state only warns, and the layer goes on with its normal step.
    if (ls.pendingState < 0) {
      Debug::LogWarning("Animator.Play: no state " + ls.pendingName + " in layer " + def.name);
    } else {
      int target = ls.pendingState;
      float length = def.states[static_cast<size_t>(target)].length;
      if (ls.state >= 0) {
        // The state being left still gets this step's time, so its exit hook sees where it ended.
        ls.time = ls.time + dt * m_speed * def.states[static_cast<size_t>(ls.state)].speed;
        CallHooks(layer, ls.state, kExit);
      }
      if (!still()) return;
      // Play gives a normalized time, while the layer keeps seconds: 0.5 in a state of length 2
      // enters at 1 second.
      Enter(layer, target, ls.pendingTime * length);
      if (!still()) return;
      CallHooks(layer, target, kUpdate);
      return;
    }
  }
  if (ls.state < 0) {
    int first = c.DefaultState(layer);
    if (first < 0) return;
    Enter(layer, first, 0.0f);
    if (!still()) return;
    m_layers[static_cast<size_t>(layer)].time = 0.0f;
    CallHooks(layer, first, kUpdate);
    return;
  }

  // Time, and the events passed on the way (each cycle of a looping state).
  const auto& state = def.states[static_cast<size_t>(ls.state)];
  float before = ls.time;
  ls.time = ls.time + dt * m_speed * state.speed;
  // Events fire only when time moves forward, so a zero step or a negative speed fires none.
  if (state.length > 0.0f && !state.events.empty() && ls.time > before) {
    float from = before / state.length;
    float to = ls.time / state.length;
    int current = ls.state;
    // Walks each cycle the step touched. In a looping state of length 2, going from 1.8 to 2.6
    // seconds is 0.9 to 1.3 cycles: an event at 0.95 fires in cycle 0 and one at 0.1 fires in
    // cycle 1, at 1.1.
    for (float cycle = Mathf::Floor(from); cycle <= to; cycle += 1.0f) {
      if (!state.loop && cycle > 0.0f) break;
      for (const AnimationEvent& e : state.events) {
        // The start of the span is left out and its end included, so an event exactly where one
        // step ends does not fire again in the next.
        float at = cycle + e.time;
        // Passed on the way; an event at the very start fires at the first advance.
        bool passed = (at > from || (at == 0.0f && before == 0.0f)) && at <= to;
        if (!passed) continue;
        FireEvent(e);
        // A receiver may have stopped the animator or reset the layer, so the rest of the step,
        // transitions included, is dropped.
        if (!still() || m_layers[static_cast<size_t>(layer)].state != current) return;
      }
    }
  }

  // At most one transition: any state first, then the state's own.
  float normalized = state.length > 0.0f ? ls.time / state.length : 0.0f;
  const AnimatorTransition* taken = nullptr;
  for (const AnimatorTransition& t : def.anyStateTransitions) {
    int dest = c.FindState(layer, t.destination);
    // Without this test, a condition that stays true would enter the same state again at each
    // step.
    if (dest == ls.state && !t.canTransitionToSelf) continue;
    if (Holds(t, normalized)) {
      taken = &t;
      break;
    }
  }
  // The state's own transitions count only when no any-state transition holds, and the first match
  // in list order wins.
  if (!taken)
    for (const AnimatorTransition& t : state.transitions)
      if (Holds(t, normalized)) {
        taken = &t;
        break;
      }
  int now = ls.state;
  if (taken) {
    // Triggers are cleared before the hooks run, so one set by an exit or enter hook is kept for a
    // later step.
    Consume(*taken);
    int dest = c.FindState(layer, taken->destination);
    CallHooks(layer, now, kExit);
    if (!still()) return;
    // The new state starts at 0; time past the end of the old one is not carried over.
    Enter(layer, dest, 0.0f);
    if (!still()) return;
    now = dest;
  }
  // After a transition the update hook goes to the new state; the old one got only its exit hook.
  CallHooks(layer, now, kUpdate);
}

// Sends an event that carries just the function name, with its other fields at their defaults.
void Animator::FireEvent(std::string_view functionName) {
  AnimationEvent e;
  e.functionName = std::string(functionName);
  FireEvent(e);
}

// Offers the event to every component of the game object and skips those that are not receivers,
// are destroyed or are not live and started.
void Animator::FireEvent(const AnimationEvent& animationEvent) {
  if (IsDestroyed()) return;
  detail::Messages::ForEachComponent(gameObject(), [&](Component& comp) {
    auto* receiver = dynamic_cast<AnimationEventReceiver*>(&comp);
    if (!receiver || comp.IsDestroyed() || !detail::Access::IsLiveStarted(comp)) return;
    detail::Guard([&] { receiver->OnAnimationEvent(animationEvent); });
  });
}

}  // namespace engine
