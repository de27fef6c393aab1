#pragma once
// The animator as recorded data: named parameters (float, int, bool, trigger), layer weights,
// the speed and the state each layer was last told to play. Nothing is animated; every value set
// can be read back.
//
// Parameters are reached by name or by the hash of their name (`StringToHash`, the CRC-32 of
// the UTF-8 name as a signed int). A parameter is made by its first write; reading one that was
// never written gives zero (false). A parameter keeps the kind of its first write: writing it
// with another kind, or reading it as another kind, is logged as a warning and changes nothing
// (reads then give zero). A trigger stays set until `ResetTrigger`.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

class Animator final : public Behaviour {
 public:
  BASE_DERIVED_MEMBERS(Animator, Behaviour)

  static int StringToHash(std::string_view name);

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

  // Records that the layer (-1 means layer 0) plays the state; the time is not simulated.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  // The state the layer was last told to play ("" when none).
  std::string GetCurrentStateName(int layer = 0) const;
  bool IsInState(std::string_view stateName, int layer = 0) const {
    return GetCurrentStateName(layer) == stateName;
  }
  // Every Play in order, as (layer, state name).
  const std::vector<std::pair<int, std::string>>& playHistory() const { return m_history; }

 protected:
  bool ReceivesFrameCalls() const override { return false; }

 private:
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
};

}  // namespace engine
