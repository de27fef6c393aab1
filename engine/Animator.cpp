#include "engine/Animator.h"

#include <array>

#include "base/Failure.h"
#include "engine/Debug.h"

namespace engine {

namespace {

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

}  // namespace

int Animator::StringToHash(std::string_view name) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : name) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
  return static_cast<int>(c ^ 0xFFFFFFFFu);
}

Animator::Param* Animator::Write(int id, AnimatorControllerParameterType type) {
  auto [it, made] = m_params.try_emplace(id, Param{type});
  if (!made && it->second.type != type) {
    Debug::LogWarning(std::string("Animator: parameter ") + std::to_string(id) + " is a " +
                      TypeName(it->second.type) + ", not a " + TypeName(type));
    return nullptr;
  }
  return &it->second;
}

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

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  (void)normalizedTime;
  if (layer < 0) layer = 0;
  m_states[layer] = std::string(stateName);
  m_history.emplace_back(layer, std::string(stateName));
}

std::string Animator::GetCurrentStateName(int layer) const {
  auto it = m_states.find(layer);
  return it == m_states.end() ? std::string() : it->second;
}

}  // namespace engine
